// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/save_ops_linux.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace bkt {

namespace {

IoResult error(int code, const std::string& what) {
    return {code, what + ": " + std::strerror(code)};
}

// Closes on every path out.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // The close of a written file can report the write's failure.
    int release() {
        const int rc = ::close(fd);
        fd = -1;
        return rc;
    }
};

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "no regular file";
}

IoResult write_all(int fd, std::string_view bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return error(n < 0 ? errno : EIO, "write " + path);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// The rename must not make the name point at data still in flight.
IoResult sync_and_close(Fd& file, const std::string& path) {
    if (::fsync(file.fd) != 0) return error(errno, "fsync " + path);
    if (file.release() != 0) return error(errno, "close " + path);
    return {};
}

} // namespace

IoResult LinuxSaveOps::read_file(const std::string& path, std::size_t limit, std::string& bytes) {
    // A FIFO or a device must not hold up the start.
    Fd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) return error(errno, "open " + path);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return error(errno, "stat " + path);
    if (!S_ISREG(st.st_mode)) return {EINVAL, path + " is " + kind_of(st.st_mode)};
    if (static_cast<unsigned long long>(st.st_size) > limit)
        return {EFBIG, path + " is larger than " + std::to_string(limit) + " bytes"};
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return error(errno, "read " + path);
        if (n == 0) return {};
        // It may have grown since it was measured.
        if (bytes.size() + static_cast<std::size_t>(n) > limit)
            return {EFBIG, path + " is larger than " + std::to_string(limit) + " bytes"};
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

IoResult LinuxSaveOps::inspect(const std::string& path, FileFacts& facts) {
    // A link named bkt.ini stays a link: the file it leads to is the one saved.
    std::string at = path;
    struct stat st {};
    for (int hops = 0;; ++hops) {
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) return error(errno, "stat " + at);
            facts = FileFacts{at};
            return {};
        }
        if (!S_ISLNK(st.st_mode)) break;
        if (hops == 40) return error(ELOOP, "follow " + path);
        std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
        if (n < 0) return error(errno, "read link " + at);
        target.resize(static_cast<std::size_t>(n));
        at = (std::filesystem::path(at).parent_path() / target).string();
    }
    if (!S_ISREG(st.st_mode)) return {EINVAL, at + " is " + kind_of(st.st_mode)};
    facts = FileFacts{at, true, static_cast<unsigned>(st.st_mode & 07777),
                      static_cast<long>(st.st_uid), static_cast<long>(st.st_gid)};
    // Whoever could not have written the file in place must not replace it either.
    Fd probe(::open(at.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    if (probe.fd < 0) return error(errno, "open " + at + " for writing");
    return {};
}

IoResult LinuxSaveOps::write_new_file(const std::string& path, std::string_view bytes,
                                 const FileFacts& old) {
    // A new settings file gets the usual 0666 less the umask; a replacement
    // starts private and takes the old file's bits before anything is in it.
    Fd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   old.exists ? 0600 : 0666));
    if (file.fd < 0) return error(errno, "create " + path);
    if (old.exists) {
        struct stat st {};
        if (::fstat(file.fd, &st) != 0) return error(errno, "stat " + path);
        if ((static_cast<long>(st.st_uid) != old.uid || static_cast<long>(st.st_gid) != old.gid) &&
            ::fchown(file.fd, static_cast<uid_t>(old.uid), static_cast<gid_t>(old.gid)) != 0)
            return error(errno, "give " + path + " the owner of " + old.path);
        if (::fchmod(file.fd, static_cast<mode_t>(old.mode)) != 0)
            return error(errno, "chmod " + path);
    }
    const IoResult written = write_all(file.fd, bytes, path);
    if (!written.ok()) return written;
    return sync_and_close(file, path);
}

IoResult LinuxSaveOps::write_in_place(const std::string& path, std::string_view bytes) {
    Fd file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) return error(errno, "open " + path + " for writing");
    // Overwritten first and cut after, so a full disk shortens nothing already there.
    const IoResult written = write_all(file.fd, bytes, path);
    if (!written.ok()) return written;
    if (::ftruncate(file.fd, static_cast<off_t>(bytes.size())) != 0)
        return error(errno, "truncate " + path);
    return sync_and_close(file, path);
}

IoResult LinuxSaveOps::rename_file(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return error(errno, "rename " + from);
    return {};
}

void LinuxSaveOps::remove_file(const std::string& path) {
    ::unlink(path.c_str());
}

} // namespace bkt
