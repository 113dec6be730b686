// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/file_ops_linux.h"

#include "platform/linux/posix_calls.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace bkt {

namespace {

IoResult error(int code, const std::string& what) {
    return {code, what + ": " + error_text(code)};
}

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
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return error(n < 0 ? errno : EIO, "write " + path);
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// A link's whole target: the size a link reports can be wrong (those in /proc).
IoResult read_link(int folder, const std::string& name, const std::string& path,
                   std::string& target) {
    target.assign(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (n < 0) return error(errno, "read link " + path);
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return {};
        }
        target.resize(target.size() * 2);
    }
}

// "a/b/c" is folder "a/b" and name "c"; "/c" is folder "/"; "c" has no folder.
void split(const std::string& path, std::string& folder, std::string& name) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

bool same_file(const struct stat& st, const FileFacts& facts) {
    return static_cast<std::uint64_t>(st.st_dev) == facts.device &&
           static_cast<std::uint64_t>(st.st_ino) == facts.inode;
}

} // namespace

LinuxFileOps::~LinuxFileOps() {
    release_folder();
}

IoResult LinuxFileOps::read_file(const std::string& path, std::size_t limit, std::string& bytes) {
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

IoResult LinuxFileOps::hold_folder(const std::string& path, FileFacts& facts) {
    release_folder();
    std::error_code ec;
    const std::filesystem::path file(path);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

    // Each link is followed from the folder that holds it, by descriptor, so
    // what is found is where the save goes. A link named bkt.ini stays a link.
    std::string shown = path;
    std::string folder_path;
    std::string name;
    split(path, folder_path, name);
    Fd folder(::open(folder_path.empty() ? "." : folder_path.c_str(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0) return error(errno, "open the folder of " + path);
    struct stat st {};
    for (int hops = 0;; ++hops) {
        if (name.empty() || name == "." || name == "..") return {EISDIR, shown + " is a directory"};
        if (::fstatat(folder.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return error(errno, "stat " + shown);
            facts = FileFacts{shown, name};
            FFolder = folder.take();
            return {};
        }
        if (!S_ISLNK(st.st_mode)) break;
        if (hops == 40) return error(ELOOP, "follow " + path);
        std::string target;
        const IoResult read = read_link(folder.fd, name, shown, target);
        if (!read.ok()) return read;
        std::string shown_folder;
        std::string shown_name;
        split(shown, shown_folder, shown_name);
        shown =
            target.front() == '/' || shown_folder.empty() ? target : shown_folder + "/" + target;
        split(target, folder_path, name);
        if (!folder_path.empty()) {
            // An absolute target ignores the folder it is opened from.
            const int next =
                ::openat(folder.fd, folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (next < 0) return error(errno, "open the folder of " + shown);
            folder.reset(next);
        }
    }
    if (!S_ISREG(st.st_mode)) return {EINVAL, shown + " is " + kind_of(st.st_mode)};
    facts = FileFacts{shown,
                      name,
                      true,
                      static_cast<unsigned>(st.st_mode & 07777),
                      static_cast<long>(st.st_uid),
                      static_cast<long>(st.st_gid),
                      static_cast<std::uint64_t>(st.st_dev),
                      static_cast<std::uint64_t>(st.st_ino)};
    // Whoever could not have written the file in place must not replace it either.
    Fd probe(::openat(folder.fd, name.c_str(),
                      O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
    if (probe.fd < 0) return error(errno, "open " + shown + " for writing");
    if (::fstat(probe.fd, &st) != 0) return error(errno, "stat " + shown);
    if (!S_ISREG(st.st_mode) || !same_file(st, facts))
        return {EBUSY, shown + " was replaced meanwhile"};
    FFolder = folder.take();
    return {};
}

IoResult LinuxFileOps::write_new_file(const std::string& name, std::string_view bytes,
                                      const FileFacts& old) {
    // A new settings file gets the usual 0666 less the umask; a replacement
    // starts private and takes the old file's bits before anything is in it.
    Fd file(::openat(FFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     old.exists ? 0600 : 0666));
    if (file.fd < 0) return error(errno, "create " + name + " beside " + old.path);
    if (old.exists) {
        struct stat st {};
        if (::fstat(file.fd, &st) != 0) return error(errno, "stat " + name);
        if ((static_cast<long>(st.st_uid) != old.uid || static_cast<long>(st.st_gid) != old.gid) &&
            ::fchown(file.fd, static_cast<uid_t>(old.uid), static_cast<gid_t>(old.gid)) != 0)
            return error(errno, "give " + name + " the owner of " + old.path);
        if (::fchmod(file.fd, static_cast<mode_t>(old.mode)) != 0)
            return error(errno, "chmod " + name);
    }
    const IoResult written = write_all(file.fd, bytes, name);
    if (!written.ok()) return written;
    // The rename must not make the name point at data still in flight.
    if (::fsync(file.fd) != 0) return error(errno, "fsync " + name);
    if (file.release() != 0) return error(errno, "close " + name);
    return {};
}

IoResult LinuxFileOps::rename_file(const std::string& from, const std::string& to) {
    if (::renameat(FFolder, from.c_str(), FFolder, to.c_str()) != 0)
        return error(errno, "rename " + from + " to " + to);
    // The new name itself must survive a crash too.
    if (::fsync(FFolder) != 0) return error(errno, "fsync the folder of " + to);
    return {};
}

void LinuxFileOps::remove_file(const std::string& name) {
    ::unlinkat(FFolder, name.c_str(), 0);
}

IoResult LinuxFileOps::open_in_place(const FileFacts& checked, std::uint64_t& size) {
    // Neither a FIFO nor a link swapped in at the name since the check may
    // hold up the save or take the list.
    Fd file(::openat(FFolder, checked.name.c_str(),
                     O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) return error(errno, "open " + checked.path + " for writing");
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return error(errno, "stat " + checked.path);
    if (!S_ISREG(st.st_mode)) return {EINVAL, checked.path + " is " + kind_of(st.st_mode)};
    if (!same_file(st, checked)) return {EBUSY, checked.path + " was replaced meanwhile"};
    size = static_cast<std::uint64_t>(st.st_size);
    FFile = file.take();
    FFilePath = checked.path;
    return {};
}

IoResult LinuxFileOps::reserve(std::uint64_t length) {
    // The blocks are taken beyond the end without moving it, so the file
    // reads as before whatever happens here.
    if (length == 0) return {};
    int rc;
    do
        rc = ::fallocate(FFile, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length));
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return error(errno, "reserve " + std::to_string(length) + " bytes for " + FFilePath);
    return {};
}

IoResult LinuxFileOps::overwrite(std::string_view bytes) {
    const IoResult written = write_all(FFile, bytes, FFilePath);
    if (!written.ok()) return written;
    // On disk before the cut, or a crash could keep the cut and lose the text.
    if (::fsync(FFile) != 0) return error(errno, "fsync " + FFilePath);
    return {};
}

IoResult LinuxFileOps::cut(std::uint64_t length) {
    if (::ftruncate(FFile, static_cast<off_t>(length)) != 0)
        return error(errno, "truncate " + FFilePath);
    if (::fsync(FFile) != 0) return error(errno, "fsync " + FFilePath);
    return {};
}

void LinuxFileOps::release_folder() {
    if (FFile >= 0) ::close(FFile);
    if (FFolder >= 0) ::close(FFolder);
    FFile = -1;
    FFolder = -1;
    FFilePath.clear();
}

} // namespace bkt
