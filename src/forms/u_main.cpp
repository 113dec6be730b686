// SPDX-License-Identifier: GPL-3.0-or-later
#include "u_main.h"
#include "ui_u_main.h"

#include "app/application.h"
#include "app/log.h"
#include "application_setup.h"
#include "core/startup.h"
#include "core/texts.h"
#include "pictures/radar.h"
#include "platform/desktop_session.h"
#include "u_about.h"
#include "u_log.h"
#include "u_programs.h"
#include "u_splash.h"
#include "version.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTime>
#include <QTimer>
#include <map>
#include <memory>

std::string exe_dir;
std::string ini_path;

Tmain::Tmain(bkt::Services services, QWidget* parent)
    : QWidget(parent, Qt::Tool), FServices(std::move(services)) {
    // First: a start that comes just before a connection must reach the
    // running instance before that one starts the list and ends.
    singleins = new TSingleInstance(this, std::move(FServices.channel));
    singleins->setObjectName(QStringLiteral("singleins"));
    connect(singleins, &TSingleInstance::asked, this, &Tmain::singleinsAsked);
    connect(singleins, &TSingleInstance::alone, this, &Tmain::singleinsAlone);
    singleins->set_status_text([this] {
        const QString header = QStringLiteral("Bokarti v") + QLatin1String(bkt::version) +
                               QLatin1Char('\n') + status_text();
        return bkt::status_report(header.toStdString(), FJournal.log(), bkt::max_status_text);
    });
    singleins->Loaded();

    inetdet = new TNXInternetDetect(this, FServices.source.get());
    inetdet->setObjectName(QStringLiteral("inetdet"));
    // One wake-up a second at rest: the guard's checks ride on the poll.
    singleins->tend_by(inetdet->pollTimer());
    if (FServices.starter) FServices.starter->set_events(&FJournal);
    connect(&FJournal, &bkt::EventJournal::added, this, &Tmain::event_added);
    inetdet->OnConnect = [this](QObject* sender) {
        FLink = inetdet->connection();
        FUpFor.start();
        ++FLinkChanges;
        FJournal.record(bkt::connection_up_event(FLink));
        inetdetConnect(sender);
    };
    inetdet->OnDisconnect = [this](QObject* sender) {
        ++FLinkChanges;
        FJournal.record(
            bkt::connection_down_event(FLink, FUpFor.isValid() ? FUpFor.elapsed() / 1000 : 0));
        inetdetDisconnect(sender);
    };

    trayicon = new TCoolTrayIcon(this, std::move(FServices.tray_watch));
    trayicon->setObjectName(QStringLiteral("trayicon"));
    imlist = bkt::radar_icons();

    // After the tray icon, so that the icon showing the menu goes first at the end.
    ui = std::make_unique<Ui::Tmain>();
    ui->setupUi(this);
    ui->pm_tray->setDefaultAction(ui->pm_about);

    connect(ui->pm_run_programs, &QAction::triggered, this, &Tmain::pm_run_programsClick);
    connect(ui->pm_run_all, &QAction::triggered, this, &Tmain::pm_run_allClick);
    connect(ui->pm_log, &QAction::triggered, this, &Tmain::pm_logClick);
    connect(ui->pm_animeted_trayicon, &QAction::triggered, this, &Tmain::pm_animeted_trayiconClick);
    connect(ui->pm_exit_on_connect, &QAction::triggered, this, &Tmain::pm_exit_on_connectClick);
    connect(ui->pm_autostart, &QAction::triggered, this, &Tmain::pm_autostartClick);
    // Another program, or the user's own hand, may switch it meanwhile.
    connect(ui->pm_tray, &QMenu::aboutToShow, this, &Tmain::show_autostart);
    ui->pm_autostart->setVisible(FServices.autostart != nullptr);
    show_autostart();
    connect(ui->pm_help, &QAction::triggered, this, &Tmain::pm_helpClick);
    connect(ui->pm_about, &QAction::triggered, this, &Tmain::pm_aboutClick);
    connect(ui->pm_close, &QAction::triggered, this, &Tmain::pm_closeClick);

    trayicon->setIconList(imlist);
    trayicon->setCycleInterval(125);
    trayicon->setShowHint(true);
    trayicon->setIconIndex(0);
    trayicon->setPopupMenu(ui->pm_tray);
    trayicon->setCycleIcons(true);

    // A newer instance waits for the older one's answer to end: until the
    // guard has decided, it shows no icon and starts nothing.
    if (!singleins->newer()) start_running();

    FormCreate();
}

