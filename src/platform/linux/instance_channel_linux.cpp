// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance_channel_linux.h"

#include "app/log.h"
#include "platform/linux/posix_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace bkt {

namespace {

// Until the older instance is reachable (it may be between taking the lock and
// listening, or gone), the newer one tries again this often.
constexpr int retry_interval_ms = 100;
constexpr int tend_interval_ms = 1000;
// A failing accept (out of descriptors or memory) is tried again after this
// pause instead of at once, which would spin.
constexpr int accept_pause_ms = 100;

bool is_socket_of(const QString& path, dev_t device, ino_t inode) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           st.st_dev == device && st.st_ino == inode;
}

// The address of the socket at `path`; false when the path does not fit.
bool address_of(const QString& path, sockaddr_un* address) {
    const QByteArray bytes = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (std::size_t(bytes.size()) >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, bytes.constData(), std::size_t(bytes.size()));
    return true;
}

// A connection to the socket at `path`, or -1 with errno set. Local sockets
// connect at once or not at all (a full queue says EAGAIN).
int connect_to(const QString& path) {
    sockaddr_un address;
    if (!address_of(path, &address)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.fd < 0) return -1;
    if (::connect(fd.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd.take();
}

// Messages are a few bytes: one that does not go whole at once means a peer
// that reads nothing, or none at all.
bool send_whole(int fd, const QByteArray& bytes) {
    return ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT) ==
           ssize_t(bytes.size());
}

QSocketNotifier* notify_reads(int fd, QObject* parent) {
    return new QSocketNotifier(fd, QSocketNotifier::Read, parent);
}

// This may run inside the notifier's own signal.
void retire(QSocketNotifier* notifier) {
    notifier->setEnabled(false);
    notifier->disconnect();
    notifier->deleteLater();
}

int spare_descriptor() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

LinuxInstanceChannel::LinuxInstanceChannel(QString folder) : FFolder(std::move(folder)) {
    FRetry.setSingleShot(true);
    FRetry.setInterval(retry_interval_ms);
    connect(&FRetry, &QTimer::timeout, this, &LinuxInstanceChannel::join);
    FTend.setInterval(tend_interval_ms);
    connect(&FTend, &QTimer::timeout, this, &LinuxInstanceChannel::tend_now);
    FSilent.setSingleShot(true);
    connect(&FSilent, &QTimer::timeout, this, &LinuxInstanceChannel::drop_silent);
    FSince.start();
}

LinuxInstanceChannel::~LinuxInstanceChannel() {
    FRetry.stop();
    FTend.stop();
    FSilent.stop();
    stop_watching_folder();
    for (const std::unique_ptr<Newer>& newer : FNewer) {
        delete newer->notifier;
        ::close(newer->fd);
    }
    close_older();
    // The socket goes, so the next start finds nothing stale; but only our own.
    if (FListenFd >= 0 && is_socket_of(FPath, FSocketDevice, FSocketInode))
        ::unlink(QFile::encodeName(FPath).constData());
    stop_listening();
    if (FSpare >= 0) ::close(FSpare);
    // The lock file stays: removing it could let two instances lock two files.
    if (FLockFd >= 0) ::close(FLockFd);
}

bool LinuxInstanceChannel::open(const std::string& name, Receiver receive) {
    const QString folder = FFolder.isEmpty() ? private_runtime_folder() : FFolder;
    if (folder.isEmpty()) return false;
    FPath = QDir(folder).filePath(QString::fromStdString(name));
    FReceive = std::move(receive);
    join();
    return !holds_channel();
}

bool LinuxInstanceChannel::take_lock(int* error) {
    const QByteArray path = QFile::encodeName(FPath + QStringLiteral(".lock"));
    Fd fd(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.fd < 0 || ::flock(fd.fd, LOCK_EX | LOCK_NB) != 0) {
        if (error) *error = errno;
        return false;
    }
    FLockFd = fd.take();
    return true;
}

// Whatever empties the folder (a cleaner) takes the lock file with the socket:
// a lock on a file that is gone keeps no one out, so a new one is made and
// locked. Should another instance have locked it first, that one holds the
// channel now and this one runs on without it.
bool LinuxInstanceChannel::keep_lock() {
    const QByteArray path = QFile::encodeName(FPath + QStringLiteral(".lock"));
    struct stat held {
    }, there{};
    if (::fstat(FLockFd, &held) == 0 && ::lstat(path.constData(), &there) == 0 &&
        held.st_dev == there.st_dev && held.st_ino == there.st_ino)
        return true;
    const int lost = FLockFd;
    FLockFd = -1;
    int error = 0;
    const bool taken = take_lock(&error);
    ::close(lost);
    if (taken) {
        qCInfo(lc_instance, "The lock file %ls was removed or replaced; holding a new one",
               qUtf16Printable(FPath + QStringLiteral(".lock")));
        return true;
    }
    // Newcomers still waiting here find the new holder when they try again.
    stop_listening();
    while (!FNewer.empty())
        drop_newer(FNewer.front().get());
    FGaveUp = true;
    if (error == EWOULDBLOCK)
        qCInfo(lc_instance,
               "The lock %ls was lost to another instance; this one runs on without it",
               qUtf16Printable(FPath + QStringLiteral(".lock")));
    else
        qCInfo(lc_instance,
               "The lock %ls was removed and cannot be made again (%ls); this one runs on "
               "without it",
               qUtf16Printable(FPath + QStringLiteral(".lock")),
               qUtf16Printable(QString::fromStdString(error_text(error))));
    return false;
}

void LinuxInstanceChannel::join() {
    if (take_lock()) {
        hold();
        return;
    }
    if (FGaveUp || FOlderFd >= 0) return; // a retry that came late: already connected
    FOlderInput.clear();
    FOlderFd = connect_to(FPath);
    // Gone or not there yet: try again, and take the channel if it is free.
    if (FOlderFd < 0) return older_lost();
    FOlder = notify_reads(FOlderFd, this);
    connect(FOlder, &QSocketNotifier::activated, this, &LinuxInstanceChannel::read_older);
    FUnreached.invalidate();
    for (const QByteArray& bytes : FToOlder)
        if (!send_whole(FOlderFd, bytes)) {
            close_older();
            return older_lost();
        }
}

void LinuxInstanceChannel::hold() {
    // No older instance is left to hear what was waiting for it.
    FToOlder.clear();
    FRetry.stop();
    FGaveUp = false;
    close_older();
    listen();
    start_tending();
    report_alone();
}

bool LinuxInstanceChannel::waiting_for_older() const {
    return !FPath.isEmpty() && !holds_channel() && !FGaveUp;
}

// The holder of the lock normally listens again within a second of losing its
// socket; one that stays silent longer is stopped or hung, and this instance
// then goes on without it.
void LinuxInstanceChannel::older_lost() {
    if (!FUnreached.isValid()) FUnreached.start();
    if (FUnreached.elapsed() < join_patience_ms)
        FRetry.start();
    else
        give_up_joining();
}

void LinuxInstanceChannel::close_older() {
    if (FOlder) retire(FOlder);
    FOlder = nullptr;
    if (FOlderFd >= 0) ::close(FOlderFd);
    FOlderFd = -1;
}

void LinuxInstanceChannel::give_up_joining() {
    FUnreached.invalidate();
    if (take_lock()) {
        hold();
        return;
    }
    FGaveUp = true;
    FToOlder.clear();
    close_older();
    qCInfo(lc_instance, "The instance holding %ls does not answer; this one runs on without it",
           qUtf16Printable(FPath));
    start_tending();
    report_alone();
}

void LinuxInstanceChannel::start_tending() {
    FTending = true;
    if (!FOwnerTends) FTend.start();
}

void LinuxInstanceChannel::tended_by_owner() {
    FOwnerTends = true;
    FTend.stop();
}

void LinuxInstanceChannel::tend() {
    if (!FTending) return;
    // At rest nothing in the folder changed: no look is needed.
    if (FFolderWatch && !FFolderChanged && holds_channel() && listening()) return;
    FFolderChanged = false;
    tend_now();
    if (FOwnerTends && holds_channel() && listening() && !FFolderWatch) watch_folder();
}

// Without a watch (no descriptor to spare, or the folder gone) every tick
// looks, as before.
void LinuxInstanceChannel::watch_folder() {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    const QByteArray folder = QFile::encodeName(QFileInfo(FPath).path());
    if (::inotify_add_watch(fd, folder.constData(),
                            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW) < 0) {
        ::close(fd);
        return;
    }
    FFolderWatchFd = fd;
    FFolderWatch = notify_reads(fd, this);
    connect(FFolderWatch, &QSocketNotifier::activated, this,
            &LinuxInstanceChannel::read_folder_events);
    // What happened before the watch began is looked at by the next tick.
    FFolderChanged = true;
}

void LinuxInstanceChannel::read_folder_events() {
    const QByteArray socket_name = QFile::encodeName(QFileInfo(FPath).fileName());
    const QByteArray lock_name = socket_name + ".lock";
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(FFolderWatchFd, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) return;
            break;
        }
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + event->len;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_Q_OVERFLOW)) {
                // The folder itself went or events were lost: back to looking
                // at every tick.
                stop_watching_folder();
                FFolderChanged = true;
                return;
            }
            const QByteArray name(event->name, int(qstrnlen(event->name, event->len)));
            if (name == socket_name || name == lock_name) FFolderChanged = true;
        }
    }
    stop_watching_folder();
    FFolderChanged = true;
}

