// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/file_ops_windows.h"

#include "platform/windows/text_windows.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <windows.h>

namespace bkt {

namespace {

// Reads and saves files through Win32 calls and turns their failures into an errno number with a
// readable message. A save begins with hold_folder, which opens the target's folder, describes the
// file found there and keeps the folder's path for the calls that take a bare name. From there
// write_new_file and rename_file can replace the file whole, or open_in_place, reserve, overwrite
// and cut change it where it lies. Those last three work on the handle that open_in_place leaves
// in FFile; release_folder closes file and folder alike.
int errno_of(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    // A file that another program holds open or locked is reported like one the user may not
    // touch.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    default:
        return EIO;
    }
}

// The system's text tends to end in a period and a line break; both are cut so that it fits into a
// longer message. Where the system has no text for the code, the number stands in, such as "error
// 5".
IoResult error(const std::string& what, DWORD code = GetLastError()) {
    char text[256] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.'))
        text[--n] = '\0';
    return {errno_of(code), what + ": " + (n > 0 ? text : "error " + std::to_string(code))};
}

// Closes on every path out.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (valid()) CloseHandle(h);
    }
    bool valid() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    // Hands the handle to the caller, who must close it from then on; the destructor finds
    // INVALID_HANDLE_VALUE and closes nothing.
    HANDLE take() {
        const HANDLE taken = h;
        h = INVALID_HANDLE_VALUE;
        return taken;
    }
};

IoResult write_all(HANDLE file, std::string_view bytes, const std::string& path) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return error("seek " + path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // At most 1 MiB goes out per call, which also keeps the count within a DWORD: 2.5 MiB
        // takes pieces of 1, 1 and 0.5 MiB. The loop moves on by what was really written, so a
        // short write is continued, not lost.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr))
            return error("write " + path);
        if (written == 0) return error("write " + path, ERROR_HANDLE_DISK_FULL);
        done += written;
    }
    // Written bytes may still sit in the system's cache; only after the flush is success reported.
    if (!FlushFileBuffers(file)) return error("flush " + path);
    return {};
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

WindowsFileOps::~WindowsFileOps() {
    release_folder();
}

IoResult WindowsFileOps::read_file(const std::string& path, std::size_t limit, std::string& bytes) {
    const DWORD attributes = GetFileAttributesW(wide_text(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return error("open " + path);
    // Asked before opening, because CreateFileW without FILE_FLAG_BACKUP_SEMANTICS refuses a
    // directory with an access error that would hide the real reason.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {EINVAL, path + " is a directory"};
    Handle file(CreateFileW(wide_text(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return error("open " + path);
    if (GetFileType(file.h) != FILE_TYPE_DISK) return {EINVAL, path + " is no regular file"};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.h, &size)) return error("size of " + path);
    if (static_cast<unsigned long long>(size.QuadPart) > limit)
        return {EFBIG, path + " is larger than " + std::to_string(limit) + " bytes"};
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.h, buffer, sizeof buffer, &n, nullptr)) return error("read " + path);
        if (n == 0) return {};
        // Writers are let in while this reads, so the file can outgrow the size checked above; the
        // limit is kept for each piece too. A file of exactly `limit` bytes passes.
        if (bytes.size() + n > limit)
            return {EFBIG, path + " is larger than " + std::to_string(limit) + " bytes"};
        bytes.append(buffer, n);
    }
}

