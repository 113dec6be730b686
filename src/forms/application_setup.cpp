// SPDX-License-Identifier: GPL-3.0-or-later
#include "application_setup.h"

#include "core/texts.h"
#include "pictures/radar.h"
#include "widgets/accessibility.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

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

namespace {

void install_qt_texts(QTranslator& qt_texts) {
    const QString suffix =
        chosen == Language::English ? QStringLiteral("en") : QStringLiteral("hu");
    // A Windows build carries its own copies; elsewhere the system's are used.
    if (qt_texts.load(QStringLiteral(":/translations/qtbase_") + suffix) ||
        qt_texts.load(QStringLiteral("qtbase_") + suffix,
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_texts);
}

// Qt's words are first needed by a window the user opens (the splash has
// none): loaded then, their file stays out of memory while the program only
// waits in the tray. The windows already there retranslate themselves.
class QtTextsOnFirstWindow : public QObject {
public:
    explicit QtTextsOnFirstWindow(QTranslator& texts) : QObject(qApp), FTexts(texts) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowType() != Qt::SplashScreen &&
                widget->windowType() != Qt::ToolTip) {
                qApp->removeEventFilter(this);
                install_qt_texts(FTexts);
                deleteLater();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTranslator& FTexts;
};

} // namespace

void install_translations(QTranslator& qt_texts, QtTexts when) {
    const Language language = user_language();
    chosen = language;
    if (when == QtTexts::Now)
        install_qt_texts(qt_texts);
    else
        new QtTextsOnFirstWindow(qt_texts);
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
    QApplication::setWindowIcon(radar_window_icon());
    install_translations(qt_texts, QtTexts::OnFirstWindow);
    QApplication::setDesktopFileName(QStringLiteral("bkt"));
    // Only the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    install_accessibility();
}

} // namespace bkt