void LinuxInstanceChannel::stop_watching_folder() {
    if (FFolderWatch) retire(FFolderWatch);
    FFolderWatch = nullptr;
    if (FFolderWatchFd >= 0) ::close(FFolderWatchFd);
    FFolderWatchFd = -1;
}

void LinuxInstanceChannel::tend_now() {
    if (!holds_channel()) {
        if (take_lock()) {
            qCDebug(lc_instance, "The channel %ls was free; holding it now",
                    qUtf16Printable(FPath));
            hold();
        }
        return;
    }
    if (!keep_lock()) return;
    if (listening() && is_socket_of(FPath, FSocketDevice, FSocketInode)) return;
    listen();
    if (listening())
        qCInfo(lc_instance, "The socket %ls was removed or replaced; listening on it again",
               qUtf16Printable(FPath));
}

void LinuxInstanceChannel::listen() {
    stop_listening();
    const QByteArray path = QFile::encodeName(FPath);
    const auto fail = [this](const QString& why) {
        if (why != FListenError)
            qCInfo(lc_instance, "Cannot listen on %ls: %ls", qUtf16Printable(FPath),
                   qUtf16Printable(why));
        FListenError = why;
    };
    sockaddr_un address;
    if (!address_of(FPath, &address)) return fail(QStringLiteral("the path is too long"));
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.fd < 0) return fail(QString::fromStdString(error_text(errno)));
    // Whatever lies there was left by an instance that no longer holds the
    // lock, or put there by someone else.
    ::unlink(path.constData());
    struct stat st {};
    if (::bind(fd.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), 0600) != 0 || ::listen(fd.fd, SOMAXCONN) != 0 ||
        ::lstat(path.constData(), &st) != 0)
        return fail(QString::fromStdString(error_text(errno)));
    FListenFd = fd.take();
    FSocketDevice = st.st_dev;
    FSocketInode = st.st_ino;
    FListenError.clear();
    if (FSpare < 0) FSpare = spare_descriptor();
    FAccept = new QSocketNotifier(FListenFd, QSocketNotifier::Read, this);
    connect(FAccept, &QSocketNotifier::activated, this, &LinuxInstanceChannel::accept_newer);
}

