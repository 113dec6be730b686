// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoolTrayIcon.h"
#include "platform/log.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStyleHints>

void TPopupMenu::setAutoPopup(bool on) {
    if (FAutoPopup == on) return;
    FAutoPopup = on;
    emit autoPopupChanged(on);
}

TCoolTrayIcon::TCoolTrayIcon(QObject* owner) : QObject(owner) {
    FCycleTimer.setInterval(50);
    connect(&FCycleTimer, &QTimer::timeout, this, &TCoolTrayIcon::cycle);
    connect(&FTray, &QSystemTrayIcon::activated, this, &TCoolTrayIcon::handleActivation);
    FTrayRetry.setInterval(2000);
    connect(&FTrayRetry, &QTimer::timeout, this, &TCoolTrayIcon::retryTray);
}

TCoolTrayIcon::~TCoolTrayIcon() {
    FTray.hide();
}

void TCoolTrayIcon::setIconList(const QList<QIcon>& icons) {
    FIconList = icons;
    setIconIndex(FIconIndex);
}

void TCoolTrayIcon::setIconIndex(int index) {
    FIconIndex = index;
    if (index >= 0 && index < FIconList.size()) FTray.setIcon(FIconList.at(index));
}

void TCoolTrayIcon::setCycleIcons(bool on) {
    FCycleIcons = on;
    if (on) {
        setIconIndex(0);
        FCycleTimer.start();
    } else {
        FCycleTimer.stop();
    }
}

void TCoolTrayIcon::cycle() {
    if (FIconList.isEmpty()) return;
    setIconIndex(FIconIndex + 1 >= FIconList.size() ? 0 : FIconIndex + 1);
}

void TCoolTrayIcon::setHint(const QString& hint) {
    FHint = hint;
    applyHint();
}

void TCoolTrayIcon::setShowHint(bool on) {
    FShowHint = on;
    applyHint();
}

void TCoolTrayIcon::applyHint() {
    FTray.setToolTip(FShowHint ? FHint : QString());
}

void TCoolTrayIcon::setPopupMenu(TPopupMenu* menu) {
    if (FPopupMenu) disconnect(FPopupMenu, nullptr, this, nullptr);
    FPopupMenu = menu;
    if (!menu) return;
    connect(menu, &TPopupMenu::autoPopupChanged, this, &TCoolTrayIcon::applyAutoPopup);
    // A StatusNotifierItem host draws the menu itself and only learns of it
    // when the icon registers, so it gets the menu from the start; elsewhere we
    // open the menu ourselves on the right-click.
    if (hostDrawsMenu()) FTray.setContextMenu(menu);
    applyAutoPopup(menu->AutoPopup());
}

bool TCoolTrayIcon::hostDrawsMenu() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

void TCoolTrayIcon::applyAutoPopup(bool on) {
    if (!on) {
        // Closing the menu keeps a dialog from opening under a menu still up.
        FPopupMenu->hide();
    }
    if (FTray.contextMenu() != FPopupMenu) return;
    // The host shows a menu we cannot stop; switched off, none of it acts.
    for (QAction* action : FPopupMenu->actions()) {
        if (on && FDisabledByMenuSwitch.contains(action)) {
            action->setEnabled(true);
        } else if (!on && action->isEnabled() && !action->isSeparator()) {
            action->setEnabled(false);
            FDisabledByMenuSwitch.append(action);
        }
    }
    if (on) FDisabledByMenuSwitch.clear();
}

void TCoolTrayIcon::handleActivation(QSystemTrayIcon::ActivationReason reason) {
    const bool menu_on = FPopupMenu && FPopupMenu->AutoPopup();
    bool double_click = reason == QSystemTrayIcon::DoubleClick;
    if (reason == QSystemTrayIcon::Trigger) {
        // StatusNotifierItem hosts report a double-click as two activations.
        const int interval = QApplication::styleHints()->mouseDoubleClickInterval();
        double_click = FLastTrigger.isValid() && FLastTrigger.elapsed() <= interval;
        if (double_click)
            FLastTrigger.invalidate();
        else
            FLastTrigger.start();
    } else if (double_click) {
        FLastTrigger.invalidate();
    }
    if (double_click && menu_on && FPopupMenu->defaultAction())
        FPopupMenu->defaultAction()->trigger();
    if (reason == QSystemTrayIcon::Context && menu_on && FTray.contextMenu() != FPopupMenu)
        FPopupMenu->popup(QCursor::pos());
}

void TCoolTrayIcon::show() {
    FTray.show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCInfo(bkt::lc_tray, "no notification area yet: looking again every %d s",
               FTrayRetry.interval() / 1000);
        FTrayRetries = 0;
        FTrayRetry.start();
    }
}

// A panel started after us (autostart) has no tray yet: keep trying for a
// few minutes; the program does its job meanwhile.
void TCoolTrayIcon::retryTray() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        qCInfo(bkt::lc_tray, "notification area found: the icon shows now");
        FTrayRetry.stop();
        FTray.hide();
        FTray.show();
    } else if (++FTrayRetries >= 150) {
        qCInfo(bkt::lc_tray, "still no notification area: running on without an icon");
        FTrayRetry.stop();
    }
}
