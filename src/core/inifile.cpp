// SPDX-License-Identifier: GPL-3.0-or-later
#include "inifile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

std::string boo2str(bool value) {
    return value ? "1" : "0";
}

bool str2boo(const std::string& text) {
    return text != "0";
}

std::string ini_key(const std::string& line) {
    const auto eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string ini_value(const std::string& line) {
    const auto eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

namespace bkt {

namespace {

void apply_line(const std::string& line, ARRAY_RUN_PRGS_TYPE* table, int& count,
                IniOptions& options) {
    if (line.size() < 3 || line.front() == ';') return;
    if (line.front() == '[' && line.back() == ']') {
        if (count < MAX_PRGS) {
            table[count] = ARRAY_RUN_PRGS_TYPE{line.substr(1, line.size() - 2), "", "", "", true};
            ++count;
        }
    }
    // Keys after a header that found the table full act on the 1024th entry,
    // as every entry key acts on the table's last entry.
    const std::string key = ini_key(line);
    const std::string value = ini_value(line);
    if (key == "Csatlakozaskor kilepes")
        options.exit_on_connect = str2boo(value);
    else if (key == "Animalt ikon a talcan")
        options.animated_trayicon = str2boo(value);
    else if (count > 0) {
        ARRAY_RUN_PRGS_TYPE& last = table[count - 1];
        if (key == "Fajl")
            last.path = value;
        else if (key == "Parancsok")
            last.comm = value;
        else if (key == "Konyvtar")
            last.work = value;
        else if (key == "Futtatas")
            last.run = str2boo(value);
    }
}

} // namespace

void ini_parse(std::string_view bytes, ARRAY_RUN_PRGS_TYPE* table, int& count,
               IniOptions& options) {
    std::string line;
    bool pending = false; // a line has begun, or the previous ended with CR
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == 26) // Ctrl-Z ends the file; the text before it is still a line
            break;
        if (c == '\r' || c == '\n') {
            // A lone LF ends a line too, so a file saved by a Linux editor
            // does not collapse into one line (and lose every entry on save).
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            apply_line(line, table, count, options);
            line.clear();
            pending = false;
            continue;
        }
        line.push_back(c);
        pending = true;
    }
    if (pending) apply_line(line, table, count, options);
}

std::string ini_format(const ARRAY_RUN_PRGS_TYPE* table, int count, const IniOptions& options) {
    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += "\r\n";
    };
    line("Csatlakozaskor kilepes=" + boo2str(options.exit_on_connect));
    line("Animalt ikon a talcan=" + boo2str(options.animated_trayicon));
    for (int i = 0; i < count; ++i) {
        const ARRAY_RUN_PRGS_TYPE& e = table[i];
        line("");
        line("[" + e.name + "]");
        line("Fajl=" + e.path);
        line("Parancsok=" + e.comm);
        line("Konyvtar=" + e.work);
        line("Futtatas=" + boo2str(e.run));
    }
    return out;
}

void ini_load_file(const std::string& path, ARRAY_RUN_PRGS_TYPE* table, int& count,
                   IniOptions& options) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read error part-way keeps what was read before it.
    ini_parse(bytes, table, count, options);
}

bool SaveOps::write_file(const std::string& path, std::string_view bytes) {
#if defined(_WIN32)
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // The rename must not make the new name point at data still in flight.
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
#endif
}

bool SaveOps::rename_file(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return !ec;
}

void SaveOps::remove_file(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

void ini_save_file(const std::string& path, const ARRAY_RUN_PRGS_TYPE* table, int count,
                   const IniOptions& options, SaveOps& ops) {
    // Written beside the target and renamed over it, so a full disk or a crash
    // during the save never leaves the user's list shortened.
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    const std::string temp = path + ".tmp";
    if (!ops.write_file(temp, ini_format(table, count, options)) || !ops.rename_file(temp, path))
        ops.remove_file(temp);
}

void ini_save_file(const std::string& path, const ARRAY_RUN_PRGS_TYPE* table, int count,
                   const IniOptions& options) {
    SaveOps ops;
    ini_save_file(path, table, count, options, ops);
}

} // namespace bkt
