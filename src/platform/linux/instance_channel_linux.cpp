// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance_channel_linux.h"

#include "error_text.h"
#include "platform/log.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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

// Whether `path` itself (not where a symbolic link points) is a folder of this
// user's that no one else can enter; `why` tells what is wrong with it.
bool is_private_folder(const QString& path, QString* why) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        *why = error_text(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        *why = QStringLiteral("it is a symbolic link");
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = QStringLiteral("it is not a folder");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *why = QStringLiteral("it belongs to user %1").arg(st.st_uid);
        return false;
    }
    if (st.st_mode & 077) {
        *why = QStringLiteral("other users have access (mode %1)")
                   .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        return false;
    }
    return true;
}

bool is_socket_of(const QString& path, dev_t device, ino_t inode) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           st.st_dev == device && st.st_ino == inode;
}

} // namespace

QString private_runtime_folder() {
    QString why;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        if (!QDir::isAbsolutePath(runtime))
            why = QStringLiteral("it is not an absolute path");
        else if (is_private_folder(runtime, &why))
            return runtime;
        qCInfo(lc_instance, "Not using the runtime folder %ls for the instance channel: %ls",
               qUtf16Printable(runtime), qUtf16Printable(why));
    }
    // Never the shared temporary folder: another user could make our folder there first.
    const QString cache_home = qEnvironmentVariable("XDG_CACHE_HOME");
    const QString cache =
        QDir::isAbsolutePath(cache_home) ? cache_home : QDir::homePath() + "/.cache";
    const QString folder = cache + "/bkt";
    ::mkdir(QFile::encodeName(cache).constData(), 0700);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    if (is_private_folder(folder, &why)) return folder;
    qCInfo(lc_instance,
           "Not using %ls for the instance channel: %ls; other instances of the program will not "
           "be found",
           qUtf16Printable(folder), qUtf16Printable(why));
    return {};
}

LinuxInstanceChannel::LinuxInstanceChannel(QString folder) : FFolder(std::move(folder)) {
    FRetry.setSingleShot(true);
    FRetry.setInterval(retry_interval_ms);
    connect(&FRetry, &QTimer::timeout, this, &LinuxInstanceChannel::join);
    FTend.setInterval(tend_interval_ms);
    connect(&FTend, &QTimer::timeout, this, &LinuxInstanceChannel::tend);
}

