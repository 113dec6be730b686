// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pictures, drawn by code so they stay sharp at any size: the
// green radar screen whose sweep turns 45 degrees clockwise per frame.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

namespace bkt {

inline constexpr int radar_frame_count = 8;

// Frame 0 points up-left; each next frame turns the sweep 45 degrees clockwise.
QImage radar_image(int frame, int size);
// One frame of `size` pixels on a background (transparent or a face colour),
// drawn with the device pixels of the ratio it is shown at.
QPixmap logo_picture(int frame, int size, const QColor& background, qreal device_pixel_ratio);
// One frame, drawn at each size a tray or a window asks for, once.
QIcon radar_icon(int frame);
QList<QIcon> radar_icons();
// Frame 0 for the windows, drawn whenever asked and kept by no one here.
QIcon radar_window_icon();
// The same frame, as drawn when the program was built where it was drawn at
// that size, else drawn now.
QImage radar_frame(int frame, int size);
// The splash picture: the radar beside "Bokarti" and the version.
QImage splash_image();
// The same picture, drawn when the program was built.
QImage splash_picture();

} // namespace bkt
