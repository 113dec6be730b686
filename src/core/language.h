// SPDX-License-Identifier: GPL-3.0-or-later
// Which language the program speaks: Hungarian, its source language, or
// English for everyone else.
#pragma once

#include <string>
#include <vector>

namespace bkt {

enum class Language { Hungarian, English };

// `messages_locale` is the locale that names the messages' language (LC_ALL,
// else LC_MESSAGES, else LANG; "C" where none is set), empty on a system
// that has no such setting. `preferred` lists the user's languages, first
// the most wanted ("de-DE", "hu", "en_US"). The C and POSIX locales keep the
// source texts, as a bare system and gettext's programs do; otherwise the
// first of Hungarian and English named wins, and a user who names neither
// reads English.
Language choose_language(const std::string& messages_locale,
                         const std::vector<std::string>& preferred);

} // namespace bkt
