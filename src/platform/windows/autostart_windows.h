// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/autostart.h"

#include <QString>

namespace bkt {

// The user's Run key: a value named for the program holds its quoted path.
class WindowsAutostart : public Autostart {
public:
    // `key` is the registry key as QSettings names it; `program` the native path of bkt.exe.
    WindowsAutostart(QString key, QString program);
    std::optional<bool> enabled() const override;
    bool set(bool on, std::string& failure) override;

private:
    QString FKey;
    QString FProgram;
};

} // namespace bkt
