// SPDX-License-Identifier: GPL-3.0-or-later
#include "button_pictures.h"

#include "icon_engines.h"

#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <functional>

namespace bkt {

namespace {

// Draws a picture on its own grid, from (0, 0) to (side, side).
using Drawing = std::function<void(QPainter&)>;

// The grid is stretched over the pixels by the painter, so a bar of the grid
// stays a bar of whole device pixels at a whole ratio, not a blurred one.
QPixmap drawn(int side, int pixels, const Drawing& draw) {
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.scale(qreal(pixels) / side, qreal(pixels) / side);
    draw(p);
    return pixmap;
}

// A picture drawn at whatever size and pixel ratio it is asked for.
class PictureEngine : public QIconEngine {
public:
    PictureEngine(int side, Drawing normal, Drawing disabled = {})
        : FSide(side), FNormal(std::move(normal)), FDisabled(std::move(disabled)) {}

    QIconEngine* clone() const override { return new PictureEngine(FSide, FNormal, FDisabled); }
    QString key() const override { return QStringLiteral("bkt-picture"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(FSide, FSide)};
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = qMax(0, qMin(size.width(), size.height()));
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The size comes in device pixels (QIcon multiplies it by the scale), and
    // QIcon reads the pixel ratio back from the size returned: exactly that
    // many pixels, then, or the picture is shown at the wrong size.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int pixels = qMin(size.width(), size.height());
        if (pixels <= 0 || !(scale > 0)) return {};
        for (const Kept& kept : FKept)
            if (kept.pixels == pixels && kept.mode == mode && kept.scale == scale)
                return kept.pixmap;
        QPixmap made = make(pixels, mode);
        made.setDevicePixelRatio(scale);
        if (FKept.size() >= 8) FKept.removeFirst(); // a caller asking for ever new sizes
        FKept.append({pixels, mode, scale, made});
        return made;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        paint_centred_square(painter, rect, [&](int pixels, qreal ratio) {
            return scaledPixmap(QSize(pixels, pixels), mode, state, ratio);
        });
    }

private:
    QPixmap make(int pixels, QIcon::Mode mode) const {
        if (mode == QIcon::Disabled && FDisabled) return drawn(FSide, pixels, FDisabled);
        return styled_for_mode(mode, drawn(FSide, pixels, FNormal));
    }

    struct Kept {
        int pixels;
        QIcon::Mode mode;
        qreal scale;
        QPixmap pixmap;
    };

    int FSide;
    Drawing FNormal;
    Drawing FDisabled;
    QList<Kept> FKept;
};

QIcon picture(int side, Drawing normal, Drawing disabled = {}) {
    return QIcon(new PictureEngine(side, std::move(normal), std::move(disabled)));
}

// A bar with a darker one-pixel rim, so the sign reads on any button face.
void bar(QPainter& p, const QRect& r, const QColor& face, const QColor& rim) {
    p.fillRect(r, rim);
    p.fillRect(r.adjusted(1, 1, -1, -1), face);
}

const QColor blue(0, 0, 255);
const QColor navy(0, 0, 128);

void tick_box(QPainter& p, bool ticked) {
    p.fillRect(0, 0, 13, 13, Qt::black);
    p.fillRect(2, 2, 9, 9, Qt::white);
    if (ticked) {
        // The classic 7 x 7 check mark: each column three pixels high, from this row.
        static constexpr int tops[7] = {2, 3, 4, 3, 2, 1, 0};
        for (int x = 0; x < 7; ++x)
            p.fillRect(3 + x, 3 + tops[x], 1, 3, Qt::black);
    }
}

void arrow(QPainter& p, bool up) {
    // Head then shaft, drawn pointing up and mirrored for down.
    QPolygon shape({{6, 0}, {12, 6}, {9, 6}, {9, 12}, {3, 12}, {3, 6}, {0, 6}});
    if (!up)
        for (QPoint& point : shape)
            point.setY(12 - point.y());
    p.setPen(QColor(0, 128, 128));
    p.setBrush(QColor(0, 255, 255));
    p.drawPolygon(shape);
}

void tick(QPainter& p, const QColor& colour) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{3.0, 9.5}, {7.0, 13.5}, {15.0, 4.0}}));
}

