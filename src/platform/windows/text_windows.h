// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace bkt {

// A stored text as the system's wide calls take it: UTF-8 as it stands, any
// other bytes read as Windows-1250, as the lists of ANSI programs hold them.
std::wstring wide_text(std::string_view stored);

// A text of the system's ANSI calls (its code page) in UTF-8.
std::string utf8_from_ansi(std::string_view ansi);

} // namespace bkt
