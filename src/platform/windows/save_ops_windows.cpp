// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windows/save_ops_windows.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bkt {

namespace {

// Carries out reads, checks, writes, renames and removals by path, through standard streams and
// filesystem calls. Nothing stays open between calls, so they share no state. Most failures are
// built here from an errno code and its text; a default IoResult means success.
IoResult error(int code, const std::string& what) {
    return {code, what + ": " + std::strerror(code)};
}

} // namespace

IoResult WindowsSaveOps::read_file(const std::string& path, std::size_t limit, std::string& bytes) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return error(ENOENT, "open " + path);
    if (!std::filesystem::is_regular_file(status)) return {EINVAL, path + " is no regular file"};
    // A file of exactly limit bytes is still read; one byte more gives EFBIG before bytes is
    // touched.
    if (std::filesystem::file_size(path, ec) > limit) return error(EFBIG, "read " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in) return error(EACCES, "open " + path);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return error(EIO, "read " + path);
    return {};
}

IoResult WindowsSaveOps::inspect(const std::string& path, FileFacts& facts) {
    std::error_code ec;
    facts.path = path;
    facts.exists = std::filesystem::exists(path, ec);
    if (facts.exists && !std::filesystem::is_regular_file(path, ec))
        return {EINVAL, path + " is no regular file"};
    // A missing file is no failure here: the result is success with facts.exists false.
    return {};
}

IoResult WindowsSaveOps::write_new_file(const std::string& path, std::string_view bytes,
                                 const FileFacts&) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return error(EEXIST, "create " + path);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // A failed open, write or closing flush leaves the stream in a failed state, so this one test
    // after close() covers all three.
    return out ? IoResult{} : error(EIO, "write " + path);
}

IoResult WindowsSaveOps::write_in_place(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out ? IoResult{} : error(EIO, "write " + path);
}

IoResult WindowsSaveOps::rename_file(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    // The code comes from the error_code, not from errno, so its text must come from ec.message()
    // rather than strerror.
    return ec ? IoResult{ec.value(), "rename " + from + ": " + ec.message()} : IoResult{};
}

void WindowsSaveOps::remove_file(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

} // namespace bkt
