// SPDX-License-Identifier: GPL-3.0-or-later
// The ring of events (order, the cap, what a reader that fell behind gets),
// their texts as the window and `bkt --status` show them, and which ended
// programs are told: those that end within a minute of their start.
#include "core/event_log.h"
#include "core/launch.h"

#include "core_test.h"

#include <QTest>

// Lets whole events be carried as a column in lines_data; it has to stand at global scope.
Q_DECLARE_METATYPE(bkt::Event)

namespace {

// The number goes into both the text and the time, so either one tells which event this is. As a
// time it counts seconds after midnight: event 7 shows as 00:00:07.
bkt::Event numbered(int n) {
    bkt::Event e;
    e.text = "event " + std::to_string(n);
    e.time_of_day = n;
    return e;
}

// Time moves when a test changes "at", so the one-minute limit can be tried to the millisecond
// without waiting.
struct FakeClock : bkt::MonotonicClock {
    std::chrono::milliseconds at{1000};
    std::chrono::milliseconds now() const override { return at; }
};

} // namespace

// Tests build their own logs, tables and clocks, so they share no state and can run in any order.
// Where a slot has a partner ending in _data, Qt Test calls that first and then runs the slot once
// for each row.
class TestEventLog : public QObject {
    Q_OBJECT
private slots:
    void ring_keeps_the_latest_in_order();
    void since_gives_what_a_reader_missed();
    void lines_data();
    void lines();
    void names_are_one_line();
    void early_exits_within_a_minute_are_told();
    void status_line_data();
    void status_line();
    void plan_says_why_entries_stay();
    void status_report_keeps_the_newest_that_fit();
};

void TestEventLog::status_report_keeps_the_newest_that_fit() {
    bkt::EventLog log;
    // With no events the report is just the header, closed with a line break it did not have
    // itself.
    QCOMPARE(bkt::status_report("Bokarti\nnincs kapcsolat", log, 1000),
             std::string("Bokarti\nnincs kapcsolat\n"));
    for (int n = 0; n < 10; ++n)
        log.add(numbered(n));
    const std::string all = bkt::status_report("H", log, 1000);
    QCOMPARE(all.substr(0, 2), std::string("H\n"));
    QVERIFY(all.find("00:00:00   event 0\n00:00:01   event 1\n") != std::string::npos);
    QVERIFY(all.ends_with("00:00:09   event 9\n"));
    // Each event line is 19 bytes: room for the header and the last three.
    const std::string cut = bkt::status_report("H", log, 2 + 3 * 19 + 18);
    QCOMPARE(cut, std::string("H\n00:00:07   event 7\n00:00:08   event 8\n00:00:09   event 9\n"));
}

void TestEventLog::ring_keeps_the_latest_in_order() {
    bkt::EventLog log;
    for (int n = 0; n < 3; ++n)
        log.add(numbered(n));
    QCOMPARE(log.events().size(), std::size_t(3));
    QCOMPARE(log.events().front().text, std::string("event 0"));
    // Runs well past the cap: of 1234 events, 734 to 1233 remain, which is 500.
    for (int n = 3; n < 1234; ++n)
        log.add(numbered(n));
    QCOMPARE(log.events().size(), bkt::EventLog::capacity);
    // added() counts all events ever put in, not those still held; since() positions are measured
    // against this count.
    QCOMPARE(log.added(), std::uint64_t(1234));
    // The oldest went first; the rest keep their order.
    QCOMPARE(log.events().front().text, std::string("event 734"));
    QCOMPARE(log.events().back().text, std::string("event 1233"));
    // Times equal the event numbers here, so a step of one between neighbours proves that none is
    // missing, doubled or out of place.
    for (std::size_t i = 1; i < log.events().size(); ++i)
        QCOMPARE(log.events()[i].time_of_day, log.events()[i - 1].time_of_day + 1);
}

