// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_starter_windows.h"

#include "platform/windows/text_windows.h"

#include <shellapi.h>

namespace bkt {

void WindowsProgramStarter::open(const std::string& path, const std::string& comm,
                                 const std::string& directory) {
    // Empty texts go as empty strings, never as null pointers; the result is
    // not looked at. The wide call keeps names that the ANSI code page of the
    // machine cannot spell.
    ShellExecuteW(FOwner, L"Open", wide_text(path).c_str(), wide_text(comm).c_str(),
                  wide_text(directory).c_str(), SW_SHOWNORMAL);
}

} // namespace bkt