Tmain::~Tmain() {
    // The log window has no parent: it goes with the window whose journal it shows.
    delete FLogWindow;
}

void Tmain::FormCreate() {
    initialize();
    update_hint();
}

QString Tmain::status_text() const {
    if (!inetdet) return QString::fromStdString(BKT_TR("EventLog", "nincs kapcsolat"));
    return QString::fromStdString(bkt::status_line(inetdet->Connected, inetdet->connection(),
                                                   FLastStartTime, FLastStartCount));
}

void Tmain::update_hint() {
    trayicon->setHint(QStringLiteral("Bokarti v") + QLatin1String(bkt::version) +
                      QLatin1Char('\n') + status_text());
}

void Tmain::event_added(const bkt::Event& event) {
    if (event.kind == bkt::EventKind::Started) {
        if (FCountedSerial != FLaunchSerial) {
            FCountedSerial = FLaunchSerial;
            FLastStartCount = 0;
        }
        ++FLastStartCount;
        FLastStartTime = event.time_of_day;
    }
    update_hint();
    const bool launch_failure = event.failure && (event.kind == bkt::EventKind::Skipped ||
                                                  event.kind == bkt::EventKind::Ended);
    if (launch_failure && FNotify && FNotifiedSerial != FLaunchSerial) {
        FNotifiedSerial = FLaunchSerial;
        notify_failure(event);
    }
}

void Tmain::notify_failure(const bkt::Event& event) {
    const QString title = tr("Bokarti: egy program nem futott le");
    const QString body = QString::fromStdString(event.text);
    qCInfo(bkt::lc_launch).noquote() << "notifying the desktop:" << body;
    // Where no notification service answers, and on Windows, the tray's balloon says it.
    bkt::notify_desktop(title, body, [tray = QPointer<TCoolTrayIcon>(trayicon), title, body] {
        if (tray && tray->in_tray()) tray->show_balloon(title, body);
    });
}

void Tmain::set_notify_failures(bool on) {
    if (FNotify == on) return;
    FNotify = on;
    ini_save(SaveAsked::ByUser);
}

void Tmain::pm_logClick() {
    if (FLogWindow) {
        FLogWindow->bring_forward();
        return;
    }
    auto* window = new Tlog(FJournal, FNotify);
    window->set_log_file(QString::fromStdString(FServices.log_path));
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &Tlog::help_requested, this, &Tmain::pm_helpClick);
    connect(window, &Tlog::notify_changed, this, &Tmain::set_notify_failures);
    FLogWindow = window;
    window->show();
    window->bring_forward();
}

void Tmain::initialize() {
    run_prgs.clear();
    ui->pm_exit_on_connect->setChecked(true);
    ui->pm_animeted_trayicon->setChecked(true);
    FNotify = false;
    exe_dir = FServices.exe_dir;
    ini_path = FServices.settings_path;
    FSettings = bkt::SettingsFile(ini_path, FServices.starting_list, FServices.file_ops.get());
    ini_load();
    apply_animation_rule();
}

void Tmain::apply_animation_rule() {
    if (ui->pm_animeted_trayicon->isChecked()) {
        trayicon->setCycleIcons(true);
    } else {
        trayicon->setCycleIcons(false);
        trayicon->setIconIndex(0);
    }
}

void Tmain::ini_load() {
    bkt::IniOptions options{ui->pm_exit_on_connect->isChecked(),
                            ui->pm_animeted_trayicon->isChecked(), FNotify};
    const bkt::IniResult result = FSettings.load(run_prgs, options);
    ui->pm_exit_on_connect->setChecked(options.exit_on_connect);
    ui->pm_animeted_trayicon->setChecked(options.animated_trayicon);
    FNotify = options.notify_failures;
    const char* from = FSettings.read_from().c_str();
    switch (result.outcome) {
    case bkt::IniResult::Outcome::done:
        qCInfo(bkt::lc_settings, "read %s: %d programs", from, run_prgs.count());
        break;
    case bkt::IniResult::Outcome::missing:
        // Named by where it will be saved: an installed copy only reads the list beside it.
        if (FSettings.path() == FSettings.read_from())
            qCInfo(bkt::lc_settings, "no settings file yet at %s: default settings", from);
        else
            qCInfo(bkt::lc_settings,
                   "no settings file yet at %s, nor a starting list at %s: default settings",
                   FSettings.path().c_str(), from);
        break;
    default:
        qCInfo(bkt::lc_settings, "cannot read the settings (%s): default settings%s",
               result.reason.c_str(),
               FSettings.keeps_file() ? ", and this run leaves the file as it is" : "");
        FJournal.record(bkt::settings_event(false, FSettings.read_from(), result.reason));
    }
}

