// SPDX-License-Identifier: GPL-3.0-or-later
// Tells whether a notification area is there, and when one arrives: a
// StatusNotifierItem watcher with a host on the session bus, or an XEmbed
// tray on the X display.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>
#include <optional>

class QDBusServiceWatcher;

namespace bkt {

class TrayWatch : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayWatch(QObject* parent = nullptr);
    ~TrayWatch() override;

    // A StatusNotifierItem watcher that has a host registered with it.
    bool status_notifier_host() const;
    // An XEmbed tray: the owner of the display's system tray selection.
    bool xembed_tray() const;
    // Without a session bus no StatusNotifierItem tray can ever come.
    bool session_bus() const;

signals:
    // A watcher or a host registered, or an XEmbed tray took the selection.
    void tray_arrived();
    // The watcher's name went away or came back: its items must register anew.
    void watcher_restarted();

private slots:
    void host_registered();

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    // The watcher's answer whether a host is registered; none while it does not answer.
    std::optional<bool> host_property(int timeout_ms = 1000) const;
    bool watcher_answers() const;

    QDBusServiceWatcher* FBusWatch = nullptr;
    QTimer FWatcherReady;
    int FWatcherPolls = 0;
    quint32 FManagerAtom = 0;
    quint32 FSelectionAtom = 0;
};

} // namespace bkt