LinuxInstanceChannel::~LinuxInstanceChannel() {
    FRetry.stop();
    FTend.stop();
    // Closing the sockets must not start a retry or touch the list any more.
    for (const QPointer<QLocalSocket>& socket : FNewer)
        if (socket) socket->disconnect(this);
    if (FOlder) FOlder->disconnect(this);
    // The socket goes, so the next start finds nothing stale; but only our own.
    if (FListenFd >= 0 && is_socket_of(FPath, FSocketDevice, FSocketInode))
        ::unlink(QFile::encodeName(FPath).constData());
    stop_listening();
    delete FOlder;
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

bool LinuxInstanceChannel::take_lock() {
    const QByteArray path = QFile::encodeName(FPath + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    FLockFd = fd;
    return true;
}

void LinuxInstanceChannel::join() {
    if (take_lock()) {
        hold();
        return;
    }
    if (FGaveUp) return;
    if (!FOlder) {
        FOlder = new QLocalSocket(this);
        connect(FOlder, &QLocalSocket::connected, this, [this] {
            FUnreached.invalidate();
            for (const QByteArray& bytes : FToOlder)
                FOlder->write(bytes);
            FOlder->flush();
        });
        connect(FOlder, &QLocalSocket::readyRead, this, &LinuxInstanceChannel::read_older);
        // Gone or not there yet: try again, and take the channel if it is free.
        connect(FOlder, &QLocalSocket::disconnected, this, &LinuxInstanceChannel::older_lost);
        connect(FOlder, &QLocalSocket::errorOccurred, this, &LinuxInstanceChannel::older_lost);
    }
    if (FOlder->state() != QLocalSocket::UnconnectedState)
        return; // a retry that came late: the socket already works on it
    FOlderInput.clear();
    FOlder->connectToServer(FPath);
}

void LinuxInstanceChannel::hold() {
    // No older instance is left to hear what was waiting for it.
    FToOlder.clear();
    FRetry.stop();
    FGaveUp = false;
    if (FOlder) {
        FOlder->disconnect(this);
        FOlder->deleteLater(); // this may run inside one of its signals
        FOlder = nullptr;
    }
    listen();
    FTend.start();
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

void LinuxInstanceChannel::give_up_joining() {
    FUnreached.invalidate();
    if (take_lock()) {
        hold();
        return;
    }
    FGaveUp = true;
    FToOlder.clear();
    if (FOlder) {
        FOlder->disconnect(this);
        FOlder->deleteLater();
        FOlder = nullptr;
    }
    qCInfo(lc_instance, "The instance holding %ls does not answer; this one runs on without it",
           qUtf16Printable(FPath));
    FTend.start();
}

void LinuxInstanceChannel::tend() {
    if (!holds_channel()) {
        if (take_lock()) {
            qCDebug(lc_instance, "The channel %ls was free; holding it now",
                    qUtf16Printable(FPath));
            hold();
        }
        return;
    }
    if (listening() && is_socket_of(FPath, FSocketDevice, FSocketInode)) return;
    listen();
    if (listening())
        qCInfo(lc_instance, "The socket %ls was lost; listening on it again",
               qUtf16Printable(FPath));
}

void LinuxInstanceChannel::listen() {
    stop_listening();
    const QByteArray path = QFile::encodeName(FPath);
    const auto fail = [this](const QString& why, int fd) {
        if (fd >= 0) ::close(fd);
        if (why != FListenError)
            qCInfo(lc_instance, "Cannot listen on %ls: %ls", qUtf16Printable(FPath),
                   qUtf16Printable(why));
        FListenError = why;
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return fail(QStringLiteral("the path is too long"), -1);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(error_text(errno), -1);
    // Whatever lies there was left by an instance that no longer holds the
    // lock, or put there by someone else.
    ::unlink(path.constData());
    struct stat st {};
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::lstat(path.constData(), &st) != 0)
        return fail(error_text(errno), fd);
    FListenFd = fd;
    FSocketDevice = st.st_dev;
    FSocketInode = st.st_ino;
    FListenError.clear();
    FAccept = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(FAccept, &QSocketNotifier::activated, this, &LinuxInstanceChannel::accept_newer);
}

void LinuxInstanceChannel::stop_listening() {
    delete FAccept;
    FAccept = nullptr;
    if (FListenFd >= 0) ::close(FListenFd);
    FListenFd = -1;
}

// One connection for each call, so that between two the event loop reads what
// the connections already accepted have sent.
void LinuxInstanceChannel::accept_newer() {
    const int fd = ::accept4(FListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED)
            return;
        qCDebug(lc_instance, "Accepting on %ls failed: %ls", qUtf16Printable(FPath),
                qUtf16Printable(error_text(error)));
        FAccept->setEnabled(false);
        QTimer::singleShot(accept_pause_ms, FAccept,
                           [notifier = FAccept] { notifier->setEnabled(true); });
        return;
    }
    // Room for the newcomer: the oldest connection that has said nothing yet
    // goes first, then, past the overall cap, the oldest of all.
    FNewer.removeIf([](const QPointer<QLocalSocket>& socket) { return !socket; });
    qsizetype unfinished = 0;
    QLocalSocket* oldest_unfinished = nullptr;
    for (const QPointer<QLocalSocket>& socket : FNewer) {
        if (!socket || socket->property("heard").toBool()) continue;
        if (!oldest_unfinished) oldest_unfinished = socket;
        ++unfinished;
    }
    if (unfinished >= max_unfinished) drop_newer(oldest_unfinished);
    if (FNewer.size() >= max_newer) drop_newer(FNewer.first());

    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        return;
    }
    FNewer.append(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_newer(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { drop_newer(socket); });
    QTimer::singleShot(unfinished_ms, socket, [this, socket] {
        if (!socket->property("heard").toBool()) drop_newer(socket);
    });
}

// A newer instance sends one message, its announcement, in one piece; anything
// else on its connection (too long, a second message) ends the connection.
void LinuxInstanceChannel::read_newer(QLocalSocket* socket) {
    const qint64 size = socket->bytesAvailable();
    if (socket->property("heard").toBool() || size > qint64(instance_message_size)) {
        drop_newer(socket);
        return;
    }
    if (size < qint64(instance_message_size)) return;
    socket->setProperty("heard", true);
    const QByteArray bytes = socket->read(instance_message_size);
    if (const auto message = decode_instance_message(bytes.toStdString()); message && FReceive)
        FReceive(*message, InstancePeer::Newer);
}

void LinuxInstanceChannel::drop_newer(QLocalSocket* socket) {
    if (!socket) return;
    FNewer.removeAll(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater(); // this may run inside one of its signals
}

// The older instance may answer several times (once for every newcomer).
void LinuxInstanceChannel::read_older() {
    FOlderInput += FOlder->readAll();
    while (FOlderInput.size() >= qsizetype(instance_message_size)) {
        const QByteArray bytes = FOlderInput.left(instance_message_size);
        FOlderInput.remove(0, instance_message_size);
        if (const auto message = decode_instance_message(bytes.toStdString()); message && FReceive)
            FReceive(*message, InstancePeer::Older);
    }
}

void LinuxInstanceChannel::post(const InstanceMessage& message) {
    const std::string encoded = encode_instance_message(message);
    const QByteArray bytes(encoded.data(), qsizetype(encoded.size()));
    if (holds_channel()) {
        const QList<QPointer<QLocalSocket>> newer = FNewer;
        for (const QPointer<QLocalSocket>& socket : newer) {
            if (socket && socket->state() == QLocalSocket::ConnectedState) {
                socket->write(bytes);
                socket->flush();
            }
        }
        return;
    }
    if (FPath.isEmpty() || FGaveUp) return;
    // Kept for a later connection too: an older instance that dropped this one
    // before reading it, or a new holder of the lock, must still hear it.
    FToOlder.push_back(bytes);
    if (FOlder && FOlder->state() == QLocalSocket::ConnectedState) {
        FOlder->write(bytes);
        // Handed to the system at once: an instance that fails its start-up
        // right after announcing itself still reaches the older one.
        FOlder->flush();
    }
}

} // namespace bkt