// The argument is how many events the reader has already seen, that is, an earlier value of
// added().
void TestEventLog::since_gives_what_a_reader_missed() {
    bkt::EventLog log;
    QVERIFY(log.since(0).empty());
    for (int n = 0; n < 10; ++n)
        log.add(numbered(n));
    // Seven seen out of ten leaves events 7, 8 and 9.
    const std::vector<bkt::Event> last = log.since(7);
    QCOMPARE(last.size(), std::size_t(3));
    QCOMPARE(last.front().text, std::string("event 7"));
    // A reader that is up to date gets nothing, and so does one whose position lies beyond the
    // count.
    QVERIFY(log.since(10).empty());
    QVERIFY(log.since(99).empty());
    // A reader that fell further behind than the ring holds gets what is kept.
    for (int n = 10; n < 700; ++n)
        log.add(numbered(n));
    // Of 700 events the ring holds 200 to 699. The reader asked from 3 on, so events 3 to 199 are
    // lost to it and the answer starts at 200.
    const std::vector<bkt::Event> kept = log.since(3);
    QCOMPARE(kept.size(), bkt::EventLog::capacity);
    QCOMPARE(kept.front().text, std::string("event 200"));
}

void TestEventLog::lines_data() {
    QTest::addColumn<bkt::Event>("event");
    QTest::addColumn<std::string>("line");
    bkt::ConnectionInfo link{"ppp0", "192.0.2.1", "192.0.2.2", "ppp"};
    // Stamps a chosen time, in seconds after midnight, on a copy of the event, which keeps the
    // expected lines fixed.
    auto at = [](bkt::Event e, int t) {
        e.time_of_day = t;
        return e;
    };
    QTest::newRow("up") << at(bkt::connection_up_event(link), 14 * 3600 + 2 * 60 + 7)
                        << std::string("14:02:07   Kapcsolat: ppp0 (ppp), helyi cím 192.0.2.1, "
                                       "távoli cím 192.0.2.2");
    // Changing the link here does not touch the row above, whose event text is already made.
    // Without a peer address its clause goes, together with the comma before it.
    link.remote_ip.clear();
    QTest::newRow("up without a peer")
        << at(bkt::connection_up_event(link), 0)
        << std::string("00:00:00   Kapcsolat: ppp0 (ppp), helyi cím 192.0.2.1");
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as 1:02:05. 86399 is the last second
    // of a day.
    QTest::newRow("down") << at(bkt::connection_down_event(link, 3725), 86399)
                          << std::string("23:59:59   Kapcsolat bontva: ppp0 (ppp), 1:02:05 ideig "
                                         "tartott");
    QTest::newRow("started")
        << at(bkt::started_event("Posta", "/usr/bin/posta", 4321, bkt::LaunchReason::Connect), 60)
        << std::string("00:01:00   Elindítva: „Posta” – /usr/bin/posta (PID 4321, kapcsolódáskor)");
    // A process number of 0 means there is none to show, so the brackets hold just the reason.
    QTest::newRow("opened, no process")
        << at(bkt::started_event("Lap", "https://example.org/", 0, bkt::LaunchReason::RunNow), 1)
        << std::string("00:00:01   Elindítva: „Lap” – https://example.org/ (Futtatás)");
    // An unticked entry stays by the user's choice, so the line carries no failure mark.
    QTest::newRow("unticked") << at(bkt::skipped_event("x", bkt::SkipReason::Unticked), 2)
                              << std::string("00:00:02   Nem indult el: „x” – nincs bejelölve");
    // The "!" takes the place of the middle one of three blanks, so texts line up whether or not
    // the event is a failure.
    QTest::newRow("missing")
        << at(bkt::skipped_event("x", bkt::SkipReason::Missing, "/nincs/ilyen"), 3)
        << std::string("00:00:03 ! Nem indult el: „x” – a fájl nem létezik: /nincs/ilyen");
    QTest::newRow("no start folder")
        << at(bkt::skipped_event("x", bkt::SkipReason::NoStartFolder, "/tmp/el"), 3)
        << std::string("00:00:03 ! Nem indult el: „x” – a kezdőmappa nem létezik: /tmp/el");
    QTest::newRow("not for the link")
        << at(bkt::skipped_event("x", bkt::SkipReason::NotForLink, "wwan0"), 3)
        << std::string("00:00:03   Nem indult el: „x” – nem ehhez a kapcsolathoz (wwan0)");
    QTest::newRow("nul") << at(bkt::skipped_event("x", bkt::SkipReason::NulByte), 3)
                         << std::string("00:00:03 ! Nem indult el: „x” – NUL bájtot tartalmaz");
    // The pair says whether a signal ended the program, then the exit code or signal number. 1500
    // ms shows as 1 second: the time is cut, not rounded. A code other than 0 makes it a failure.
    QTest::newRow("exit 3")
        << at(bkt::ended_event("s", {false, 3}, std::chrono::milliseconds(1500)), 4)
        << std::string("00:00:04 ! Hibával ért véget: „s” – kilépési kód: 3, 1 mp után");
    // Code 0 gives the neutral wording and no mark, even though the program ended early.
    QTest::newRow("exit 0") << at(bkt::ended_event("s", {false, 0}, std::chrono::seconds(59)), 4)
                            << std::string(
                                   "00:00:04   Véget ért: „s” – kilépési kód: 0, 59 mp után");
    // With the first member true, 9 is read as a signal number and its name is added.
    QTest::newRow("killed")
        << at(bkt::ended_event("s", {true, 9}, std::chrono::seconds(2)), 4)
        << std::string("00:00:04 ! Hibával ért véget: „s” – jelzés vetett véget neki: 9 (SIGKILL), "
                       "2 mp után");
    QTest::newRow("settings")
        << at(bkt::settings_event(true, "/h/bkt.ini", "Permission denied"), 5)
        << std::string("00:00:05 ! A beállítások nem menthetők: /h/bkt.ini (Permission denied)");
}

