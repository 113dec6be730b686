// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "category_log.h"
#include "components/Singl_d3.h"
#include "fakes.h"
#include "forms/u_main.h"

#include <QTest>
#include <QWidget>
#include <memory>

using bkt::InstanceMessage;
using bkt::InstancePeer;

// Runs the single-instance guard against a fake channel and a fake clock, so no second process is
// needed. A guard announces itself with {0, stamp} in Loaded(), and the tests then play the other
// instance by calling receive() on the channel. An answer {1, stamp} from an older instance ends
// this one, while an announcement from a newer one brings a window forward and is answered with
// {1, own stamp}. The name must be set before Loaded(), since the channel name is built from it.
// The metatype lets InstancePeer be a column of test data.
Q_DECLARE_METATYPE(InstancePeer)

namespace {

// A clock standing at a set time; it can be made to move on when read.
struct FakeClock : bkt::MonotonicClock {
    // Mutable because now() is const in the interface yet has to advance the time.
    mutable long long t = 0;
    long long step = 0;
    // Returns the time as it was before the step is added: from 500 with a step of 1, the readings
    // are 500, 501, 502. With step 0 the clock stands still.
    std::chrono::milliseconds now() const override {
        const long long now = t;
        t += step;
        return std::chrono::milliseconds(now);
    }
};

// Neither pointer owns anything. The guard belongs to its QObject owner and the channel to the
// guard, so both are valid only while that owner lives. A guard made without an owner must be
// deleted by the caller.
struct Guard {
    FakeChannel* channel;
    TSingleInstance* guard;
};

// A guard named `name`, owned by `owner`, over a fake channel; not yet loaded.
Guard make_guard(QObject* owner, const QString& name, const FakeClock& clock,
                 bool older_exists = false) {
    auto channel = std::make_unique<FakeChannel>();
    channel->older_exists = older_exists;
    // Taken before the move below, which leaves the unique_ptr empty.
    FakeChannel* raw = channel.get();
    auto* guard = new TSingleInstance(owner, std::move(channel), &clock);
    guard->setObjectName(name);
    return {raw, guard};
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row. The terminated flag is
    // shared by the whole process, so a row that ends the application would otherwise spoil the
    // next one.
    void init() { bkt::reset_application_terminated(); }

    void main_window_carries_the_guard_and_announces_itself() {
        MainFixture fx;
        Tmain w(fx.services());
        QCOMPARE(w.singleins->objectName(), QStringLiteral("singleins"));
        QCOMPARE(w.singleins->parent(), &w);
        QCOMPARE(fx.channel->name, std::string("singleins-QX_Only1Msg"));
        // Constructing the main window is enough to announce: the test itself never calls
        // Loaded().
        QCOMPARE(fx.channel->posted.size(), std::size_t(1));
        QCOMPARE(fx.channel->posted[0], (InstanceMessage{0, w.singleins->TimeStamp()}));
    }

    void announcement_carries_the_clock_cut_to_32_bits() {
        QWidget form;
        FakeClock clock;
        // The value is 2 to the power 32 plus 70000 milliseconds. Cutting it to 32 bits drops the
        // high part and leaves 70000.
        clock.t = 0x100000000LL + 70000;
        Guard g = make_guard(&form, "singleins", clock);
        g.guard->Loaded();
        QCOMPARE(g.guard->TimeStamp(), 70000u);
        QCOMPARE(g.channel->posted, (std::vector<InstanceMessage>{{0, 70000}}));
    }

    // An instance that finds an older one takes a stamp that the older one,
    // which read its own before taking the channel, cannot have.
    void joining_takes_a_stamp_after_the_clock_moved_on() {
        QWidget form;
        // Moves on only after a few readings, as a real millisecond does.
        struct Slow : bkt::MonotonicClock {
            mutable int reads = 0;
            std::chrono::milliseconds now() const override {
                // Integer division holds the time at 70000 for the first three readings, and the
                // fourth gives 70001. A guard that read the clock just once or twice would keep
                // 70000 and fail the test.
                return std::chrono::milliseconds(70000 + (++reads / 4));
            }
        } slow;
        auto channel = std::make_unique<FakeChannel>();
        channel->older_exists = true;
        FakeChannel* raw = channel.get();
        // Stands on the stack although it has a parent. Declared after the form, it is destroyed
        // first and leaves the form's list of children, so it is not deleted twice.
        TSingleInstance joiner(&form, std::move(channel), &slow);
        joiner.setObjectName("singleins");
        joiner.Loaded();
        QVERIFY(joiner.TimeStamp() > 70000u);
        // The stamp announced must be the final one, not one read while waiting for the clock to
        // move.
        QCOMPARE(raw->posted, (std::vector<InstanceMessage>{{0, joiner.TimeStamp()}}));
    }

    void messages_data() {
        QTest::addColumn<quint32>("wparam");
        QTest::addColumn<quint32>("lparam");
        QTest::addColumn<InstancePeer>("from");
        QTest::addColumn<bool>("terminates");
        QTest::addColumn<bool>("answers");
        // The guard under test has stamp 500, so a message carrying 500 is its own echo and is
        // ignored, whatever its wParam or sender.
        QTest::newRow("own announcement") << 0u << 500u << InstancePeer::Newer << false << false;
        QTest::newRow("own answer") << 1u << 500u << InstancePeer::Older << false << false;
        QTest::newRow("answer") << 1u << 499u << InstancePeer::Older << true << false;
        QTest::newRow("announcement") << 0u << 501u << InstancePeer::Newer << false << true;
        // The answer is not tied to wParam 0: a 2 from a newer instance is treated like an
        // announcement.
        QTest::newRow("wParam 2") << 2u << 501u << InstancePeer::Newer << false << true;
        // The sender's age counts as well as the kind of message. An answer ends this instance
        // only if it comes from an older one, and an announcement is answered only if it comes
        // from a newer one.
        QTest::newRow("answer from a newer one")
            << 1u << 501u << InstancePeer::Newer << false << false;
        QTest::newRow("announcement from the older one")
            << 0u << 499u << InstancePeer::Older << false << false;
    }

    void messages() {
        QFETCH(quint32, wparam);
        QFETCH(quint32, lparam);
        QFETCH(InstancePeer, from);
        QFETCH(bool, terminates);
        QFETCH(bool, answers);
        QWidget form;
        FakeClock clock;
        clock.t = 500;
        Guard g = make_guard(&form, "singleins", clock);
        g.guard->Loaded();
        // Drops the announcement {0, 500} that Loaded() posted, so that what remains is the
        // reaction to the message alone.
        g.channel->posted.clear();
        g.channel->receive({wparam, lparam}, from);
        QCOMPARE(bkt::application_terminated(), terminates);
        if (answers)
            QCOMPARE(g.channel->posted, (std::vector<InstanceMessage>{{1, 500}}));
        else
            QVERIFY(g.channel->posted.empty());
        QVERIFY(!form.isVisible()); // a hidden window is never shown by it
    }

    // The older instance answers every announcement it hears, and newcomers
    // started together hear each other's answers: one line says this one ends.
    void many_answers_end_it_once() {
        QWidget form;
        FakeClock clock;
        clock.t = 500;
        Guard g = make_guard(&form, "singleins", clock);
        g.guard->Loaded();
        const CategoryLog log("bkt.instance");
        // None of these stamps equals the guard's own 500, so each answer alone would be enough to
        // end it.
        for (quint32 stamp : {400u, 401u, 402u})
            g.channel->receive({1, stamp}, InstancePeer::Older);
        QVERIFY(bkt::application_terminated());
        QCOMPARE(log.lines().size(), 1);
    }

    void announcement_restores_and_raises_the_active_window() {
        QWidget main; // hidden, as the main window always is
        FakeClock clock;
        clock.t = 500;
        Guard g = make_guard(&main, "singleins", clock);
        g.guard->Loaded();
        QWidget dialog;
        dialog.setObjectName("dialog");
        dialog.resize(200, 100);
        dialog.show();
        dialog.activateWindow();
        // Activation is granted by the window system some time later, so each step waits for it
        // before the next begins.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // A second visible window makes the check strict: bringing forward just any window would
        // not do, it has to be the dialog, which was active last.
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.showMinimized();
        QTRY_VERIFY(dialog.isMinimized());

        g.channel->receive({0, 501}, InstancePeer::Newer);
        QTRY_VERIFY(!dialog.isMinimized());
        QTRY_VERIFY(dialog.isActiveWindow());
        QVERIFY(!main.isVisible());
        // Looks at the last message because the guard's own announcement is still first in the
        // list.
        QCOMPARE(g.channel->posted.back(), (InstanceMessage{1, 500}));
    }

    void answers_with_no_window_to_bring_forward() {
        QWidget main;
        FakeClock clock;
        clock.t = 500;
        Guard g = make_guard(&main, "singleins", clock);
        g.guard->Loaded();
        {
            // Destroyed at the end of this block, before the message arrives. The guard must cope
            // with its last active window being gone and still answer.
            QWidget closed;
            closed.show();
            closed.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&closed));
        }
        g.channel->receive({0, 501}, InstancePeer::Newer);
        QVERIFY(!main.isVisible());
        QCOMPARE(g.channel->posted.back(), (InstanceMessage{1, 500}));
    }

    void owner_must_be_a_form_data() {
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("no owner") << 0 << false;
        QTest::newRow("plain object") << 1 << false;
        QTest::newRow("widget inside a form") << 2 << false;
        QTest::newRow("any form") << 3 << true;
    }

    void owner_must_be_a_form() {
        QFETCH(int, owner);
        QFETCH(bool, accepted);
        QObject object;
        QWidget form;
        auto* inner = new QWidget(&form);
        // Indexed by the owner column, so the order here must match the numbers in the data rows.
        QObject* owners[] = {nullptr, &object, inner, &form};
        FakeClock clock;
        clock.t = 42;
        Guard g = make_guard(owners[owner], "singleins", clock);
        // With no owner nothing else would delete the guard. In the other rows the owner does, and
        // this stays empty.
        std::unique_ptr<TSingleInstance> orphan(owner == 0 ? g.guard : nullptr);
        try {
            g.guard->Loaded();
            // Reached only if Loaded() did not throw, so a rejected owner that slips through fails
            // here. The handler checks the opposite case.
            QVERIFY(accepted);
        } catch (const EWrongOwner& e) {
            QVERIFY(!accepted);
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Owner of TSingleInstance should be Application's main form"));
        }
        // Announced all the same, so a running instance comes forward.
        QCOMPARE(g.channel->posted, (std::vector<InstanceMessage>{{0, 42}}));
    }

    void designer_default_name_is_rejected_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // Rejected names are SingleInstance followed by a single digit from 1 to 9, with case
        // respected. No digit, 0, 10 and lower case all pass.
        QTest::newRow("1") << "SingleInstance1" << false;
        QTest::newRow("9") << "SingleInstance9" << false;
        QTest::newRow("no digit") << "SingleInstance" << true;
        QTest::newRow("0") << "SingleInstance0" << true;
        QTest::newRow("10") << "SingleInstance10" << true;
        QTest::newRow("lower case") << "singleinstance1" << true;
    }

    void designer_default_name_is_rejected() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QWidget form;
        FakeClock clock;
        clock.t = 42;
        Guard g = make_guard(&form, name, clock);
        try {
            g.guard->Loaded();
            QVERIFY(accepted);
        } catch (const EWrongName& e) {
            QVERIFY(!accepted);
            QCOMPARE(QString::fromUtf8(e.what()),
                     "The NAME property of " + name +
                         " must be set to an unique identifier (different from the standard "
                         "name \"" +
                         name + "\")");
        }
        // Checked for rejected names too: the channel has been opened and the announcement posted
        // by the time the exception leaves Loaded().
        QCOMPARE(g.channel->name, (name + "-QX_Only1Msg").toStdString());
        QCOMPARE(g.channel->posted, (std::vector<InstanceMessage>{{0, 42}}));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
