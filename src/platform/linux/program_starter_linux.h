// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/launch.h"

namespace bkt {

// Starts an executable detached, with its parameters split without any shell;
// hands anything else (a document, a folder, a URL) to the desktop's opener.
class LinuxProgramStarter : public ProgramStarter {
public:
    void open(const std::string& path, const std::string& comm,
              const std::string& directory) override;
};

} // namespace bkt