void LinuxInstanceChannel::stop_listening() {
    delete FAccept;
    FAccept = nullptr;
    if (FListenFd >= 0) ::close(FListenFd);
    FListenFd = -1;
}

LinuxInstanceChannel::Newer* LinuxInstanceChannel::oldest_unfinished() const {
    const auto it = std::find_if(FNewer.begin(), FNewer.end(),
                                 [](const std::unique_ptr<Newer>& newer) { return !newer->heard; });
    return it == FNewer.end() ? nullptr : it->get();
}

// One connection for each call, so that between two the event loop reads what
// the connections already accepted have sent.
void LinuxInstanceChannel::accept_newer() {
    const auto accept_one = [this] {
        return ::accept4(FListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    };
    int fd = accept_one();
    if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
        // Out of descriptors: the spare one makes room, so that a newcomer is
        // still answered; once it is spent, the oldest connection that has
        // said nothing gives its own back for it first.
        if (FSpare < 0)
            if (Newer* silent = oldest_unfinished()) drop_newer(silent);
        if (FSpare >= 0) {
            ::close(FSpare);
            FSpare = -1;
        }
        fd = accept_one();
    }
    if (fd < 0) {
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED)
            return;
        qCDebug(lc_instance, "Accepting on %ls failed: %ls", qUtf16Printable(FPath),
                qUtf16Printable(QString::fromStdString(error_text(error))));
        FAccept->setEnabled(false);
        QTimer::singleShot(accept_pause_ms, FAccept,
                           [notifier = FAccept] { notifier->setEnabled(true); });
        return;
    }
    // Room for the newcomer: the oldest connection that has said nothing yet
    // goes first, then, past the overall cap, the oldest of all.
    const auto unfinished = std::count_if(
        FNewer.begin(), FNewer.end(), [](const std::unique_ptr<Newer>& n) { return !n->heard; });
    if (unfinished >= max_unfinished) drop_newer(oldest_unfinished());
    if (FNewer.size() >= std::size_t(max_newer)) drop_newer(FNewer.front().get());

    auto newer = std::make_unique<Newer>();
    newer->fd = fd;
    newer->accepted_ms = FSince.elapsed();
    newer->notifier = notify_reads(fd, this);
    connect(newer->notifier, &QSocketNotifier::activated, this,
            [this, n = newer.get()] { read_newer(n); });
    FNewer.push_back(std::move(newer));
    if (!FSilent.isActive()) FSilent.start(unfinished_ms);
}

