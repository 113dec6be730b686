// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon on a real desktop session whose panel starts after the
// program: a StatusNotifierItem watcher and host, or an XEmbed tray. Qt settles
// on its tray backend once per process, so each function runs in a process
// of its own (see tests/CMakeLists.txt).
#include "components/CoolTrayIcon.h"
#include "pictures/radar.h"
#include "platform/services.h"
#include "session.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDialog>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <unistd.h>

namespace {

const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// Asks over a connection of its own, so the call goes through the bus daemon
// while this process keeps answering on its main connection.
QVariant bus_property(const QString& service, const QString& path, const QString& interface,
                      const QString& name) {
    QDBusConnection probe = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "probe");
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    QDBusPendingCall call = probe.asyncCall(get, 5000);
    if (!QTest::qWaitFor([&] { return call.isFinished(); }, 6000)) return {};
    const QDBusMessage reply = call.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// The bus name under which the watcher lists this process's item, whatever
// form it keeps it in (a service name, or a connection with an object path);
// empty when it lists none.
QString own_item() {
    const QStringList items = bus_property(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                           watcher, QStringLiteral("RegisteredStatusNotifierItems"))
                                  .toStringList();
    QDBusConnection probe = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "probe");
    for (const QString& item : items) {
        const QString name = item.section(QLatin1Char('/'), 0, 0);
        if (probe.interface()->servicePid(name).value() == uint(getpid())) return name;
    }
    return {};
}

bool registered() {
    return !own_item().isEmpty();
}

// How many items the watcher lists for this process: a host shows each one.
int own_item_count() {
    const QStringList items = bus_property(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                           watcher, QStringLiteral("RegisteredStatusNotifierItems"))
                                  .toStringList();
    QDBusConnection probe = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "probe");
    int count = 0;
    for (const QString& item : items) {
        const QString name = item.section(QLatin1Char('/'), 0, 0);
        if (probe.interface()->servicePid(name).value() == uint(getpid())) ++count;
    }
    return count;
}

// A click on the item as a host sends it, without waiting for the answer.
void host_activates(const QString& item) {
    QDBusConnection probe = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "probe");
    QDBusMessage activate = QDBusMessage::createMethodCall(
        item, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
        QStringLiteral("Activate"));
    activate << 0 << 0;
    probe.asyncCall(activate, 30000);
}

// The object path of the menu our registered item offers its host.
QString item_menu() {
    const QString item = own_item();
    if (item.isEmpty()) return {};
    return bus_property(item, QStringLiteral("/StatusNotifierItem"),
                        QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu"))
        .value<QDBusObjectPath>()
        .path();
}

// Asked without running the event loop, so this process's tray watch hears
// nothing of the answer's news until the test lets it.
bool watcher_named() {
    QDBusConnection probe = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "probe");
    QDBusMessage has_owner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    has_owner << watcher;
    const QDBusMessage reply = probe.call(has_owner, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().first().toBool();
}

// The share of `ms` milliseconds in which the event loop stood still for
// more than a tenth of a second at a time.
double stalled_share(int ms) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 stalled = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (now - last > 100) stalled += now - last;
        last = now;
    });
    tick.start();
    QTest::qWait(ms);
    return double(stalled) / double(clock.elapsed());
}

// The sizes of the pictures the item hands its host, read as a host reads them.
QList<int> item_picture_sizes() {
    QProcess get;
    get.start(QStringLiteral("dbus-send"),
              {"--session", "--print-reply", QStringLiteral("--dest=") + own_item(),
               "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
               "string:org.kde.StatusNotifierItem", "string:IconPixmap"});
    if (!QTest::qWaitFor([&] { return get.state() == QProcess::NotRunning; }, 10000)) return {};
    QList<int> sizes;
    static const QRegularExpression picture(
        QStringLiteral("struct \\{\\s*int32 (\\d+)\\s*int32 (\\d+)"));
    for (const QRegularExpressionMatch& m : picture.globalMatch(QString::fromUtf8(get.readAll())))
        if (m.captured(1) == m.captured(2)) sizes.append(m.captured(1).toInt());
    return sizes;
}

// Where the XEmbed tray placed the icon's window, as the X server has it:
// Qt does not follow the window once the tray has taken it in.
QRect docked_geometry() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->inherits("QSystemTrayIconSys") || !window->isVisible()) continue;
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"),
                      {"getwindowgeometry", "--shell", QString::number(window->winId())});
        if (!QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 30000))
            return {};
        QMap<QString, int> value;
        for (const QString& line : QString::fromLatin1(xdotool.readAll()).split('\n'))
            value[line.section('=', 0, 0)] = line.section('=', 1).toInt();
        return {value["X"], value["Y"], value["WIDTH"], value["HEIGHT"]};
    }
    return {};
}

