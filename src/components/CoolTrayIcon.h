// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon: an image list it cycles through, a tooltip, a popup menu on
// the right button and the menu's default item on a double-click, both only
// while the menu's AutoPopup is on.
#pragma once

#include "platform/tray_watch.h"

#include <QAction>
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>

namespace bkt {}

// A popup menu with the switch that decides whether the tray may open it.
class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;
    bool AutoPopup() const { return FAutoPopup; }
    void setAutoPopup(bool on);

signals:
    void auto_popup_changed(bool on);

private:
    bool FAutoPopup = true;
};

class TCoolTrayIcon : public QObject {
    Q_OBJECT
public:
    // Without a watch the notification area is taken to be always there.
    explicit TCoolTrayIcon(QObject* owner, std::unique_ptr<bkt::TrayWatch> watch = nullptr);
    ~TCoolTrayIcon() override;

    void setIconList(const QList<QIcon>& icons);
    const QList<QIcon>& IconList() const { return FIconList; }

    int IconIndex() const { return FIconIndex; }
    void setIconIndex(int index);

    bool CycleIcons() const { return FCycleIcons; }
    void setCycleIcons(bool on);
    int CycleInterval() const { return FCycleTimer.interval(); }
    void setCycleInterval(int ms) { FCycleTimer.setInterval(ms); }

    QString Hint() const { return FHint; }
    void setHint(const QString& hint);
    bool ShowHint() const { return FShowHint; }
    void setShowHint(bool on);

    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void setPopupMenu(TPopupMenu* menu);

    // Adds the icon to the notification area as soon as the desktop tells
    // that one is there, or when one appears.
    void show();
    // Takes the icon out of the notification area.
    void hide();
    // The icon in the notification area; none while no tray has been found.
    QSystemTrayIcon* system_tray_icon() { return FTray.get(); }
    // The icon sits in a notification area now.
    bool in_tray() const;
    // A message in the tray's own balloon (on a StatusNotifierItem host, a
    // desktop notification), where the tray shows one; a warning unless told.
    void show_balloon(const QString& title, const QString& text,
                      QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Warning,
                      int milliseconds = 10000);

    // Tray clicks as the desktop reports them; public so tests can drive them.
    void handle_activation(QSystemTrayIcon::ActivationReason reason);

private:
    void cycle();
    void apply_hint();
    void apply_auto_popup(bool on);
    bool host_draws_menu() const;
    // The host gets the menu only while it may open.
    bool menu_for_host() const;
    // Creates the icon once a tray is there; Qt picks its backend at that moment.
    void create_tray_if_present();
    void create_tray();
    void register_again();
    void log_found(bool sni);

    std::unique_ptr<QSystemTrayIcon> FTray;
    bkt::TrayWatch* FWatch;
    bool FShown = false;
    bool FWaitLogged = false;
    bool FFoundLogged = false;
    QList<QIcon> FIconList;
    QList<QIcon> FTrayIcons;
    int FIconIndex = 0;
    bool FCycleIcons = false;
    QTimer FCycleTimer;
    QString FHint;
    bool FShowHint = false;
    TPopupMenu* FPopupMenu = nullptr;
    QElapsedTimer FLastTrigger;
};
