// SPDX-License-Identifier: GPL-3.0-or-later
// What every dialog of the program shares: a fixed border with only the close
// box, and the desktop's face at the pixel height the layouts were drawn for.
#pragma once

#include <QFont>
#include <QWidget>

namespace bkt {

inline constexpr Qt::WindowFlags fixed_dialog_flags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

inline void use_form_font(QWidget* form) {
    QFont face = form->font();
    face.setPixelSize(11);
    form->setFont(face);
}

} // namespace bkt
