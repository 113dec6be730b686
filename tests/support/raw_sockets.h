// SPDX-License-Identifier: GPL-3.0-or-later
// Plain local stream sockets for tests that must hold, plant or flood
// connections without an event loop in between.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

inline sockaddr_un address_of(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return address;
}

// Descriptors that the destructor closes.
struct Descriptors {
    std::vector<int> fds;
    ~Descriptors() {
        for (const int fd : fds)
            if (fd >= 0) ::close(fd);
    }
};

// A connection to `path` that says nothing, kept in `into`; true when it is
// connected (with SOCK_NONBLOCK in `flags`, false also when the queue is full).
inline bool connect_raw(const QString& path, Descriptors& into, int flags = 0) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    into.fds.push_back(fd);
    const sockaddr_un address = address_of(path);
    return fd >= 0 &&
           ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// A socket listening on `path` that never accepts unless the test does, kept
// in `into`; -1 when it cannot be made.
inline int listen_raw(const QString& path, Descriptors& into) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    into.fds.push_back(fd);
    const sockaddr_un address = address_of(path);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0)
        return -1;
    return fd;
}

// Sends what fits without waiting; the number of bytes sent, or -1.
inline ssize_t send_raw(int fd, const QByteArray& bytes) {
    return ::send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
}
