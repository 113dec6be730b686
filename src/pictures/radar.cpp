// SPDX-License-Identifier: GPL-3.0-or-later
#include "radar.h"
#include "version.h"

#include <QPainter>
#include <QtMath>

namespace bkt {

// Draws the radar pictures by code: radar_image paints one frame on a transparent ground, and
// logo_picture and splash_image lay it over a filled one. Lengths in radar_image derive from size,
// with lower limits that keep the lines visible in small pictures. The frame number just turns the
// sweep, so frames repeat after radar_frame_count.
QImage radar_image(int frame, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF face(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    const QPointF centre = face.center();
    const qreal radius = face.width() / 2;

    p.setPen(QPen(QColor(20, 60, 20), qMax<qreal>(1.0, s / 16)));
    p.setBrush(QColor(0, 40, 0));
    p.drawEllipse(face);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 150, 0), qMax<qreal>(0.8, s / 32)));
    p.drawEllipse(centre, radius * 0.5, radius * 0.5);
    p.drawLine(QPointF(centre.x() - radius, centre.y()), QPointF(centre.x() + radius, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - radius), QPointF(centre.x(), centre.y() + radius));

    // Up-left is 135 degrees; clockwise on screen lowers the angle.
    const qreal degrees = 135.0 - 45.0 * (frame % radar_frame_count);
    // A remainder of 0 gives 135 degrees, 1 gives 90, straight up, and 3 gives 0, to the right.
    const qreal radians = qDegreesToRadians(degrees);
    // The sine is subtracted because y grows downwards in the image.
    const QPointF tip(centre.x() + radius * 0.92 * qCos(radians),
                      centre.y() - radius * 0.92 * qSin(radians));
    // A conical gradient runs counter-clockwise from its start angle, so the glow lies behind the
    // clockwise sweep; it fades out after 0.15 of the circle, 54 degrees.
    QConicalGradient trail(centre, degrees);
    trail.setColorAt(0.0, QColor(80, 255, 80, 200));
    trail.setColorAt(0.15, QColor(80, 255, 80, 0));
    trail.setColorAt(1.0, QColor(80, 255, 80, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(trail);
    p.drawEllipse(centre, radius * 0.92, radius * 0.92);
    p.setPen(QPen(QColor(140, 255, 140), qMax<qreal>(1.2, s / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, tip);
    p.end();
    // A painted image keeps its paint engine and stroker buffers for good;
    // a copy has the pixels only.
    return image.copy();
}

QPixmap logo_picture(int frame, int size, const QColor& background, qreal device_pixel_ratio) {
    const int pixels = device_pixel_ratio > 1 ? qRound(size * device_pixel_ratio) : size;
    QPixmap picture(pixels, pixels);
    picture.fill(background);
    QPainter p(&picture);
    p.drawImage(0, 0, radar_image(frame, pixels));
    p.end();
    // Dividing the rounded pixels by size keeps the shown size exact: size 22 at ratio 1.25 gives
    // 28 pixels and a ratio of 28/22, not 1.25.
    picture.setDevicePixelRatio(qreal(pixels) / size);
    return picture;
}

QImage splash_image() {
    QImage image(225, 75, QImage::Format_RGB32);
    image.fill(QColor(0, 24, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawImage(QPoint(6, 6), radar_image(0, 63));
    QFont title(QStringLiteral("Sans"));
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(120, 255, 120));
    p.drawText(QRect(78, 6, 145, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Bokarti"));
    QFont version(QStringLiteral("Sans"));
    version.setPixelSize(13);
    p.setFont(version);
    p.setPen(QColor(180, 220, 180));
    p.drawText(QRect(80, 46, 140, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromLatin1(bkt::version));
    p.setPen(QColor(0, 110, 0));
    p.setBrush(Qt::NoBrush);
    // An outline reaches one pixel beyond its rectangle's width and height; without the reduction
    // the right and bottom edges would fall outside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

} // namespace bkt
