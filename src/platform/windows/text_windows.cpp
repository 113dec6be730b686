// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/text_windows.h"

#include "core/codepage.h"

#include <windows.h>

namespace bkt {

std::wstring wide_text(std::string_view stored) {
    const std::string utf8 = is_utf8(stored) ? std::string(stored) : windows1250_to_utf8(stored);
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

} // namespace bkt
