// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing whole files in widget tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTest>
#include <string>

inline QByteArray read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void write(const std::string& path, const QByteArray& bytes) {
    QFile f(QString::fromStdString(path));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
