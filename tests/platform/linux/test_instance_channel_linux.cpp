// SPDX-License-Identifier: GPL-3.0-or-later
// The instance channel, with several endpoints in this one process: who hears
// whom, stray bytes, a stale socket, connections that never finish, a process
// out of descriptors, and a holder of the lock that does not listen.
#include "platform/linux/instance_channel_linux.h"
#include "raw_sockets.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using bkt::InstanceMessage;
using bkt::InstancePeer;
using bkt::LinuxInstanceChannel;

namespace {

constexpr char name[] = "g-QX_Only1Msg";

// What a channel heard, and from whom.
struct Heard {
    std::vector<std::pair<InstanceMessage, InstancePeer>> messages;
    bkt::InstanceChannel::Receiver receiver() {
        return
            [this](const InstanceMessage& m, InstancePeer from) { messages.emplace_back(m, from); };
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
            return !holder.messages.empty() &&
                   holder.messages.back().first == InstanceMessage{0, stamp};
        },
        10000);
}

// Takes the channel's lock as an instance would that never listens.
int hold_lock(const QTemporaryDir& dir) {
    const int fd = ::open(QFile::encodeName(dir.filePath(name) + ".lock").constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Whether someone holds the lock file at `path`.
bool locked(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

ino_t inode_of(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The next number the kernel hands out.
int lowest_free_descriptor() {
    const int fd = ::dup(0);
    if (fd >= 0) ::close(fd);
    return fd;
}

// Whether the other end has closed a connected socket (with bytes unread, a
// local socket tells so as a reset).
bool closed_by_peer(int fd) {
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno == ECONNRESET);
}

} // namespace

class TestInstanceChannelLinux : public QObject {
    Q_OBJECT

private slots:
    void unfinished_connections_are_closed() {
        QTemporaryDir dir;
        LinuxInstanceChannel holder(dir.path());
        Heard heard;
        QVERIFY(!holder.open(name, heard.receiver()));
        Descriptors idle;
        for (int i = 0; i < 3 * LinuxInstanceChannel::max_unfinished; ++i)
            QVERIFY(connect_raw(holder.socket_path(), idle));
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

    void failing_accept_keeps_listening() {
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

    // A holder out of descriptors still takes a newcomer in and answers it,
    // also behind connections that never speak, and then the next one.
    void answers_when_out_of_descriptors() {
        QTemporaryDir dir;
        LinuxInstanceChannel holder(dir.path());
        Heard heard;
        QVERIFY(!holder.open(name, heard.receiver()));
        Descriptors idle, newcomers;
        for (int i = 0; i < 3; ++i)
            idle.fds.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        for (int i = 0; i < 2; ++i)
            newcomers.fds.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_un address = address_of(holder.socket_path());
        const auto connect_to_holder = [&address](int fd) {
            return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        };

        rlimit saved{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &saved); });
        rlimit none = saved;
        none.rlim_cur = rlim_t(lowest_free_descriptor());
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &none), 0);
        for (const int fd : idle.fds)
            QVERIFY(connect_to_holder(fd));
        for (std::uint32_t stamp = 1; stamp <= 2; ++stamp) {
            const int fd = newcomers.fds[stamp - 1];
            QVERIFY(connect_to_holder(fd));
            const std::string announcement = bkt::encode_instance_message({0, stamp});
            QCOMPARE(send_raw(fd, QByteArray::fromStdString(announcement)), 8);
            QTRY_VERIFY(!heard.messages.empty() &&
                        heard.messages.back().first == (InstanceMessage{0, stamp}));
            holder.post({1, 100 + stamp});
            char answer[8];
            QVERIFY(QTest::qWaitFor(
                [&] { return ::recv(fd, answer, sizeof answer, MSG_DONTWAIT) == ssize_t(8); }));
            QCOMPARE(bkt::decode_instance_message(std::string_view(answer, 8)),
                     std::optional<InstanceMessage>(InstanceMessage{1, 100 + stamp}));
            ::shutdown(fd, SHUT_RDWR); // the newcomer ends
        }
    }

    // Something that empties the folder takes the lock file with the socket;
    // the holder locks a new one before it listens again, so a newcomer joins
    // it instead of taking the channel.
    void lost_lock_file_data() {
        QTest::addColumn<bool>("socket_too");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("folder emptied") << true << false;
        QTest::newRow("lock file removed") << false << false;
        QTest::newRow("lock file replaced") << false << true;
    }

    void lost_lock_file() {
        QFETCH(bool, socket_too);
        QFETCH(bool, replaced);
        QTemporaryDir dir;
        LinuxInstanceChannel holder(dir.path());
        Heard heard;
        QVERIFY(!holder.open(name, heard.receiver()));
        const QString lock = holder.socket_path() + ".lock";
        if (socket_too) QVERIFY(QFile::remove(holder.socket_path()));
        QVERIFY(QFile::remove(lock));
        if (replaced) {
            QFile planted(lock);
            QVERIFY(planted.open(QIODevice::WriteOnly));
        }
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("was removed or replaced; holding a new one"));
        if (socket_too)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("listening on it again"));
        QTRY_VERIFY(locked(lock) && QFile::exists(holder.socket_path()));
        QVERIFY(holder.holds_channel());
        QVERIFY(newcomer_heard(dir, heard, 12));
    }

    // Tended by its owner's timer, the holder keeps none of its own: it mends
    // a removed socket when the owner's tick comes, and not before.
    void tended_by_the_owner() {
        QTemporaryDir dir;
        LinuxInstanceChannel holder(dir.path());
        holder.tended_by_owner();
        Heard heard;
        QVERIFY(!holder.open(name, heard.receiver()));
        QVERIFY(QFile::remove(holder.socket_path()));
        QTest::qWait(1500);
        QVERIFY(!QFile::exists(holder.socket_path()));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("listening on it again"));
        holder.tend();
        QVERIFY(QFile::exists(holder.socket_path()));
        QVERIFY(newcomer_heard(dir, heard, 12));
    }

    // At rest its owner's ticks look at nothing; a change to the socket or the
    // lock file, however it is made, is still mended at the next tick, and
    // changes to other files in the folder leave the channel as it is.
    void owner_ticks_after_changes_data() {
        QTest::addColumn<QString>("target"); // "" socket, ".lock" lock file, else another file
        QTest::addColumn<bool>("renamed_over");
        QTest::addColumn<QString>("mended");
        QTest::newRow("socket removed") << "" << false << "listening on it again";
        QTest::newRow("socket replaced by rename") << "" << true << "listening on it again";
        QTest::newRow("lock file removed") << ".lock" << false << "holding a new one";
        QTest::newRow("lock file replaced by rename") << ".lock" << true << "holding a new one";
        QTest::newRow("another file") << ".other" << true << "";
    }

    void owner_ticks_after_changes() {
        QFETCH(QString, target);
        QFETCH(bool, renamed_over);
        QFETCH(QString, mended);
        QTemporaryDir dir;
        LinuxInstanceChannel holder(dir.path());
        holder.tended_by_owner();
        Heard heard;
        QVERIFY(!holder.open(name, heard.receiver()));
        holder.tend(); // settles at rest
        holder.tend();
        const QString path = holder.socket_path() + target;
        const ino_t socket_before = inode_of(holder.socket_path());
        if (renamed_over) {
            QFile planted(dir.filePath("planted"));
            QVERIFY(planted.open(QIODevice::WriteOnly));
            planted.close();
            QVERIFY(::rename(QFile::encodeName(planted.fileName()).constData(),
                             QFile::encodeName(path).constData()) == 0);
        } else {
            QVERIFY(QFile::remove(path));
        }
        QTest::qWait(100); // the folder's report arrives
        if (!mended.isEmpty()) QTest::ignoreMessage(QtInfoMsg, QRegularExpression(mended));
        holder.tend();
        QVERIFY(holder.holds_channel());
        QVERIFY(locked(holder.socket_path() + ".lock"));
        QVERIFY(holder.listening());
        if (mended.isEmpty()) QCOMPARE(inode_of(holder.socket_path()), socket_before);
        QVERIFY(newcomer_heard(dir, heard, 21));
    }

    // Should another instance lock the new file first, that one holds the
    // channel and the former holder stands aside until it is free again,
    // sending the newcomers it kept on to try again.
    void lock_file_lost_to_another_instance() {
        QTemporaryDir dir;
        LinuxInstanceChannel holder(dir.path());
        Heard heard;
        QVERIFY(!holder.open(name, heard.receiver()));
        Descriptors waiting; // a newcomer that has announced itself
        QVERIFY(connect_raw(holder.socket_path(), waiting));
        QCOMPARE(send_raw(waiting.fds[0],
                          QByteArray::fromStdString(bkt::encode_instance_message({0, 14}))),
                 8);
        QTRY_COMPARE(heard.messages.size(), std::size_t(1));
        QVERIFY(QFile::remove(holder.socket_path()));
        QVERIFY(QFile::remove(holder.socket_path() + ".lock"));
        Descriptors rival{{hold_lock(dir)}};
        QVERIFY(rival.fds[0] >= 0);
        QVERIFY(listen_raw(holder.socket_path(), rival) >= 0);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("lost to another instance"));
        QTRY_VERIFY(!holder.holds_channel());
        QVERIFY(!holder.listening());
        QVERIFY(closed_by_peer(waiting.fds[0])); // to try again, and find the rival
        const ino_t rival_socket = inode_of(holder.socket_path());
        QVERIFY(rival_socket != 0);
        QTest::qWait(1500); // the rival's socket stays
        QVERIFY(!holder.listening());
        QCOMPARE(inode_of(holder.socket_path()), rival_socket);

        for (const int fd : rival.fds)
            ::close(fd);
        rival.fds.clear();
        QTRY_VERIFY(holder.holds_channel() && holder.listening());
        QVERIFY(newcomer_heard(dir, heard, 13));
    }

    // An older instance that drops a connection before reading it (too many
    // at once) still hears the announcement on the next one.
    void announcement_is_sent_again_on_a_new_connection() {
        QTemporaryDir dir;
        Descriptors older{{hold_lock(dir)}};
        QVERIFY(older.fds[0] >= 0);
        const int listener = listen_raw(dir.filePath(name), older);
        QVERIFY(listener >= 0);

        LinuxInstanceChannel newcomer(dir.path());
        Heard heard;
        QVERIFY(newcomer.open(name, heard.receiver()));
        newcomer.post({0, 5});
        for (int connection = 0; connection < 2; ++connection) {
            int fd = -1;
            QVERIFY(QTest::qWaitFor(
                [&] { return (fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK)) >= 0; }));
            char bytes[8];
            const bool got = QTest::qWaitFor(
                [&] { return ::recv(fd, bytes, sizeof bytes, MSG_PEEK) == ssize_t(sizeof bytes); });
            ::close(fd);
            QVERIFY(got);
            QCOMPARE(bkt::decode_instance_message(std::string_view(bytes, sizeof bytes)),
                     std::optional<InstanceMessage>(InstanceMessage{0, 5}));
        }
    }

    // A holder of the lock that never listens (stopped, hung) does not keep a
    // newcomer trying for ever; once the lock is free, the newcomer holds it.
    void newcomer_gives_up_on_a_silent_holder() {
        QTemporaryDir dir;
        const int lock = hold_lock(dir);
        QVERIFY(lock >= 0);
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

    // The real channel, with several endpoints in this one process.
    void channels_of_different_names_ignore_each_other() {
        QTemporaryDir dir;
        bkt::LinuxInstanceChannel alpha(dir.path()), beta(dir.path()), alpha2(dir.path());
        Heard a, b, a2;
        QVERIFY(!alpha.open("alpha-QX_Only1Msg", a.receiver()));
        QVERIFY(!beta.open("beta-QX_Only1Msg", b.receiver()));
        QVERIFY(alpha2.open("alpha-QX_Only1Msg", a2.receiver()));
        QVERIFY(alpha.holds_channel() && beta.holds_channel() && !alpha2.holds_channel());
        QCOMPARE(alpha.socket_path(), dir.filePath("alpha-QX_Only1Msg"));

        alpha2.post({0, 7});
        QTRY_COMPARE(a.messages.size(), std::size_t(1));
        QCOMPARE(a.messages[0].first, (InstanceMessage{0, 7}));
        QCOMPARE(a.messages[0].second, InstancePeer::Newer);
        alpha.post({1, 3});
        QTRY_COMPARE(a2.messages.size(), std::size_t(1));
        QCOMPARE(a2.messages[0].first, (InstanceMessage{1, 3}));
        QCOMPARE(a2.messages[0].second, InstancePeer::Older);
        QTest::qWait(50);
        QVERIFY(b.messages.empty());
        QCOMPARE(a.messages.size(), std::size_t(1)); // its own answer never comes back
        QVERIFY(QFileInfo(alpha.socket_path()).permissions() & QFileDevice::ReadOwner &&
                !(QFileInfo(alpha.socket_path()).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::WriteOther)));
    }

    void stray_bytes_on_the_channel_are_ignored() {
        QTemporaryDir dir;
        bkt::LinuxInstanceChannel owner(dir.path());
        Heard heard;
        QVERIFY(!owner.open("g-QX_Only1Msg", heard.receiver()));
        const QList<QByteArray> garbage = {"abc", "hello, this is not a message of ours\n",
                                           QByteArray("\x00\x00\x00\x00\x01\x00\x00\x00\x00", 9),
                                           QByteArray(100000, '\xff')};
        Descriptors strays;
        for (const QByteArray& bytes : garbage) {
            QVERIFY(connect_raw(owner.socket_path(), strays, SOCK_NONBLOCK));
            QVERIFY(send_raw(strays.fds.back(), bytes) > 0);
        }
        // A message followed by more on the same connection ends that connection.
        Descriptors twice;
        QVERIFY(connect_raw(owner.socket_path(), twice));
        QCOMPARE(send_raw(twice.fds[0], QByteArray("\x00\x00\x00\x00\x09\x00\x00\x00", 8)), 8);
        QTRY_COMPARE(heard.messages.size(), std::size_t(1));
        QCOMPARE(send_raw(twice.fds[0], "more"), 4);
        QTRY_VERIFY(closed_by_peer(twice.fds[0]));

        // The channel still works for a real newcomer.
        bkt::LinuxInstanceChannel newcomer(dir.path());
        Heard answers;
        QVERIFY(newcomer.open("g-QX_Only1Msg", answers.receiver()));
        newcomer.post({0, 11});
        QTRY_COMPARE(heard.messages.size(), std::size_t(2));
        QCOMPARE(heard.messages[1].first, (InstanceMessage{0, 11}));
        owner.post({1, 10});
        QTRY_COMPARE(answers.messages.size(), std::size_t(1));
        QCOMPARE(answers.messages[0].first, (InstanceMessage{1, 10}));
    }

    // A status reply goes to the newcomer whose request is being heard, whole
    // however long, ahead of the answer; another newcomer gets only the answer.
    // A newcomer that is sent a length past the cap reads on as before.
    void status_reply_reaches_only_the_asker() {
        QTemporaryDir dir;
        LinuxInstanceChannel holder(dir.path());
        LinuxInstanceChannel* holder_ptr = &holder;
        const std::string text(bkt::max_status_text, 'x');
        Heard heard;
        QVERIFY(!holder.open(name, [&](const InstanceMessage& m, InstancePeer from) {
            heard.messages.emplace_back(m, from);
            if (m.verb == bkt::InstanceVerb::Status) {
                holder_ptr->reply(bkt::instance_status(1, text));
                holder_ptr->post({bkt::instance_answer, 1});
            }
        }));
        LinuxInstanceChannel other(dir.path()), asker(dir.path());
        Heard other_heard, asker_heard;
        QVERIFY(other.open(name, other_heard.receiver()));
        other.post({0, 20});
        QTRY_COMPARE(heard.messages.size(), std::size_t(1));
        QVERIFY(asker.open(name, asker_heard.receiver()));
        asker.post(bkt::instance_request(bkt::InstanceVerb::Status, 21));
        QTRY_COMPARE_WITH_TIMEOUT(asker_heard.messages.size(), std::size_t(2), 20000);
        QCOMPARE(asker_heard.messages[0].first.status_text, text);
        QCOMPARE(asker_heard.messages[1].first, (InstanceMessage{bkt::instance_answer, 1}));
        QTRY_COMPARE(other_heard.messages.size(), std::size_t(1));
        QCOMPARE(other_heard.messages[0].first, (InstanceMessage{bkt::instance_answer, 1}));

        // From a raw holder: a reply whose length is past the cap, then an answer.
        QTemporaryDir raw_dir;
        Descriptors fds{{hold_lock(raw_dir)}};
        QVERIFY(fds.fds[0] >= 0);
        const int listening = listen_raw(raw_dir.filePath(name), fds);
        QVERIFY(listening >= 0);
        LinuxInstanceChannel newcomer(raw_dir.path());
        Heard answers;
        QVERIFY(newcomer.open(name, answers.receiver()));
        newcomer.post(bkt::instance_request(bkt::InstanceVerb::Status, 3));
        int peer = -1;
        QVERIFY(QTest::qWaitFor(
            [&] { return (peer = ::accept4(listening, nullptr, nullptr, SOCK_NONBLOCK)) >= 0; }));
        fds.fds.push_back(peer);
        QCOMPARE(send_raw(peer, QByteArray("\x53\x52\x4b\x42\x01\0\0\0\xff\xff\xff\xff"
                                           "\x01\0\0\0\x02\0\0\0",
                                           20)),
                 20);
        QTRY_COMPARE(answers.messages.size(), std::size_t(1));
        QCOMPARE(answers.messages[0].first, (InstanceMessage{bkt::instance_answer, 2}));
    }

    void stale_socket_is_replaced_and_the_channel_passes_on() {
        QTemporaryDir dir;
        const QString path = dir.filePath("g-QX_Only1Msg");
        { // a socket file whose listener is gone
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const QByteArray p = QFile::encodeName(path);
            std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ::close(fd);
        }
        QVERIFY(QFile::exists(path));
        Heard first_heard, second_heard;
        auto first = std::make_unique<bkt::LinuxInstanceChannel>(dir.path());
        QVERIFY(!first->open("g-QX_Only1Msg", first_heard.receiver()));
        bkt::LinuxInstanceChannel second(dir.path());
        QVERIFY(second.open("g-QX_Only1Msg", second_heard.receiver()));
        second.post({0, 2});
        QTRY_COMPARE(first_heard.messages.size(), std::size_t(1));
        // When the holder goes, the one that joined takes the channel over.
        first.reset();
        QTRY_VERIFY(second.holds_channel());
        bkt::LinuxInstanceChannel third(dir.path());
        Heard third_heard;
        QVERIFY(third.open("g-QX_Only1Msg", third_heard.receiver()));
        third.post({0, 3});
        QTRY_COMPARE(second_heard.messages.size(), std::size_t(1));
        QCOMPARE(second_heard.messages[0].first, (InstanceMessage{0, 3}));
    }
};

QTEST_GUILESS_MAIN(TestInstanceChannelLinux)
#include "test_instance_channel_linux.moc"