void Tmain::ini_save(SaveAsked asked) {
    const bkt::IniOptions options{ui->pm_exit_on_connect->isChecked(),
                                  ui->pm_animeted_trayicon->isChecked(), FNotify};
    const bkt::IniResult result = FSettings.save(run_prgs, options);
    const char* path = FSettings.path().c_str();
    if (result.outcome == bkt::IniResult::Outcome::done)
        qCDebug(bkt::lc_settings, "saved %s", path);
    else if (result.outcome == bkt::IniResult::Outcome::skipped)
        qCInfo(bkt::lc_settings, "not saving %s: %s", path, result.reason.c_str());
    else if (result.outcome == bkt::IniResult::Outcome::too_large)
        qCWarning(bkt::lc_settings, "not saving %s, which is kept as it was: %s", path,
                  result.reason.c_str());
    else
        qCInfo(bkt::lc_settings, "cannot save %s (%s)", path, result.reason.c_str());
    const bool lost = result.outcome == bkt::IniResult::Outcome::too_large ||
                      result.outcome == bkt::IniResult::Outcome::failed;
    if (lost) FJournal.record(bkt::settings_event(true, FSettings.path(), result.reason));
    if (!lost) FSaveFailureTold = false;
    if (lost && asked == SaveAsked::ByUser && FServices.tell_failed_saves && !FSaveFailureTold) {
        // Once, until a save succeeds again: the change lives on only in this run.
        FSaveFailureTold = true;
        auto* box = new QMessageBox(
            QMessageBox::Warning, QStringLiteral("Bokarti"),
            tr("A beállításokat nem sikerült menteni ide:\n%1\n\nA változás csak a program "
               "futásának végéig marad meg.")
                .arg(QString::fromStdString(FSettings.path())),
            QMessageBox::Ok);
        box->setObjectName(QStringLiteral("save_failed"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }
}

void Tmain::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) pm_helpClick();
}

void Tmain::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void Tmain::FormClose() {
    FClosing = true;
    // A newcomer that announced itself just now must not find itself alone.
    singleins->answer_waiting();
    if (const std::size_t left = FLaunches.clear() + std::size_t(FDelayedWaiting))
        qCInfo(bkt::lc_launch, "ending with %zu programs of the list not started", left);
    ui->pm_tray->setAutoPopup(false);
    bkt::terminate_application();
}

void Tmain::pm_closeClick() {
    close();
}

void Tmain::pm_exit_on_connectClick() {
    // QAction already flipped the check mark when it was triggered.
    ini_save(SaveAsked::ByUser);
}

void Tmain::show_autostart() {
    if (!FServices.autostart) return;
    const std::optional<bool> on = FServices.autostart->enabled();
    ui->pm_autostart->setEnabled(on.has_value());
    ui->pm_autostart->setChecked(on.value_or(false));
}

// Only the user's own autostart entry changes; nothing of it is kept in bkt.ini.
void Tmain::pm_autostartClick() {
    if (!FServices.autostart) return;
    std::string failure;
    if (!FServices.autostart->set(ui->pm_autostart->isChecked(), failure))
        qCInfo(bkt::lc_settings, "cannot switch the start at login: %s", failure.c_str());
    show_autostart();
}

void Tmain::pm_animeted_trayiconClick() {
    apply_animation_rule();
    ini_save(SaveAsked::ByUser);
}

void Tmain::pm_helpClick() {
    const std::string file = bkt::help_file_path(
        exe_dir, [](const std::string& p) { return QFileInfo(QString::fromStdString(p)).isFile(); },
        bkt::program_language() == bkt::Language::English ? "en/" : "");
    if (FServices.help) FServices.help->show_help(file, bkt::help_context);
}

