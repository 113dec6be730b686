// SPDX-License-Identifier: GPL-3.0-or-later
#include "inifile.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <random>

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

// Plain ASCII digits within 0 .. MAX_DELAY_S; anything else is no delay.
int read_delay(const std::string& text) {
    if (text.empty()) return 0;
    int seconds = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        seconds = seconds * 10 + (c - '0');
        // Stopped here, so a long run of digits cannot overflow.
        if (seconds > MAX_DELAY_S) return 0;
    }
    return seconds;
}

void apply_line(const std::string& line, ProgramTable& table, IniOptions& options) {
    if (line.size() < 3 || line.front() == ';') return;
    if (line.front() == '[' && line.back() == ']') {
        table.append({line.substr(1, line.size() - 2), "", "", "", true});
    }
    // Keys after a header that found the table full act on the 1024th entry,
    // as every entry key acts on the table's last entry.
    const std::string key = ini_key(line);
    const std::string value = ini_value(line);
    if (key == "Csatlakozaskor kilepes")
        options.exit_on_connect = str2boo(value);
    else if (key == "Animalt ikon a talcan")
        options.animated_trayicon = str2boo(value);
    else if (key == "Ertesites")
        options.notify_failures = value == "1";
    else if (table.count() > 0) {
        ARRAY_RUN_PRGS_TYPE& last = table[table.count() - 1];
        if (key == "Fajl")
            last.path = value;
        else if (key == "Parancsok")
            last.comm = value;
        else if (key == "Konyvtar")
            last.work = value;
        else if (key == "Futtatas")
            last.run = str2boo(value);
        // Unlike Futtatas, only "1" is on: a stray value leaves the entry to
        // links coming up, as it was before the key existed.
        else if (key == "Bontaskor")
            last.on_disconnect = value == "1";
        else if (key == "Kapcsolat")
            last.link = value;
        else if (key == "Kesleltetes")
            last.delay_s = read_delay(value);
    }
}

} // namespace

void ini_parse(std::string_view bytes, ProgramTable& table, IniOptions& options) {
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
            apply_line(line, table, options);
            line.clear();
            pending = false;
            continue;
        }
        line.push_back(c);
        pending = true;
    }
    if (pending) apply_line(line, table, options);
}

namespace {

// Each of these bytes would end a line, or the file, when read back.
std::string one_line(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != '\r' && c != '\n' && c != 26) out.push_back(c);
    return out;
}

IniResult failed(std::string reason) {
    return {IniResult::Outcome::failed, std::move(reason)};
}

// The reasons a temporary file could not be made that leave writing in place.
bool refused(int error) {
    return error == EACCES || error == EPERM || error == ENAMETOOLONG;
}

// The temporary files of a name too long to make one from.
const std::string short_base = "bkt";

// Comment lines, `length` bytes of them; the reader skips every one.
std::string skipped_lines(std::size_t length) {
    std::string out;
    out.reserve(length);
    while (length > 0) {
        const std::size_t n = std::min<std::size_t>(length, 64);
        out.append(n < 3 ? n : n - 2, ';');
        if (n >= 3) out += "\r\n";
        length -= n;
    }
    return out;
}

// Overwrites the file itself, only where that cannot tear the list: the room
// is taken before the first byte changes, and until the final cut the file
// is never shorter than before, so a crash between write and cut leaves the
// whole new list followed by comment lines, never by old entries.
IniResult write_in_place(FileOps& ops, const FileFacts& old, const std::string& bytes) {
    std::uint64_t size = 0;
    const IoResult opened = ops.open_in_place(old, size);
    if (!opened.ok()) return failed(opened.reason);
    if (size > ini_size_limit) return failed(old.path + " has grown past the size cap");
    std::string text = bytes;
    if (size > text.size()) text += skipped_lines(static_cast<std::size_t>(size) - text.size());
    const IoResult reserved = ops.reserve(text.size());
    if (!reserved.ok()) return failed(reserved.reason);
    const IoResult written = ops.overwrite(text);
    if (!written.ok()) return failed(written.reason);
    const IoResult cut = ops.cut(bytes.size());
    if (!cut.ok()) return failed(cut.reason);
    return {};
}

} // namespace

std::string FileOps::temp_name(const std::string& base, unsigned) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string name = "." + base + ".";
    for (int i = 0; i < 8; ++i)
        name += letters[pick(random)];
    return name;
}

