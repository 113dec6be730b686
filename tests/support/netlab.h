// SPDX-License-Identifier: GPL-3.0-or-later
// Real network links for tests and benchmarks: a private network namespace of
// the test process, links made by bkt_ppplink, and the records that
// bkt_recorder leaves behind.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace netlab {

// Moves this process, and every child it starts later, into a network
// namespace of its own. It goes away with the process, whatever happens.
// Where it can, it also mounts a /sys of its own, as `ip netns exec` does, so
// that /sys/class/net shows the links of this namespace and not the machine's.
inline bool enter_private_netns(QString* why) {
    const int tun = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (tun < 0) {
        *why = QStringLiteral("/dev/net/tun cannot be opened: ") +
               QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(tun);
    if (::unshare(CLONE_NEWNET) != 0) {
        *why = QStringLiteral("no private network namespace (needs root): ") +
               QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        ::mount("sysfs", "/sys", "sysfs", 0, nullptr);
    return true;
}

// Runs `ip ARGS`; true on success.
inline bool ip(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ip"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("ip %s: %s", qPrintable(args.join(' ')), p.readAll().constData());
        return false;
    }
    return true;
}

// The link types bkt_ppplink makes: PPP, RAWIP (some mobile-broadband
// modems), a tun device's own, NONE (what a VPN looks like), and Ethernet.
enum class LinkType { Ppp, RawIp, Tun, Ether };

// One link made by bkt_ppplink; it lives until this object goes.
class Link {
public:
    Link(const QString& name, LinkType type = LinkType::Ppp) : FName(name) {
        const char* const types[] = {"ppp", "rawip", "tun", "ether"};
        FHelper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FHelper.start(QStringLiteral(BKT_PPPLINK),
                      {name, QString::fromLatin1(types[static_cast<int>(type)])});
        FReady = FHelper.waitForStarted(30000) && FHelper.waitForReadyRead(30000) &&
                 FHelper.readLine().trimmed() == "ready";
    }
    ~Link() {
        FHelper.closeWriteChannel();
        if (!FHelper.waitForFinished(30000)) {
            FHelper.kill();
            FHelper.waitForFinished(30000);
        }
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool ready() const { return FReady; }
    const QString& name() const { return FName; }
    bool up() { return ip({"link", "set", FName, "up"}); }
    bool down() { return ip({"link", "set", FName, "down"}); }
    bool add_address(const QString& local, const QString& peer) {
        return ip({"addr", "add", local, "peer", peer, "dev", FName});
    }
    bool add_labelled_address(const QString& local, const QString& label) {
        return ip({"addr", "add", local + QStringLiteral("/32"), "dev", FName, "label", label});
    }
    bool flush_addresses() { return ip({"addr", "flush", "dev", FName}); }

private:
    QString FName;
    QProcess FHelper;
    bool FReady = false;
};

// What one start of bkt_recorder saw.
struct Record {
    qint64 pid = 0;
    qint64 time_ns = 0;
    QString cwd;
    QStringList argv;
    // The same as they arrived, byte for byte.
    QByteArray raw_cwd;
    QList<QByteArray> raw_argv;
    bool session_leader = false;
    QByteArray input;       // where standard input comes from
    int inherited_fds = -1; // file descriptors above 2
    QList<QByteArray> env;  // the BOKARTI_* variables, as NAME=value
};

// The records in a folder, in the order the programs were started (their
// process numbers rise with every start, until they turn over).
inline std::vector<Record> read_records(const QString& dir) {
    std::vector<Record> records;
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.rec")}, QDir::Files);
    for (const QString& name : files) {
        QFile f(dir + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly)) continue;
        QList<QByteArray> fields = f.readAll().split('\0');
        if (fields.size() < 4) continue;
        fields.removeLast(); // after the last NUL
        Record r;
        r.pid = name.chopped(4).toLongLong();
        r.time_ns = fields.takeFirst().toLongLong();
        r.raw_cwd = fields.takeFirst();
        r.cwd = QFile::decodeName(r.raw_cwd);
        const int argc = fields.takeFirst().toInt();
        if (argc < 0 || fields.size() < argc + 3) continue;
        for (int i = 0; i < argc; ++i) {
            r.raw_argv << fields.takeFirst();
            r.argv << QString::fromUtf8(r.raw_argv.back());
        }
        r.session_leader = fields.takeFirst() == "1";
        r.input = fields.takeFirst();
        r.inherited_fds = fields.takeFirst().toInt();
        r.env = fields;
        records.push_back(r);
    }
    // Process numbers start again from the bottom past pid_max (often only
    // 32768): when the records span that turn, the low ones came later.
    qint64 pid_max = 32768;
    QFile max_file(QStringLiteral("/proc/sys/kernel/pid_max"));
    if (max_file.open(QIODevice::ReadOnly)) pid_max = max_file.readAll().trimmed().toLongLong();
    bool high = false;
    bool low = false;
    for (const Record& r : records) {
        high = high || r.pid > pid_max * 3 / 4;
        low = low || r.pid < pid_max / 4;
    }
    const auto start_order = [&](const Record& r) {
        return high && low && r.pid < pid_max / 4 ? r.pid + pid_max : r.pid;
    };
    std::sort(records.begin(), records.end(),
              [&](const Record& a, const Record& b) { return start_order(a) < start_order(b); });
    return records;
}

} // namespace netlab