// A newer instance sends one message, its announcement, in one piece; anything
// else on its connection (too long, a second message) ends the connection, and
// so does its end.
void LinuxInstanceChannel::read_newer(Newer* newer) {
    char bytes[512];
    const ssize_t got = ::recv(newer->fd, bytes, sizeof bytes, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got <= 0 || newer->heard) return drop_newer(newer);
    newer->input.append(bytes, got);
    const std::string_view input(newer->input.constData(), std::size_t(newer->input.size()));
    const std::optional<std::size_t> length = instance_message_length(input);
    if (length && (*length > max_instance_message_size || input.size() > *length))
        return drop_newer(newer);
    if (!length || input.size() < *length) return;
    newer->heard = true;
    if (const auto message = decode_instance_message(input); message && FReceive) {
        FHearing = newer;
        FReceive(*message, InstancePeer::Newer);
        FHearing = nullptr;
    }
}

void LinuxInstanceChannel::reply(const InstanceMessage& message) {
    const auto still = std::find_if(FNewer.begin(), FNewer.end(),
                                    [this](const auto& n) { return n.get() == FHearing; });
    if (!FHearing || still == FNewer.end()) return post(message);
    const std::string encoded = encode_instance_message(message);
    FHearing->output.append(encoded.data(), qsizetype(encoded.size()));
    send_output(FHearing);
}

