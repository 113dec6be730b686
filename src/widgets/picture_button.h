// SPDX-License-Identifier: GPL-3.0-or-later
// A push button with a picture that can also sit above or below its caption,
// which QPushButton cannot do; to the left it paints as a plain QPushButton.
#pragma once

#include <QPushButton>

namespace bkt {

class PictureButton : public QPushButton {
public:
    enum class Layout { PictureLeft, PictureTop, PictureBottom };

    explicit PictureButton(QWidget* parent = nullptr);

    Layout layout() const { return FLayout; }
    void set_layout(Layout layout);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Layout FLayout = Layout::PictureLeft;
};

} // namespace bkt
