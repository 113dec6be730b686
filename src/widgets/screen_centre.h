// SPDX-License-Identifier: GPL-3.0-or-later
// Places a window by its frame, each time it is shown. A window manager tells
// the frame only once the window is mapped, so the place taken at show time is
// corrected as soon as the real frame is known; a window the user has moved
// since is left where it is.
#pragma once

#include <QPoint>
#include <QSize>
#include <functional>
#include <optional>

class QWidget;

namespace bkt {

// The frame's top-left corner for a frame of the given size; none leaves the
// window where it is.
using FrameCorner = std::function<std::optional<QPoint>(const QSize& frame)>;

void place_by_frame(QWidget* window, FrameCorner corner);

void centre_on_screen(QWidget* window);

} // namespace bkt
