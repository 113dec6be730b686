// SPDX-License-Identifier: GPL-3.0-or-later
// The small pictures of the dialogs' buttons and the list's tick boxes, drawn
// by code on a grid of their own sizes so each pixel is placed on purpose, and
// drawn anew for the device pixel ratio of the screen that shows them.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace bkt {

// 13 x 13: a black frame two pixels wide around a white 9 x 9 square, ticked or
// not; at a ratio above 1 it has that many device pixels per pixel of the grid.
QPixmap tick_box_picture(bool ticked, qreal device_pixel_ratio = 1.0);

QIcon add_picture();        // 13 x 13, blue plus sign
QIcon modify_picture();     // 16 x 16, dark blue curved arrow
QIcon remove_picture();     // 13 x 13, blue minus sign
QIcon up_picture();         // 13 x 13, cyan arrow pointing up
QIcon down_picture();       // 13 x 13, cyan arrow pointing down
QIcon ok_picture();         // 18 x 18, green tick, with its own disabled picture
QIcon cancel_picture();     // 18 x 18, red cross, with its own disabled picture
QIcon folder_picture();     // 16 x 16, open yellow folder with a green arrow
QIcon conditions_picture(); // 16 x 16, blue funnel over a small clock

} // namespace bkt
