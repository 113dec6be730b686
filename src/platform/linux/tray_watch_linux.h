// SPDX-License-Identifier: GPL-3.0-or-later
// The trays of a Linux desktop: a StatusNotifierItem watcher with a host on
// the session bus, asked without waiting for its answer, or an XEmbed tray on
// the X display.
#pragma once

#include "platform/tray_watch.h"

#include <QAbstractNativeEventFilter>
#include <QTimer>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;
class QDBusConnection;

namespace bkt {

class LinuxTrayWatch : public TrayWatch, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit LinuxTrayWatch(QObject* parent = nullptr);
    ~LinuxTrayWatch() override;

    bool answered() const override { return FAnswered; }
    bool status_notifier_host() const override { return FHost; }
    bool xembed_tray() const override;
    bool session_bus() const override { return FBusWatch != nullptr; }

private slots:
    void ask_watcher();

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    void first_look(QDBusConnection& bus);
    void take_answer(QDBusPendingCallWatcher* call);

    QDBusServiceWatcher* FBusWatch = nullptr;
    // The one question to the watcher on its way, if any.
    QDBusPendingCallWatcher* FPending = nullptr;
    bool FAskAgain = false;
    bool FAnswered = false;
    bool FHost = false;
    // A new watcher took its name; asked until it answers.
    bool FWatcherStarting = false;
    int FWatcherPolls = 0;
    QTimer FWatcherRetry;
    quint32 FManagerAtom = 0;
    quint32 FSelectionAtom = 0;
};

} // namespace bkt