// A reply may be longer than the socket takes at once: the rest goes out as
// the asker reads, without holding up the event loop.
void LinuxInstanceChannel::send_output(Newer* newer) {
    while (!newer->output.isEmpty()) {
        const ssize_t n = ::send(newer->fd, newer->output.constData(),
                                 std::size_t(newer->output.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            newer->output.remove(0, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!newer->writable) {
                newer->writable = new QSocketNotifier(newer->fd, QSocketNotifier::Write, this);
                connect(newer->writable, &QSocketNotifier::activated, this,
                        [this, newer] { send_output(newer); });
            }
            return;
        }
        newer->output.clear();
        ::shutdown(newer->fd, SHUT_RDWR);
    }
    if (newer->writable) {
        retire(newer->writable);
        newer->writable = nullptr;
    }
}

void LinuxInstanceChannel::deliver_waiting() {
    if (!listening()) return;
    // Connections the kernel has queued, then what each has sent so far.
    for (std::size_t before = FNewer.size() + 1;
         FNewer.size() != before && FNewer.size() < std::size_t(max_newer);) {
        before = FNewer.size();
        accept_newer();
    }
    std::vector<Newer*> waiting;
    for (const std::unique_ptr<Newer>& newer : FNewer)
        if (!newer->heard) waiting.push_back(newer.get());
    for (Newer* newer : waiting) {
        // A message of the longest kind arrives in a few reads at most.
        for (int read = 0; read < 16; ++read) {
            const auto still = std::find_if(FNewer.begin(), FNewer.end(),
                                            [newer](const auto& n) { return n.get() == newer; });
            if (still == FNewer.end() || newer->heard) break;
            read_newer(newer);
        }
    }
}

void LinuxInstanceChannel::drop_newer(Newer* newer) {
    const auto it =
        std::find_if(FNewer.begin(), FNewer.end(),
                     [newer](const std::unique_ptr<Newer>& n) { return n.get() == newer; });
    if (it == FNewer.end()) return;
    retire((*it)->notifier);
    if ((*it)->writable) retire((*it)->writable);
    ::close((*it)->fd);
    FNewer.erase(it);
    if (FSpare < 0 && listening()) FSpare = spare_descriptor();
}

void LinuxInstanceChannel::drop_silent() {
    const qint64 now = FSince.elapsed();
    qint64 next = -1;
    for (std::size_t i = 0; i < FNewer.size();) {
        Newer* newer = FNewer[i].get();
        const qint64 due = newer->accepted_ms + unfinished_ms;
        if (!newer->heard && due <= now) {
            drop_newer(newer);
            continue;
        }
        if (!newer->heard && (next < 0 || due < next)) next = due;
        ++i;
    }
    if (next >= 0) FSilent.start(int(next - now));
}

// The older instance may answer several times (once for every newcomer).
void LinuxInstanceChannel::read_older() {
    char bytes[4096];
    const ssize_t got = ::recv(FOlderFd, bytes, sizeof bytes, 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got <= 0) {
        close_older();
        return older_lost();
    }
    FOlderInput.append(bytes, got);
    while (true) {
        const std::string_view input(FOlderInput.constData(), std::size_t(FOlderInput.size()));
        std::optional<std::size_t> length = instance_message_length(input);
        if (!length) break;
        // A length no reply has: its header is dropped, and what follows read.
        if (*length > max_status_reply_size) {
            FOlderInput.remove(0, qsizetype(instance_message_size + 4));
            continue;
        }
        if (input.size() < *length) break;
        const std::string message_bytes(input.substr(0, *length));
        FOlderInput.remove(0, qsizetype(*length));
        if (const auto message = decode_instance_message(message_bytes); message && FReceive)
            FReceive(*message, InstancePeer::Older);
    }
}

void LinuxInstanceChannel::post(const InstanceMessage& message) {
    const std::string encoded = encode_instance_message(message);
    const QByteArray bytes(encoded.data(), qsizetype(encoded.size()));
    if (holds_channel()) {
        // A connection that takes nothing is ended through its own reading, so
        // that none goes while a caller may be reading it.
        for (const std::unique_ptr<Newer>& newer : FNewer) {
            // After a reply still under way, in its turn.
            if (!newer->output.isEmpty())
                newer->output += bytes;
            else if (!send_whole(newer->fd, bytes))
                ::shutdown(newer->fd, SHUT_RDWR);
        }
        return;
    }
    if (FPath.isEmpty() || FGaveUp) return;
    // Kept for a later connection too: an older instance that dropped this one
    // before reading it, or a new holder of the lock, must still hear it.
    FToOlder.push_back(bytes);
    if (FOlderFd >= 0 && !send_whole(FOlderFd, bytes)) {
        close_older();
        older_lost();
    }
}

} // namespace bkt
