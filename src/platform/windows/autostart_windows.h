// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/autostart.h"

#include <QString>

namespace bkt {

// The user's Run key: a value named for the program holds its quoted path.
// Task Manager's switch for it lies in a value of the same name under the
// StartupApproved key.
class WindowsAutostart : public Autostart {
public:
    // `run_key` and `approved_key` are keys under HKEY_CURRENT_USER;
    // `program` is the native path of bkt.exe.
    WindowsAutostart(QString run_key, QString approved_key, QString program);
    std::optional<bool> enabled() const override;
    bool set(bool on, std::string& failure) override;
    // A value that names a bkt.exe no longer there (the program was moved)
    // is made to name this one; true when it was.
    bool follow_move();

private:
    QString FRunKey;
    QString FApprovedKey;
    QString FProgram;
};

} // namespace bkt
