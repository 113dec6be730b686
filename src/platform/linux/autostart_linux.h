// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/autostart.h"

#include <QString>
#include <QStringList>

namespace bkt {

// The desktop's autostart entries (XDG): the user's own file, which this
// writes or removes, and the system's, which it only reads.
class LinuxAutostart : public Autostart {
public:
    // `system_files` in the order they count; `program` as the entry starts it.
    LinuxAutostart(QString user_file, QStringList system_files, std::string program);
    std::optional<bool> enabled() const override;
    bool set(bool on, std::string& failure) override;

private:
    std::optional<std::string> system_entry() const;

    QString FUserFile;
    QStringList FSystemFiles;
    std::string FProgram;
};

} // namespace bkt
