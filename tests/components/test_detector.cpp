// SPDX-License-Identifier: GPL-3.0-or-later
// The connection detector's state machine and its poll timer, over a fake source.
#include "category_log.h"
#include "components/NXIntDet.h"
#include "fakes.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

// Counts the looks taken at the source, which lets a test wait for a number of polls instead of a
// fixed time. The answer is still the one set in next: no value for a failed look, an empty string
// for no address.
struct CountingSource : FakeSource {
    int polls = 0;
    std::optional<std::string> address() override {
        ++polls;
        return next;
    }
};

// Sees every change through the virtual operations, handlers or not.
class RecordingDetector : public TNXInternetDetect {
public:
    using TNXInternetDetect::TNXInternetDetect;
    // One character per event, in order, for the detector's whole life. Tests cut out the part
    // added by a step by remembering the length before it.
    QString raised;
    QList<QObject*> senders;
    // The event is noted before the base class runs the handler, so it is on record whatever the
    // handler does.
    void DoConnect(QObject* Sender) override {
        raised += '+';
        senders << Sender;
        TNXInternetDetect::DoConnect(Sender);
    }
    void DoDisconnect(QObject* Sender) override {
        raised += '-';
        senders << Sender;
        TNXInternetDetect::DoDisconnect(Sender);
    }
};

} // namespace

// Drives the detector in three ways: by calling CheckConnection, by the source's notify callback,
// and by the real one-second timer. The first two stop the timer where events are counted step by
// step, so that no stray poll falls between the steps. Addresses come from the fake source, so the
// tests need no network.
class TestDetector : public QObject {
    Q_OBJECT

private slots:
    void state_machine_data() {
        // Steps: an address text for one poll, "?" for a poll whose look at the
        // links fails, "=0" / "=1" to write Connected, "ip:TEXT" to write IP.
        // After each step: "Connected|IP|raised", where
        // raised is "+" (connect), "-" (disconnect) or "." (nothing).
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("assigned");
        const QString up = "192.0.2.1";
        QTest::newRow("no connection") << QStringList{""} << QStringList{"0||."} << true;
        QTest::newRow("up at the first poll, once")
            << QStringList{up, up, up}
            << QStringList{"1|192.0.2.1|+", "1|192.0.2.1|.", "1|192.0.2.1|."} << true;
        QTest::newRow("projection not ready, then ready")
            << QStringList{"", "", up} << QStringList{"0||.", "0||.", "1|192.0.2.1|+"} << true;
        // An empty answer while connected counts as a drop, whatever the reason for it.
        QTest::newRow("second link while connected")
            << QStringList{up, ""} << QStringList{"1|192.0.2.1|+", "0||-"} << true;
        QTest::newRow("loopback text")
            << QStringList{"127.0.0.1"} << QStringList{"0|127.0.0.1|."} << true;
        QTest::newRow("single space") << QStringList{" "} << QStringList{"0| |."} << true;
        QTest::newRow("loopback text while connected")
            << QStringList{up, "127.0.0.1"} << QStringList{"1|192.0.2.1|+", "0|127.0.0.1|-"}
            << true;
        QTest::newRow("space while connected")
            << QStringList{up, " "} << QStringList{"1|192.0.2.1|+", "0| |-"} << true;
        QTest::newRow("nothing is trimmed")
            << QStringList{"127.0.0.1 ", "  "} << QStringList{"1|127.0.0.1 |+", "1|  |."} << true;
        // Only a change between connected and not connected raises an event; a new address just
        // replaces IP.
        QTest::newRow("address change while connected")
            << QStringList{up, "192.0.2.9"} << QStringList{"1|192.0.2.1|+", "1|192.0.2.9|."}
            << true;
        QTest::newRow("drop and redial")
            << QStringList{up, "", up} << QStringList{"1|192.0.2.1|+", "0||-", "1|192.0.2.1|+"}
            << true;
        QTest::newRow("handlers unassigned")
            << QStringList{up, ""} << QStringList{"1|192.0.2.1|+", "0||-"} << false;
        // Writing Connected changes the flag alone: no event, and IP stays. The next poll compares
        // its answer with the written flag, finds a new connection and raises "+" again.
        QTest::newRow("Connected written false while up")
            << QStringList{up, "=0", up}
            << QStringList{"1|192.0.2.1|+", "0|192.0.2.1|.", "1|192.0.2.1|+"} << true;
        // The written flag counts as the previous state, so a first poll without an address raises
        // a disconnect that no connect came before.
        QTest::newRow("Connected written true while down")
            << QStringList{"=1", ""} << QStringList{"1|127.0.0.1|.", "0||-"} << true;
        QTest::newRow("IP written") << QStringList{"ip:10.0.0.1", up}
                                    << QStringList{"0|10.0.0.1|.", "1|192.0.2.1|+"} << true;
        // A look that fails answers nothing: neither a drop nor a new connection.
        QTest::newRow("failed looks while connected")
            << QStringList{up, "?", "?", up}
            << QStringList{"1|192.0.2.1|+", "1|192.0.2.1|.", "1|192.0.2.1|.", "1|192.0.2.1|."}
            << true;
        QTest::newRow("failed look before the first answer")
            << QStringList{"?", "", "?", up}
            << QStringList{"0|127.0.0.1|.", "0||.", "0||.", "1|192.0.2.1|+"} << true;
        QTest::newRow("drop seen once a look succeeds")
            << QStringList{up, "?", "", "?", up}
            << QStringList{"1|192.0.2.1|+", "1|192.0.2.1|.", "0||-", "0||.", "1|192.0.2.1|+"}
            << true;
    }

