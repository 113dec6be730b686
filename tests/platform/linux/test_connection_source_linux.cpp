// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux connection source against real links in a private network namespace.
#include "category_log.h"
#include "netns_main.h"
#include "platform/linux/connection_source_linux.h"

#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <memory>
#include <net/if.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <vector>

namespace {

QString answer_text(const std::optional<std::string>& address) {
    return address ? QString::fromStdString(*address) : QStringLiteral("(no look)");
}

QString link_text(const bkt::ConnectionInfo& info) {
    return QString::fromStdString(info.interface_name + ' ' + info.kind + ' ' + info.local_ip +
                                  ' ' + info.remote_ip);
}

// Run as `TEST --look FOLDER`: one look of a source over that folder, printed
// as "address|link", for a look made as another user or one that might block.
int look(const char* net_class) {
    bkt::LinuxConnectionSource source(net_class);
    const std::optional<std::string> address = source.address();
    std::printf("%s|%s\n", qPrintable(answer_text(address)),
                qPrintable(link_text(source.connection())));
    return 0;
}

// Uses up every descriptor while it lives: the soft limit goes down to the
// lowest free one.
class NoFreeDescriptors {
public:
    NoFreeDescriptors() {
        getrlimit(RLIMIT_NOFILE, &FOld);
        const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowest);
        rlimit low = FOld;
        low.rlim_cur = static_cast<rlim_t>(lowest);
        FSet = lowest > 0 && setrlimit(RLIMIT_NOFILE, &low) == 0;
    }
    ~NoFreeDescriptors() { setrlimit(RLIMIT_NOFILE, &FOld); }
    bool set() const { return FSet; }

private:
    rlimit FOld{};
    bool FSet = false;
};

// The source's socket for the kernel's link reports, found among this
// process's descriptors by what it listens to; fd -1 and nl_pid 0 if none.
struct ReportSocket {
    int fd = -1;
    sockaddr_nl address{};
};

ReportSocket report_socket() {
    ReportSocket found;
    for (int fd = 3; fd < 1024; ++fd) {
        int domain = 0, protocol = -1;
        socklen_t size = sizeof domain;
        if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_NETLINK)
            continue;
        size = sizeof protocol;
        sockaddr_nl local{};
        socklen_t local_size = sizeof local;
        if (getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &size) == 0 &&
            protocol == NETLINK_ROUTE &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) == 0 &&
            local.nl_groups == (RTMGRP_LINK | RTMGRP_IPV4_IFADDR))
            found = {fd, local};
    }
    return found;
}

// Writes ip commands, one a line, for `ip -batch`.
bool write_batch(const QString& path, const QStringList& commands) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(commands.join('\n').toUtf8() + '\n') > 0;
}

} // namespace

