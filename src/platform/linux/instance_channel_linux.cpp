// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance_channel_linux.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace bkt {

namespace {

// Until the older instance is reachable (it may be between taking the lock and
// listening, or gone), the newer one tries again this often.
constexpr int retry_interval_ms = 100;

constexpr auto foreign_access = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

QString private_runtime_folder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return {};
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::geteuid() ||
        (info.permissions() & foreign_access))
        return {};
    return folder;
}

LinuxInstanceChannel::LinuxInstanceChannel(QString folder) : FFolder(std::move(folder)) {
    FRetry.setSingleShot(true);
    FRetry.setInterval(retry_interval_ms);
    connect(&FRetry, &QTimer::timeout, this, &LinuxInstanceChannel::join);
}

LinuxInstanceChannel::~LinuxInstanceChannel() {
    FRetry.stop();
    // Closing the sockets must not start a retry or touch the list any more.
    for (const QPointer<QLocalSocket>& socket : FNewer)
        if (socket) socket->disconnect(this);
    if (FOlder) FOlder->disconnect(this);
    delete FServer; // removes the socket, so the next start finds nothing stale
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
        // No older instance is left to hear what was waiting for it.
        FPending.clear();
        delete FOlder;
        FOlder = nullptr;
        listen();
        return;
    }
    if (!FOlder) {
        FOlder = new QLocalSocket(this);
        connect(FOlder, &QLocalSocket::connected, this, [this] {
            for (const QByteArray& bytes : FPending)
                FOlder->write(bytes);
            FPending.clear();
            FOlder->flush();
        });
        connect(FOlder, &QLocalSocket::readyRead, this, &LinuxInstanceChannel::read_older);
        // Gone or not there yet: try again, and take the channel if it is free.
        connect(FOlder, &QLocalSocket::disconnected, &FRetry, qOverload<>(&QTimer::start));
        connect(FOlder, &QLocalSocket::errorOccurred, &FRetry, qOverload<>(&QTimer::start));
    }
    if (FOlder->state() != QLocalSocket::UnconnectedState)
        return; // a retry that came late: the socket already works on it
    FOlderInput.clear();
    FOlder->connectToServer(FPath);
}

void LinuxInstanceChannel::listen() {
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Whatever lies there was left by an instance that no longer holds the lock.
    QLocalServer::removeServer(FPath);
    connect(FServer, &QLocalServer::newConnection, this, &LinuxInstanceChannel::accept_newer);
    FServer->listen(FPath);
}

void LinuxInstanceChannel::accept_newer() {
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        FNewer.append(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_newer(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            FNewer.removeAll(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0) read_newer(socket);
    }
}

// A newer instance sends one message, its announcement, in one piece; anything
// else on its connection (too long, a second message) ends the connection.
void LinuxInstanceChannel::read_newer(QLocalSocket* socket) {
    const qint64 size = socket->bytesAvailable();
    if (socket->property("heard").toBool() || size > qint64(instance_message_size)) {
        socket->abort();
        return;
    }
    if (size < qint64(instance_message_size)) return;
    socket->setProperty("heard", true);
    const QByteArray bytes = socket->read(instance_message_size);
    if (const auto message = decode_instance_message(bytes.toStdString()); message && FReceive)
        FReceive(*message, InstancePeer::Newer);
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
    } else if (FOlder && FOlder->state() == QLocalSocket::ConnectedState) {
        FOlder->write(bytes);
        // Handed to the system at once: an instance that fails its start-up
        // right after announcing itself still reaches the older one.
        FOlder->flush();
    } else if (!FPath.isEmpty()) {
        FPending.push_back(bytes);
    }
}

} // namespace bkt
