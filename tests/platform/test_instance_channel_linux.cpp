// SPDX-License-Identifier: GPL-3.0-or-later
// The instance channel against connections that never finish, a process out of
// descriptors, and a holder of the lock that does not listen.
#include "platform/linux/instance_channel_linux.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using bkt::InstanceMessage;
using bkt::LinuxInstanceChannel;

namespace {

constexpr char name[] = "g-QX_Only1Msg";

struct Heard {
    std::vector<InstanceMessage> messages;
    bkt::InstanceChannel::Receiver receiver() {
        return [this](const InstanceMessage& m, bkt::InstancePeer) { messages.push_back(m); };
    }
};

// A newcomer announces itself with `stamp`; true when the holder heard it.
bool newcomer_heard(const QTemporaryDir& dir, Heard& holder, std::uint32_t stamp) {
    LinuxInstanceChannel newcomer(dir.path());
    Heard answers;
    if (!newcomer.open(name, answers.receiver())) return false;
    newcomer.post({0, stamp});
    return QTest::qWaitFor(
        [&] {
            return !holder.messages.empty() && holder.messages.back() == InstanceMessage{0, stamp};
        },
        10000);
}

sockaddr_un address_of(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return address;
}

struct Descriptors {
    std::vector<int> fds;
    ~Descriptors() {
        for (const int fd : fds)
            ::close(fd);
    }
};

// A raw connection that says nothing, kept in `into`.
bool connect_to(const QString& path, Descriptors& into) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    into.fds.push_back(fd);
    const sockaddr_un address = address_of(path);
    return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Whether the other end has closed a connected socket.
bool closed_by_peer(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

} // namespace

class TestInstanceChannelLinux : public QObject {
    Q_OBJECT

private slots:
    void unfinishedConnectionsAreClosed() {
        QTemporaryDir dir;
        LinuxInstanceChannel holder(dir.path());
        Heard heard;
        QVERIFY(!holder.open(name, heard.receiver()));
        Descriptors idle;
        for (int i = 0; i < 3 * LinuxInstanceChannel::max_unfinished; ++i)
            QVERIFY(connect_to(holder.socket_path(), idle));
        QCOMPARE(::write(idle.fds.back(), "half", 4), 4); // half a message is no message
        const auto still_open = [&] {
            return std::count_if(idle.fds.begin(), idle.fds.end(),
                                 [](int fd) { return !closed_by_peer(fd); });
        };

        // Each turn of the event loop takes one in; the newest push out the
        // oldest at once, long before any of them has had its second.
        QElapsedTimer turns;
        turns.start();
        for (int i = 0; i < 10 * int(idle.fds.size()); ++i)
            QCoreApplication::processEvents();
        if (turns.elapsed() < LinuxInstanceChannel::unfinished_ms)
            QCOMPARE(still_open(), LinuxInstanceChannel::max_unfinished);
        for (std::size_t i = 0; i + LinuxInstanceChannel::max_unfinished < idle.fds.size(); ++i)
            QVERIFY(closed_by_peer(idle.fds[i]));

        QTRY_COMPARE(still_open(), 0);
        QVERIFY(heard.messages.empty());
        QVERIFY(newcomer_heard(dir, heard, 7));
    }

    void failingAcceptKeepsListening() {
        QTemporaryDir dir;
        LinuxInstanceChannel holder(dir.path());
        Heard heard;
        QVERIFY(!holder.open(name, heard.receiver()));
        Descriptors clients;
        for (int i = 0; i < 4; ++i)
            clients.fds.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_un address = address_of(holder.socket_path());

        // No descriptor left for accept: every connection waits in the queue.
        rlimit saved{};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        const int lowest_free = ::dup(0);
        ::close(lowest_free);
        rlimit none = saved;
        none.rlim_cur = rlim_t(lowest_free);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &none), 0);
        bool all_connected = true;
        for (const int fd : clients.fds)
            all_connected &=
                ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        QTest::qWait(300);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        QVERIFY(all_connected);

        QVERIFY(holder.listening());
        QVERIFY(QFile::exists(holder.socket_path()));
        // Taken in once there is room, and closed like any silent connection.
        QTRY_VERIFY(std::all_of(clients.fds.begin(), clients.fds.end(), closed_by_peer));
        QVERIFY(newcomer_heard(dir, heard, 8));
    }

    // A holder of the lock that never listens (stopped, hung) does not keep a
    // newcomer trying for ever; once the lock is free, the newcomer holds it.
    void newcomerGivesUpOnASilentHolder() {
        QTemporaryDir dir;
        const int lock = ::open(QFile::encodeName(dir.filePath(name) + ".lock").constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0);
        LinuxInstanceChannel newcomer(dir.path());
        Heard heard;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("does not answer"));
        QVERIFY(newcomer.open(name, heard.receiver()));
        newcomer.post({0, 5});
        QTest::qWait(LinuxInstanceChannel::join_patience_ms + 1000);
        QVERIFY(!newcomer.holds_channel());

        ::close(lock);
        QTRY_VERIFY(newcomer.holds_channel());
        QTRY_VERIFY(newcomer.listening());
        QVERIFY(newcomer_heard(dir, heard, 9));
    }
};

QTEST_GUILESS_MAIN(TestInstanceChannelLinux)
#include "test_instance_channel_linux.moc"
