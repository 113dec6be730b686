// SPDX-License-Identifier: GPL-3.0-or-later
#include "tray_watch_linux.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace bkt {

namespace {

const QString watcher_service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcher_path = QStringLiteral("/StatusNotifierWatcher");

xcb_connection_t* x_connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t intern(xcb_connection_t* c, const QByteArray& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The tray selection belongs to the screen the display name points at.
QByteArray tray_selection_name() {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen)) screen = 0;
    std::free(host);
    return "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
}

} // namespace

LinuxTrayWatch::LinuxTrayWatch(QObject* parent) : TrayWatch(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        FBusWatch = new QDBusServiceWatcher(watcher_service, bus,
                                            QDBusServiceWatcher::WatchForRegistration |
                                                QDBusServiceWatcher::WatchForUnregistration,
                                            this);
        // A watcher takes its name a moment before it answers on it; items
        // that register in that moment are lost, so wait until it answers.
        FWatcherRetry.setSingleShot(true);
        FWatcherRetry.setInterval(50);
        connect(&FWatcherRetry, &QTimer::timeout, this, &LinuxTrayWatch::ask_watcher);
        connect(FBusWatch, &QDBusServiceWatcher::serviceRegistered, this, [this] {
            FWatcherStarting = true;
            FWatcherPolls = 0;
            ask_watcher();
        });
        connect(FBusWatch, &QDBusServiceWatcher::serviceUnregistered, this,
                [this] { FHost = false; });
        // From any sender: a host registers right after a new watcher, before
        // the bus connection has learnt who owns the watcher's name. The signal
        // only prompts a question to the watcher itself.
        bus.connect(QString(), watcher_path, watcher_service,
                    QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(ask_watcher()));
        first_look(bus);
    } else {
        FAnswered = true;
    }
    if (xcb_connection_t* c = x_connection()) {
        FManagerAtom = intern(c, "MANAGER");
        FSelectionAtom = intern(c, tray_selection_name());
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
}

LinuxTrayWatch::~LinuxTrayWatch() {
    if (FSelectionAtom != XCB_ATOM_NONE && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

namespace {

QDBusMessage host_question() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcher_service, watcher_path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << watcher_service << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);
    return get;
}

} // namespace

// The icon goes up with the answer, so a watcher that answers at once is
// waited for, briefly; one that does not is asked again without waiting.
void LinuxTrayWatch::first_look(QDBusConnection& bus) {
    const QDBusMessage reply = bus.call(host_question(), QDBus::Block, 100);
    if (reply.type() == QDBusMessage::ErrorMessage &&
        (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
         reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"))) {
        ask_watcher();
        return;
    }
    FAnswered = true;
    FHost = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
            qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

// Whether a host is registered, asked of the watcher without waiting: a
// watcher that hangs must not hold up the menu.
void LinuxTrayWatch::ask_watcher() {
    if (FPending) {
        FAskAgain = true;
        return;
    }
    const int timeout_ms = FWatcherStarting ? 250 : 1000;
    FPending = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(host_question(), timeout_ms), this);
    connect(FPending, &QDBusPendingCallWatcher::finished, this, &LinuxTrayWatch::take_answer);
}

void LinuxTrayWatch::take_answer(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    FPending = nullptr;
    const QDBusPendingReply<QDBusVariant> reply = *call;
    const bool answers = !reply.isError();
    FHost = answers && reply.value().variant().toBool();
    const bool first = !FAnswered;
    FAnswered = true;
    if (FWatcherStarting) {
        if (!answers && ++FWatcherPolls < 40) {
            FWatcherRetry.start();
            FAskAgain = false; // the retry asks anyway
            if (first) emit tray_changed();
            return;
        }
        FWatcherStarting = false;
        emit watcher_restarted();
    }
    emit tray_changed();
    if (FAskAgain) {
        FAskAgain = false;
        ask_watcher();
    }
}

bool LinuxTrayWatch::xembed_tray() const {
    xcb_connection_t* c = x_connection();
    if (!c || FSelectionAtom == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, FSelectionAtom), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

// A tray that takes the selection announces itself to every client with a
// MANAGER message on the root window.
bool LinuxTrayWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type == FManagerAtom && client->format == 32 &&
        client->data.data32[1] == FSelectionAtom)
        emit tray_changed();
    return false;
}

} // namespace bkt
