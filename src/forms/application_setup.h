// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's windows share, set once on the application object.
#pragma once

class QTranslator;

namespace bkt {

// Qt's own words (standard dialogs and buttons, the command line parser's
// messages) in the program's language, where Debian's translations are installed.
void install_qt_translation(QTranslator& texts);

// The name, the radar as every window's icon, Qt's own words in Hungarian,
// dialogs that close without ending the program, and what screen readers hear.
void set_up_application(QTranslator& qt_texts);

} // namespace bkt