void Tmain::launch(bkt::LaunchReason reason, std::function<void()> done) {
    bkt::LaunchContext context{reason, inetdet->Connected, inetdet->connection()};
    if (reason == bkt::LaunchReason::Disconnect) {
        context.connection = FLink;
        context.connected_seconds = FUpFor.isValid() ? FUpFor.elapsed() / 1000 : 0;
    }
    bkt::LaunchPlan plan = bkt::launch_plan(run_prgs, bkt::platform_path_style(), context);
    ++FLaunchSerial;
    for (const std::string& name : plan.skipped_for_link)
        qCInfo(bkt::lc_launch).noquote() << "skipped" << bkt::log_text(name) << "- not for the link"
                                         << bkt::log_text(context.connection.interface_name);
    for (const bkt::LaunchPlan::Skipped& skipped : plan.skipped)
        FJournal.record(
            bkt::skipped_event(skipped.name, skipped.reason, context.connection.interface_name));
    // The ones without a delay now, in list order; each delay's later, also
    // in list order; done once the last has been started or dropped.
    std::vector<bkt::LaunchStep> now;
    std::map<int, std::vector<bkt::LaunchStep>> later;
    for (bkt::LaunchStep& step : plan.steps)
        (step.delay_s > 0 ? later[step.delay_s] : now).push_back(std::move(step));
    auto left = std::make_shared<std::size_t>(1 + later.size());
    auto finish = [left, done = std::move(done)] {
        if (--*left == 0 && done) done();
    };
    FLaunches.add(std::move(now), context, finish);
    for (auto& [delay, steps] : later) {
        qCInfo(bkt::lc_launch, "starting %zu programs in %d s", steps.size(), delay);
        FDelayedWaiting += int(steps.size());
        QTimer::singleShot(std::chrono::seconds(delay), this,
                           [this, steps = std::move(steps), context, finish, delay,
                            planned = FLinkChanges]() mutable {
                               FDelayedWaiting -= int(steps.size());
                               if (FClosing) return;
                               if (planned != FLinkChanges) {
                                   qCInfo(bkt::lc_launch,
                                          "dropped %zu programs delayed %d s: the connection "
                                          "changed meanwhile",
                                          steps.size(), delay);
                                   finish();
                                   return;
                               }
                               FLaunches.add(std::move(steps), context, finish);
                           });
    }
}

void Tmain::start_running() {
    FRunning = true;
    trayicon->show();
    if (FConnectWaiting) {
        FConnectWaiting = false;
        inetdetConnect(nullptr);
    }
}

void Tmain::inetdetConnect(QObject*) {
    if (FClosing) return;
    if (!FRunning) {
        FConnectWaiting = true;
        return;
    }
    // A long list is started over several turns of the event loop; the exit
    // test waits for its last entry.
    launch(bkt::LaunchReason::Connect, [this] {
        if (!ui->pm_exit_on_connect->isChecked()) return;
        FEndedOnConnect = true;
        close();
    });
}

void Tmain::inetdetDisconnect(QObject*) {
    // A connection that a newer instance was waiting to launch for is gone.
    FConnectWaiting = false;
    if (FClosing || !FRunning) return;
    launch(bkt::LaunchReason::Disconnect, nullptr);
}

void Tmain::answer_late_starts() {
    if (!FEndedOnConnect) return;
    trayicon->hide();
    QEventLoop wait;
    QTimer::singleShot(late_start_ms, &wait, &QEventLoop::quit);
    wait.exec();
}

void Tmain::pm_run_allClick() {
    // Never ends the program: the option keeps its check mark all along, and
    // only this run's end leaves it untested.
    launch(bkt::LaunchReason::RunNow, nullptr);
}

