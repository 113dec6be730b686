// SPDX-License-Identifier: GPL-3.0-or-later
// Qt Test for the Qt-free core: its texts are std::string, so a failed
// comparison prints both of them, byte for byte, and they can fill `_data()`
// columns.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QTest>
#include <string>

template <> inline char* QTest::toString(const std::string& text) {
    return QTest::toString(QByteArray::fromStdString(text));
}

Q_DECLARE_METATYPE(std::string)
