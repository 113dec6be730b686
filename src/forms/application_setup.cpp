// SPDX-License-Identifier: GPL-3.0-or-later
#include "application_setup.h"

#include "pictures/radar.h"
#include "widgets/accessibility.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace bkt {

void install_qt_translation(QTranslator& texts) {
    // A Windows build carries its own copy; elsewhere the system's is used.
    if (texts.load(QStringLiteral(":/translations/qtbase_hu.qm")) ||
        texts.load(QStringLiteral("qtbase_hu"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&texts);
}

void set_up_application(QTranslator& qt_texts) {
    QApplication::setApplicationName(QStringLiteral("Bokarti"));
    // No display name: Qt would append it to every window title.
    QApplication::setWindowIcon(radar_window_icon());
    install_qt_translation(qt_texts);
    QApplication::setDesktopFileName(QStringLiteral("bkt"));
    // Only the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    install_accessibility();
}

} // namespace bkt
