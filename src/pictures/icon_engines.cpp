// SPDX-License-Identifier: GPL-3.0-or-later
#include "icon_engines.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace bkt {

// Fits square pictures into rectangles at device resolution and takes the look of other icon modes
// from the application's style.
void paint_centred_square(QPainter* painter, const QRect& rect,
                          const std::function<QPixmap(int pixels, qreal ratio)>& picture) {
    const int side = qMin(rect.width(), rect.height());
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2,
                       side, side);
    // A 40 x 20 rect gives a side of 20; at ratio 1.5 the picture is requested with 30 pixels.
    painter->drawPixmap(square, picture(qRound(side * ratio), ratio));
}

QPixmap styled_for_mode(QIcon::Mode mode, const QPixmap& normal) {
    // The cast fails for a plain QGuiApplication too, which has no style.
    if (mode == QIcon::Normal || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return normal;
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, normal, &option);
}

} // namespace bkt
