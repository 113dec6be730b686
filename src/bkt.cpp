// SPDX-License-Identifier: GPL-3.0-or-later
// Bokarti: starts the user's programs when a dial-up connection comes up.
#include "app/application.h"
#include "components/Singl_d3.h"
#include "core/monotonic_clock.h"
#include "forms/application_setup.h"
#include "forms/u_main.h"
#include "forms/u_splash.h"
#include "platform/desktop_session.h"
#include "platform/services.h"
#include "version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTranslator>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Exit status for a command line that cannot be understood.
constexpr int usage_error = 2;
// Exit status for a verb that was sent but whose receipt did not come in time:
// it most likely arrives, so a script must not send it again as for 1.
constexpr int unconfirmed = 3;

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

// The guard's name, which names the channel a verb goes through.
constexpr const char* guard_name = "singleins";

// Hands a verb of the command line to the running instance.
int pass_to_running_instance(bkt::InstanceVerb verb) {
    const std::unique_ptr<bkt::InstanceChannel> channel = bkt::platform_instance_channel();
    const bkt::HandOver result =
        channel ? bkt::hand_over(*channel, guard_name, verb) : bkt::HandOver::NoInstance;
    switch (result) {
    case bkt::HandOver::Delivered:
        return 0;
    case bkt::HandOver::NoInstance:
        bkt::tell_command_line_error(QCoreApplication::translate(
            "bkt", "A Bokarti nem fut, nincs mit megnyitni, futtatni vagy leállítani."));
        return 1;
    case bkt::HandOver::NoAnswer:
        bkt::tell_command_line_error(QCoreApplication::translate(
            "bkt", "A kérés elment a futó Bokartinak, de nem igazolta időben az "
                   "átvételét."));
        return unconfirmed;
    }
    return 1;
}

// Prints what the running instance saw and did.
int ask_status() {
    const std::unique_ptr<bkt::InstanceChannel> channel = bkt::platform_instance_channel();
    if (channel && !channel->carries_status()) {
        bkt::tell_command_line_error(QCoreApplication::translate(
            "bkt", "A „--status” ezen a rendszeren nem érhető el; a Napló... ablak "
                   "mutatja ugyanezt."));
        return 1;
    }
    std::optional<std::string> text;
    const bkt::HandOver result =
        channel ? bkt::hand_over(*channel, guard_name, bkt::InstanceVerb::Status, 15000, &text)
                : bkt::HandOver::NoInstance;
    switch (result) {
    case bkt::HandOver::Delivered:
        if (!text) {
            bkt::tell_command_line_error(QCoreApplication::translate(
                "bkt", "A futó Bokarti régebbi változat, nem tud állapotot adni."));
            return 1;
        }
        bkt::print_output(QString::fromStdString(*text));
        return 0;
    case bkt::HandOver::NoInstance:
        bkt::tell_command_line_error(
            QCoreApplication::translate("bkt", "A Bokarti nem fut, nincs állapot."));
        return 1;
    case bkt::HandOver::NoAnswer:
        bkt::tell_command_line_error(
            QCoreApplication::translate("bkt", "A futó Bokarti nem adta meg időben az állapotát."));
        return unconfirmed;
    }
    return 1;
}

// --help and --version answer before anything needs a display, a tray, the
// single-instance guard or the settings file; the verbs for the running
// instance need none of these either. Returns the exit status when the
// program should end here.
std::optional<int> handle_command_line(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTranslator qt_texts; // the parser's own words (Usage, Options, errors)
    bkt::install_translations(qt_texts);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QCoreApplication::translate(
        "bkt",
        "Bokarti: ikonként ül az értesítési területen, és amikor létrejön a betárcsázós (PPP)\n"
        "kapcsolat, sorban elindítja a listádban kijelölt programokat."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("bkt", "Kiírja ezt a súgót, és kilép."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("bkt", "Kiírja a program verzióját, és kilép."));
    const QCommandLineOption programs(
        QStringLiteral("programs"),
        QCoreApplication::translate(
            "bkt", "A futó Bokarti megnyitja a programlistát (Futtatandó programok...)."));
    const QCommandLineOption run_now(
        QStringLiteral("run-now"),
        QCoreApplication::translate(
            "bkt", "A futó Bokarti most elindítja a kijelölt programokat (Futtatás)."));
    const QCommandLineOption quit(
        QStringLiteral("quit"),
        QCoreApplication::translate("bkt", "A futó Bokarti kilép (Kilépés)."));
    const QCommandLineOption status(
        QStringLiteral("status"),
        QCoreApplication::translate(
            "bkt", "Kiírja, mit látott és mit tett a futó Bokarti: a kapcsolatot és a "
                   "naplót (Napló...)."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(programs);
    parser.addOption(run_now);
    parser.addOption(quit);
    parser.addOption(status);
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
        bkt::tell_command_line_error(parser.errorText());
        return usage_error;
    }
    if (parser.isSet(help)) {
        bkt::print_output(parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        bkt::print_output(QStringLiteral("Bokarti %1\n").arg(QLatin1String(bkt::version)));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        bkt::tell_command_line_error(
            QCoreApplication::translate("bkt", "A programnak nincs ilyen argumentuma: %1")
                .arg(parser.positionalArguments().constFirst()));
        return usage_error;
    }
    const std::pair<const QCommandLineOption*, bkt::InstanceVerb> verbs[] = {
        {&programs, bkt::InstanceVerb::Programs},
        {&run_now, bkt::InstanceVerb::RunNow},
        {&quit, bkt::InstanceVerb::Quit},
        {&status, bkt::InstanceVerb::Status}};
    std::optional<bkt::InstanceVerb> verb;
    for (const auto& [option, meant] : verbs) {
        if (!parser.isSet(*option)) continue;
        if (verb) {
            bkt::tell_command_line_error(QCoreApplication::translate(
                "bkt", "Egyszerre csak egy kérés adható át: --programs, --run-now, --quit "
                       "vagy --status."));
            return usage_error;
        }
        verb = meant;
    }
    if (verb == bkt::InstanceVerb::Status) return ask_status();
    if (verb) return pass_to_running_instance(*verb);
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    bkt::load_libraries_from_system();
    // "bkt.launch: ..." on standard error; QT_MESSAGE_PATTERN still wins.
    qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
    bkt::reach_console();
    if (argc > 1) {
        if (const std::optional<int> status = handle_command_line(argc, argv)) return *status;
    }

    // The launcher's token is this start's to hand to an older instance.
    bkt::keep_activation_token(bkt::take_activation_token());
    bkt::prefer_shared_memory_buffers();
    QApplication app(argc, argv);
    bkt::settle_buffer_choice();
    QTranslator qt_texts;
    bkt::set_up_application(qt_texts);

    const bkt::MonotonicClock clock;
    // The one owner of the main window: it lives until the message loop is
    // over, however the program ends.
    std::unique_ptr<Tmain> main_form;
    try {
        // The main window (hidden) before the splash: its guard meets the
        // running instance before this start shows anything.
        main_form = std::make_unique<Tmain>(bkt::platform_services());
        std::unique_ptr<Tsplash> splash(new Tsplash(clock));
        splash->show();
        splash->repaint();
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
    const int status = QApplication::exec();
    main_form->answer_late_starts();
    return status;
}
