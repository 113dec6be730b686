// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pictures: tray frames drawn at the size asked for, the
// splash picture drawn at build time, and the button pictures and tick boxes
// drawn for the device pixel ratio.
#include "pictures/built_pictures.h"
#include "pictures/button_pictures.h"
#include "pictures/radar.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace {

// One letter a pixel: . transparent, K black, W white, B blue, N navy.
QImage from_art(const QStringList& rows) {
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const char letter = rows[y][x].toLatin1();
            image.setPixel(x, y,
                           letter == 'K'   ? qRgb(0, 0, 0)
                           : letter == 'W' ? qRgb(255, 255, 255)
                           : letter == 'B' ? qRgb(0, 0, 255)
                           : letter == 'N' ? qRgb(0, 0, 128)
                                           : qRgba(0, 0, 0, 0));
        }
    return image;
}

QImage argb(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// One row of pixels a line.
// clang-format off
const QStringList ticked_box = {
    "KKKKKKKKKKKKK",
    "KKKKKKKKKKKKK",
    "KKWWWWWWWWWKK",
    "KKWWWWWWWKWKK",
    "KKWWWWWWKKWKK",
    "KKWKWWWKKKWKK",
    "KKWKKWKKKWWKK",
    "KKWKKKKKWWWKK",
    "KKWWKKKWWWWKK",
    "KKWWWKWWWWWKK",
    "KKWWWWWWWWWKK",
    "KKKKKKKKKKKKK",
    "KKKKKKKKKKKKK",
};
const QStringList empty_box = {
    "KKKKKKKKKKKKK",
    "KKKKKKKKKKKKK",
    "KKWWWWWWWWWKK",
    "KKWWWWWWWWWKK",
    "KKWWWWWWWWWKK",
    "KKWWWWWWWWWKK",
    "KKWWWWWWWWWKK",
    "KKWWWWWWWWWKK",
    "KKWWWWWWWWWKK",
    "KKWWWWWWWWWKK",
    "KKWWWWWWWWWKK",
    "KKKKKKKKKKKKK",
    "KKKKKKKKKKKKK",
};
const QStringList plus_sign = {
    ".............",
    ".....NNN.....",
    ".....NBN.....",
    ".....NBN.....",
    ".....NBN.....",
    ".NNNNNBNNNNN.",
    ".NBBBBBBBBBN.",
    ".NNNNNBNNNNN.",
    ".....NBN.....",
    ".....NBN.....",
    ".....NBN.....",
    ".....NNN.....",
    ".............",
};
const QStringList minus_sign = {
    ".............",
    ".............",
    ".............",
    ".............",
    ".............",
    ".NNNNNNNNNNN.",
    ".NBBBBBBBBBN.",
    ".NNNNNNNNNNN.",
    ".............",
    ".............",
    ".............",
    ".............",
    ".............",
};
// clang-format on

// A picture as a button or the list would ask for it.
using Picture = std::function<QPixmap(qreal ratio, QIcon::Mode mode)>;

Picture icon_picture(QIcon (*make)(), int side) {
    return [make, side](qreal ratio, QIcon::Mode mode) {
        return make().pixmap(QSize(side, side), ratio, mode);
    };
}

Picture tick_box(bool ticked) {
    return [ticked](qreal ratio, QIcon::Mode) { return bkt::tick_box_picture(ticked, ratio); };
}

} // namespace

