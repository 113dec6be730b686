// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher of the main window over a fake starter and a fake source.
#include "app/application.h"
#include "category_log.h"
#include "fakes.h"
#include "form_parts.h"
#include "forms/u_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

// Checks which programs the main window hands to its starter, in what order, with what context,
// and whether the program ends afterwards. A run is set off by calling inetdetConnect directly, by
// changing the fake source's address and polling with CheckConnection, or through the run-all
// command; the starter's started and contexts lists then tell what happened, with equal indexes
// for the same launch. Long lists use slow starts so that a run spreads over several turns of the
// event loop. The terminated flag is shared by the whole process, so it has to be reset between
// tests.
ARRAY_RUN_PRGS_TYPE entry(const std::string& path, bool run, const std::string& comm = "",
                          const std::string& work = "") {
    ARRAY_RUN_PRGS_TYPE e;
    e.name = path;
    e.path = path;
    e.comm = comm;
    e.work = work;
    // The link, the delay and the disconnect flag are left as the type sets them; a test that
    // needs them sets them on the returned entry.
    e.run = run;
    return e;
}

// Replaces the whole table, so an empty list leaves nothing to start. The order given here is the
// order in which the starts are expected.
void set_table(Tmain& w, std::initializer_list<ARRAY_RUN_PRGS_TYPE> entries) {
    w.run_prgs.clear();
    for (const ARRAY_RUN_PRGS_TYPE& e : entries)
        w.run_prgs.append(e);
}

using Steps = std::vector<bkt::LaunchStep>;

// A list long enough to need several turns: each start takes a millisecond,
// as a slow start on a busy machine does.
void set_long_table(Tmain& w, FakeStarter* starter, int count) {
    w.run_prgs.clear();
    for (int i = 0; i < count; ++i)
        w.run_prgs.append(entry("/bin/p" + std::to_string(i), true));
    // Runs at each start and spins without handling events, so the event loop gets a turn only
    // when the launcher itself gives way. Sixty entries take roughly 60 ms in all.
    starter->on_open = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1) {
        }
    };
}

