// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: never shown; it owns the tray icon and its menu, the
// connection detector, the single-instance guard, the options and the launcher.
#pragma once

#include "components/CoolTrayIcon.h"
#include "components/NXIntDet.h"
#include "components/Singl_d3.h"
#include "core/help.h"
#include "core/inifile.h"
#include "core/launch.h"
#include "core/prgtable.h"

#include <QAction>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

extern std::string exe_dir;  // the executable's folder, with its trailing "/"
extern std::string ini_path; // the settings file

// What the main window reaches the system through; tests hand in their own.
struct TmainServices {
    std::unique_ptr<bkt::ConnectionSource> source;
    std::unique_ptr<bkt::ProgramStarter> starter;
    std::unique_ptr<bkt::HelpViewer> help;
    // The single-instance guard's channel; none reaches no other instance.
    std::unique_ptr<bkt::InstanceChannel> channel;
    // The folder of the executable; empty means the running one.
    std::string exe_dir;
    // Installed copies keep their settings here; empty means the user's own.
    std::string config_dir;
};

TmainServices default_services();

class Tmain : public QWidget {
    Q_OBJECT
public:
    explicit Tmain(TmainServices services = default_services(), QWidget* parent = nullptr);
    ~Tmain() override;

    TNXInternetDetect* inetdet;
    TCoolTrayIcon* trayicon;
    QList<QIcon> imlist;
    TPopupMenu* pm_tray;
    TSingleInstance* singleins;

    QAction* pm_run_programs;
    QAction* pm_run_all;
    QAction* pm_line3;
    QAction* pm_animeted_trayicon;
    QAction* pm_exit_on_connect;
    QAction* pm_line2;
    QAction* pm_help;
    QAction* pm_about;
    QAction* pm_line1;
    QAction* pm_close;

    void initialize();
    void FormCreate();
    void FormKeyDown(QKeyEvent* event);
    void FormClose();

    void pm_closeClick();
    void pm_exit_on_connectClick();
    void pm_animeted_trayiconClick();
    void pm_helpClick();
    void pm_run_programsClick();
    void pm_aboutClick();

    void inetdetConnect(QObject* Sender);
    void pm_run_allClick();

    void ini_save();
    void ini_load();

    // Closing is a request: the window goes once the current handler returned.
    bool closing() const { return FClosing; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void apply_animation_rule();
    // Opens a dialog modally with the tray menu off, as every dialog is.
    void show_modal(QDialog* dialog);
    // The launcher may close this window from inside a dialog; the dialog's
    // opener releases it once the dialog has returned.
    void release_if_closed();

    TmainServices FServices;
    bool FClosing = false;
    // Handlers of modal dialogs still on the stack; the window outlives them.
    int FModalDepth = 0;
};

// The one main window; dialogs reach help, the tray menu and the tray icon here.
extern QPointer<Tmain> main_window;
