// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_line.h"

#include <limits>

namespace bkt {

namespace {

qsizetype first_line_break(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) return i;
    return -1;
}

} // namespace

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const {
    for (qsizetype i = input.indexOf(QChar(26)); i >= 0; i = input.indexOf(QChar(26), i)) {
        input.remove(i, 1);
        if (i < pos) --pos;
    }
    // The field held no line break before, so one now came with the text just
    // put in, which ends at the cursor: the rest of that text goes.
    for (qsizetype cut = first_line_break(input); cut >= 0; cut = first_line_break(input)) {
        const qsizetype end = pos > cut ? pos : input.size();
        input.remove(cut, end - cut);
        pos = static_cast<int>(cut);
    }
    return Acceptable;
}

SingleLineEdit::SingleLineEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new SingleLineValidator(this));
}

} // namespace bkt
