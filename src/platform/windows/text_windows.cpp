// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/text_windows.h"

#include "core/codepage.h"

#include <windows.h>

namespace bkt {

// Converts text between the program's byte strings and the system's wide and ANSI forms. Each
// conversion calls the system twice, first to count and then to fill a string of that size. The
// sizes are passed explicitly, so no terminating null is counted: "é", two bytes in UTF-8, gives a
// length of 1.
std::wstring wide_text(std::string_view stored) {
    const std::string utf8 = display_text(stored);
    // The system call rejects a length of zero, so empty text returns early.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8_from_ansi(std::string_view ansi) {
    if (ansi.empty()) return {};
    const int size = static_cast<int>(ansi.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), length);
    // There is no direct way from the ANSI code page to UTF-8, hence the UTF-16 step between.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

} // namespace bkt
