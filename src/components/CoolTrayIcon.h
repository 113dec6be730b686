// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon: an image list it cycles through, a tooltip, a popup menu on
// the right button and the menu's default item on a double-click, both only
// while the menu's AutoPopup is on.
#pragma once

#include <QAction>
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>

// A popup menu with the switch that decides whether the tray may open it.
class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    using QMenu::QMenu;
    bool AutoPopup() const { return FAutoPopup; }
    void setAutoPopup(bool on);

signals:
    void autoPopupChanged(bool on);

private:
    bool FAutoPopup = true;
};

class TCoolTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TCoolTrayIcon(QObject* owner);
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

    // Adds the icon to the notification area; retries while no tray is there.
    void show();
    QSystemTrayIcon* systemTrayIcon() { return &FTray; }

    // Tray clicks as the desktop reports them; public so tests can drive them.
    void handleActivation(QSystemTrayIcon::ActivationReason reason);

private:
    void cycle();
    void applyHint();
    void retryTray();
    void applyAutoPopup(bool on);
    static bool hostDrawsMenu();

    QSystemTrayIcon FTray;
    QList<QIcon> FIconList;
    int FIconIndex = 0;
    bool FCycleIcons = false;
    QTimer FCycleTimer;
    QString FHint;
    bool FShowHint = false;
    TPopupMenu* FPopupMenu = nullptr;
    QElapsedTimer FLastTrigger;
    QTimer FTrayRetry;
    QList<QAction*> FDisabledByMenuSwitch;
    int FTrayRetries = 0;
};
