// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen_centre.h"

#include "platform/desktop_session.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace bkt {

namespace {

class FramePlacement : public QObject {
public:
    FramePlacement(QWidget* window, FrameCorner corner)
        : QObject(window), FWindow(window), FCorner(std::move(corner)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            place();
            break;
        case QEvent::Move:
        case QEvent::WindowActivate:
        case QEvent::Paint:
            // Only a frame that turned out other than assumed moves the window
            // again; the user's own moves keep the frame as it was.
            if (FWindow->isVisible() && frame_margins() != FMargins) place();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QMargins frame_margins() const {
        const QWindow* handle = FWindow->windowHandle();
        return handle ? handle->frameMargins() : QMargins();
    }

    void place() {
        const QMargins margins = frame_margins();
        const std::optional<QPoint> corner = FCorner(FWindow->size().grownBy(margins));
        if (!corner) return;
        FMargins = margins;
        const QPoint frame_corner = *corner;
        // Placed by the window itself: where Qt has the frame wrong, a
        // frame-inclusive move lands off by the frame.
        // A window not framed yet (no window manager, or not mapped) goes
        // where the widget says: Qt maps it there after the show event, and
        // only a widget's move replaces the place a dialog guessed for itself.
        QWindow* handle = FWindow->windowHandle();
        if (handle && FWindow->isVisible() && !FMargins.isNull())
            handle->setPosition(frame_corner + QPoint(FMargins.left(), FMargins.top()));
        else
            FWindow->move(frame_corner);
    }

    QWidget* FWindow;
    FrameCorner FCorner;
    QMargins FMargins;
};

} // namespace

void place_by_frame(QWidget* window, FrameCorner corner) {
    new FramePlacement(window, std::move(corner));
}

void centre_on_screen(QWidget* window) {
    if (compositor_places_windows()) return;
    place_by_frame(window, [window](const QSize& frame) -> std::optional<QPoint> {
        const QScreen* screen = window->screen();
        if (!screen) return std::nullopt;
        return screen->geometry().center() - QRect(QPoint(), frame).center();
    });
}

} // namespace bkt
