// SPDX-License-Identifier: GPL-3.0-or-later
#include "button_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace bkt {

namespace {

QPixmap blank(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A bar with a darker one-pixel rim, so the sign reads on any button face.
void bar(QPainter& p, const QRect& r, const QColor& face, const QColor& rim) {
    p.fillRect(r, rim);
    p.fillRect(r.adjusted(1, 1, -1, -1), face);
}

const QColor blue(0, 0, 255);
const QColor navy(0, 0, 128);

QPixmap arrow(bool up) {
    QPixmap pixmap = blank(13);
    QPainter p(&pixmap);
    // Head then shaft, drawn pointing up and mirrored for down.
    QPolygon shape({{6, 0}, {12, 6}, {9, 6}, {9, 12}, {3, 12}, {3, 6}, {0, 6}});
    if (!up)
        for (QPoint& point : shape)
            point.setY(12 - point.y());
    p.setPen(QColor(0, 128, 128));
    p.setBrush(QColor(0, 255, 255));
    p.drawPolygon(shape);
    return pixmap;
}

QPixmap tick(const QColor& colour) {
    QPixmap pixmap = blank(18);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{3.0, 9.5}, {7.0, 13.5}, {15.0, 4.0}}));
    return pixmap;
}

QPixmap cross(const QColor& colour) {
    QPixmap pixmap = blank(18);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.0, 4.0), QPointF(14.0, 14.0));
    p.drawLine(QPointF(14.0, 4.0), QPointF(4.0, 14.0));
    return pixmap;
}

// A picture with its own disabled look: grey, lifted by a white shadow.
QIcon with_disabled(const QPixmap& normal, QPixmap (*draw)(const QColor&)) {
    QPixmap disabled = blank(normal.width());
    {
        QPainter p(&disabled);
        p.drawPixmap(1, 1, draw(Qt::white));
        p.drawPixmap(0, 0, draw(QColor(128, 128, 128)));
    }
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

} // namespace

QPixmap tick_box_picture(bool ticked) {
    QPixmap pixmap(13, 13);
    pixmap.fill(Qt::black);
    QPainter p(&pixmap);
    p.fillRect(2, 2, 9, 9, Qt::white);
    if (ticked) {
        // The classic 7 x 7 check mark: each column three pixels high, from this row.
        static constexpr int tops[7] = {2, 3, 4, 3, 2, 1, 0};
        for (int x = 0; x < 7; ++x)
            p.fillRect(3 + x, 3 + tops[x], 1, 3, Qt::black);
    }
    return pixmap;
}

QIcon add_picture() {
    QPixmap pixmap = blank(13);
    QPainter p(&pixmap);
    bar(p, QRect(1, 5, 11, 3), blue, navy);
    bar(p, QRect(5, 1, 3, 11), blue, navy);
    p.fillRect(6, 5, 1, 3, blue); // no rim across the crossing
    p.fillRect(5, 6, 3, 1, blue);
    return QIcon(pixmap);
}

QIcon modify_picture() {
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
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
    return QIcon(pixmap);
}

QIcon remove_picture() {
    QPixmap pixmap = blank(13);
    QPainter p(&pixmap);
    bar(p, QRect(1, 5, 11, 3), blue, navy);
    return QIcon(pixmap);
}

QIcon up_picture() {
    return QIcon(arrow(true));
}
QIcon down_picture() {
    return QIcon(arrow(false));
}

QIcon ok_picture() {
    return with_disabled(tick(QColor(0, 160, 0)), tick);
}
QIcon cancel_picture() {
    return with_disabled(cross(QColor(220, 0, 0)), cross);
}

QIcon folder_picture() {
    QPixmap pixmap = blank(16);
    QPainter p(&pixmap);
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
    return QIcon(pixmap);
}

} // namespace bkt
