// SPDX-License-Identifier: GPL-3.0-or-later
// What the Linux layers share around the system calls: the system's words
// for a failure, and a descriptor that is closed on every path out. Standard
// C++ only, as the settings file's calls build without Qt.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

namespace bkt {

// The system's own words for an errno value, for the log and for failures.
inline std::string error_text(int error) {
    return std::strerror(error);
}

// Closes on every path out, and leaves errno as the failure that led out set it.
struct Fd {
    int fd;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        const int error = errno;
        reset();
        errno = error;
    }
    void reset(int f = -1) {
        if (fd >= 0) ::close(fd);
        fd = f;
    }
    int take() {
        const int f = fd;
        fd = -1;
        return f;
    }
    // The close of a written file can report the write's failure.
    int release() {
        const int rc = ::close(fd);
        fd = -1;
        return rc;
    }
};

} // namespace bkt
