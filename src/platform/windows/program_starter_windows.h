// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/launch.h"

#include <windows.h>

namespace bkt {

// Opens a file through the shell's "Open" verb, shown normally, owned by the
// given window. Stored texts that are not UTF-8 are read as Windows-1250. Each
// start, and each failure with the shell's reason, goes to the log.
class WindowsProgramStarter : public ProgramStarter {
public:
    explicit WindowsProgramStarter(HWND owner = nullptr) : FOwner(owner) {}
    void open(const std::string& path, const std::string& parameters,
              const std::string& directory) override;

private:
    HWND FOwner;
};

} // namespace bkt
