// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace bkt {

// Stacks a picture and its caption on a button. set_layout keeps the arrangement and asks for a
// repaint only when it changed; paintEvent hands the plain case to QPushButton, and otherwise has
// the style draw an empty button and lays picture and caption over it as one centred block.
PictureButton::PictureButton(QWidget* parent) : QPushButton(parent) {}

void PictureButton::set_layout(Layout layout) {
    if (layout == FLayout) return;
    FLayout = layout;
    update();
}

void PictureButton::paintEvent(QPaintEvent* event) {
    if (FLayout == Layout::PictureLeft) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the face and the focus frame; picture and caption go on top.
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, option);

    const int gap = 3;
    const QSize picture = iconSize();
    const int text_height = fontMetrics().height();
    const int total = picture.height() + gap + text_height;
    // With a height of 60, a picture of 32 and text of 15, total is 50 and top is 5: the picture
    // goes to 5 and the caption to 40, or with PictureBottom the caption to 5 and the picture to
    // 23.
    int top = (height() - total) / 2;
    if (isDown()) {
        top += style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this);
    }
    const int picture_top = FLayout == Layout::PictureTop ? top : top + text_height + gap;
    const int text_top = FLayout == Layout::PictureTop ? top + picture.height() + gap : top;
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    p.drawPixmap((width() - picture.width()) / 2, picture_top,
                 icon().pixmap(picture, devicePixelRatio(), mode));
    p.drawItemText(QRect(0, text_top, width(), text_height),
                   Qt::AlignHCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
                   QPalette::ButtonText);
}

} // namespace bkt