IoResult WindowsFileOps::hold_folder(const std::string& path, FileFacts& facts) {
    release_folder();
    std::error_code ec;
    const std::filesystem::path file(wide_text(path));
    // A failure here is not looked at: if the folder is still missing, opening it below reports
    // that.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

    std::size_t cut = path.size();
    while (cut > 0 && !is_separator(path[cut - 1]))
        --cut;
    const std::string name = path.substr(cut);
    if (name.empty()) return {EISDIR, path + " is a directory"};
    const std::string folder = cut == 0 ? ".\\" : path.substr(0, cut);
    // Not shared for deletion: nobody renames the folder while it is held.
    Handle held(CreateFileW(wide_text(folder).c_str(), FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!held.valid()) return error("open the folder of " + path);
    const std::string at = folder + name;
    facts = FileFacts{at, name};
    const DWORD attributes = GetFileAttributesW(wide_text(at).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        // A file that does not exist yet is no failure: the folder is still held, and facts.exists
        // is not set.
        if (code != ERROR_FILE_NOT_FOUND) return error("look at " + at, code);
    } else {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {EINVAL, at + " is a directory"};
        // Whoever could not have written the file in place must not replace it either.
        Handle probe(CreateFileW(wide_text(at).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.valid()) return error("open " + at + " for writing");
        if (GetFileType(probe.h) != FILE_TYPE_DISK) return {EINVAL, at + " is no regular file"};
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(probe.h, &info)) return error("look at " + at);
        facts.exists = true;
        facts.mode = 0666;
        facts.device = info.dwVolumeSerialNumber;
        // Volume serial number and file index together identify the file, whatever its name;
        // open_in_place compares them later. High part 1 and low part 2 give 0x100000002.
        facts.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    }
    // Kept only once each check has passed; on the earlier returns `held` closes the folder again.
    FFolder = held.take();
    FFolderPath = folder;
    return {};
}

IoResult WindowsFileOps::write_new_file(const std::string& name, std::string_view bytes,
                                        const FileFacts&) {
    const std::string at = FFolderPath + name;
    // The new file takes the folder's access rules, as the old one did.
    Handle file(CreateFileW(wide_text(at).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    // CREATE_NEW refuses a name already taken, so an existing file is never overwritten here, and
    // the caller gets EEXIST.
    if (!file.valid()) return error("create " + at);
    return write_all(file.h, bytes, at);
}

IoResult WindowsFileOps::rename_file(const std::string& from, const std::string& to) {
    const std::string source = FFolderPath + from;
    const std::string target = FFolderPath + to;
    // Both names lie in the held folder, so this is a rename within it and no copy.
    // MOVEFILE_WRITE_THROUGH returns only when the move is on the disk.
    if (!MoveFileExW(wide_text(source).c_str(), wide_text(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return error("rename " + source + " to " + target);
    return {};
}

void WindowsFileOps::remove_file(const std::string& name) {
    DeleteFileW(wide_text(FFolderPath + name).c_str());
}

IoResult WindowsFileOps::open_in_place(const FileFacts& checked, std::uint64_t& size) {
    Handle file(CreateFileW(wide_text(checked.path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return error("open " + checked.path + " for writing");
    if (GetFileType(file.h) != FILE_TYPE_DISK)
        return {EINVAL, checked.path + " is no regular file"};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.h, &info)) return error("look at " + checked.path);
    const std::uint64_t index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    // The path may lead to another file than the one hold_folder looked at; writing there would
    // destroy contents nobody checked.
    if (info.dwVolumeSerialNumber != checked.device || index != checked.inode)
        return {EBUSY, checked.path + " was replaced meanwhile"};
    size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    FFile = file.take();
    FFilePath = checked.path;
    return {};
}

IoResult WindowsFileOps::reserve(std::uint64_t length) {
    // The room is taken without moving the end of the file.
    FILE_ALLOCATION_INFO room{};
    // Used before overwrite, this lets a full disk show as ENOSPC while the old bytes are still
    // whole.
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFileInformationByHandle(FFile, FileAllocationInfo, &room, sizeof room))
        return error("reserve " + std::to_string(length) + " bytes for " + FFilePath);
    return {};
}

IoResult WindowsFileOps::overwrite(std::string_view bytes) {
    // Starts at the first byte and leaves the end where it was: 300 bytes over a file of 500 keep
    // the old last 200 until cut(300).
    return write_all(FFile, bytes, FFilePath);
}

IoResult WindowsFileOps::cut(std::uint64_t length) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(length);
    // SetEndOfFile cuts at the file pointer, so the pointer has to be moved first.
    if (!SetFilePointerEx(FFile, end, nullptr, FILE_BEGIN) || !SetEndOfFile(FFile))
        return error("truncate " + FFilePath);
    if (!FlushFileBuffers(FFile)) return error("flush " + FFilePath);
    return {};
}

void WindowsFileOps::release_folder() {
    if (FFile) CloseHandle(FFile);
    if (FFolder) CloseHandle(FFolder);
    // Cleared handles make a second call harmless, as when the destructor follows an earlier
    // release.
    FFile = nullptr;
    FFolder = nullptr;
    FFolderPath.clear();
    FFilePath.clear();
}

} // namespace bkt
