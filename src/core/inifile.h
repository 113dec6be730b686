// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file "bkt.ini": its line rules, its keys and its exact bytes.
// It looks like an INI file but is read by its own rules, not by an INI parser.
#pragma once

#include "prgtable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bkt {

// The two options live as menu check marks; the file code works on a copy.
struct IniOptions {
    bool exit_on_connect = true;
    bool animated_trayicon = true;
    // Whether a failed start is told by a notification; written only when on.
    bool notify_failures = false;
};

// A settings file larger than this is no settings file; it is left unread.
inline constexpr std::size_t ini_size_limit = 16 * 1024 * 1024;

// One step of a read or a save: `error` is 0 or the system's error number,
// `reason` says what failed in words for the log.
struct IoResult {
    int error = 0;
    std::string reason;
    bool ok() const { return error == 0; }
};

// What lies at the settings file's name when a save looks at it, its links followed.
struct FileFacts {
    std::string path; // where the links lead, for messages
    std::string name; // its name in the folder the save holds
    bool exists = false;
    unsigned mode = 0; // permission bits
    long uid = -1;
    long gid = -1;
    // Which file it is, so that another one put at its name is noticed.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// The system calls a read and a save are made of. Each platform has its own;
// tests put faults into any of them. A save holds the folder of the file it
// replaces from `hold_folder` to `release_folder`, and every step between
// works in that folder by name, so a folder of the path that is swapped
// meanwhile redirects nothing.
class FileOps {
public:
    virtual ~FileOps() = default;
    // The whole file, never blocking: ENOENT when it is missing; a failure when it is
    // not a regular file, larger than `limit` or not readable to its end.
    virtual IoResult read_file(const std::string& path, std::size_t limit, std::string& bytes) = 0;
    // Makes the missing folders of `path`, follows its links to the end, holds
    // the folder where they end and says what lies there; a failure when the
    // file exists but is no regular file or cannot be opened for writing.
    virtual IoResult hold_folder(const std::string& path, FileFacts& facts) = 0;
    // A name for the `attempt`th try of a temporary file, made from `base`.
    virtual std::string temp_name(const std::string& base, unsigned attempt);
    // Creates `name` (EEXIST if the name is taken, even by a link), writes and
    // syncs it; it gets `old`'s permission bits and owner, or the usual ones
    // for a new file.
    virtual IoResult write_new_file(const std::string& name, std::string_view bytes,
                                    const FileFacts& old) = 0;
    // Renames `from` over `to`, then syncs the folder.
    virtual IoResult rename_file(const std::string& from, const std::string& to) = 0;
    virtual void remove_file(const std::string& name) = 0;
    // A write in place: opens the file that was checked, never blocking, never
    // through a link and only while it is the same file; says how long it is.
    virtual IoResult open_in_place(const FileFacts& checked, std::uint64_t& size) = 0;
    // Takes the room for `length` bytes without changing what the file holds.
    virtual IoResult reserve(std::uint64_t length) = 0;
    // Writes `bytes` over the start of the file and syncs it.
    virtual IoResult overwrite(std::string_view bytes) = 0;
    // Cuts the file to `length` bytes and syncs it.
    virtual IoResult cut(std::uint64_t length) = 0;
    // Lets go of the folder and of the file open in it.
    virtual void release_folder() = 0;
};

// What became of a load or a save.
struct IniResult {
    enum class Outcome {
        done,
        missing,   // load: no file yet; the defaults hold
        failed,    // load: the defaults hold; save: the old file is as it was
        skipped,   // save: the file is kept as found, see SettingsFile
        too_large, // save: the text would be more than a load accepts; the old file stays
    };
    Outcome outcome = Outcome::done;
    std::string reason;
};

// Appends the entries of `bytes` to `table` and sets the options the file names.
void ini_parse(std::string_view bytes, ProgramTable& table, IniOptions& options);
// CR, LF and Ctrl-Z are left out of names and values: each would end a line
// or the file when read back. A delay outside 0 .. MAX_DELAY_S is written as
// the nearest end, since the reader takes it for none.
std::string ini_format(const ProgramTable& table, const IniOptions& options);

// A file that cannot be read completely changes nothing. A save that cannot
// complete, or whose text the next load would refuse as too large, leaves the
// previous file as it was.
IniResult ini_load_file(const std::string& path, ProgramTable& table, IniOptions& options,
                        FileOps& ops);
IniResult ini_save_file(const std::string& path, const ProgramTable& table,
                        const IniOptions& options, FileOps& ops);

// The settings file of one run. When it exists but could not be read, no save
// of the run replaces it: the list in it may still be the user's only copy.
class SettingsFile {
public:
    // `starting_list` is read instead while `path` does not exist yet. Without
    // `ops` there is no file: nothing is read and nothing saved.
    explicit SettingsFile(std::string path = {}, std::string starting_list = {},
                          FileOps* ops = nullptr);

    IniResult load(ProgramTable& table, IniOptions& options);
    IniResult save(const ProgramTable& table, const IniOptions& options);

    const std::string& path() const { return FPath; }
    // The file that `load` read, or tried to.
    const std::string& read_from() const { return FReadFrom; }
    bool keeps_file() const { return FKeep; }

private:
    std::string FPath;
    std::string FStartingList;
    std::string FReadFrom;
    FileOps* FOps;
    bool FKeep = false;
};

} // namespace bkt

std::string boo2str(bool value);
bool str2boo(const std::string& text);
std::string ini_key(const std::string& line);
std::string ini_value(const std::string& line);
