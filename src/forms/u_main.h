// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: never shown; it owns the tray icon and its menu, the
// connection detector, the single-instance guard, the options and the launcher.
#pragma once

#include "app/event_journal.h"
#include "app/launch_queue.h"
#include "components/CoolTrayIcon.h"
#include "components/NXIntDet.h"
#include "components/Singl_d3.h"
#include "core/inifile.h"
#include "core/prgtable.h"
#include "platform/services.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

extern std::string exe_dir;  // the executable's folder, with its trailing "/"
extern std::string ini_path; // the settings file

class Tsplash;
class Tlog;

namespace Ui {
class Tmain;
}

class Tmain : public QWidget {
    Q_OBJECT
public:
    explicit Tmain(bkt::Services services, QWidget* parent = nullptr);
    ~Tmain() override;

    TNXInternetDetect* inetdet = nullptr;
    TCoolTrayIcon* trayicon;
    QList<QIcon> imlist;
    TSingleInstance* singleins;
    // The committed list, which the launcher and the settings file use, and the
    // working copy that the list dialog edits.
    bkt::ProgramTable run_prgs;
    bkt::ProgramTable edit_prgs;

    void initialize();
    void FormCreate();
    void FormKeyDown(QKeyEvent* event);
    void FormClose();

    void pm_closeClick();
    void pm_exit_on_connectClick();
    void pm_animeted_trayiconClick();
    // "Indítás bejelentkezéskor": starting at this user's login.
    void pm_autostartClick();
    void show_autostart();
    void pm_helpClick();
    void pm_run_programsClick();
    void pm_aboutClick();
    // The log window: not modal, one at a time, brought forward when asked again.
    void pm_logClick();

    void inetdetConnect(QObject* Sender);
    void inetdetDisconnect(QObject* Sender);
    // What a newer start asked of this instance.
    void singleinsAsked(bkt::InstanceVerb verb);
    // A newer start that waited on a stopped or slow older instance runs once that one is gone.
    void singleinsAlone();
    void pm_run_allClick();

    // Whether the user's own action asked for the save (a switched option, the
    // list's OK), so that a failure is told to the user.
    enum class SaveAsked { Quietly, ByUser };
    void ini_save(SaveAsked asked = SaveAsked::Quietly);
    void ini_load();

    // What this instance saw and did, for the log window and `bkt --status`.
    bkt::EventJournal& journal() { return FJournal; }
    // The tooltip's second line and the status's first.
    QString status_text() const;
    // Whether a failed start is told by a notification.
    bool notify_failures() const { return FNotify; }
    void set_notify_failures(bool on);

    // After the list was started on a connection and the program ended, newer
    // starts made just before still hear that it ran, so none of them starts
    // the list again; the icon is gone meanwhile.
    void answer_late_starts();
    static constexpr int late_start_ms = 2000;

    // The splash's F1 opens help, and its end lets the tray menu open.
    void follow_splash(Tsplash* splash);

    // Closing ends the program; the window itself stays until its owner lets
    // it go, so handlers and dialogs still running may use it.
    bool closing() const { return FClosing; }
    // The guard has let this instance run: its icon is up and it starts programs.
    bool running() const { return FRunning; }

    // How long after the splash a tray may take before the user is told how
    // else to reach the program.
    static constexpr int no_tray_notice_ms = 10000;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void apply_animation_rule();
    // Opens a dialog modally with the tray menu off, as every dialog is.
    void show_modal(QDialog* dialog);
    void splash_ended();
    void start_running();
    void check_tray_reached();
    void open_programs_on_request();
    // Starts the ticked entries in table order, then calls done.
    void launch(bkt::LaunchReason reason, std::function<void()> done);
    void event_added(const bkt::Event& event);
    void update_hint();
    void notify_failure(const bkt::Event& event);

    bkt::Services FServices;
    bkt::SettingsFile FSettings;
    bool FClosing = false;
    bool FEndedOnConnect = false;
    // The link of the last connection and how long it has been up, for the
    // programs started when it goes down.
    bkt::ConnectionInfo FLink;
    QElapsedTimer FUpFor;
    // Counts connections coming up and going down: a delayed start is for
    // the state it was planned in, and dropped once that has ended.
    unsigned FLinkChanges = 0;
    int FDelayedWaiting = 0;
    bool FRunning = false;
    // The link came up while the guard had not decided yet.
    bool FConnectWaiting = false;
    bool FSplashOver = false;
    QPointer<Tsplash> FSplash;
    // A newer start asked for the list while the splash was up.
    bool FProgramsWaiting = false;
    bkt::EventJournal FJournal;
    bkt::LaunchQueue FLaunches{FServices.starter.get()};
    // Launches so far; the starts of the latest one, for the tooltip; the
    // latest launch a failure was told for, so each tells one at most.
    unsigned FLaunchSerial = 0;
    unsigned FCountedSerial = 0;
    int FLastStartCount = 0;
    int FLastStartTime = 0;
    unsigned FNotifiedSerial = 0;
    bool FNotify = false;
    bool FSaveFailureTold = false;
    QPointer<Tlog> FLogWindow;
    std::unique_ptr<Ui::Tmain> ui;
};
