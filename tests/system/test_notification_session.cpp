// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop notification against a recording notification service on the
// private session bus: what it asks the service to show, and that a click on
// it (the default action) reaches the program, from that service only.
#include "platform/desktop_session.h"
#include "session.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>

namespace {

// The service's side, on a connection of its own.
class Recorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList actions;
    QVariantMap hints;
    QString summary, body;
    int timeout = -2;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString& s, const QString& b,
                const QStringList& a, const QVariantMap& h, int t) {
        summary = s;
        body = b;
        actions = a;
        hints = h;
        timeout = t;
        return 42;
    }
};

void emit_from(QDBusConnection& bus, const QString& name, const QVariantList& args) {
    QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications", name);
    signal.setArguments(args);
    QVERIFY(bus.send(signal));
}

} // namespace

class TestNotificationSession : public QObject {
    Q_OBJECT

private slots:
    void click_opens() {
        need_programs({}, "");
        QDBusConnection service =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "service");
        Recorder recorder;
        QVERIFY(service.registerObject("/org/freedesktop/Notifications", &recorder,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService("org.freedesktop.Notifications"));
        // Someone else on the bus sends the same signal: not the service, not heard.
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other");

        int opened = 0;
        bkt::notify_desktop("title", "body", {}, [&] { ++opened; });
        QTRY_COMPARE(recorder.timeout, 0);
        QCOMPARE(recorder.summary, QStringLiteral("title"));
        QVERIFY(recorder.actions.contains("default"));
        QCOMPARE(recorder.hints.value("resident").toBool(), true);
        QTest::qWait(200); // the id is known once the reply is in

        emit_from(other, "ActionInvoked", {42u, QStringLiteral("default")});
        emit_from(service, "ActionInvoked", {41u, QStringLiteral("default")});
        emit_from(service, "ActionInvoked", {42u, QStringLiteral("other")});
        QTest::qWait(300);
        QCOMPARE(opened, 0);
        emit_from(service, "ActionInvoked", {42u, QStringLiteral("default")});
        QTRY_COMPARE(opened, 1);
        // Once closed, the id means nothing any more.
        emit_from(service, "NotificationClosed", {42u, 2u});
        emit_from(service, "ActionInvoked", {42u, QStringLiteral("default")});
        QTest::qWait(300);
        QCOMPARE(opened, 1);

        // Without a way in: no actions, and it expires as the service likes.
        bkt::notify_desktop("plain", "body");
        QTRY_COMPARE(recorder.summary, QStringLiteral("plain"));
        QVERIFY(recorder.actions.isEmpty());
        QCOMPARE(recorder.timeout, -1);
        service.unregisterService("org.freedesktop.Notifications");
    }
};

QTEST_MAIN(TestNotificationSession)
#include "test_notification_session.moc"
