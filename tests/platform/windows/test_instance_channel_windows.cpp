// SPDX-License-Identifier: GPL-3.0-or-later
// The instances' exchange as a registered window message posted to every
// top-level window: two channels in one process stand for two instances, and
// the messages go through the system and the event loop as between processes.
#include "core_test.h"
#include "platform/windows/instance_channel_windows.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <vector>

namespace {

struct Received {
    bkt::InstanceMessage message;
    bkt::InstancePeer from;
};

// A channel that keeps what it receives.
struct Instance {
    bkt::WindowsInstanceChannel channel;
    std::vector<Received> received;
    bool open(const std::string& name) {
        return channel.open(name, [this](const bkt::InstanceMessage& m, bkt::InstancePeer from) {
            received.push_back({m, from});
        });
    }
};

// Lets the posted messages arrive.
void deliver() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(20);
    }
}

const std::string channel_name = bkt::instance_channel_name("singleins");

} // namespace

class TestInstanceChannelWindows : public QObject {
    Q_OBJECT
private slots:
    void the_newcomer_finds_the_older_instance() {
        Instance older;
        QVERIFY(!older.open(channel_name));
        Instance newer;
        QVERIFY(newer.open(channel_name));
        Instance stranger;
        QVERIFY(!stranger.open(bkt::instance_channel_name("masik")));
    }

    void the_older_instance_is_gone_once_it_ends() {
        {
            Instance older;
            older.open(channel_name);
        }
        Instance next;
        QVERIFY(!next.open(channel_name));
    }

    // An announcement reaches the older instance as a newer one's; the answer
    // reaches the newcomer as the older one's; nobody hears its own message,
    // and a channel of another name hears neither.
    void announcement_and_answer() {
        Instance older, newer, stranger;
        older.open(channel_name);
        newer.open(channel_name);
        stranger.open(bkt::instance_channel_name("masik"));

        newer.channel.post({bkt::instance_announcement, 0x8000'0005u});
        deliver();
        QCOMPARE(older.received.size(), std::size_t{1});
        QCOMPARE(older.received[0].message,
                 bkt::InstanceMessage(bkt::instance_announcement, 0x8000'0005u));
        QVERIFY(older.received[0].from == bkt::InstancePeer::Newer);
        QVERIFY(newer.received.empty());

        older.channel.post({bkt::instance_answer, 7});
        deliver();
        QCOMPARE(newer.received.size(), std::size_t{1});
        QCOMPARE(newer.received[0].message, bkt::InstanceMessage(bkt::instance_answer, 7));
        QVERIFY(newer.received[0].from == bkt::InstancePeer::Older);
        QCOMPARE(older.received.size(), std::size_t{1});
        QVERIFY(stranger.received.empty());
    }

    // Two copies started together announce at the same moment: the older one
    // hears the other's announcement and answers it; the newer one does not
    // hear the older's, so exactly one of them is told to end.
    void two_announcing_at_once_leave_one() {
        Instance older, newer;
        older.open(channel_name);
        newer.open(channel_name);
        older.channel.post({bkt::instance_announcement, 1});
        newer.channel.post({bkt::instance_announcement, 2});
        deliver();
        QVERIFY(newer.received.empty());
        QCOMPARE(older.received.size(), std::size_t{1});
        QVERIFY(bkt::instance_decide(1, older.received[0].message, older.received[0].from) ==
                bkt::InstanceAction::ComeForwardAndAnswer);
        older.channel.post({bkt::instance_answer, 1});
        deliver();
        QCOMPARE(newer.received.size(), std::size_t{1});
        QVERIFY(bkt::instance_decide(2, newer.received[0].message, newer.received[0].from) ==
                bkt::InstanceAction::Terminate);
        QCOMPARE(older.received.size(), std::size_t{1});
    }

    // A verb of the command line travels in wParam; a token has no room and
    // is left behind.
    void verbs_arrive_tokens_do_not() {
        Instance older, newer;
        older.open(channel_name);
        newer.open(channel_name);
        newer.channel.post(bkt::instance_request(bkt::InstanceVerb::RunNow, 9));
        newer.channel.post(bkt::instance_request(bkt::InstanceVerb::Programs, 10, "token"));
        deliver();
        QCOMPARE(older.received.size(), std::size_t{2});
        QVERIFY(older.received[0].message.verb == bkt::InstanceVerb::RunNow);
        QCOMPARE(older.received[0].message.lparam, 9u);
        QVERIFY(older.received[1].message.verb == bkt::InstanceVerb::Programs);
        QCOMPARE(older.received[1].message.activation_token, std::string());
    }

    // Any wParam but 1 is a newcomer's, which the guard treats as an announcement.
    void a_stray_wparam_counts_as_a_newcomer() {
        Instance older;
        older.open(channel_name);
        PostMessageA(HWND_BROADCAST, RegisterWindowMessageA(channel_name.c_str()), 5, 11);
        deliver();
        QCOMPARE(older.received.size(), std::size_t{1});
        QVERIFY(older.received[0].from == bkt::InstancePeer::Newer);
        QVERIFY(bkt::instance_decide(1, older.received[0].message, older.received[0].from) ==
                bkt::InstanceAction::ComeForwardAndAnswer);
    }
};

QTEST_GUILESS_MAIN(TestInstanceChannelWindows)
#include "test_instance_channel_windows.moc"