std::string ini_format(const ProgramTable& table, const IniOptions& options) {
    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += "\r\n";
    };
    line("Csatlakozaskor kilepes=" + boo2str(options.exit_on_connect));
    line("Animalt ikon a talcan=" + boo2str(options.animated_trayicon));
    // Only when on, so that a file without it is written as before.
    if (options.notify_failures) line("Ertesites=1");
    for (const ARRAY_RUN_PRGS_TYPE& e : table) {
        line("");
        line("[" + one_line(e.name) + "]");
        line("Fajl=" + one_line(e.path));
        line("Parancsok=" + one_line(e.comm));
        line("Konyvtar=" + one_line(e.work));
        line("Futtatas=" + boo2str(e.run));
        // Only what differs from the defaults, so that a list using none of
        // these is written as before.
        if (e.on_disconnect) line("Bontaskor=1");
        const std::string link = one_line(e.link);
        if (!link.empty()) line("Kapcsolat=" + link);
        const int delay = std::clamp(e.delay_s, 0, MAX_DELAY_S);
        if (delay != 0) line("Kesleltetes=" + std::to_string(delay));
    }
    return out;
}

IniResult ini_load_file(const std::string& path, ProgramTable& table, IniOptions& options,
                        FileOps& ops) {
    try {
        std::string bytes;
        const IoResult read = ops.read_file(path, ini_size_limit, bytes);
        if (read.error == ENOENT) return {IniResult::Outcome::missing, read.reason};
        // Part of a list is not the list: what was read is left unused.
        if (!read.ok()) return failed(read.reason);
        ini_parse(bytes, table, options);
        return {};
    } catch (const std::exception& e) {
        return failed(e.what());
    }
}

IniResult ini_save_file(const std::string& path, const ProgramTable& table,
                        const IniOptions& options, FileOps& ops) {
    // Every way out lets go of the folder.
    struct Release {
        FileOps& ops;
        ~Release() { ops.release_folder(); }
    } release{ops};
    try {
        const std::string bytes = ini_format(table, options);
        // Written, it would read back as no list at all.
        if (bytes.size() > ini_size_limit)
            return {IniResult::Outcome::too_large, "the list is " + std::to_string(bytes.size()) +
                                                       " bytes as text, more than " +
                                                       std::to_string(ini_size_limit)};
        FileFacts old;
        const IoResult found = ops.hold_folder(path, old);
        if (!found.ok()) return failed(found.reason);
        // Written beside the target and renamed over it, so a full disk or a
        // crash during the save never leaves the user's list shortened.
        constexpr unsigned attempts = 100;
        std::string base = old.name;
        for (unsigned attempt = 0; attempt < attempts; ++attempt) {
            const std::string temp = ops.temp_name(base, attempt);
            const IoResult written = ops.write_new_file(temp, bytes, old);
            if (written.error == EEXIST) continue;
            if (written.error == ENAMETOOLONG && base != short_base) {
                base = short_base;
                continue;
            }
            if (written.ok()) {
                const IoResult renamed = ops.rename_file(temp, old.name);
                if (renamed.ok()) return {};
                ops.remove_file(temp);
                return failed(renamed.reason);
            }
            ops.remove_file(temp);
            // A folder the user may not write in, or a file that would change
            // hands: the file itself is written, as it can be.
            if (old.exists && refused(written.error)) return write_in_place(ops, old, bytes);
            return failed(written.reason);
        }
        return failed("no free name for a temporary file beside " + old.path);
    } catch (const std::exception& e) {
        return failed(e.what());
    }
}

SettingsFile::SettingsFile(std::string path, std::string starting_list, FileOps* ops)
    : FPath(std::move(path)), FStartingList(std::move(starting_list)), FOps(ops) {}

IniResult SettingsFile::load(ProgramTable& table, IniOptions& options) {
    FReadFrom = FPath;
    if (!FOps) {
        FKeep = true;
        return failed("no settings file on this platform");
    }
    const IniResult own = ini_load_file(FPath, table, options, *FOps);
    FKeep = own.outcome == IniResult::Outcome::failed;
    if (own.outcome != IniResult::Outcome::missing || FStartingList.empty() ||
        FStartingList == FPath)
        return own;
    // Saves still go to `FPath`, so this file is never replaced.
    FReadFrom = FStartingList;
    return ini_load_file(FStartingList, table, options, *FOps);
}

IniResult SettingsFile::save(const ProgramTable& table, const IniOptions& options) {
    if (FKeep) return {IniResult::Outcome::skipped, "it could not be read at start-up"};
    return ini_save_file(FPath, table, options, *FOps);
}

} // namespace bkt