// A file that cannot be opened reads as empty, so a contains() check on it fails instead of
// passing unnoticed.
QByteArray file_text(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows for the slot it
// is named after.
class TestLaunchQueue : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row. Without it, a row that ended the program would
    // leave the flag set for the next one.
    void init() { bkt::reset_application_terminated(); }

    void start_directory_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("directory");
        QTest::newRow("program in a folder") << "/Programs/Mail/mail"
                                             << ""
                                             << "/Programs/Mail/";
        QTest::newRow("program in the root") << "/mail"
                                             << ""
                                             << "/";
        QTest::newRow("path ends in a separator") << "/Programs/Mail/"
                                                  << ""
                                                  << "/Programs/Mail/";
        QTest::newRow("bare name: our own folder") << "mail"
                                                   << ""
                                                   << "";
        QTest::newRow("work passed unchanged") << "/Programs/Mail/mail"
                                               << " /no/such dir "
                                               << " /no/such dir ";
    }

    // With no work text, the directory is the path up to and including its last separator, so
    // "/mail" gives "/" and a bare "mail" gives an empty text. A work text that is given wins as
    // it stands, outer blanks included.
    void start_directory() {
        QFETCH(QString, path);
        QFETCH(QString, work);
        QFETCH(QString, directory);
        MainFixture fx;
        Tmain w(fx.services());
        // The option is on in a fresh window and would end the program after the run.
        part<QAction>(w, "pm_exit_on_connect")->setChecked(false);
        set_table(w, {entry(path.toStdString(), true, "-x", work.toStdString())});
        w.inetdetConnect(nullptr);
        QCOMPARE(fx.starter->started, (Steps{{path.toStdString(), "-x", directory.toStdString()}}));
    }

    void skips_and_keeps_table_order() {
        MainFixture fx;
        Tmain w(fx.services());
        part<QAction>(w, "pm_exit_on_connect")->setChecked(false);
        // An empty path and an unticked entry are passed over without stopping the run. A path
        // that does not exist still reaches the starter: the launcher does not look for the file
        // first.
        set_table(w, {entry("/bin/c", true, "--third"), entry("", true, "no file"),
                      entry("/bin/unticked", false), entry("/no/such/program", true, "x y"),
                      entry("/bin/a", true, "", "/w")});
        w.inetdetConnect(nullptr);
        QCOMPARE(fx.starter->started, (Steps{{"/bin/c", "--third", "/bin/"},
                                             {"/no/such/program", "x y", "/no/such/"},
                                             {"/bin/a", "", "/w"}}));
        QVERIFY(!w.closing());
        QVERIFY(!bkt::application_terminated());
    }

    void exit_after_the_loop_leaves_the_window_to_its_owner() {
        MainFixture fx;
        auto w = std::make_unique<Tmain>(fx.services());
        // Becomes null if the window is destroyed. The unique_ptr owns the window, so a launch
        // that deleted it as well would lead to a second delete. Deferred deletes are sent by hand
        // below, because processEvents alone does not deliver them.
        QPointer<Tmain> guard(w.get());
        set_table(*w, {}); // nothing to start: the program still ends
        QVERIFY(part<QAction>(w, "pm_exit_on_connect")->isChecked());
        w->inetdetConnect(nullptr);
        QVERIFY(fx.starter->started.empty());
        QVERIFY(bkt::application_terminated());
        QVERIFY(w->closing());
        // Not destroyed inside the launch, nor by the events after it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(!guard.isNull());
    }

    // Only a change from down to up starts the entries. The polls here see up, up, down, up, and
    // the starter's list, which is never cleared, grows by 2, 0, 0 and 2.
    void connect_from_the_detector() {
        MainFixture fx;
        Tmain w(fx.services());
        part<QAction>(w, "pm_exit_on_connect")->setChecked(false);
        set_table(w, {entry("/bin/a", true), entry("/bin/b", true, "-b")});
        const Steps once{{"/bin/a", "", "/bin/"}, {"/bin/b", "-b", "/bin/"}};
        fx.source->next = "192.0.2.1";
        w.inetdet->CheckConnection(nullptr);
        QCOMPARE(fx.starter->started, once);
        w.inetdet->CheckConnection(nullptr); // still up: nothing more
        fx.source->next = "";
        w.inetdet->CheckConnection(nullptr); // a drop starts no entry that is not for it
        QCOMPARE(fx.starter->started, once);
        fx.source->next = "192.0.2.1";
        w.inetdet->CheckConnection(nullptr); // the redial starts them again
        Steps twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        QCOMPARE(fx.starter->started, twice);
        QVERIFY(!w.closing());
    }

    void run_now_data() {
        QTest::addColumn<bool>("option");
        QTest::newRow("exit on connect on") << true;
        QTest::newRow("exit on connect off") << false;
    }

    void run_now() {
        QFETCH(bool, option);
        MainFixture fx;
        const QByteArray file =
            option ? "Csatlakozaskor kilepes=1\r\n" : "Csatlakozaskor kilepes=0\r\n";
        {
            // Written before the window is made, since the window takes the option from it while
            // being constructed. The block closes the file, and so flushes it, before that.
            QFile f(QString::fromStdString(fx.ini()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        Tmain w(fx.services());
        QCOMPARE(part<QAction>(w, "pm_exit_on_connect")->isChecked(), option);
        set_table(w, {entry("/bin/a", true), entry("/bin/b", true)});
        std::vector<bool> checked_meanwhile;
        // Sampled during each start: a run that switched the option off and put it back at its end
        // would pass a check made only afterwards.
        fx.starter->on_open = [&] {
            checked_meanwhile.push_back(part<QAction>(w, "pm_exit_on_connect")->isChecked());
        };
        part<QAction>(w, "pm_run_all")->trigger();
        QCOMPARE(fx.starter->started.size(), std::size_t(2));
        QCOMPARE(checked_meanwhile, (std::vector<bool>{option, option}));
        QCOMPARE(part<QAction>(w, "pm_exit_on_connect")->isChecked(), option);
        QVERIFY(!w.closing());
        QVERIFY(!bkt::application_terminated());
        QVERIFY(!w.inetdet->Connected); // the detector is not consulted
        QFile f(QString::fromStdString(fx.ini()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Byte for byte the same, so the run has not saved the settings, not even with the same
        // option in them.
        QCOMPARE(f.readAll(), file);
    }

    // The event loop runs between turns (the tray menu opens, the detector
    // polls), the entries start in table order, and the program ends only
    // after the last of them.
    void long_list_lets_the_event_loop_run() {
        MainFixture fx;
        Tmain w(fx.services());
        QVERIFY(part<QAction>(w, "pm_exit_on_connect")->isChecked());
        const int count = 60;
        set_long_table(w, fx.starter, count);
        std::size_t started_when_events_ran = 0;
        // Fires at the first turn the event loop gets and notes how far the list had come by then.
        QTimer::singleShot(0, [&] { started_when_events_ran = fx.starter->started.size(); });
        w.inetdetConnect(nullptr);
        // The call returns with entries still waiting; the rest start from the event loop, which
        // QTRY_VERIFY keeps running until the window closes.
        QVERIFY(fx.starter->started.size() < std::size_t(count));
        QVERIFY(!w.closing());
        QTRY_VERIFY(w.closing());
        QVERIFY(bkt::application_terminated());
        QCOMPARE(fx.starter->started.size(), std::size_t(count));
        // Strictly between 0 and 60: events ran after some start and before the last one.
        QVERIFY(started_when_events_ran > 0 && started_when_events_ran < std::size_t(count));
        for (int i = 0; i < count; ++i)
            QCOMPARE(fx.starter->started[i].path, "/bin/p" + std::to_string(i));
    }

    // Ending (Kilépés, --quit) while a long list is being started leaves the
    // rest unstarted, and the log says how many.
    void ending_meanwhile_tells_what_was_left() {
        MainFixture fx;
        Tmain w(fx.services());
        const int count = 60;
        set_long_table(w, fx.starter, count);
        const CategoryLog log("bkt.launch");
        part<QAction>(w, "pm_run_all")->trigger();
        // How many fit into the first turn depends on the machine, so the expected log line is
        // worked out from this count: 20 started would give "ending with 40 programs".
        const std::size_t started = fx.starter->started.size();
        QVERIFY(started < std::size_t(count));
        w.pm_closeClick();
        QCOMPARE(fx.starter->started.size(), started);
        QCOMPARE(log.lines(),
                 QStringList(QStringLiteral("ending with %1 programs of the list not started")
                                 .arg(count - int(started))));
    }

    void run_now_over_a_long_list_data() {
        QTest::addColumn<bool>("connect_meanwhile");
        QTest::newRow("alone") << false;
        QTest::newRow("a connection comes up meanwhile") << true;
    }

    // Over several turns of the event loop the option looks, and is saved, as
    // the user set it all along; only the run's own end does not test it, and
    // a connection's run still does.
    void run_now_over_a_long_list() {
        QFETCH(bool, connect_meanwhile);
        MainFixture fx;
        Tmain w(fx.services());
        const int count = 60;
        set_long_table(w, fx.starter, count);
        std::vector<bool> checked;
        // Kept because the new hook replaces the old one; without calling it the starts would be
        // fast and the list might finish in a single turn.
        const std::function<void()> slow_start = fx.starter->on_open;
        fx.starter->on_open = [&] {
            slow_start();
            checked.push_back(part<QAction>(w, "pm_exit_on_connect")->isChecked());
        };
        // An interval of zero fires on each pass of the event loop, which samples the option
        // between turns as well as during starts.
        QTimer between_turns;
        connect(&between_turns, &QTimer::timeout,
                [&] { checked.push_back(part<QAction>(w, "pm_exit_on_connect")->isChecked()); });
        between_turns.start(0);
        part<QAction>(w, "pm_run_all")->trigger();
        QVERIFY(fx.starter->started.size() < std::size_t(count));
        // Saving in the middle of the run shows that the file, too, gets the option as the user
        // set it.
        part<QAction>(w, "pm_animeted_trayicon")->trigger(); // saves the settings file
        QVERIFY(file_text(fx.ini()).contains("Csatlakozaskor kilepes=1\r\n"));
        if (connect_meanwhile) {
            // The connection arrives while the first run is unfinished. Its own run follows that
            // one instead of mixing with it: of 120 starts, index 59 is still RunNow and index 60
            // is the first Connect.
            fx.source->next = "192.0.2.1";
            w.inetdet->CheckConnection(nullptr);
            QTRY_VERIFY(w.closing());
            QCOMPARE(fx.starter->started.size(), std::size_t(2 * count));
            QCOMPARE(fx.starter->contexts[count - 1].reason, bkt::LaunchReason::RunNow);
            QCOMPARE(fx.starter->contexts[count].reason, bkt::LaunchReason::Connect);
        } else {
            QTRY_COMPARE(fx.starter->started.size(), std::size_t(count));
            // Leaves time after the last start for an exit that should not come.
            QTest::qWait(50);
            QVERIFY(!w.closing());
            // A connection after the finished run does end the program, so the run has not used up
            // or disabled the option.
            fx.source->next = "192.0.2.1";
            w.inetdet->CheckConnection(nullptr);
            QTRY_VERIFY(w.closing());
            QCOMPARE(fx.starter->contexts.back().reason, bkt::LaunchReason::Connect);
        }
        between_turns.stop();
        // More samples than one run has starts, and not one of them saw the option off.
        QVERIFY(std::count(checked.begin(), checked.end(), true) > count);
        QVERIFY(std::find(checked.begin(), checked.end(), false) == checked.end());
        QVERIFY(file_text(fx.ini()).contains("Csatlakozaskor kilepes=1\r\n"));
    }

    void launch_context_data() {
        QTest::addColumn<bool>("run_now");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("peer");
        QTest::newRow("connect") << false << true << "192.0.2.2";
        QTest::newRow("connect, link without a peer") << false << true << "";
        QTest::newRow("run now without a connection") << true << false << "";
        QTest::newRow("run now while connected") << true << true << "192.0.2.2";
    }

    // What the starter is told about each launch, for the programs' environment.
    void launch_context() {
        QFETCH(bool, run_now);
        QFETCH(bool, connected);
        QFETCH(QString, peer);
        MainFixture fx;
        Tmain w(fx.services());
        part<QAction>(w, "pm_exit_on_connect")->setChecked(false);
        set_table(w, {entry("/bin/a", true)});
        // Set before the poll, as this is the link the window is to pass on to the starter.
        fx.source->link = {"ppp0", "192.0.2.1", peer.toStdString(), "ppp"};
        if (connected) {
            fx.source->next = "192.0.2.1";
            w.inetdet->CheckConnection(nullptr);
        }
        if (run_now) {
            // While connected, the poll has already caused one launch. Dropping its context leaves
            // just the run-now one, so the size is 1 in every row.
            fx.starter->contexts.clear();
            part<QAction>(w, "pm_run_all")->trigger();
        }
        QCOMPARE(fx.starter->contexts.size(), std::size_t(1));
        const bkt::LaunchContext& c = fx.starter->contexts[0];
        QCOMPARE(c.reason, run_now ? bkt::LaunchReason::RunNow : bkt::LaunchReason::Connect);
        QCOMPARE(c.connected, connected);
        // Without a connection only the reason and the connected flag are checked, not the link's
        // fields.
        if (connected) {
            QCOMPARE(c.connection.interface_name, std::string("ppp0"));
            QCOMPARE(c.connection.local_ip, std::string("192.0.2.1"));
            QCOMPARE(c.connection.remote_ip, peer.toStdString());
            QCOMPARE(c.connection.kind, std::string("ppp"));
        }
    }

    // Up, then down: the connect entries for this link start on the first,
    // the disconnect entries for it on the second, told the link that went
    // down; an entry for another link stays put, and says why.
    void connect_and_disconnect_for_the_link() {
        MainFixture fx;
        Tmain w(fx.services());
        part<QAction>(w, "pm_exit_on_connect")->setChecked(false);
        // Not ticked, so it is for the disconnect alone: neither the connect nor the run-all
        // command may start it.
        ARRAY_RUN_PRGS_TYPE down = entry("/bin/down", false);
        down.on_disconnect = true;
        ARRAY_RUN_PRGS_TYPE mobile = entry("/bin/mobile", true);
        mobile.on_disconnect = true;
        // Ticked and set for disconnect too, so the link name is all that keeps it from starting
        // on ppp0.
        mobile.link = "wwan";
        ARRAY_RUN_PRGS_TYPE both = entry("/bin/both", true);
        both.on_disconnect = true;
        // The pattern covers ppp0, so this one starts both when the link comes up and when it goes
        // down.
        both.link = "ppp*";
        set_table(w, {entry("/bin/up", true), down, mobile, both});
        fx.source->link = {"ppp0", "192.0.2.1", "192.0.2.2", "ppp"};
        CategoryLog log("bkt.launch");
        fx.source->next = "192.0.2.1";
        w.inetdet->CheckConnection(nullptr);
        QCOMPARE(fx.starter->started,
                 (Steps{{"/bin/up", "", "/bin/"}, {"/bin/both", "", "/bin/"}}));
        QVERIFY2(log.lines().join('\n').contains("\"/bin/mobile\" - not for the link \"ppp0\""),
                 qPrintable(log.lines().join('\n')));
        // The source no longer knows the link when the drop is noticed, so the ppp0 told to the
        // disconnect entries has to be what was remembered from the time it was up.
        fx.source->link = {};
        fx.source->next = "";
        w.inetdet->CheckConnection(nullptr);
        QCOMPARE(fx.starter->started.size(), std::size_t(4));
        QCOMPARE(fx.starter->started[2].path, std::string("/bin/down"));
        QCOMPARE(fx.starter->started[3].path, std::string("/bin/both"));
        // Index 2 is the first launch after the two connect starts, that of "/bin/down".
        const bkt::LaunchContext& told = fx.starter->contexts[2];
        QVERIFY(told.reason == bkt::LaunchReason::Disconnect);
        QCOMPARE(told.connection.interface_name, std::string("ppp0"));
        QCOMPARE(told.connection.kind, std::string("ppp"));
        QVERIFY(told.connected_seconds >= 0 && told.connected_seconds < 60);
        // "Futtatás" ignores the new keys: the ticked ones, at once.
        w.pm_run_allClick();
        // Four so far plus up, mobile and both make 7. The mobile entry starts this time because
        // its link is not looked at, while the unticked one stays out.
        QCOMPARE(fx.starter->started.size(), std::size_t(7));
        QCOMPARE(fx.starter->started[6].path, std::string("/bin/both"));
    }

    // A delayed start happens that much later, unless the state it was for
    // has ended; exit on connect waits for it.
    void delayed_starts_data() {
        QTest::addColumn<bool>("drop_meanwhile");
        QTest::addColumn<bool>("exit_on_connect");
        QTest::newRow("started") << false << false;
        QTest::newRow("link down before it: dropped") << true << false;
        QTest::newRow("exit on connect waits for it") << false << true;
    }
    void delayed_starts() {
        QFETCH(bool, drop_meanwhile);
        QFETCH(bool, exit_on_connect);
        bkt::reset_application_terminated();
        MainFixture fx;
        auto w = std::make_unique<Tmain>(fx.services());
        part<QAction>(w, "pm_exit_on_connect")->setChecked(exit_on_connect);
        ARRAY_RUN_PRGS_TYPE later = entry("/bin/later", true);
        later.delay_s = 1;
        // The delayed entry stands first in the table, yet the other starts at once: a delay does
        // not hold up the entries after it.
        set_table(*w, {later, entry("/bin/now", true)});
        CategoryLog log("bkt.launch");
        fx.source->next = "192.0.2.1";
        w->inetdet->CheckConnection(nullptr);
        QCOMPARE(fx.starter->started, (Steps{{"/bin/now", "", "/bin/"}}));
        // Holds with exit on connect as well: an outstanding delayed start keeps the program open.
        QVERIFY(!w->closing());
        if (drop_meanwhile) {
            fx.source->next = "";
            w->inetdet->CheckConnection(nullptr);
        }
        // Half a second longer than the delay, and waited out in the dropped case too, so that a
        // start which was not cancelled would show up.
        QTest::qWait(1500);
        QCOMPARE(fx.starter->started.size(), std::size_t(drop_meanwhile ? 1 : 2));
        if (!drop_meanwhile) QCOMPARE(fx.starter->started[1].path, std::string("/bin/later"));
        QCOMPARE(log.lines().join('\n').contains("dropped 1 programs delayed 1 s"), drop_meanwhile);
        // With the option on, the window closes only now that the delayed entry has started; with
        // it off, it stays open.
        QCOMPARE(w->closing(), exit_on_connect);
        bkt::reset_application_terminated();
    }
};

// Supplies a main that creates the application object, which widgets need before they can be
// built.
QTEST_MAIN(TestLaunchQueue)
#include "test_launch_queue.moc"
