// SPDX-License-Identifier: GPL-3.0-or-later
// Path rules of the launcher and the entry dialog. Each rule is written once for
// a separator and a root, so the same code serves "/" paths and "C:\" paths.
#pragma once

#include <string>

namespace bkt {

struct PathStyle {
    char separator;
    std::string root; // the folder the dialogs fall back to
    // Windows also takes "/" between folders, and Qt's dialogs hand paths so.
    bool slash_too = false;
};

inline const PathStyle posix_style{'/', "/"};
inline const PathStyle windows_style{'\\', "C:\\", true};

// Removes characters with codes 0 to 32 at both ends.
std::string trim_blanks(const std::string& text);

// The launcher's start directory: `chosen` when set, else `path` up to its last
// separator (either one on Windows). A path without any separator gets none
// (empty) in the POSIX style, its first character in the Windows style.
std::string start_directory(const std::string& path, const std::string& chosen,
                            const PathStyle& style);

// The directory part of `path`, keeping its last separator; never cut shorter
// than the root.
std::string before_last_backslash(const std::string& path, const PathStyle& style);

// The folder the start-directory browser opens at, from the field's text.
std::string browse_start_folder(const std::string& field, const PathStyle& style);

// The field's text after the browser returned `chosen`.
std::string browse_result_folder(const std::string& chosen, const PathStyle& style);

// Shortens a path for a status line: "C:\...\Mail\Inbox".
std::string ShortenPath(const std::string& path, char separator, const std::string& ellipsis,
                        std::size_t max_length);

} // namespace bkt