void Tmain::show_modal(QDialog* dialog) {
    ui->pm_tray->setAutoPopup(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec(); // also returns when the program is ending
    if (!FClosing) ui->pm_tray->setAutoPopup(true);
}

void Tmain::pm_run_programsClick() {
    auto* dialog = new Tprograms(run_prgs, edit_prgs);
    dialog->set_exit_on_connect(ui->pm_exit_on_connect->isChecked());
    connect(dialog, &Tprograms::help_requested, this, &Tmain::pm_helpClick);
    bool accepted = false;
    connect(dialog, &QDialog::accepted, dialog, [&accepted] { accepted = true; });
    show_modal(dialog);
    ini_save(accepted ? SaveAsked::ByUser : SaveAsked::Quietly);
}

void Tmain::pm_aboutClick() {
    // The box's logo starts where the tray icon's animation stands.
    auto* dialog = new Tabout(trayicon->IconIndex());
    connect(dialog, &Tabout::help_requested, this, &Tmain::pm_helpClick);
    show_modal(dialog);
}

void Tmain::follow_splash(Tsplash* splash) {
    FSplash = splash;
    connect(splash, &Tsplash::help_requested, this, &Tmain::pm_helpClick);
    connect(splash, &Tsplash::ended, this, &Tmain::splash_ended);
}

void Tmain::splash_ended() {
    // The launcher may have closed the window during the splash wait, and an
    // older instance may have told this one to end.
    if (FClosing || bkt::application_terminated()) return;
    FSplashOver = true;
    if (!FRunning) {
        // An older instance that is stopped or slow may still answer: starting
        // anything now could start the list twice.
        if (singleins->waiting_for_older())
            qCInfo(bkt::lc_instance, "The running instance has not answered yet; this one waits "
                                     "for it and starts nothing meanwhile");
        else
            start_running();
    }
    ui->pm_tray->setAutoPopup(true);
    if (FProgramsWaiting) {
        FProgramsWaiting = false;
        QTimer::singleShot(0, this, &Tmain::open_programs_on_request);
    }
    QTimer::singleShot(no_tray_notice_ms, this, &Tmain::check_tray_reached);
}

void Tmain::singleinsAlone() {
    // Before the splash is over, its end decides.
    if (FClosing || FRunning || !FSplashOver || bkt::application_terminated()) return;
    qCInfo(bkt::lc_instance, "The older instance is gone; this one runs");
    start_running();
    QTimer::singleShot(no_tray_notice_ms, this, &Tmain::check_tray_reached);
}

void Tmain::check_tray_reached() {
    if (FClosing || !FRunning || trayicon->in_tray()) return;
    qCInfo(bkt::lc_tray, "still no notification area: starting bkt again, or bkt --programs, "
                         "opens the program list");
    FJournal.record(bkt::no_tray_event());
    // The way in first: a banner that cuts the body still shows it. A click
    // opens the list.
    bkt::notify_desktop(tr("A Bokarti fut, de nincs tálcaikonja"),
                        tr("Indítsd el újra a Bokartit, vagy: bkt --programs. Ez megnyitja a "
                           "programlistát; futtatás: bkt --run-now, kilépés: bkt --quit."),
                        {}, [self = QPointer<Tmain>(this)] {
                            if (self && !self->FClosing) self->open_programs_on_request();
                        });
}

void Tmain::singleinsAsked(bkt::InstanceVerb verb) {
    // Ending: the guard still answers, and nothing more is done.
    if (FClosing) return;
    switch (verb) {
    case bkt::InstanceVerb::RunNow:
        pm_run_allClick();
        break;
    case bkt::InstanceVerb::Quit:
        // Asked for outright: the splash need not stay its time.
        if (FSplash) FSplash->end_now();
        pm_closeClick();
        break;
    case bkt::InstanceVerb::Programs:
        open_programs_on_request();
        break;
    case bkt::InstanceVerb::Status:
        break; // answered by the guard itself
    case bkt::InstanceVerb::Announce:
        // Without a tray a second start is the only way in; with one, a
        // second start that showed only its splash would look like a crash.
        if (!trayicon->in_tray())
            open_programs_on_request();
        else
            trayicon->show_balloon(QStringLiteral("Bokarti"), tr("A Bokarti már fut."),
                                   QSystemTrayIcon::Information, 6000);
        break;
    }
}

void Tmain::open_programs_on_request() {
    if (FClosing) return;
    // Asked during the splash, the list opens once the splash has gone.
    if (!FSplashOver) {
        FProgramsWaiting = true;
        return;
    }
    // The menu is off while a dialog is open; that dialog has come forward.
    if (ui->pm_tray->AutoPopup()) pm_run_programsClick();
}