void TestEventLog::lines() {
    QFETCH(bkt::Event, event);
    QFETCH(std::string, line);
    QCOMPARE(bkt::event_line(event), line);
}

void TestEventLog::names_are_one_line() {
    // A line break in a stored name would pass for a line of its own in the
    // status output; a Windows list's name shows as it does in the list.
    const bkt::Event e = bkt::skipped_event("a\nb\r\x01"
                                            "\xe1rv\xedz",
                                            bkt::SkipReason::NoFile);
    // The line break, the carriage return and the 0x01 byte each turn into one blank, hence two
    // blanks before the last word. The bytes E1 and ED are not valid UTF-8 here, so the name is
    // read as Windows-1250.
    QCOMPARE(e.text, std::string("Nem indult el: „a b  árvíz” – nincs megadva fájl"));
}

void TestEventLog::early_exits_within_a_minute_are_told() {
    using namespace std::chrono_literals;
    // Declared before the object that uses it, so it outlives it; the later changes to clock.at
    // must be seen by that object.
    FakeClock clock;
    bkt::EarlyExits exits(clock);
    // All three start at the same moment, so one clock serves to end them at 2 seconds, at exactly
    // 60 and just after.
    exits.started(10, "gyors");
    exits.started(11, "lassú");
    exits.started(12, "hatar");
    clock.at += 2s;
    std::optional<bkt::Event> e = exits.ended(10, {false, 3});
    QVERIFY(e);
    QVERIFY(e->failure);
    QCOMPARE(e->name, std::string("gyors"));
    QCOMPARE(e->text, std::string("Hibával ért véget: „gyors” – kilépési kód: 3, 2 mp után"));
    // Told once: the same number again is another program's, not started by us.
    QVERIFY(!exits.ended(10, {false, 3}));
    // A process that was never registered is ignored, even when a signal ended it.
    QVERIFY(!exits.ended(999, {true, 15}));
    // 2 s + 58 s = 60 s: the limit itself still counts as early.
    clock.at += 58s; // exactly a minute after the start
    e = exits.ended(12, {true, 15});
    QVERIFY(e);
    QCOMPARE(e->text,
             std::string("Hibával ért véget: „hatar” – jelzés vetett véget neki: 15 (SIGTERM), 60 "
                         "mp után"));
    // Now 60.001 seconds after the start, the first moment that is too late.
    clock.at += 1ms;
    // Still running after the minute: forgotten, and its end is not told.
    QVERIFY(!exits.ended(11, {false, 1}));
    // Nothing is left: 10 and 12 went when they were told, and 11 went although its end gave no
    // event.
    QCOMPARE(exits.watched(), std::size_t(0));
    // A long list's old starts do not pile up.
    for (long pid = 100; pid < 200; ++pid)
        exits.started(pid, "x");
    // None of the hundred is reported as ended, so they have to be dropped by age. Just the new
    // start is left.
    clock.at += 61s;
    exits.started(1, "y");
    QCOMPARE(exits.watched(), std::size_t(1));
}

