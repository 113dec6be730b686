// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's windows share, set once on the application object.
#pragma once

#include "core/language.h"

class QTranslator;

namespace bkt {

// The user's language, from the locale and the preferred languages.
Language user_language();

// The language install_translations chose; Hungarian before it ran.
Language program_language();

// The program's words in the user's language: Qt's own (standard dialogs and
// buttons, the command line parser's messages) where their translation is
// found, now or when the first window other than the splash shows, and for
// English the program's own translation. Hungarian, the source language,
// loads none of the program's.
enum class QtTexts { Now, OnFirstWindow };
void install_translations(QTranslator& qt_texts, QtTexts when = QtTexts::Now);

// The name, the radar as every window's icon, the words in the user's
// language, dialogs that close without ending the program, and what screen
// readers hear.
void set_up_application(QTranslator& qt_texts);

} // namespace bkt
