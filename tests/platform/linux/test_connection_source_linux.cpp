// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux connection source against real links in a private network namespace.
#include "netns_main.h"
#include "platform/linux/connection_source_linux.h"

#include <QTest>
#include <memory>
#include <vector>

class TestConnectionSourceLinux : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(netlab::ip({"link", "set", "lo", "up"})); }

    void answers_data() {
        // Links separated by ";", each "name type up|down [address ...]", an
        // address being "local>peer", "local/label" or a bare "local". The
        // link reported is "name local peer".
        QTest::addColumn<QString>("links");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("link");
        QTest::newRow("loopback only") << ""
                                       << ""
                                       << "  ";
        QTest::newRow("ppp up with address") << "ppp0 ppp up 192.0.2.1>192.0.2.2"
                                             << "192.0.2.1"
                                             << "ppp0 192.0.2.1 192.0.2.2";
        QTest::newRow("ppp up without a peer") << "ppp0 ppp up 192.0.2.1"
                                               << "192.0.2.1"
                                               << "ppp0 192.0.2.1 ";
        QTest::newRow("ppp up, still negotiating") << "ppp0 ppp up"
                                                   << ""
                                                   << "  ";
        QTest::newRow("ppp down with address") << "ppp0 ppp down 192.0.2.1>192.0.2.2"
                                               << ""
                                               << "  ";
        QTest::newRow("two ppp links up")
            << "ppp0 ppp up 192.0.2.1>192.0.2.2;ppp1 ppp up 198.51.100.1>198.51.100.2"
            << ""
            << "  ";
        QTest::newRow("two ppp links, one negotiating")
            << "ppp0 ppp up 192.0.2.1>192.0.2.2;ppp1 ppp up"
            << ""
            << "  ";
        QTest::newRow("second ppp link down")
            << "ppp0 ppp down 192.0.2.1>192.0.2.2;ppp1 ppp up 198.51.100.1>198.51.100.2"
            << "198.51.100.1"
            << "ppp1 198.51.100.1 198.51.100.2";
        QTest::newRow("tun link is not dial-up") << "tun0 tun up 192.0.2.1>192.0.2.2"
                                                 << ""
                                                 << "  ";
        QTest::newRow("tun beside ppp")
            << "tun0 tun up 203.0.113.1>203.0.113.2;ppp0 ppp up 192.0.2.1>192.0.2.2"
            << "192.0.2.1"
            << "ppp0 192.0.2.1 192.0.2.2";
        QTest::newRow("renamed ppp link") << "dsl7 ppp up 192.0.2.1>192.0.2.2"
                                          << "192.0.2.1"
                                          << "dsl7 192.0.2.1 192.0.2.2";
        QTest::newRow("first of two addresses")
            << "ppp0 ppp up 192.0.2.7>192.0.2.2 192.0.2.1>192.0.2.3"
            << "192.0.2.7"
            << "ppp0 192.0.2.7 192.0.2.2";
        QTest::newRow("labelled second address is the same link")
            << "ppp0 ppp up 192.0.2.1>192.0.2.2 192.0.2.5/ppp0:1"
            << "192.0.2.1"
            << "ppp0 192.0.2.1 192.0.2.2";
        QTest::newRow("labelled address beside a second link")
            << "ppp0 ppp up 192.0.2.1>192.0.2.2 192.0.2.5/ppp0:1;ppp1 ppp up"
            << ""
            << "  ";
    }

    void answers() {
        QFETCH(QString, links);
        QFETCH(QString, expected);
        QFETCH(QString, link);
        std::vector<std::unique_ptr<netlab::Link>> made;
        for (const QString& description : links.split(';', Qt::SkipEmptyParts)) {
            const QStringList w = description.split(' ', Qt::SkipEmptyParts);
            QVERIFY(w.size() >= 3);
            made.push_back(std::make_unique<netlab::Link>(w[0], w[1] == "ppp"));
            netlab::Link& made_link = *made.back();
            QVERIFY2(made_link.ready(), qPrintable("link " + w[0] + " not made"));
            for (int i = 3; i < w.size(); ++i) {
                if (w[i].contains('>')) {
                    const QStringList pair = w[i].split('>');
                    QVERIFY(made_link.add_address(pair[0], pair[1]));
                } else if (w[i].contains('/')) {
                    const QStringList pair = w[i].split('/');
                    QVERIFY(made_link.add_labelled_address(pair[0], pair[1]));
                } else {
                    QVERIFY(netlab::ip({"addr", "add", w[i], "dev", w[0]}));
                }
            }
            if (w[2] == "up") QVERIFY(made_link.up());
        }
        bkt::LinuxConnectionSource source;
        QCOMPARE(QString::fromStdString(source.address()), expected);
        const bkt::ConnectionInfo info = source.connection();
        QCOMPARE(QString::fromStdString(info.interface_name + ' ' + info.local_ip + ' ' +
                                        info.remote_ip),
                 link);
    }

    void notifies_data() {
        // ppp0 is made and set up by "setup" (ip commands separated by ";")
        // before the source starts watching; "action" is one more ip command,
        // or "gone" for the link's end. The notification must come, and the
        // address read when it comes must already be the new one.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        const QString address = "addr add 192.0.2.1 peer 192.0.2.2 dev ppp0";
        const QString up = "link set ppp0 up";
        QTest::newRow("address added") << up << address << "192.0.2.1";
        QTest::newRow("address removed") << address + ";" + up << "addr flush dev ppp0"
                                         << "";
        QTest::newRow("link down") << address + ";" + up << "link set ppp0 down"
                                   << "";
        QTest::newRow("link up") << address << up << "192.0.2.1";
        QTest::newRow("labelled address added")
            << address + ";" + up << "addr add 192.0.2.5/32 dev ppp0 label ppp0:1"
            << "192.0.2.1";
        QTest::newRow("link gone") << address + ";" + up << "gone"
                                   << "";
    }

    void notifies() {
        QFETCH(QString, setup);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        auto link = std::make_unique<netlab::Link>("ppp0");
        QVERIFY(link->ready());
        for (const QString& command : setup.split(';'))
            QVERIFY(netlab::ip(command.split(' ')));
        bkt::LinuxConnectionSource source;
        int calls = 0;
        std::string seen = "(none)";
        source.watch([&] {
            if (calls++ == 0) seen = source.address();
        });
        QTest::qWait(50);
        QCOMPARE(calls, 0); // nothing changed since it started watching
        if (action == "gone")
            link.reset();
        else
            QVERIFY(netlab::ip(action.split(' ')));
        QTRY_VERIFY_WITH_TIMEOUT(calls > 0, 10000);
        QCOMPARE(QString::fromStdString(seen), expected);
        source.watch(nullptr); // stops listening
        const int after = calls;
        QVERIFY(netlab::ip({"addr", "add", "127.0.0.2/8", "dev", "lo"}));
        QTest::qWait(50);
        QCOMPARE(calls, after);
        QVERIFY(netlab::ip({"addr", "del", "127.0.0.2/8", "dev", "lo"}));
    }

    void follows_the_link_through_a_dial_data() {
        QTest::addColumn<bool>("watching");
        QTest::newRow("asking each time") << false;
        // Answers are kept between reports; no event is handled in between,
        // so each answer must see the change the step before made.
        QTest::newRow("watching") << true;
    }

    void follows_the_link_through_a_dial() {
        QFETCH(bool, watching);
        netlab::Link link("ppp0");
        QVERIFY(link.ready());
        bkt::LinuxConnectionSource source;
        if (watching) source.watch([] {});
        QCOMPARE(source.address(), std::string());
        QVERIFY(link.up());
        QCOMPARE(source.address(), std::string()); // IPCP not done yet
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));
        QCOMPARE(source.address(), std::string("192.0.2.1"));
        QCOMPARE(source.address(), std::string("192.0.2.1"));
        QCOMPARE(source.connection().remote_ip, std::string("192.0.2.2"));
        {
            netlab::Link second("ppp1");
            QVERIFY(second.ready());
            QVERIFY(second.up());
            QCOMPARE(source.address(), std::string()); // two links count as none
        }
        QCOMPARE(source.address(), std::string("192.0.2.1"));
        QVERIFY(link.down());
        QCOMPARE(source.address(), std::string());
        QCOMPARE(source.connection().interface_name, std::string());
        QVERIFY(link.up());
        QCOMPARE(source.address(), std::string("192.0.2.1"));
        QVERIFY(netlab::ip({"link", "set", "ppp0", "down"}));
        QVERIFY(netlab::ip({"link", "set", "ppp0", "name", "dsl0"}));
        QVERIFY(netlab::ip({"link", "set", "dsl0", "up"}));
        QCOMPARE(source.address(), std::string("192.0.2.1"));
        QCOMPARE(source.connection().interface_name, std::string("dsl0"));
    }
};

NETLAB_TEST_MAIN(TestConnectionSourceLinux)

#include "test_connection_source_linux.moc"
