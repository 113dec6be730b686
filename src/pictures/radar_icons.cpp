// SPDX-License-Identifier: GPL-3.0-or-later
#include "built_pictures.h"
#include "icon_engines.h"

#include "app/log.h"
#include "radar.h"

#include <QByteArray>
#include <QIconEngine>
#include <QMap>
#include <cstring>

namespace bkt {

// Expects rows of exactly four bytes per pixel with no padding, so a 16 by 16 picture must unpack
// to 64 * 16 = 1024 bytes. Any other length, or an image that cannot be allocated, gives a null
// image, which radar_frame() takes as the sign to draw instead.
QImage unpack(const BuiltPicture& picture) {
    const QByteArray pixels = qUncompress(picture.bytes, picture.length);
    const qsizetype line = qsizetype(picture.width) * 4;
    if (pixels.size() != line * picture.height) return {};
    QImage image(picture.width, picture.height, picture.format);
    if (image.isNull()) return {};
    // Each row goes through scanLine(), so the copy does not depend on how QImage spaces its rows.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), pixels.constData() + y * line, std::size_t(line));
    return image;
}

QImage splash_picture() {
    return unpack(built_splash);
}

QImage radar_frame(int frame, int size) {
    // The second remainder brings negative frames into range: -1 gives -1, then 7, then 7, while 9
    // gives 1.
    frame = (frame % radar_frame_count + radar_frame_count) % radar_frame_count;
    for (int i = 0; i < built_frame_count; ++i) {
        const BuiltPicture& built = built_frames[i];
        // Only an exact width will do, as nothing is scaled here.
        if (built.frame != frame || built.width != size) continue;
        QImage image = unpack(built);
        if (!image.isNull()) return image;
        qCWarning(lc_tray, "The built radar picture %d at %d pixels does not unpack; drawing it",
                  frame, size);
        break;
    }
    return radar_image(frame, size);
}

namespace {

// One frame, drawn at the size a tray or a window asks for when it first asks:
// a docked icon keeps only the few small pictures it shows. The window icon
// keeps none, as the window system holds its own copy.
class RadarIconEngine : public QIconEngine {
public:
    // `sides` is only what availableSizes() reports; pixmap() serves other sizes too.
    RadarIconEngine(int frame, QList<int> sides, bool keep)
        : FFrame(frame), FSides(std::move(sides)), FKeep(keep) {}

    // The copy starts with no kept pictures and fills its own map.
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
        // Nothing is stored on this path, so each request unpacks or draws the frame again.
        if (!FKeep) return styled_for_mode(mode, QPixmap::fromImage(radar_frame(FFrame, side)));
        auto kept = FPixmaps.find(side);
        if (kept == FPixmaps.end()) {
            // Emptying before the insert holds the map to eight pictures, enough for the seven
            // sides radar_icon() lists.
            if (FPixmaps.size() >= 8) FPixmaps.clear(); // a caller asking for ever new sizes
            kept = FPixmaps.insert(side, QPixmap::fromImage(radar_frame(FFrame, side)));
        }
        // The map holds the unstyled picture under its side alone, so the disabled look is made
        // afresh on each request.
        return mode == QIcon::Disabled ? styled_for_mode(mode, *kept) : *kept;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Painting goes through pixmap(), so it shares the kept pictures and the mode styling.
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
    // QIcon takes ownership of the engine.
    return QIcon(new RadarIconEngine(frame, {16, 22, 24, 32, 48, 64, 128}, true));
}

QIcon radar_window_icon() {
    // Larger ones a window system scales from these.
    return QIcon(new RadarIconEngine(0, {16, 24, 32, 48, 64}, false));
}

QList<QIcon> radar_icons() {
    QList<QIcon> icons;
    // The position in the list is the frame number.
    for (int i = 0; i < radar_frame_count; ++i)
        icons.append(radar_icon(i));
    return icons;
}

} // namespace bkt