void click(const QPoint& at, int button, int times = 1) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                   QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times),
                   QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)});
    // Generous: a loaded machine starts even a small tool slowly.
    QVERIFY(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 30000));
}

// The tray's log lines, as a user finds them on standard error.
struct TrayLog {
    static inline QStringList lines;
    static inline QtMessageHandler next = nullptr;
    TrayLog() {
        lines.clear();
        next = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                if (qstrcmp(context.category, "bkt.tray") == 0) lines.append(text);
                next(type, context, text);
            });
    }
    ~TrayLog() { qInstallMessageHandler(next); }
};

struct Fixture {
    TPopupMenu menu;
    QAction* about = menu.addAction(QStringLiteral("Névjegy"));
    TCoolTrayIcon tray{nullptr, bkt::platform_tray_watch()};
    int defaults = 0;

    Fixture() {
        menu.setDefaultAction(about);
        QObject::connect(about, &QAction::triggered, [this] { ++defaults; });
        tray.setIconList(bkt::radar_icons());
        tray.setHint(QStringLiteral("Bokarti v1.01"));
        tray.setShowHint(true);
        tray.setPopupMenu(&menu);
        tray.setCycleInterval(125);
        tray.setCycleIcons(true);
    }
};

} // namespace

class TestTraySession : public QObject {
    Q_OBJECT

private slots:
    void late_status_notifier_host() {
        need_programs({"status-notifier-watcher", "gtk-sni-tray-standalone"},
                      "haskell-status-notifier-item-utils, haskell-gtk-sni-tray-utils");
        Programs desktop;
        TrayLog log;
        Fixture fx;
        fx.tray.show();
        QTRY_COMPARE(log.lines, QStringList({"no notification area yet: waiting for one"}));
        QVERIFY(!fx.tray.system_tray_icon());

        // The panel of an autostarted desktop: watcher first, then its host.
        QProcess* w = &desktop.start(QStringLiteral("status-notifier-watcher"));
        QProcess* host = &desktop.start(QStringLiteral("gtk-sni-tray-standalone"),
                                        {"--top", "--end", "--size", "32"});
        QTRY_VERIFY_WITH_TIMEOUT(registered(), 10000);
        QVERIFY(log.lines.contains("notification area found: StatusNotifierItem host"));
        // The host draws the menu, so it has it from the start.
        QCOMPARE(fx.tray.system_tray_icon()->contextMenu(), &fx.menu);
        // Each animation step hands over one small size and one larger.
        const int large = qMin(64, qRound(32 * qApp->devicePixelRatio()));
        QCOMPARE(item_picture_sizes(), QList<int>({22, large}));

        // A dialog opens: the item keeps no menu at all, so the host has none to
        // show, nor to pop up once the dialog has closed.
        fx.menu.setAutoPopup(false);
        QVERIFY(!fx.tray.system_tray_icon()->contextMenu());
        QTRY_VERIFY_WITH_TIMEOUT(item_menu() == "/NO_DBUSMENU", 10000);

        // The panel restarts meanwhile: the item comes back, still without it.
        Programs::stop(*host);
        Programs::stop(*w);
        QTRY_VERIFY_WITH_TIMEOUT(!registered(), 5000);
        desktop.start(QStringLiteral("status-notifier-watcher"));
        desktop.start(QStringLiteral("gtk-sni-tray-standalone"),
                      {"--top", "--end", "--size", "32"});
        QTRY_VERIFY_WITH_TIMEOUT(
            log.lines.contains("notification area restarted: registering the icon again"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(registered(), 10000);
        QVERIFY(!fx.tray.system_tray_icon()->contextMenu());
        QCOMPARE(item_menu(), QStringLiteral("/NO_DBUSMENU"));

        // The dialog closes: the menu is back, every item of it working, and
        // nothing popped up.
        fx.menu.setAutoPopup(true);
        QCOMPARE(fx.tray.system_tray_icon()->contextMenu(), &fx.menu);
        QTRY_VERIFY_WITH_TIMEOUT(item_menu() == "/MenuBar", 10000);
        QVERIFY(fx.about->isEnabled());
        QVERIFY(!fx.menu.isVisible());
    }

    // A watcher that takes its name and then stops answering: the questions
    // to it time out while the menu and the animation go on.
    void hanging_watcher() {
        need_programs({"status-notifier-watcher", "gtk-sni-tray-standalone"},
                      "haskell-status-notifier-item-utils, haskell-gtk-sni-tray-utils");
        Programs desktop;
        TrayLog log;
        Fixture fx;
        fx.tray.show();
        QTRY_COMPARE(log.lines, QStringList({"no notification area yet: waiting for one"}));

        QProcess& w = desktop.start(QStringLiteral("status-notifier-watcher"));
        QElapsedTimer waited;
        waited.start();
        while (!watcher_named() && waited.elapsed() < 10000)
            usleep(5000);
        QVERIFY(watcher_named());
        ::kill(pid_t(w.processId()), SIGSTOP);

        QVERIFY2(stalled_share(3000) < 0.4, "the event loop waits for the watcher");
        fx.menu.popup(QPoint(10, 10));
        QTRY_VERIFY(fx.menu.isVisible());
        fx.menu.hide();

        // Answering again, it gets the icon once a host comes.
        ::kill(pid_t(w.processId()), SIGCONT);
        desktop.start(QStringLiteral("gtk-sni-tray-standalone"),
                      {"--top", "--end", "--size", "32"});
        QTRY_VERIFY_WITH_TIMEOUT(registered(), 20000);
        QVERIFY(log.lines.contains("notification area found: StatusNotifierItem host"));
    }

    // A host's double-click opens a modal dialog, as the about box is opened:
    // the host goes on listing one item, and gets the menu back afterwards.
    void double_click_opens_a_dialog() {
        need_programs({"status-notifier-watcher", "gtk-sni-tray-standalone"},
                      "haskell-status-notifier-item-utils, haskell-gtk-sni-tray-utils");
        Programs desktop;
        desktop.start(QStringLiteral("status-notifier-watcher"));
        desktop.start(QStringLiteral("gtk-sni-tray-standalone"),
                      {"--top", "--end", "--size", "32"});
        Fixture fx;
        int items_while_open = -1;
        QString menu_while_open;
        QObject::connect(fx.about, &QAction::triggered, [&] {
            QDialog box;
            fx.menu.setAutoPopup(false);
            QTimer::singleShot(0, &box, [&] {
                // Long enough for a stale registration to show.
                QTest::qWait(1500);
                items_while_open = own_item_count();
                menu_while_open = item_menu();
                box.reject();
            });
            box.exec();
            fx.menu.setAutoPopup(true);
        });
        fx.tray.show();
        QTRY_VERIFY_WITH_TIMEOUT(registered(), 10000);

        const QString item = own_item();
        host_activates(item);
        host_activates(item);
        QTRY_COMPARE_WITH_TIMEOUT(fx.defaults, 1, 10000);
        QCOMPARE(items_while_open, 1);
        QCOMPARE(menu_while_open, QStringLiteral("/NO_DBUSMENU"));
        QTRY_VERIFY_WITH_TIMEOUT(item_menu() == "/MenuBar", 10000);
        QCOMPARE(own_item_count(), 1);
    }

    void late_xembed_tray() {
        need_programs({"trayer", "xdotool"}, "trayer, xdotool");
        Programs desktop;
        TrayLog log;
        Fixture fx;
        fx.tray.show();
        QTRY_COMPARE(log.lines, QStringList({"no notification area yet: waiting for one"}));
        QVERIFY(!fx.tray.system_tray_icon());

        desktop.start(QStringLiteral("trayer"), {"--edge", "bottom", "--align", "right", "--height",
                                                 "32", "--widthtype", "request"});
        QTRY_VERIFY_WITH_TIMEOUT(fx.tray.system_tray_icon(), 10000);
        QCOMPARE(log.lines.last(), QStringLiteral("notification area found: XEmbed tray"));
        // Docked: the tray took the icon in, at the bottom right of the screen.
        QTRY_VERIFY(docked_geometry().bottom() > 700);
        // We open the menu ourselves, and only while the switch is on.
        QVERIFY(!fx.tray.system_tray_icon()->contextMenu());
        const QPoint centre = docked_geometry().center();
        fx.menu.setAutoPopup(false);
        click(centre, 3);
        click(centre, 1, 2);
        QTest::qWait(500);
        QVERIFY(!fx.menu.isVisible());
        QCOMPARE(fx.defaults, 0);
        fx.menu.setAutoPopup(true);
        click(centre, 3);
        QTRY_VERIFY(fx.menu.isVisible());
        fx.menu.hide();
        click(centre, 1, 2);
        QTRY_COMPARE(fx.defaults, 1);
    }
};

QTEST_MAIN(TestTraySession)
#include "test_tray_session.moc"
