// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long a dial-up connection waits for its first program, and what
// one poll of the detector costs, for a PPP link and a mobile-broadband
// (RAWIP) one:
//   bench_connect [cycles] [--many-links]
// With --many-links it also prints the program's CPU time over 200 changes of
// an unrelated link, 50 ms apart, the wait for the first program, and the CPU
// time of the source's answer after a report about the PPP link, first with no
// other links and then with 1000 idle ones up (a container host's virtual
// Ethernet pairs).
// Runs in a private network namespace with links made by bkt_ppplink; needs
// root.
#include "core/detector.h"
#include "netlab.h"
#include "platform/linux/connection_source_linux.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

qint64 now_ns(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Brings a link up with one call, so the time counts from the kernel's change
// and not from the start of a helper program.
bool link_up_now(const char* name) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq req{};
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    bool ok = ioctl(fd, SIOCGIFFLAGS, &req) == 0;
    req.ifr_flags |= IFF_UP;
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &req) == 0;
    close(fd);
    return ok;
}

bool set_link_flag_up(const char* name, bool up) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ifreq req{};
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    bool ok = ioctl(fd, SIOCGIFFLAGS, &req) == 0;
    req.ifr_flags = up ? short(req.ifr_flags | IFF_UP) : short(req.ifr_flags & ~IFF_UP);
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &req) == 0;
    close(fd);
    return ok;
}

// User and system CPU time of a process so far, in seconds.
double cpu_seconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

double median(std::vector<double> m) {
    std::sort(m.begin(), m.end());
    return m.size() % 2 ? m[m.size() / 2] : (m[m.size() / 2 - 1] + m[m.size() / 2]) / 2;
}

// The median CPU time, in microseconds, of the source's answer right after
// the link came up or went down, over 200 changes: the reports read, then the
// look they call for. The source listens, and has looked once before.
double look_after_report(const char* link) {
    bkt::LinuxConnectionSource source;
    source.watch([] {});
    source.address();
    std::vector<double> us;
    for (int i = 0; i < 200; ++i) {
        if (!set_link_flag_up(link, i % 2 == 0)) return -1;
        const qint64 cpu0 = now_ns(CLOCK_THREAD_CPUTIME_ID);
        source.address();
        us.push_back((now_ns(CLOCK_THREAD_CPUTIME_ID) - cpu0) / 1e3);
    }
    set_link_flag_up(link, false);
    return median(us);
}

