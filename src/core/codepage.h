// SPDX-License-Identifier: GPL-3.0-or-later
// Texts as they are shown. The list keeps its texts as bytes; a list written
// by a Windows build holds them in its code page, Windows-1250.
#pragma once

#include <string>
#include <string_view>

namespace bkt {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view bytes);

// Each byte read as Windows-1250; its five unassigned bytes become U+FFFD.
std::string windows1250_to_utf8(std::string_view bytes);

// What a stored text shows, in UTF-8: the text itself when it is UTF-8,
// otherwise read as Windows-1250.
std::string display_text(std::string_view stored);

} // namespace bkt