void cross(QPainter& p, const QColor& colour) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.0, 4.0), QPointF(14.0, 14.0));
    p.drawLine(QPointF(14.0, 4.0), QPointF(4.0, 14.0));
}

// An 18 x 18 picture with its own disabled look: grey, lifted by a white shadow.
QIcon with_disabled(void (*draw)(QPainter&, const QColor&), const QColor& colour) {
    return picture(
        18, [draw, colour](QPainter& p) { draw(p, colour); },
        [draw](QPainter& p) {
            p.save();
            p.translate(1, 1);
            draw(p, Qt::white);
            p.restore();
            draw(p, QColor(128, 128, 128));
        });
}

} // namespace

QPixmap tick_box_picture(bool ticked, qreal device_pixel_ratio) {
    const int side = 13;
    const int pixels = device_pixel_ratio > 1 ? qRound(side * device_pixel_ratio) : side;
    QPixmap pixmap = drawn(side, pixels, [ticked](QPainter& p) { tick_box(p, ticked); });
    // Exactly the grid's size on screen, whatever rounding the pixels took.
    pixmap.setDevicePixelRatio(qreal(pixels) / side);
    return pixmap;
}

QIcon add_picture() {
    return picture(13, [](QPainter& p) {
        bar(p, QRect(1, 5, 11, 3), blue, navy);
        bar(p, QRect(5, 1, 3, 11), blue, navy);
        p.fillRect(6, 5, 1, 3, blue); // no rim across the crossing
        p.fillRect(5, 6, 3, 1, blue);
    });
}

QIcon modify_picture() {
    return picture(16, [](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        const QColor dark(0, 0, 128);
        // A bow from lower left over the top to the right, ending in a head pointing down.
        QPainterPath bow;
        bow.moveTo(2.0, 14.0);
        bow.cubicTo(2.0, 4.0, 10.0, 2.0, 12.0, 8.5);
        p.setPen(QPen(dark, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(bow);
        p.setPen(Qt::NoPen);
        p.setBrush(dark);
        p.drawPolygon(QPolygonF({{8.5, 8.0}, {15.5, 8.0}, {12.0, 13.5}}));
    });
}

QIcon remove_picture() {
    return picture(13, [](QPainter& p) { bar(p, QRect(1, 5, 11, 3), blue, navy); });
}

QIcon up_picture() {
    return picture(13, [](QPainter& p) { arrow(p, true); });
}
QIcon down_picture() {
    return picture(13, [](QPainter& p) { arrow(p, false); });
}

QIcon ok_picture() {
    return with_disabled(tick, QColor(0, 160, 0));
}
QIcon cancel_picture() {
    return with_disabled(cross, QColor(220, 0, 0));
}

QIcon folder_picture() {
    return picture(16, [](QPainter& p) {
        const QColor rim(128, 128, 0);
        // The back of the folder with its tab, then the open front leaning forward.
        p.setPen(rim);
        p.setBrush(QColor(255, 255, 160));
        p.drawPolygon(QPolygon({{0, 4}, {1, 3}, {5, 3}, {6, 4}, {11, 4}, {11, 14}, {0, 14}}));
        p.setBrush(QColor(255, 224, 64));
        p.drawPolygon(QPolygon({{0, 14}, {3, 8}, {14, 8}, {11, 14}}));
        // A green arrow leaving the folder to the upper right.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 160, 0));
        p.drawPolygon(QPolygon({{9, 0}, {15, 0}, {15, 6}, {13, 4}, {10, 7}, {8, 5}, {11, 2}}));
    });
}

QIcon conditions_picture() {
    return picture(16, [](QPainter& p) {
        // A funnel: which links pass; the clock at its foot: how long to wait.
        p.setPen(navy);
        p.setBrush(QColor(96, 160, 255));
        p.drawPolygon(QPolygon({{0, 1}, {12, 1}, {8, 6}, {8, 10}, {4, 12}, {4, 6}}));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.0));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(11.5, 11.5), 4.0, 4.0);
        p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPolyline(QPolygonF({{11.5, 9.0}, {11.5, 11.5}, {13.5, 11.5}}));
    });
}

} // namespace bkt
