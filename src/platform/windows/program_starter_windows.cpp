// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_starter_windows.h"

#include <shellapi.h>

namespace bkt {

void WindowsProgramStarter::open(const std::string& path, const std::string& comm,
                                 const std::string& directory) {
    // Empty texts go as empty strings, never as null pointers; the result is
    // not looked at.
    ShellExecuteA(FOwner, "Open", path.c_str(), comm.c_str(), directory.c_str(), SW_SHOWNORMAL);
}

} // namespace bkt
