// SPDX-License-Identifier: GPL-3.0-or-later
// Tells the tray icon whether a notification area is there, and when one
// arrives. The answers come without holding up the event loop: until the
// first one is in, the watch knows nothing.
#pragma once

#include <QObject>

namespace bkt {

class TrayWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The first look at the desktop has its answer.
    virtual bool answered() const = 0;
    // A StatusNotifierItem watcher that has a host registered with it: a
    // tray that draws the icon's menu itself.
    virtual bool status_notifier_host() const = 0;
    // An XEmbed tray: one that shows the icon and leaves its menu to us.
    virtual bool xembed_tray() const = 0;
    // Without a session bus no StatusNotifierItem tray can ever come.
    virtual bool session_bus() const = 0;

signals:
    // The first look answered, a watcher or host registered, or an XEmbed
    // tray took the selection: worth looking again.
    void tray_changed();
    // A watcher took its name anew and answers: items must register with it.
    void watcher_restarted();
};

} // namespace bkt
