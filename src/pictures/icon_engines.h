// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's own icon engines share.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <functional>

class QPainter;
class QRect;

namespace bkt {

// Paints a square picture in the middle of rect, asking for it in the
// painter's device pixels.
void paint_centred_square(QPainter* painter, const QRect& rect,
                          const std::function<QPixmap(int pixels, qreal ratio)>& picture);

// The style's look of a picture in a mode other than the normal one (greyed
// when disabled), as for a picture given as pixels; the picture itself
// without an application that has a style.
QPixmap styled_for_mode(QIcon::Mode mode, const QPixmap& normal);

} // namespace bkt
