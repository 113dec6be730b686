// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps an edit field on one line, as a one-line edit control of the desktop
// does: text pasted, dropped or set ends at its first CR or LF, and Ctrl-Z
// (byte 26) never enters.
#pragma once

#include <QLineEdit>
#include <QValidator>

namespace bkt {

class SingleLineValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    // `pos` is the cursor, which stands at the end of what was just put in.
    State validate(QString& input, int& pos) const override;
};

// A one-line field for a stored text, which has no length limit.
class SingleLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SingleLineEdit(QWidget* parent = nullptr);
};

} // namespace bkt
