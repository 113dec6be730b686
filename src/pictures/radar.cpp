// SPDX-License-Identifier: GPL-3.0-or-later
#include "radar.h"
#include "icon_engines.h"
#include "version.h"

#include <QIconEngine>
#include <QMap>
#include <QPainter>
#include <QtMath>

namespace bkt {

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
    const qreal radians = qDegreesToRadians(degrees);
    const QPointF tip(centre.x() + radius * 0.92 * qCos(radians),
                      centre.y() - radius * 0.92 * qSin(radians));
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
    picture.setDevicePixelRatio(qreal(pixels) / size);
    return picture;
}

namespace {

// One frame, drawn at the size a tray or a window asks for when it first asks:
// a docked icon keeps only the few small pictures it shows. The window icon
// keeps none, as the window system holds its own copy.
class RadarIconEngine : public QIconEngine {
public:
    RadarIconEngine(int frame, QList<int> sides, bool keep)
        : FFrame(frame), FSides(std::move(sides)), FKeep(keep) {}

    QIconEngine* clone() const override { return new RadarIconEngine(FFrame, FSides, FKeep); }
    QString key() const override { return QStringLiteral("bkt-radar"); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : FSides)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const int side = qMin(size.width(), size.height());
        if (side <= 0) return QPixmap();
        if (!FKeep) return styled_for_mode(mode, QPixmap::fromImage(radar_image(FFrame, side)));
        auto kept = FPixmaps.find(side);
        if (kept == FPixmaps.end()) {
            if (FPixmaps.size() >= 8) FPixmaps.clear(); // a caller asking for ever new sizes
            kept = FPixmaps.insert(side, QPixmap::fromImage(radar_image(FFrame, side)));
        }
        return mode == QIcon::Disabled ? styled_for_mode(mode, *kept) : *kept;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        paint_centred_square(painter, rect, [&](int pixels, qreal) {
            return pixmap(QSize(pixels, pixels), mode, state);
        });
    }

private:
    int FFrame;
    QList<int> FSides;
    bool FKeep;
    QMap<int, QPixmap> FPixmaps;
};

} // namespace

QIcon radar_icon(int frame) {
    return QIcon(new RadarIconEngine(frame, {16, 22, 24, 32, 48, 64, 128}, true));
}

QIcon radar_window_icon() {
    // Larger ones a window system scales from these.
    return QIcon(new RadarIconEngine(0, {16, 24, 32, 48, 64}, false));
}

QList<QIcon> radar_icons() {
    QList<QIcon> icons;
    for (int i = 0; i < radar_frame_count; ++i)
        icons.append(radar_icon(i));
    return icons;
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
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

} // namespace bkt
