// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/language.h"

#include <cctype>

namespace bkt {

namespace {

// The language part of a locale name: "hu" of "hu_HU.UTF-8@euro" or "hu-HU".
std::string language_of(const std::string& locale) {
    std::string language;
    for (const char c : locale) {
        // Cutting at the first of these marks reduces "en_US.UTF-8" and "en-GB" alike to "en"; an
        // empty name stays empty.
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return language;
}

} // namespace

Language choose_language(const std::string& messages_locale,
                         const std::vector<std::string>& preferred) {
    const std::string locale_language = language_of(messages_locale);
    // "C.UTF-8" is cut at its dot and lowered, so it counts as "c" too. An empty locale matches
    // neither and leaves the choice to the list.
    if (locale_language == "c" || locale_language == "posix") return Language::Hungarian;
    for (const std::string& name : preferred) {
        const std::string language = language_of(name);
        if (language == "hu") return Language::Hungarian;
        if (language == "en") return Language::English;
    }
    return Language::English;
}

} // namespace bkt