void TestEventLog::status_line_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("count");
    QTest::addColumn<std::string>("line");
    // A count of 0 leaves out the clause about started programs, along with its time.
    QTest::newRow("nothing") << false << 0 << std::string("nincs kapcsolat");
    QTest::newRow("up") << true << 0 << std::string("ppp0: 192.0.2.1");
    QTest::newRow("up, started") << true << 3
                                 << std::string("ppp0: 192.0.2.1; 14:02: 3 program elindítva");
    QTest::newRow("down, started")
        << false << 1 << std::string("nincs kapcsolat; 14:02: 1 program elindítva");
}

void TestEventLog::status_line() {
    QFETCH(bool, connected);
    QFETCH(int, count);
    QFETCH(std::string, line);
    const bkt::ConnectionInfo link{"ppp0", "192.0.2.1", "192.0.2.2", "ppp"};
    // The time passed is 14:02:59 and 14:02 is expected, so seconds are cut off. The link is
    // filled in even when not connected, and its address must not show then.
    QCOMPARE(bkt::status_line(connected, link, 14 * 3600 + 2 * 60 + 59, count), line);
}

void TestEventLog::plan_says_why_entries_stay() {
    bkt::ProgramTable table;
    ARRAY_RUN_PRGS_TYPE ticked{"ticked", "/bin/true", "", "", true};
    ARRAY_RUN_PRGS_TYPE unticked{"unticked", "/bin/true", "", "", false};
    ARRAY_RUN_PRGS_TYPE empty{"empty", "", "", "", true};
    // Ticked and with a program, but tied to a link that the ppp0 connection below does not match,
    // so the link alone holds it back.
    ARRAY_RUN_PRGS_TYPE wwan{"wwan", "/bin/true", "", "", true};
    wwan.link = "wwan";
    // Left unticked on purpose: the disconnect mark is separate from the tick, so this entry is
    // skipped at a connect and started at a disconnect.
    ARRAY_RUN_PRGS_TYPE down{"down", "/bin/true", "", "", false};
    down.on_disconnect = true;
    // The order matters: the skipped list is compared as a whole and is expected in table order.
    for (const auto& e : {ticked, unticked, empty, wwan, down})
        table.append(e);
    bkt::LaunchContext context;
    context.connected = true;
    context.connection = {"ppp0", "192.0.2.1", "", "ppp"};
    using S = bkt::LaunchPlan::Skipped;
    using R = bkt::SkipReason;
    const bkt::PathStyle& style = bkt::posix_style;
    bkt::LaunchPlan plan = bkt::launch_plan(table, style, context);
    // The five entries split into one step and four skipped, each with its own reason.
    QCOMPARE(plan.steps.size(), std::size_t(1));
    QVERIFY((plan.skipped == std::vector<S>{{"unticked", R::Unticked},
                                            {"empty", R::NoFile},
                                            {"wwan", R::NotForLink},
                                            {"down", R::Unticked}}));
    // Run now takes no link into account.
    context.reason = bkt::LaunchReason::RunNow;
    plan = bkt::launch_plan(table, style, context);
    // "ticked" and "wwan" start now; "unticked", "empty" and "down" still stay.
    QCOMPARE(plan.steps.size(), std::size_t(2));
    QCOMPARE(plan.skipped.size(), std::size_t(3));
    // On a disconnect only the entries marked for it count.
    context.reason = bkt::LaunchReason::Disconnect;
    plan = bkt::launch_plan(table, style, context);
    // The one step is "down". The other four are not listed as skipped, unlike at a connect, so a
    // disconnect does not fill the log with entries that were never meant for it.
    QCOMPARE(plan.steps.size(), std::size_t(1));
    QVERIFY(plan.skipped.empty());
}

// Runs the tests with a core application object but no GUI.
QTEST_GUILESS_MAIN(TestEventLog)
#include "test_event_log.moc"