    void state_machine() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, after);
        QFETCH(bool, assigned);
        QObject owner;
        FakeSource source;
        // The owner deletes the detector, hence no delete here.
        auto* d = new RecordingDetector(&owner, &source);
        d->pollTimer()->stop(); // polls are driven by hand here
        QCOMPARE(d->Connected, false);
        QCOMPARE(d->IP, std::string("127.0.0.1"));
        QString handled;
        if (assigned) {
            d->OnConnect = [&](QObject*) { handled += '+'; };
            d->OnDisconnect = [&](QObject*) { handled += '-'; };
        }
        QObject sender;
        for (int i = 0; i < steps.size(); ++i) {
            const QString& step = steps[i];
            // Marks where this step's events begin. If raised is "+" before the step and "+-"
            // after it, mid(1) gives "-".
            const qsizetype before = d->raised.size();
            if (step == "=0" || step == "=1")
                d->Connected = step == "=1";
            else if (step.startsWith("ip:"))
                d->IP = step.mid(3).toStdString();
            else if (step == "?") {
                source.next = std::nullopt;
                d->CheckConnection(&sender);
            } else {
                source.next = step.toStdString();
                d->CheckConnection(&sender);
            }
            const QString raised = d->raised.mid(before);
            QVERIFY2(raised.size() <= 1, "more than one event in one poll");
            const QString got = QString("%1|%2|%3")
                                    .arg(d->Connected ? 1 : 0)
                                    .arg(QString::fromStdString(d->IP))
                                    .arg(raised.isEmpty() ? "." : raised);
            QCOMPARE(got, after[i]);
        }
        // Each recorded event must have run its handler exactly once, in the same order. Without
        // handlers the events still pass through the virtual operations, and handled stays empty.
        QCOMPARE(handled, assigned ? d->raised : QString());
        // The object passed to CheckConnection reaches the events unchanged as their sender.
        for (QObject* s : d->senders)
            QCOMPARE(s, &sender);
    }

    void state_is_stored_before_the_event() {
        QObject owner;
        FakeSource source;
        TNXInternetDetect d(&owner, &source);
        QString seen;
        d.OnConnect = [&](QObject*) {
            seen += QString("up %1 %2;").arg(d.Connected).arg(d.IP.c_str());
        };
        d.OnDisconnect = [&](QObject*) {
            seen += QString("down %1 [%2];").arg(d.Connected).arg(d.IP.c_str());
        };
        source.next = "192.0.2.1";
        d.CheckConnection(nullptr);
        source.next = "";
        d.CheckConnection(nullptr);
        // Inside the handlers the new state is already visible: the address is there on connect,
        // and flag and address are both cleared on disconnect. The old address can no longer be
        // read from IP at that point.
        QCOMPARE(seen, QString("up 1 192.0.2.1;down 0 [];"));
    }

    void connection_describes_the_link_while_connected() {
        QObject owner;
        FakeSource source;
        TNXInternetDetect d(&owner, &source);
        // Joins three fields with bars, so "||" means that nothing is described. The link's kind
        // is left out and checked separately.
        auto text = [&] {
            const bkt::ConnectionInfo& c = d.connection();
            return QString::fromStdString(c.interface_name + '|' + c.local_ip + '|' + c.remote_ip);
        };
        QString seen;
        d.OnConnect = [&](QObject*) { seen += text(); };
        QCOMPARE(text(), QString("||"));
        source.link = {"ppp0", "192.0.2.1", "192.0.2.2", "wwan"};
        source.next = "";
        d.CheckConnection(nullptr); // a source may know a link that has no address yet
        QCOMPARE(text(), QString("||"));
        source.next = "192.0.2.1";
        d.CheckConnection(nullptr);
        // The text was taken inside OnConnect, so the link's description is in place before the
        // event.
        QCOMPARE(seen, QString("ppp0|192.0.2.1|192.0.2.2"));
        QCOMPARE(d.connection().kind, std::string("wwan"));
        source.link = {};
        source.next = std::nullopt; // a failed look leaves the link as it was
        d.CheckConnection(nullptr);
        QCOMPARE(text(), QString("ppp0|192.0.2.1|192.0.2.2"));
        source.link = {}; // a source that knows only the address
        source.next = "192.0.2.9";
        d.CheckConnection(nullptr);
        // The source described no link, so the interface and the peer are empty, but the local
        // address is filled in from the polled answer.
        QCOMPARE(text(), QString("|192.0.2.9|"));
        // A loopback answer ends the connection just as an empty one does, and the description
        // goes with it.
        source.next = "127.0.0.1";
        d.CheckConnection(nullptr);
        QCOMPARE(text(), QString("||"));
    }

    // A link's name is whatever was given to it: the log gets it quoted and
    // escaped, so no byte of it acts on the terminal or the journal.
    void link_names_reach_the_log_escaped() {
        QObject owner;
        FakeSource source;
        TNXInternetDetect d(&owner, &source);
        // Created before the polls, so that it is there when their lines are logged.
        const CategoryLog log("bkt.detector");
        // The name holds a terminal escape sequence, a line feed and a byte that is not valid
        // UTF-8. Each unsafe byte turns into \x and two hex digits, while the printable "[2J"
        // stays as it is. The empty remote address is logged as "peer none".
        source.link = {"p\x1b[2J\n\xff", "192.0.2.1", "", "ppp"};
        source.next = "192.0.2.1";
        d.CheckConnection(nullptr);
        source.next = "";
        d.CheckConnection(nullptr);
        const QString name = QStringLiteral("\"p\\x1b[2J\\x0a\\xff\" (ppp)");
        QCOMPARE(log.lines(),
                 QStringList({"connection up: " + name + ", local 192.0.2.1, peer none",
                              "connection down: " + name + ", local 192.0.2.1, peer none"}));
    }

    void notification_polls_at_once_data() {
        // Steps: "ADDRESS" sets what the source answers ("?": its look fails),
        // "!" is a notification from the source; after each step, the events
        // raised by it.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("raised");
        const QString up = "192.0.2.1";
        QTest::newRow("address arrives") << QStringList{up, "!"} << QStringList{"", "+"};
        // The first notification finds the new address and raises "+"; the others find the state
        // unchanged, so repeated notifications do no harm.
        QTest::newRow("a burst starts nothing twice")
            << QStringList{up, "!", "!", "!"} << QStringList{"", "+", "", ""};
        QTest::newRow("a change that is not the connection's")
            << QStringList{"!", "!"} << QStringList{"", ""};
        QTest::newRow("link down")
            << QStringList{up, "!", "", "!"} << QStringList{"", "+", "", "-"};
        // Each notification is looked at on its own, so a drop and a redial that both fall between
        // two timer polls still give a disconnect and a connect.
        QTest::newRow("redial within a second")
            << QStringList{up, "!", "", "!", up, "!"} << QStringList{"", "+", "", "-", "", "+"};
        QTest::newRow("link up, address later")
            << QStringList{"", "!", "!", up, "!"} << QStringList{"", "", "", "", "+"};
        QTest::newRow("address changes while up")
            << QStringList{up, "!", "192.0.2.9", "!"} << QStringList{"", "+", "", ""};
        // Out of descriptors: an unrelated change and the link's own ones
        // cannot be looked at, and the connection stands.
        QTest::newRow("changes while no look succeeds")
            << QStringList{up, "!", "?", "!", "!", up, "!"}
            << QStringList{"", "+", "", "", "", "", ""};
    }

    void notification_polls_at_once() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, raised);
        QObject owner;
        FakeSource source;
        auto* d = new RecordingDetector(&owner, &source);
        d->pollTimer()->stop(); // only notifications poll here
        // The detector's constructor installs this callback in the source; the steps below call it
        // as the source would on a change.
        QVERIFY(source.notify);
        for (int i = 0; i < steps.size(); ++i) {
            const qsizetype before = d->raised.size();
            if (steps[i] == "!")
                source.notify();
            else if (steps[i] == "?")
                source.next = std::nullopt;
            else
                source.next = steps[i].toStdString();
            // Compared right after the call, with no event loop in between, so a notification has
            // to poll synchronously.
            QCOMPARE(d->raised.mid(before), raised[i]);
        }
        // Polls caused by a notification name the timer as sender, so handlers can't tell them
        // from regular ones.
        for (QObject* s : d->senders)
            QCOMPARE(s, d->pollTimer());
    }

    void notification_after_the_detector_is_gone() {
        FakeSource source;
        // Declared outside the block, because the handler refers to it and could still be called
        // after the block if the detector were not properly detached.
        int connects = 0;
        {
            // The inner block ends the owner's life, and the detector's with it, while the source
            // lives on with the callback it was given.
            QObject owner;
            auto* d = new TNXInternetDetect(&owner, &source);
            d->OnConnect = [&](QObject*) { ++connects; };
        }
        source.next = "192.0.2.1";
        source.notify(); // the source outlived the detector: nothing happens
        QCOMPARE(connects, 0);
    }

    void polls_every_second_from_construction() {
        QObject owner;
        CountingSource source;
        source.next = "192.0.2.1";
        RecordingDetector d(&owner, &source);
        QVERIFY(d.pollTimer()->isActive());
        QCOMPARE(d.pollTimer()->interval(), 1000);
        QVERIFY(!d.pollTimer()->isSingleShot());
        QCOMPARE(d.pollTimer()->thread(), QThread::currentThread());
        QCOMPARE(source.polls, 0); // nothing before the event loop runs
        QTRY_COMPARE_WITH_TIMEOUT(d.raised, QString("+"), 5000);
        QCOMPARE(d.senders.value(0), d.pollTimer());
        // At one poll a second the third comes after about three seconds; the long limit is for
        // slow machines. The check that follows shows that the later polls raised no second "+".
        QTRY_VERIFY_WITH_TIMEOUT(source.polls >= 3, 10000);
        QCOMPARE(d.raised, QString("+"));
    }

    void handler_error_is_shown_and_polling_goes_on() {
        QObject owner;
        CountingSource source;
        TNXInternetDetect d(&owner, &source);
        int connects = 0;
        int disconnects = 0;
        d.OnConnect = [&](QObject*) {
            ++connects;
            // Thrown while a timer event is being handled. It has to be caught and displayed
            // there; otherwise it would pass through Qt's event loop.
            throw std::runtime_error("handler failed");
        };
        d.OnDisconnect = [&](QObject*) { ++disconnects; };
        // The standard error display is a modal box: note its text and close it.
        QStringList shown;
        // The box runs its own event loop while it is open, and this timer keeps firing inside it.
        // Without it the box would wait for a user and the test would hang.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->close();
            }
        });
        closer.start(20);
        source.next = "192.0.2.1";
        QTRY_COMPARE_WITH_TIMEOUT(shown, QStringList{"handler failed"}, 10000);
        // The state was stored before the handler threw, so the failure does not undo it. That is
        // also why later polls see no change and the handler is not run again.
        QVERIFY(d.Connected);
        QCOMPARE(d.IP, std::string("192.0.2.1"));
        // Waiting for two more polls proves that the timer survived the error, and gives a
        // repeated connect the chance to show up.
        const int polls = source.polls;
        QTRY_VERIFY_WITH_TIMEOUT(source.polls >= polls + 2, 10000);
        QCOMPARE(connects, 1); // the same change is not raised again
        source.next = "";
        // A later change still reaches its handler after the earlier one failed, and no second
        // error box appears.
        QTRY_COMPARE_WITH_TIMEOUT(disconnects, 1, 10000);
        QCOMPARE(shown.size(), 1);
    }
};

QTEST_MAIN(TestDetector)
#include "test_detector.moc"