int fail(const char* what) {
    std::fprintf(stderr, "bench_connect: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const bool many_links = argc > 2 && std::strcmp(argv[2], "--many-links") == 0;
    QString why;
    if (!netlab::enter_private_netns(&why)) {
        std::fprintf(stderr, "bench_connect: skipped: %s\n", qPrintable(why));
        return 77;
    }
    netlab::ip({"link", "set", "lo", "up"});
    // A VPN-like tun link stays up beside the dial-up link of each kind; its
    // device type is read at the first look.
    netlab::Link other("tun0", netlab::LinkType::Tun);
    netlab::Link ppp("ppp0");
    netlab::Link wwan("wwan0", netlab::LinkType::RawIp);
    if (!other.ready() || !ppp.ready() || !wwan.ready() ||
        !other.add_address("203.0.113.1", "203.0.113.2") || !other.up() ||
        !ppp.add_address("192.0.2.1", "192.0.2.2") || !wwan.add_address("192.0.2.1", "192.0.2.2"))
        return fail("links not made");
    struct Kind {
        const char* name;
        netlab::Link& link;
    };
    const Kind kinds[] = {{"ppp", ppp}, {"wwan", wwan}};

    // One poll: the query and the state step, as the timer runs them; asking
    // the kernel each time, and while the source listens for its reports.
    for (const Kind& kind : kinds) {
        if (!kind.link.up()) return fail("link not brought up");
        for (const bool watching : {false, true}) {
            bkt::LinuxConnectionSource source;
            if (watching) source.watch([] {});
            bool connected = false;
            std::string ip;
            const int polls = 5000;
            const qint64 cpu0 = now_ns(CLOCK_PROCESS_CPUTIME_ID);
            for (int i = 0; i < polls; ++i)
                bkt::detector_poll(connected, ip, source.address().value_or(std::string()));
            const qint64 cpu = now_ns(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
            if (!connected || ip != "192.0.2.1" || source.connection().kind != kind.name)
                return fail("the poll did not see the link");
            std::printf("CPU time of one poll, %s link, %s: %.1f us (mean of %d, 4 links)\n",
                        kind.name,
                        watching ? "listening to the kernel's reports" : "asking the kernel",
                        cpu / 1000.0 / polls, polls);
        }
        if (!kind.link.down()) return fail("link not brought down");
    }

    // Measured before the program runs, which would start its list each time.
    const double look_alone = many_links ? look_after_report("ppp0") : 0;

    // Link up to first program started, with the real program.
    QTemporaryDir base;
    const QString app_dir = base.filePath("app"), records = base.filePath("records");
    QDir().mkpath(app_dir);
    QDir().mkpath(records);
    QDir().mkpath(base.filePath("run"));
    QFile::setPermissions(base.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QFile::copy(BKT_PROGRAM, app_dir + "/bkt")) return fail("program not copied");
    QFile ini(app_dir + "/bkt.ini");
    if (!ini.open(QIODevice::WriteOnly)) return fail("bkt.ini not written");
    ini.write("Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=0\r\n\r\n[rec]\r\nFajl=" +
              QFile::encodeName(BKT_RECORDER) + "\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=1\r\n");
    ini.close();

    QProcess bkt;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("BKT_RECORD_DIR", records);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", base.filePath("run"));
    env.insert("BKT_INSTANCE_DIR", base.filePath("run"));
    bkt.setProcessEnvironment(env);
    bkt.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    bkt.start(app_dir + "/bkt", {});
    if (!bkt.waitForStarted(30000)) return fail("program not started");
    QThread::msleep(2500);

    // Connection waits, alternating the kinds so both meet the same load.
    const auto waits = [&](std::vector<double>(&ms)[2]) -> const char* {
        for (int c = 0; c < 2 * cycles; ++c) {
            const Kind& kind = kinds[c % 2];
            const std::size_t seen = netlab::read_records(records).size();
            const qint64 t0 = now_ns(CLOCK_MONOTONIC);
            if (!link_up_now(qPrintable(kind.link.name()))) return "link not brought up";
            QElapsedTimer waited;
            waited.start();
            std::vector<netlab::Record> r;
            while ((r = netlab::read_records(records)).size() == seen && waited.elapsed() < 30000)
                QThread::msleep(5);
            if (r.size() != seen + 1) return "no single start for a connection";
            if (!r.back().env.contains(QByteArray("BOKARTI_LINK_KIND=") + kind.name))
                return "the program was not told the link's kind";
            ms[c % 2].push_back((r.back().time_ns - t0) / 1e6);
            if (!kind.link.down()) return "link not brought down";
            QThread::msleep(1500 + 97 * (c / 2 % 7)); // polls see the drop; phases vary
        }
        return nullptr;
    };
    const auto report_waits = [&](std::vector<double>(&ms)[2], const char* where) {
        for (int k = 0; k < 2; ++k) {
            std::vector<double> m = ms[k];
            std::sort(m.begin(), m.end());
            std::printf("Link up to first program started, %s link, %zu cycles%s: median %.1f ms, "
                        "max %.1f ms, min %.1f ms\n",
                        kinds[k].name, m.size(), where, median(m), m.back(), m.front());
        }
    };
    // The program's CPU time over 200 changes of a link that cannot count.
    netlab::ip({"link", "add", "noise0", "type", "veth", "peer", "name", "noise1"});
    const auto churn = [&]() -> double {
        const double before = cpu_seconds(bkt.processId());
        for (int i = 0; i < 200; ++i) {
            set_link_flag_up("noise0", i % 2 == 0);
            QThread::msleep(50);
        }
        set_link_flag_up("noise0", false);
        QThread::msleep(1100);
        return cpu_seconds(bkt.processId()) - before;
    };

    std::vector<double> plain[2];
    if (const char* error = waits(plain)) return fail(error);
    report_waits(plain, "");
    if (many_links) {
        const double alone = churn();
        QFile batch(base.filePath("links.batch"));
        if (!batch.open(QIODevice::WriteOnly)) return fail("no batch file");
        for (int i = 0; i < 500; ++i)
            batch.write(QStringLiteral("link add va%1 type veth peer name vb%1\nlink set va%1 up\n"
                                       "link set vb%1 up\n")
                            .arg(i)
                            .toUtf8());
        batch.close();
        if (!netlab::ip({"-batch", batch.fileName()})) return fail("the idle links not made");
        QThread::msleep(2000);
        const double crowded = churn();
        std::vector<double> many[2];
        if (const char* error = waits(many)) return fail(error);
        std::printf("CPU time of the program over 200 changes of an unrelated link, 50 ms apart: "
                    "%.2f s with no other links, %.2f s with 1000 idle links up\n",
                    alone, crowded);
        report_waits(many, " among 1000 idle links");
        std::printf("With 1000 idle links: wait %.2fx (ppp), %.2fx (wwan) the wait without them\n",
                    median(many[0]) / median(plain[0]), median(many[1]) / median(plain[1]));
    }
    bkt.kill();
    bkt.waitForFinished(30000);
    if (many_links) {
        const double look_crowded = look_after_report("ppp0");
        if (look_alone < 0 || look_crowded < 0) return fail("link not brought up or down");
        std::printf("CPU time of the answer after a report about the ppp link (up or down), "
                    "median of 200: %.1f us with no other links, %.1f us among 1000 idle links\n",
                    look_alone, look_crowded);
    }
    return 0;
}
