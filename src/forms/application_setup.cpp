// SPDX-License-Identifier: GPL-3.0-or-later
#include "application_setup.h"

#include "core/texts.h"
#include "pictures/radar.h"
#include "widgets/accessibility.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace bkt {

namespace {

std::string translate_text(const char* context, const char* source) {
    return QCoreApplication::translate(context, source).toStdString();
}

Language chosen = Language::Hungarian;

} // namespace

Language program_language() {
    return chosen;
}

Language user_language() {
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(name);
        if (!locale.isEmpty()) break;
    }
#ifndef Q_OS_WIN
    // Nothing set is the C locale.
    if (locale.isEmpty()) locale = QStringLiteral("C");
#endif
    std::vector<std::string> preferred;
    for (const QString& name : QLocale::system().uiLanguages())
        preferred.push_back(name.toStdString());
    return choose_language(locale.toStdString(), preferred);
}

void install_translations(QTranslator& qt_texts) {
    const Language language = user_language();
    chosen = language;
    const QString suffix =
        language == Language::English ? QStringLiteral("en") : QStringLiteral("hu");
    // A Windows build carries its own copies; elsewhere the system's are used.
    if (qt_texts.load(QStringLiteral(":/translations/qtbase_") + suffix) ||
        qt_texts.load(QStringLiteral("qtbase_") + suffix,
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_texts);
    if (language != Language::English) return;
    // Goes with the application object it is installed on.
    auto* own = new QTranslator(QCoreApplication::instance());
    if (own->load(QStringLiteral(":/translations/bkt_en"))) {
        QCoreApplication::installTranslator(own);
        set_text_translator(translate_text);
    } else {
        delete own;
    }
}

void set_up_application(QTranslator& qt_texts) {
    QApplication::setApplicationName(QStringLiteral("Bokarti"));
    // No display name: Qt would append it to every window title.
    QApplication::setWindowIcon(radar_icon(0));
    install_translations(qt_texts);
    QApplication::setDesktopFileName(QStringLiteral("bkt"));
    // Only the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    install_accessibility();
}

} // namespace bkt
