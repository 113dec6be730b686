// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/autostart_windows.h"

#include <QSettings>

namespace bkt {

namespace {

const QString value_name = QStringLiteral("Bokarti");

} // namespace

WindowsAutostart::WindowsAutostart(QString key, QString program)
    : FKey(std::move(key)), FProgram(std::move(program)) {}

// Any value under the name counts: another copy of the program, or one the
// user wrote, starts at login all the same.
std::optional<bool> WindowsAutostart::enabled() const {
    const QSettings run(FKey, QSettings::NativeFormat);
    if (run.status() != QSettings::NoError) return std::nullopt;
    return run.contains(value_name);
}

bool WindowsAutostart::set(bool on, std::string& failure) {
    QSettings run(FKey, QSettings::NativeFormat);
    if (on)
        run.setValue(value_name, QLatin1Char('"') + FProgram + QLatin1Char('"'));
    else
        run.remove(value_name);
    run.sync();
    if (run.status() == QSettings::NoError) return true;
    failure = "cannot write the registry key " + FKey.toStdString();
    return false;
}

} // namespace bkt
