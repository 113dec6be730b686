// SPDX-License-Identifier: GPL-3.0-or-later
// Texts the user reads that the core words itself: written in Hungarian, the
// program's source language, and translated when used by the translator the
// application hands in.
#pragma once

#include <initializer_list>
#include <string>

// Marks a text for the translation tools (lupdate reads it as
// QT_TRANSLATE_NOOP) and gives it in the user's language.
#define BKT_TR(context, text) ::bkt::translated(context, text)

namespace bkt {

// Gives `source` of `context` in the user's language; an empty answer keeps the source.
using TextTranslator = std::string (*)(const char* context, const char* source);

// None, the default, keeps every text in Hungarian.
void set_text_translator(TextTranslator translator);

std::string translated(const char* context, const char* source);

// `pattern` with %1 to %9 replaced by the arguments in one pass, so an
// argument that holds "%2" stays as it is. A translation may reorder them.
std::string filled(const std::string& pattern, std::initializer_list<std::string> args);

} // namespace bkt
