// SPDX-License-Identifier: GPL-3.0-or-later
// The log window and what feeds it: events as they come, the copy, one window
// at a time, the keys; the tooltip's connection line; the notification option
// in the settings file.
#include "app/application.h"
#include "category_log.h"
#include "fakes.h"
#include "files.h"
#include "form_parts.h"
#include "forms/u_log.h"
#include "forms/u_main.h"
#include "version.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// The rows' texts from top to bottom, as they stand at the moment of the call; ask again after a
// new event.
QStringList lines(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Null when no log window is visible and also when several are, so a check for non-null proves
// that there is exactly one.
Tlog* log_window() {
    Tlog* found = nullptr;
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* l = qobject_cast<Tlog*>(w); l && l->isVisible()) {
            found = l;
            ++count;
        }
    return count == 1 ? found : nullptr;
}

// Counts hidden windows too, unlike log_window(). Waiting for 0 therefore waits until a closed
// window is really deleted.
int log_windows() {
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Tlog*>(w)) ++count;
    return count;
}

} // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    // Runs before each slot, so that a program end noted in one does not carry over into the next.
    void init() { bkt::reset_application_terminated(); }
    // Runs after each slot, even one that a failed check left early. A leftover window would make
    // log_window() return null in the next slot.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Tlog*>(w)) delete w;
    }

    void window_follows_the_events() {
        MainFixture fx;
        // Exit on connect is off, so the program goes on after the connection. "ki" is marked not
        // to run, which should give a skipped line beside the started one.
        write(fx.ini(), "Csatlakozaskor kilepes=0\r\n[posta]\r\nFajl=/bin/posta\r\n"
                        "[ki]\r\nFajl=/bin/ki\r\nFuttatas=0\r\n");
        Tmain w(fx.services());
        // link holds the details that the log line shows, next the address that the check finds.
        // Going from no address to this one counts as a new connection.
        fx.source->link = {"ppp0", "192.0.2.1", "192.0.2.2", "ppp"};
        fx.source->next = "192.0.2.1";
        w.inetdet->CheckConnection(nullptr);
        QCOMPARE(fx.starter->started.size(), std::size_t(1));

        part<QAction>(w, "pm_log")->trigger();
        Tlog* window = log_window();
        QVERIFY(window);
        QVERIFY(!window->isModal());
        auto* list = part<QListWidget>(window, "ls_events");
        QStringList shown = lines(list);
        // The window was opened after the events, so these lines come from the journal: the
        // connection, one program skipped, one started. The skipped "ki" stands before "posta",
        // although the file lists it second.
        QCOMPARE(shown.size(), 3);
        QVERIFY(
            shown[0].endsWith("Kapcsolat: ppp0 (ppp), helyi cím 192.0.2.1, távoli cím 192.0.2.2"));
        QVERIFY(shown[1].endsWith("Nem indult el: „ki” – nincs bejelölve"));
        QVERIFY(shown[2].endsWith("Elindítva: „posta” – /bin/posta (kapcsolódáskor)"));
        // The comparisons above look at the end of a line only; this one covers the time and the
        // three spaces in front.
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d   ").match(shown[0]).hasMatch());

        // A failure that comes while it is open lands at the bottom, marked.
        w.journal().record(bkt::ended_event("posta", {false, 3}, std::chrono::seconds(1)));
        shown = lines(list);
        QCOMPARE(shown.size(), 4);
        QVERIFY(shown[3].contains(" ! Hibával ért véget: „posta” – kilépési kód: 3"));
        QVERIFY(list->item(3)->font().bold());
        // Icons have no equality operator, so their cache keys are compared to show that the
        // failed line has a different one.
        QVERIFY(list->item(3)->icon().cacheKey() != list->item(2)->icon().cacheKey());
        QVERIFY(!list->item(2)->font().bold());

        // The copy is every line, as `bkt --status` prints them.
        part<QPushButton>(window, "bbt_copy")->click();
        QCOMPARE(QApplication::clipboard()->text(), w.journal().text());
        // Every line ends with a line break, the last one included, hence the extra one after the
        // join.
        QCOMPARE(QApplication::clipboard()->text(), shown.join('\n') + '\n');
        // Ctrl+C copies the selected lines only.
        list->setFocus();
        // Rows 1 and 3 leave a gap between them, so copying the whole range would show up as an
        // additional line.
        list->item(1)->setSelected(true);
        list->item(3)->setSelected(true);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), shown[1] + '\n' + shown[3] + '\n');

        // Asked again, the same window comes forward.
        part<QAction>(w, "pm_log")->trigger();
        QCOMPARE(log_windows(), 1);
        QCOMPARE(log_window(), window);

        // F1 asks for help; Esc closes, and the next one starts afresh.
        QSignalSpy help(window, &Tlog::help_requested);
        QTest::keyClick(list, Qt::Key_F1);
        QCOMPARE(fx.help->shown.size(), std::size_t(1));
        QTest::keyClick(list, Qt::Key_Escape);
        // The closed window is not gone at once, so the test waits for its deletion.
        QTRY_COMPARE(log_windows(), 0);
        part<QAction>(w, "pm_log")->trigger();
        QVERIFY(log_window());
        // The journal belongs to the main window and outlives the log window, so a new one shows
        // all four events again.
        QCOMPARE(lines(part<QListWidget>(log_window(), "ls_events")).size(), 4);
    }

    // Where the lines also go to a file (Windows), the window names it; elsewhere
    // it names none.
    void window_names_the_log_file() {
        MainFixture fx;
        bkt::Services services = fx.services();
        // Set before the services are moved into the main window.
        services.log_path = fx.folder() + "bkt.log";
        Tmain w(std::move(services));
        part<QAction>(w, "pm_log")->trigger();
        auto* label = part<QLabel>(log_window(), "lb_log_file");
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QString::fromStdString("Naplófájl: " + fx.folder() + "bkt.log"));
        log_window()->close();
        // With the first window still visible, log_window() would see two further down and return
        // null.
        QTRY_VERIFY(!log_window());

        MainFixture none;
        Tmain v(none.services());
        part<QAction>(v, "pm_log")->trigger();
        QVERIFY(!part<QLabel>(log_window(), "lb_log_file")->isVisible());
    }

    void window_keeps_what_the_ring_keeps() {
        MainFixture fx;
        Tmain w(fx.services());
        part<QAction>(w, "pm_log")->trigger();
        auto* list = part<QListWidget>(log_window(), "ls_events");
        for (int i = 0; i < 600; ++i)
            w.journal().record(bkt::skipped_event(std::to_string(i), bkt::SkipReason::NoFile));
        // 600 events go into room for 500: numbers 0 to 99 drop out, which leaves "100" at the top
        // and "599" at the bottom. The window is open all the while, so its list must shed old
        // rows as new ones arrive.
        QCOMPARE(list->count(), int(bkt::EventLog::capacity));
        QVERIFY(list->item(0)->text().contains("„100”"));
        QVERIFY(list->item(list->count() - 1)->text().contains("„599”"));
    }

    void tooltip_tells_the_connection_and_the_last_start() {
        MainFixture fx;
        write(fx.ini(), "Csatlakozaskor kilepes=0\r\n[a]\r\nFajl=/bin/a\r\n[b]\r\nFajl=/bin/b\r\n");
        Tmain w(fx.services());
        const QString first = QStringLiteral("Bokarti v") + QLatin1String(bkt::version);
        QCOMPARE(w.trayicon->Hint(), first + "\nnincs kapcsolat");
        // The remote address is empty here; the tooltip names only the interface and the local
        // address.
        fx.source->link = {"ppp0", "192.0.2.1", "", "ppp"};
        fx.source->next = "192.0.2.1";
        w.inetdet->CheckConnection(nullptr);
        // The version contains dots, so the first line is escaped before it becomes part of the
        // pattern.
        QVERIFY(QRegularExpression("^" + QRegularExpression::escape(first) +
                                   "\nppp0: 192\\.0\\.2\\.1; \\d\\d:\\d\\d: 2 program elindítva$")
                    .match(w.trayicon->Hint())
                    .hasMatch());
        // The icon may be null where there is no tray to put it in.
        if (QSystemTrayIcon* tray = w.trayicon->system_tray_icon())
            QCOMPARE(tray->toolTip(), w.trayicon->Hint());
        // Run now counts its own starts, not the connection's.
        part<QAction>(w, "pm_run_all")->trigger();
        // Both programs start a second time, yet the count reads 2 and not 4.
        QVERIFY(w.trayicon->Hint().endsWith(": 2 program elindítva"));
        // An empty address means the connection is gone. The tooltip then says so but keeps the
        // last start after the semicolon.
        fx.source->next = "";
        w.inetdet->CheckConnection(nullptr);
        QVERIFY(w.trayicon->Hint().startsWith(first + "\nnincs kapcsolat; "));
        QVERIFY(w.journal().text().contains("Kapcsolat bontva: ppp0 (ppp), 0:00:00 ideig tartott"));
    }

    // Switched on, a launch with failures tells the first of them, once;
    // switched off, none.
    void failures_are_told_once_a_launch() {
        MainFixture fx;
        // Both programs lack a file, so each launch has two failures and the limit of one notice
        // can be seen.
        write(fx.ini(), "Csatlakozaskor kilepes=0\r\n[a]\r\nFajl=\r\n[b]\r\nFajl=\r\n");
        Tmain w(fx.services());
        CategoryLog launch("bkt.launch");
        // Notices are counted by the line that the launch category logs for each of them.
        auto told = [&launch] {
            return launch.lines().filter(QStringLiteral("notifying the desktop:"));
        };
        part<QAction>(w, "pm_run_all")->trigger();
        QVERIFY(told().isEmpty());
        w.set_notify_failures(true);
        part<QAction>(w, "pm_run_all")->trigger();
        // Only "a" is named, although "b" failed in the same launch.
        QCOMPARE(told(),
                 QStringList{"notifying the desktop: Nem indult el: „a” – nincs megadva fájl"});
        // An early end reported after it belongs to the same launch.
        w.journal().record(bkt::ended_event("a", {false, 1}, std::chrono::seconds(1)));
        QCOMPARE(told().size(), 1);
        part<QAction>(w, "pm_run_all")->trigger();
        // A new launch may tell its first failure again: 1 + 1 = 2.
        QCOMPARE(told().size(), 2);
    }

    void notification_option_lives_in_the_settings_file() {
        MainFixture fx;
        write(fx.ini(), "[a]\r\nFajl=/bin/a\r\n");
        {
            Tmain w(fx.services());
            part<QAction>(w, "pm_log")->trigger();
            auto* box = part<QCheckBox>(log_window(), "cb_notify");
            QVERIFY(!box->isChecked());
            box->setChecked(true);
            QVERIFY(w.notify_failures());
            // Ticking the box saves at once and rewrites the whole file, so the options and
            // program keys that were missing from it now appear with their defaults.
            QCOMPARE(read(fx.ini()),
                     QByteArray("Csatlakozaskor kilepes=1\r\nAnimalt ikon a talcan=1\r\n"
                                "Ertesites=1\r\n\r\n[a]\r\nFajl=/bin/a\r\nParancsok=\r\n"
                                "Konyvtar=\r\nFuttatas=1\r\n"));
            delete log_window();
        }
        {
            // A second main window on the same file stands for the next start of the program.
            Tmain w(fx.services());
            QVERIFY(w.notify_failures());
            part<QAction>(w, "pm_log")->trigger();
            auto* box = part<QCheckBox>(log_window(), "cb_notify");
            QVERIFY(box->isChecked());
            box->setChecked(false);
            // Switched off, the key is left out of the file altogether instead of being written as
            // 0.
            QVERIFY(!read(fx.ini()).contains("Ertesites"));
        }
    }
};

QTEST_MAIN(TestLog)
#include "test_log_window.moc"
