// SPDX-License-Identifier: GPL-3.0-or-later
// Bokarti: starts the user's programs when a dial-up connection comes up.
#include "core/monotonic_clock.h"
#include "forms/application_setup.h"
#include "forms/u_main.h"
#include "forms/u_splash.h"
#include "platform/application.h"
#include "platform/services.h"
#include "version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTranslator>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Exit status for a command line that cannot be understood.
constexpr int usage_error = 2;

// Qt's own options, which QApplication takes out of the command line later
// (a session manager restarts the program with -session, for one). Known here
// only so that they are not reported as unknown.
constexpr const char* qt_options_with_value[] = {"platform",
                                                 "platformpluginpath",
                                                 "platformtheme",
                                                 "plugin",
                                                 "qwindowgeometry",
                                                 "qwindowicon",
                                                 "qwindowtitle",
                                                 "session",
                                                 "display",
                                                 "geometry",
                                                 "title",
                                                 "icon",
                                                 "name",
                                                 "style",
                                                 "stylesheet"};
constexpr const char* qt_flags[] = {"reverse", "widgetcount", "nograb", "dograb", "testability"};

// --help and --version answer before anything needs a display, a tray, the
// single-instance guard or the settings file. Returns the exit status when the
// program should end here.
std::optional<int> handle_command_line(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTranslator qt_texts; // the parser's own words (Usage, Options, errors)
    bkt::install_qt_translation(qt_texts);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Bokarti: ikonként ül az értesítési területen, és amikor létrejön a betárcsázós (PPP)\n"
        "kapcsolat, sorban elindítja a listádban kijelölt programokat."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Kiírja ezt a súgót, és kilép."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Kiírja a program verzióját, és kilép."));
    parser.addOption(help);
    parser.addOption(version);
    for (const char* name : qt_options_with_value) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : qt_flags) {
        QCommandLineOption option(QString::fromLatin1(name), QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return usage_error;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("Bokarti %s\n", bkt::version);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "A programnak nincs ilyen argumentuma: %s\n",
                     qPrintable(parser.positionalArguments().constFirst()));
        return usage_error;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    // "bkt.launch: ..." on standard error; QT_MESSAGE_PATTERN still wins.
    qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
    if (argc > 1) {
        if (const std::optional<int> status = handle_command_line(argc, argv)) return *status;
    }

    QApplication app(argc, argv);
    QTranslator qt_texts;
    bkt::set_up_application(qt_texts);

    const bkt::MonotonicClock clock;
    // The one owner of the main window: it lives until the message loop is
    // over, however the program ends.
    std::unique_ptr<Tmain> main_form;
    try {
        std::unique_ptr<Tsplash> splash(new Tsplash(clock));
        splash->show();
        splash->repaint();
        main_form = std::make_unique<Tmain>(bkt::platform_services());
        main_form->follow_splash(splash.get());
        splash->close();
    } catch (const std::exception& e) {
        // The splash is gone (unique_ptr) before the error shows.
        bkt::show_error(QString::fromLocal8Bit(e.what()));
        return 1;
    }
    if (bkt::application_terminated()) return 0;
    // What start-up and the splash used and freed goes back to the system.
    bkt::release_free_memory();
    return QApplication::exec();
}