Q_DECLARE_METATYPE(Picture)

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void splash_picture_is_the_drawn_one() {
        const QImage built = bkt::splash_picture();
        QCOMPARE(built.size(), QSize(225, 75));
        QCOMPARE(built, bkt::splash_image().convertToFormat(built.format()));
    }

    // The frames kept from the build are the ones the drawing code gives; a
    // kept picture whose bytes do not unpack to its size gives none.
    void built_frames_are_the_drawn_ones() {
        QVERIFY(bkt::built_frame_count > 0);
        for (int i = 0; i < bkt::built_frame_count; ++i) {
            const bkt::BuiltPicture& built = bkt::built_frames[i];
            QCOMPARE(bkt::radar_frame(built.frame, built.width),
                     bkt::radar_image(built.frame, built.width));
        }
        bkt::BuiltPicture cut = bkt::built_frames[0];
        cut.length /= 2;
        QVERIFY(bkt::unpack(cut).isNull());
        bkt::BuiltPicture wider = bkt::built_frames[0];
        wider.width += 1;
        QVERIFY(bkt::unpack(wider).isNull());
        // The window icon offers only kept sizes, and draws any other asked.
        const QIcon window = bkt::radar_window_icon();
        for (const QSize& size : window.availableSizes())
            QCOMPARE(window.pixmap(size, 1.0).toImage().convertToFormat(
                         QImage::Format_ARGB32_Premultiplied),
                     bkt::radar_image(0, size.width()));
        QCOMPARE(window.pixmap(QSize(100, 100), 1.0)
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 bkt::radar_image(0, 100));
    }

    void frame_is_drawn_at_the_size_asked_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<int>("side");
        QTest::newRow("16, first frame") << 0 << QSize(16, 16) << 16;
        QTest::newRow("22, a later frame") << 5 << QSize(22, 22) << 22;
        QTest::newRow("a size no tray lists") << 3 << QSize(26, 26) << 26;
        QTest::newRow("128") << 7 << QSize(128, 128) << 128;
        QTest::newRow("not square") << 2 << QSize(40, 30) << 30;
    }

    void frame_is_drawn_at_the_size_asked() {
        QFETCH(int, frame);
        QFETCH(QSize, asked);
        QFETCH(int, side);
        const QIcon icon = bkt::radar_icon(frame);
        QCOMPARE(icon.actualSize(asked), QSize(side, side));
        const QImage drawn = icon.pixmap(asked, 1.0).toImage();
        const QImage expected = bkt::radar_image(frame, side);
        QCOMPARE(drawn.convertToFormat(expected.format()), expected);
        // Painted into a wider place, the frame is a square in its middle.
        QImage canvas(side + 10, side, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        {
            QPainter p(&canvas);
            icon.paint(&p, canvas.rect());
        }
        QCOMPARE(canvas.copy(5, 0, side, side), expected);
        for (const int x : {0, 4, side + 5, side + 9})
            for (int y = 0; y < side; ++y)
                QCOMPARE(qAlpha(canvas.pixel(x, y)), 0);
    }

    void frames_differ() {
        const QList<QIcon> icons = bkt::radar_icons();
        QCOMPARE(icons.size(), bkt::radar_frame_count);
        QVERIFY(icons[0].pixmap(22, 22).toImage() != icons[1].pixmap(22, 22).toImage());
        // Trays that send every size they are told of get the usual ones.
        QVERIFY(icons[0].availableSizes().contains(QSize(22, 22)));
        QVERIFY(icons[0].availableSizes().contains(QSize(128, 128)));
    }

    // The about box's logo: as many device pixels as the ratio gives, drawn at
    // that size on its background, not a 32-pixel frame stretched.
    void logo_is_drawn_for_the_ratio_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("pixels");
        QTest::newRow("1") << 1.0 << 32;
        QTest::newRow("1.5") << 1.5 << 48;
        QTest::newRow("2") << 2.0 << 64;
    }

    void logo_is_drawn_for_the_ratio() {
        QFETCH(qreal, ratio);
        QFETCH(int, pixels);
        const QColor face(212, 208, 200);
        const QPixmap logo = bkt::logo_picture(3, 32, face, ratio);
        QCOMPARE(logo.size(), QSize(pixels, pixels));
        QCOMPARE(logo.deviceIndependentSize(), QSizeF(32, 32));
        QImage expected(pixels, pixels, QImage::Format_ARGB32);
        expected.fill(face);
        {
            QPainter p(&expected);
            p.drawImage(0, 0, bkt::radar_image(3, pixels));
        }
        QImage drawn = argb(logo);
        drawn.setDevicePixelRatio(1.0);
        QCOMPARE(drawn, expected);
        QCOMPARE(argb(bkt::logo_picture(0, 32, Qt::transparent, ratio)).pixelColor(0, 0).alpha(),
                 0);
    }

    void disabled_frame_is_greyed_and_keeps_its_size() {
        const QIcon icon = bkt::radar_icon(0);
        const QImage normal = icon.pixmap(QSize(32, 32), 1.0).toImage();
        const QImage disabled = icon.pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage();
        QCOMPARE(disabled.size(), QSize(32, 32));
        QVERIFY(disabled != normal);
        QCOMPARE(icon.pixmap(QSize(32, 32), 1.0).toImage(), normal); // the normal one is kept
    }

    void button_picture_has_the_pixels_of_the_ratio_data() {
        QTest::addColumn<Picture>("picture");
        QTest::addColumn<int>("side");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("pixels");
        const struct {
            const char* name;
            Picture picture;
            int side;
        } pictures[] = {
            {"tick box", tick_box(true), 13},
            {"add", icon_picture(bkt::add_picture, 13), 13},
            {"modify", icon_picture(bkt::modify_picture, 16), 16},
            {"remove", icon_picture(bkt::remove_picture, 13), 13},
            {"up", icon_picture(bkt::up_picture, 13), 13},
            {"down", icon_picture(bkt::down_picture, 13), 13},
            {"ok", icon_picture(bkt::ok_picture, 18), 18},
            {"cancel", icon_picture(bkt::cancel_picture, 18), 18},
            {"folder", icon_picture(bkt::folder_picture, 16), 16},
            {"conditions", icon_picture(bkt::conditions_picture, 16), 16},
        };
        for (const auto& p : pictures) {
            QTest::addRow("%s at 1", p.name) << p.picture << p.side << 1.0 << p.side;
            QTest::addRow("%s at 2", p.name) << p.picture << p.side << 2.0 << 2 * p.side;
        }
        QTest::newRow("ok at 3") << icon_picture(bkt::ok_picture, 18) << 18 << 3.0 << 54;
        QTest::newRow("add at 1.5, rounded")
            << icon_picture(bkt::add_picture, 13) << 13 << 1.5 << 20;
        QTest::newRow("tick box at 1.5, rounded") << tick_box(false) << 13 << 1.5 << 20;
    }

    void button_picture_has_the_pixels_of_the_ratio() {
        QFETCH(Picture, picture);
        QFETCH(int, side);
        QFETCH(qreal, ratio);
        QFETCH(int, pixels);
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QPixmap drawn = picture(ratio, mode);
            QCOMPARE(drawn.size(), QSize(pixels, pixels));
            // Shown at its own size (to within the rounding of the pixels).
            QVERIFY(qAbs(drawn.deviceIndependentSize().width() - side) < 0.5);
            QVERIFY(qAbs(drawn.devicePixelRatio() - ratio) < 0.05);
            // Something is drawn in it, not a scaled blank.
            const QImage image = argb(drawn);
            bool inked = false;
            for (int y = 0; y < image.height() && !inked; ++y)
                for (int x = 0; x < image.width() && !inked; ++x)
                    inked = qAlpha(image.pixel(x, y)) > 0;
            QVERIFY(inked);
        }
    }

    // The pictures of whole rectangles: at ratio 1 the layout as it was drawn
    // by hand, at 2 every pixel a sharp 2 x 2 block of the same colour.
    void rectangle_pictures_are_drawn_not_stretched_data() {
        QTest::addColumn<Picture>("picture");
        QTest::addColumn<QStringList>("layout");
        QTest::newRow("tick box, ticked") << tick_box(true) << ticked_box;
        QTest::newRow("tick box, empty") << tick_box(false) << empty_box;
        QTest::newRow("add") << icon_picture(bkt::add_picture, 13) << plus_sign;
        QTest::newRow("remove") << icon_picture(bkt::remove_picture, 13) << minus_sign;
    }

    void rectangle_pictures_are_drawn_not_stretched() {
        QFETCH(Picture, picture);
        QFETCH(QStringList, layout);
        const QImage at_1 = argb(picture(1.0, QIcon::Normal));
        QCOMPARE(at_1, from_art(layout));
        QImage at_2 = argb(picture(2.0, QIcon::Normal));
        at_2.setDevicePixelRatio(1.0);
        QCOMPARE(at_2, at_1.scaled(26, 26, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }

    // Painted by the icon itself (as styles do) on a ratio-2 canvas: the same
    // sharp pixels as asked for directly, centred in a wider place.
    void icon_paints_for_the_canvas_ratio() {
        const QIcon icon = bkt::add_picture();
        QImage canvas(2 * 23, 2 * 13, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        canvas.setDevicePixelRatio(2.0);
        {
            QPainter p(&canvas);
            icon.paint(&p, QRect(0, 0, 23, 13));
        }
        canvas.setDevicePixelRatio(1.0);
        QImage expected = argb(icon.pixmap(QSize(13, 13), 2.0));
        expected.setDevicePixelRatio(1.0);
        QCOMPARE(canvas.copy(10, 0, 26, 26), expected);
        QCOMPARE(canvas.copy(0, 0, 10, 26), canvas.copy(36, 0, 10, 26)); // both sides blank
        QCOMPARE(qAlpha(canvas.pixel(0, 12)), 0);
    }

    // The disabled tick and cross are their own drawing (grey with a white
    // shadow), also at ratio 2: not the style's greyed normal picture.
    void ok_and_cancel_have_their_own_disabled_look() {
        for (QIcon (*make)() : {bkt::ok_picture, bkt::cancel_picture}) {
            const QIcon icon = make();
            for (const qreal ratio : {1.0, 2.0}) {
                const QImage disabled = argb(icon.pixmap(QSize(18, 18), ratio, QIcon::Disabled));
                int grey = 0;
                int white = 0; // the shadow's edge, mostly under the grey
                for (int y = 0; y < disabled.height(); ++y)
                    for (int x = 0; x < disabled.width(); ++x) {
                        const QRgb c = disabled.pixel(x, y);
                        grey += c == qRgb(128, 128, 128);
                        white += qAlpha(c) > 128 && qRed(c) > 224 && qRed(c) == qGreen(c) &&
                                 qGreen(c) == qBlue(c);
                    }
                QVERIFY2(grey > 10 * ratio * ratio && white > 2 * ratio * ratio,
                         qPrintable(QStringLiteral("%1 grey, %2 white pixels at %3")
                                        .arg(grey)
                                        .arg(white)
                                        .arg(ratio)));
            }
        }
    }
};

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