class TestConnectionSourceLinux : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(netlab::ip({"link", "set", "lo", "up"})); }

    void answers_data() {
        // Links separated by ";", each "name type up|down [address ...]", the
        // type being ppp, rawip, tun (NONE) or ether, an address
        // "local>peer", "local/label" or a bare "local". The link reported is
        // "name kind local peer".
        QTest::addColumn<QString>("links");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("link");
        QTest::newRow("loopback only") << ""
                                       << ""
                                       << "   ";
        QTest::newRow("ppp up with address") << "ppp0 ppp up 192.0.2.1>192.0.2.2"
                                             << "192.0.2.1"
                                             << "ppp0 ppp 192.0.2.1 192.0.2.2";
        QTest::newRow("ppp up without a peer") << "ppp0 ppp up 192.0.2.1"
                                               << "192.0.2.1"
                                               << "ppp0 ppp 192.0.2.1 ";
        QTest::newRow("ppp up, still negotiating") << "ppp0 ppp up"
                                                   << ""
                                                   << "   ";
        QTest::newRow("ppp down with address") << "ppp0 ppp down 192.0.2.1>192.0.2.2"
                                               << ""
                                               << "   ";
        QTest::newRow("two ppp links up")
            << "ppp0 ppp up 192.0.2.1>192.0.2.2;ppp1 ppp up 198.51.100.1>198.51.100.2"
            << ""
            << "   ";
        QTest::newRow("two ppp links, one negotiating")
            << "ppp0 ppp up 192.0.2.1>192.0.2.2;ppp1 ppp up"
            << ""
            << "   ";
        QTest::newRow("second ppp link down")
            << "ppp0 ppp down 192.0.2.1>192.0.2.2;ppp1 ppp up 198.51.100.1>198.51.100.2"
            << "198.51.100.1"
            << "ppp1 ppp 198.51.100.1 198.51.100.2";
        QTest::newRow("tun link is not dial-up") << "tun0 tun up 192.0.2.1>192.0.2.2"
                                                 << ""
                                                 << "   ";
        QTest::newRow("tun beside ppp")
            << "tun0 tun up 203.0.113.1>203.0.113.2;ppp0 ppp up 192.0.2.1>192.0.2.2"
            << "192.0.2.1"
            << "ppp0 ppp 192.0.2.1 192.0.2.2";
        QTest::newRow("renamed ppp link") << "dsl7 ppp up 192.0.2.1>192.0.2.2"
                                          << "192.0.2.1"
                                          << "dsl7 ppp 192.0.2.1 192.0.2.2";
        QTest::newRow("first of two addresses")
            << "ppp0 ppp up 192.0.2.7>192.0.2.2 192.0.2.1>192.0.2.3"
            << "192.0.2.7"
            << "ppp0 ppp 192.0.2.7 192.0.2.2";
        QTest::newRow("labelled second address is the same link")
            << "ppp0 ppp up 192.0.2.1>192.0.2.2 192.0.2.5/ppp0:1"
            << "192.0.2.1"
            << "ppp0 ppp 192.0.2.1 192.0.2.2";
        QTest::newRow("labelled address beside a second link")
            << "ppp0 ppp up 192.0.2.1>192.0.2.2 192.0.2.5/ppp0:1;ppp1 ppp up"
            << ""
            << "   ";
        QTest::newRow("rawip up with address") << "wwan0 rawip up 192.0.2.1>192.0.2.2"
                                               << "192.0.2.1"
                                               << "wwan0 wwan 192.0.2.1 192.0.2.2";
        QTest::newRow("rawip up without a peer") << "rmnet0 rawip up 192.0.2.1"
                                                 << "192.0.2.1"
                                                 << "rmnet0 wwan 192.0.2.1 ";
        QTest::newRow("rawip up, still negotiating") << "wwan0 rawip up"
                                                     << ""
                                                     << "   ";
        QTest::newRow("ppp and rawip up together")
            << "ppp0 ppp up 192.0.2.1>192.0.2.2;wwan0 rawip up 198.51.100.1"
            << ""
            << "   ";
        QTest::newRow("ppp beside a rawip link that is down")
            << "ppp0 ppp up 192.0.2.1>192.0.2.2;wwan0 rawip down 198.51.100.1"
            << "192.0.2.1"
            << "ppp0 ppp 192.0.2.1 192.0.2.2";
        QTest::newRow("rawip beside a tun link")
            << "tun0 tun up 203.0.113.1;wwan0 rawip up 192.0.2.1"
            << "192.0.2.1"
            << "wwan0 wwan 192.0.2.1 ";
        QTest::newRow("ethernet link is not dial-up") << "eth7 ether up 192.0.2.1/24"
                                                      << ""
                                                      << "   ";
    }

    void answers() {
        QFETCH(QString, links);
        QFETCH(QString, expected);
        QFETCH(QString, link);
        std::vector<std::unique_ptr<netlab::Link>> made;
        for (const QString& description : links.split(';', Qt::SkipEmptyParts)) {
            const QStringList w = description.split(' ', Qt::SkipEmptyParts);
            QVERIFY(w.size() >= 3);
            const netlab::LinkType type = w[1] == "ppp"     ? netlab::LinkType::Ppp
                                          : w[1] == "rawip" ? netlab::LinkType::RawIp
                                          : w[1] == "tun"   ? netlab::LinkType::Tun
                                                            : netlab::LinkType::Ether;
            made.push_back(std::make_unique<netlab::Link>(w[0], type));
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
        QCOMPARE(answer_text(source.address()), expected);
        QCOMPARE(link_text(source.connection()), link);
    }

    void notifies_data() {
        // ppp0 is made and set up by "setup" (ip commands separated by ";")
        // before the source starts watching; "action" is one more ip command,
        // or "gone" for the link's end. The notification must come, and the
        // address read when it comes must already be the new one, both for a
        // source that looks for the first time then and for one that looked
        // before the change and now asks about the reported link alone.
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
        QTest::newRow("first address removed, the next one counts")
            << address + ";addr add 192.0.2.5/32 dev ppp0 label ppp0:1;" + up
            << "addr del 192.0.2.1 peer 192.0.2.2 dev ppp0"
            << "192.0.2.5";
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
        bkt::LinuxConnectionSource source, looked;
        int calls = 0, looked_calls = 0;
        QString seen = "(none)", looked_seen = "(none)";
        source.watch([&] {
            if (calls++ == 0) seen = answer_text(source.address());
        });
        looked.watch([&] {
            if (looked_calls++ == 0) looked_seen = answer_text(looked.address());
        });
        QVERIFY(looked.address());
        QTest::qWait(50);
        QCOMPARE(calls, 0); // nothing changed since it started watching
        QCOMPARE(looked_calls, 0);
        if (action == "gone")
            link.reset();
        else
            QVERIFY(netlab::ip(action.split(' ')));
        QTRY_VERIFY_WITH_TIMEOUT(calls > 0 && looked_calls > 0, 10000);
        QCOMPARE(seen, expected);
        QCOMPARE(looked_seen, expected);
        QCOMPARE(link_text(looked.connection()), link_text(source.connection()));
        source.watch(nullptr); // stops listening
        looked.watch(nullptr);
        const int after = calls, looked_after = looked_calls;
        QVERIFY(netlab::ip({"addr", "add", "127.0.0.2/8", "dev", "lo"}));
        QTest::qWait(50);
        QCOMPARE(calls, after);
        QCOMPARE(looked_calls, looked_after);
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
        QCOMPARE(answer_text(source.address()), QString());
        QVERIFY(link.up());
        QCOMPARE(answer_text(source.address()), QString()); // IPCP not done yet
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));
        QCOMPARE(answer_text(source.address()), QString("192.0.2.1"));
        QCOMPARE(answer_text(source.address()), QString("192.0.2.1"));
        QCOMPARE(source.connection().remote_ip, std::string("192.0.2.2"));
        {
            netlab::Link second("ppp1");
            QVERIFY(second.ready());
            QVERIFY(second.up());
            QCOMPARE(answer_text(source.address()), QString()); // two links count as none
        }
        QCOMPARE(answer_text(source.address()), QString("192.0.2.1"));
        QVERIFY(link.down());
        QCOMPARE(answer_text(source.address()), QString());
        QCOMPARE(source.connection().interface_name, std::string());
        QVERIFY(link.up());
        QCOMPARE(answer_text(source.address()), QString("192.0.2.1"));
        QVERIFY(netlab::ip({"link", "set", "ppp0", "down"}));
        QVERIFY(netlab::ip({"link", "set", "ppp0", "name", "dsl0"}));
        QVERIFY(netlab::ip({"link", "set", "dsl0", "up"}));
        QCOMPARE(answer_text(source.address()), QString("192.0.2.1"));
        QCOMPARE(source.connection().interface_name, std::string("dsl0"));
    }

    void device_type_from_uevent_data() {
        // wwan0 is an Ethernet-type link, up with an address and no peer, as a
        // modem in 802.3 mode shows itself. Its uevent file lies in a folder of
        // the test's own in place of /sys/class/net: the text given, or
        // (none), (folder), or a FIFO, (fifo) or one with the text of a WWAN
        // device waiting in it, (fifo: wwan). The look runs in a process of its own,
        // as nobody where asked, and must end within seconds whatever it finds.
        QTest::addColumn<QByteArray>("uevent");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("other_user");
        QTest::addColumn<QString>("expected"); // "address|link"
        const QByteArray wwan = "INTERFACE=wwan0\nIFINDEX=7\nDEVTYPE=wwan\n";
        const QString counts = "192.0.2.1|wwan0 wwan 192.0.2.1 ";
        const QString none = "|   ";
        QTest::newRow("DEVTYPE=wwan") << wwan << 0644 << false << counts;
        QTest::newRow("DEVTYPE=wwan on an unended last line")
            << QByteArray("INTERFACE=wwan0\nDEVTYPE=wwan") << 0644 << false << counts;
        QTest::newRow("DEVTYPE=wwan read by another user") << wwan << 0644 << true << counts;
        QTest::newRow("DEVTYPE=wireguard")
            << QByteArray("INTERFACE=wg0\nDEVTYPE=wireguard\n") << 0644 << false << none;
        QTest::newRow("no uevent") << QByteArray("(none)") << 0 << false << none;
        QTest::newRow("unreadable") << wwan << 0600 << true << none;
        QTest::newRow("a FIFO") << QByteArray("(fifo)") << 0644 << false << none;
        QTest::newRow("a FIFO that says DEVTYPE=wwan")
            << QByteArray("(fifo: wwan)") << 0644 << false << none;
        QTest::newRow("a folder") << QByteArray("(folder)") << 0755 << false << none;
        QTest::newRow("odd: another type that begins alike")
            << QByteArray("DEVTYPE=wwan0\n") << 0644 << false << none;
        QTest::newRow("odd: CR LF") << QByteArray("DEVTYPE=wwan\r\n") << 0644 << false << none;
        QTest::newRow("odd: past the first 4 KiB")
            << QByteArray(5000, 'x') + "\n" + wwan << 0644 << false << none;
    }

    void device_type_from_uevent() {
        QFETCH(QByteArray, uevent);
        QFETCH(int, mode);
        QFETCH(bool, other_user);
        QFETCH(QString, expected);
        const QByteArray wwan_text = "DEVTYPE=wwan\n";
        if (other_user && QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("no setpriv to look as another user");
        netlab::Link link("wwan0", netlab::LinkType::Ether);
        QVERIFY(link.ready());
        QVERIFY(netlab::ip({"addr", "add", "192.0.2.1/24", "dev", "wwan0"}));
        QVERIFY(link.up());
        QTemporaryDir net_class;
        QVERIFY(net_class.isValid());
        QCOMPARE(::chmod(QFile::encodeName(net_class.path()).constData(), 0755), 0);
        QVERIFY(QDir(net_class.path()).mkdir("wwan0"));
        const QByteArray file = QFile::encodeName(net_class.filePath("wwan0/uevent"));
        int fifo = -1;
        const auto close_fifo = qScopeGuard([&fifo] {
            if (fifo >= 0) ::close(fifo);
        });
        if (uevent.startsWith("(fifo")) {
            QCOMPARE(::mkfifo(file.constData(), mode), 0);
            if (uevent == "(fifo: wwan)") {
                fifo = ::open(file.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                QVERIFY(fifo >= 0);
                QCOMPARE(::write(fifo, wwan_text.constData(), wwan_text.size()), wwan_text.size());
            }
        } else if (uevent == "(folder)") {
            QCOMPARE(::mkdir(file.constData(), mode), 0);
        } else if (uevent != "(none)") {
            QFile f(QFile::decodeName(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(uevent), uevent.size());
            f.close();
            QCOMPARE(::chmod(file.constData(), mode), 0);
        }
        QProcess look;
        look.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Its own path as the build wrote it: a machine may not tell a process where it lies.
        const QStringList args{QStringLiteral(BKT_SELF), "--look", net_class.path()};
        if (other_user)
            look.start("setpriv",
                       QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + args);
        else
            look.start(args[0], args.mid(1));
        const bool ended = look.waitForFinished(10000);
        if (!ended) {
            look.kill();
            look.waitForFinished(10000);
        }
        QVERIFY2(ended, "the look blocked");
        QCOMPARE(look.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(look.readAllStandardOutput()), expected + "\n");
    }

    void a_failed_look_is_no_answer_data() {
        QTest::addColumn<bool>("watching");
        QTest::newRow("asking each time") << false;
        QTest::newRow("watching") << true;
    }

    // Out of descriptors, the source cannot look: it says so instead of
    // answering "no connection", keeps the link it last saw, and tells the
    // log once per run of failed looks.
    void a_failed_look_is_no_answer() {
        QFETCH(bool, watching);
        netlab::Link link("ppp0");
        QVERIFY(link.ready());
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));
        QVERIFY(link.up());
        bkt::LinuxConnectionSource source;
        if (watching) source.watch([] {});
        QCOMPARE(answer_text(source.address()), QString("192.0.2.1"));
        CategoryLog log("bkt.detector");
        // Each run: a change, looks that fail, then one that sees the change.
        const struct {
            bool up;
            QString kept, seen;
        } runs[] = {{false, "ppp0 ppp 192.0.2.1 192.0.2.2", ""}, {true, "   ", "192.0.2.1"}};
        for (const auto& run : runs) {
            QVERIFY(run.up ? link.up() : link.down());
            const qsizetype lines = log.lines().size();
            {
                NoFreeDescriptors none;
                QVERIFY(none.set());
                for (int poll = 0; poll < 3; ++poll)
                    QCOMPARE(answer_text(source.address()), QString("(no look)"));
                QCOMPARE(link_text(source.connection()), run.kept);
            }
            QCOMPARE(log.lines().size(), lines + 1);
            QVERIFY2(log.lines().back().contains(QString::fromLocal8Bit(std::strerror(EMFILE))),
                     qPrintable(log.lines().back()));
            QCOMPARE(answer_text(source.address()), run.seen);
            QCOMPARE(log.lines().size(), lines + 2); // and once more when it looks again
        }
    }

    // Reports about links that cannot count (an Ethernet-like link once its
    // device type is known, the loopback) cost no new look; a new link, and
    // any change of a dial-up one, still do.
    void reports_about_links_that_cannot_count_are_left_alone() {
        QVERIFY(netlab::ip({"link", "add", "v0", "type", "veth", "peer", "name", "v1"}));
        QVERIFY(netlab::ip({"link", "set", "v0", "up"}));
        QVERIFY(netlab::ip({"link", "set", "v1", "up"}));
        netlab::Link ppp("ppp0");
        QVERIFY(ppp.ready());
        QVERIFY(ppp.add_address("192.0.2.1", "192.0.2.2"));
        bkt::LinuxConnectionSource source;
        int calls = 0;
        source.watch([&] { ++calls; });
        QCOMPARE(answer_text(source.address()), QString()); // looked: v0 and v1 are no modems
        const QStringList unrelated[] = {{"link", "set", "v0", "down"},
                                         {"link", "set", "v0", "up"},
                                         {"link", "set", "v1", "mtu", "1400"},
                                         {"addr", "add", "198.51.100.1/24", "dev", "v1"},
                                         {"addr", "add", "127.0.0.2/8", "dev", "lo"}};
        for (const QStringList& change : unrelated)
            QVERIFY(netlab::ip(change));
        QTest::qWait(300);
        QCOMPARE(calls, 0);
        QVERIFY(ppp.up());
        QTRY_VERIFY_WITH_TIMEOUT(calls > 0, 10000);
        QCOMPARE(answer_text(source.address()), QString("192.0.2.1"));
        calls = 0;
        QVERIFY(netlab::ip({"link", "add", "v2", "type", "veth", "peer", "name", "v3"}));
        QVERIFY(netlab::ip({"link", "set", "v2", "up"})); // never looked at: it might be a modem
        QTRY_VERIFY_WITH_TIMEOUT(calls > 0, 10000);
        QCOMPARE(answer_text(source.address()), QString("192.0.2.1"));
        QVERIFY(netlab::ip({"link", "del", "v0"}));
        QVERIFY(netlab::ip({"link", "del", "v2"}));
        QVERIFY(netlab::ip({"addr", "del", "127.0.0.2/8", "dev", "lo"}));
    }

    // A link's device type is kept by its index only while the link stays
    // the same: one renamed, or deleted and made again at that index, is read
    // anew, here as the modem its uevent file now says it is.
    void a_link_renamed_or_deleted_is_read_anew() {
        QTemporaryDir net_class;
        QVERIFY(net_class.isValid());
        const auto say_wwan = [&](const QString& name) {
            QFile uevent(net_class.filePath(name + "/uevent"));
            return QDir(net_class.path()).mkpath(name) && uevent.open(QIODevice::WriteOnly) &&
                   uevent.write("DEVTYPE=wwan\n") > 0;
        };
        const QStringList make_v0{"link", "add",  "v0",   "index", "4000",
                                  "type", "veth", "peer", "name",  "v1"};
        QVERIFY(say_wwan("modem0"));
        netlab::Link eth("eth7", netlab::LinkType::Ether);
        QVERIFY(eth.ready());
        QVERIFY(netlab::ip({"addr", "add", "192.0.2.1/24", "dev", "eth7"}));
        QVERIFY(eth.up());
        QVERIFY(netlab::ip(make_v0));
        QVERIFY(netlab::ip({"addr", "add", "198.51.100.1/24", "dev", "v0"}));
        QVERIFY(netlab::ip({"link", "set", "v0", "up"}));
        bkt::LinuxConnectionSource source(QFile::encodeName(net_class.path()).toStdString());
        source.watch([] {});
        QCOMPARE(answer_text(source.address()), QString()); // neither is a modem

        QVERIFY(netlab::ip({"link", "set", "eth7", "down"}));
        QVERIFY(netlab::ip({"link", "set", "eth7", "name", "modem0"}));
        QVERIFY(netlab::ip({"link", "set", "modem0", "up"}));
        QCOMPARE(answer_text(source.address()), QString("192.0.2.1"));
        QCOMPARE(link_text(source.connection()), QString("modem0 wwan 192.0.2.1 "));
        QVERIFY(netlab::ip({"link", "set", "modem0", "down"}));
        QCOMPARE(answer_text(source.address()), QString());

        QVERIFY(say_wwan("v0"));
        QVERIFY(netlab::ip({"link", "del", "v0"}));
        QVERIFY(netlab::ip(make_v0));
        QVERIFY(netlab::ip({"addr", "add", "198.51.100.1/24", "dev", "v0"}));
        QVERIFY(netlab::ip({"link", "set", "v0", "up"}));
        QCOMPARE(answer_text(source.address()), QString("198.51.100.1"));
        QCOMPARE(link_text(source.connection()), QString("v0 wwan 198.51.100.1 "));
        QVERIFY(netlab::ip({"link", "del", "v0"}));
    }

    // Reports lost to a full queue leave nothing to go by but a look at every
    // link: one about the link reported before the loss would miss the second
    // link whose report was lost.
    void lost_reports_make_a_look_at_every_link() {
        netlab::Link ppp("ppp0"), second("ppp1");
        QVERIFY(ppp.ready() && second.ready());
        QVERIFY(ppp.add_address("192.0.2.1", "192.0.2.2"));
        QVERIFY(ppp.up());
        QVERIFY(netlab::ip({"link", "add", "f0", "type", "veth", "peer", "name", "f1"}));
        const auto remove = qScopeGuard([] { netlab::ip({"link", "del", "f0"}); });
        bkt::LinuxConnectionSource source;
        source.watch([] {});
        QCOMPARE(answer_text(source.address()), QString("192.0.2.1"));
        const ReportSocket reports = report_socket();
        QVERIFY2(reports.fd >= 0, "the source's report socket not found");
        const int smallest = 1; // the kernel's least: room for a report or two
        QCOMPARE(setsockopt(reports.fd, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest), 0);
        QVERIFY(netlab::ip({"link", "set", "ppp0", "mtu", "1400"}));
        QStringList flood;
        for (int i = 1; i <= 64; ++i)
            flood << QStringLiteral("addr add 198.51.100.%1/32 dev f0").arg(i);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(write_batch(dir.filePath("flood"), flood));
        QVERIFY(netlab::ip({"-batch", dir.filePath("flood")}));
        QVERIFY(second.up());                               // its report finds the queue full
        QCOMPARE(answer_text(source.address()), QString()); // two links count as none
        QCOMPARE(link_text(source.connection()), QString("   "));
    }

    // Other processes can send to the source's socket too; only the kernel's
    // reports count, whatever a message claims of itself.
    void reports_from_processes_are_ignored() {
        bkt::LinuxConnectionSource source;
        int calls = 0;
        source.watch([&] { ++calls; });
        const sockaddr_nl target = report_socket().address;
        QVERIFY2(target.nl_pid != 0, "the source's report socket not found");
        const int forger = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        QVERIFY(forger >= 0);
        struct {
            nlmsghdr header;
            ifinfomsg link;
        } report{};
        report.header.nlmsg_len = sizeof report;
        report.header.nlmsg_type = RTM_NEWLINK;
        report.header.nlmsg_pid = 0; // "from the kernel"
        report.link.ifi_family = AF_UNSPEC;
        report.link.ifi_index = 1;
        report.link.ifi_flags = IFF_UP;
        sockaddr_nl to{};
        to.nl_family = AF_NETLINK;
        to.nl_pid = target.nl_pid;
        const ssize_t sent =
            sendto(forger, &report, sizeof report, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ::close(forger);
        QCOMPARE(sent, ssize_t(sizeof report)); // it reached the socket
        QTest::qWait(200);
        QCOMPARE(calls, 0);
        // The kernel's own reports still come through.
        QVERIFY(netlab::ip({"addr", "add", "127.0.0.2/8", "dev", "lo"}));
        QTRY_VERIFY_WITH_TIMEOUT(calls > 0, 10000);
        QVERIFY(netlab::ip({"addr", "del", "127.0.0.2/8", "dev", "lo"}));
    }
};

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--look") == 0) return look(argv[2]);
    return netlab::exec_in_private_netns<TestConnectionSourceLinux>(argc, argv);
}

#include "test_connection_source_linux.moc"
