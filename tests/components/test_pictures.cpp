// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pictures: tray frames drawn at the size asked for, and the
// splash picture drawn at build time.
#include "components/radar.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

// Checks pictures for exact equality as QImage values, so one side is first converted to the
// other's pixel format, because images of different formats never compare equal. Radar frames go
// through the calls a tray makes on a QIcon (actualSize, pixmap, paint) and are held against
// radar_image drawn directly at the same side.
class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void splash_picture_is_the_drawn_one() {
        const QImage built = bkt::splash_picture();
        QCOMPARE(built.size(), QSize(225, 75));
        QCOMPARE(built, bkt::splash_image().convertToFormat(built.format()));
    }

    void frame_is_drawn_at_the_size_asked_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<int>("side");
        QTest::newRow("16, first frame") << 0 << QSize(16, 16) << 16;
        QTest::newRow("22, a later frame") << 5 << QSize(22, 22) << 22;
        QTest::newRow("a size no tray lists") << 3 << QSize(26, 26) << 26;
        QTest::newRow("128") << 7 << QSize(128, 128) << 128;
        // The frame stays square and takes the shorter side: 40 by 30 gives 30.
        QTest::newRow("not square") << 2 << QSize(40, 30) << 30;
    }

    void frame_is_drawn_at_the_size_asked() {
        QFETCH(int, frame);
        QFETCH(QSize, asked);
        QFETCH(int, side);
        const QIcon icon = bkt::radar_icon(frame);
        QCOMPARE(icon.actualSize(asked), QSize(side, side));
        // The ratio 1.0 keeps a dense screen from enlarging the pixmap beyond the size asked for.
        const QImage drawn = icon.pixmap(asked, 1.0).toImage();
        const QImage expected = bkt::radar_image(frame, side);
        QCOMPARE(drawn.convertToFormat(expected.format()), expected);
        // Painted into a wider place, the frame is a square in its middle.
        QImage canvas(side + 10, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the margins are later checked for zero alpha.
        canvas.fill(Qt::transparent);
        {
            // The inner block ends the painter before the canvas is read.
            QPainter p(&canvas);
            icon.paint(&p, canvas.rect());
        }
        // The 10 spare columns split into 5 on each side. For side 16 the frame fills columns 5 to
        // 20, and columns 0, 4, 21 and 25, the edges of both margins, must stay clear.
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

    void disabled_frame_is_greyed_and_keeps_its_size() {
        const QIcon icon = bkt::radar_icon(0);
        const QImage normal = icon.pixmap(QSize(32, 32), 1.0).toImage();
        const QImage disabled = icon.pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage();
        QCOMPARE(disabled.size(), QSize(32, 32));
        QVERIFY(disabled != normal);
        QCOMPARE(icon.pixmap(QSize(32, 32), 1.0).toImage(), normal); // the normal one is kept
    }
};

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"
