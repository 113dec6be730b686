// SPDX-License-Identifier: GPL-3.0-or-later
#include "pathrules.h"

#include <vector>

namespace bkt {

namespace {

// Without the cast, bytes above 127, as in UTF-8 letters, would be negative where char is signed
// and pass for blanks.
bool is_blank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

bool ends_with(const std::string& text, char c) {
    return !text.empty() && text.back() == c;
}

bool is_separator(char c, const PathStyle& style) {
    return c == style.separator || (style.slash_too && c == '/');
}

} // namespace

std::string trim_blanks(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_blank(text[begin]))
        ++begin;
    // The bound keeps an all-blank text from being read before its start: begin has already
    // reached end, and the result is empty.
    while (end > begin && is_blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string start_directory(const std::string& path, const std::string& chosen,
                            const PathStyle& style) {
    if (!chosen.empty()) return chosen;
    // Cutting a bare name down to its first letter names a folder that does
    // not exist; on POSIX such a program starts in our own working directory.
    if (style.separator == '/' && path.find('/') == std::string::npos) return {};
    std::string d = path;
    // Stopping at one character keeps back() valid. In the Windows style "C:\Apps\x.exe" gives
    // "C:\Apps\", separator kept, and a bare "prog" gives "p".
    while (d.size() >= 2 && !is_separator(d.back(), style))
        d.pop_back();
    return d;
}

std::string before_last_backslash(const std::string& path, const PathStyle& style) {
    std::string d = path;
    while (d.size() > style.root.size() && !is_separator(d.back(), style))
        d.pop_back();
    return d;
}

std::string browse_start_folder(const std::string& field, const PathStyle& style) {
    std::string d = trim_blanks(field);
    if (d.empty()) d = style.root;
    // The length test spares the root its own separator: "/usr/" becomes "/usr", but "/" and "C:\"
    // stay whole.
    if (d.size() > style.root.size() && ends_with(d, style.separator)) d.pop_back();
    // A bare drive ("C:") becomes its root; POSIX has no such name.
    if (d.size() < style.root.size() && !ends_with(d, style.separator))
        d.push_back(style.separator);
    return d;
}

std::string browse_result_folder(const std::string& chosen, const PathStyle& style) {
    std::string d = chosen;
    // An empty choice stays empty; with a separator added it would name the root on POSIX.
    if (!d.empty() && !ends_with(d, style.separator)) d.push_back(style.separator);
    return d;
}

std::string ShortenPath(const std::string& path, char separator, const std::string& ellipsis,
                        std::size_t max_length) {
    // Lengths here are counted in bytes, not in characters on screen.
    if (path.size() <= max_length) return path;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t sep = path.find(separator, start);
        if (sep == std::string::npos) {
            parts.push_back(path.substr(start));
            break;
        }
        parts.push_back(path.substr(start, sep - start));
        start = sep + 1;
    }
    // With fewer than three parts there is no folder between the first and the last to replace. In
    // an absolute POSIX path the first part is empty, which is how join puts the leading slash
    // back.
    if (parts.size() < 3) return path;
    parts[1] = ellipsis;
    auto join = [&parts, separator] {
        std::string out = parts[0];
        for (std::size_t i = 1; i < parts.size(); ++i) {
            out += separator;
            out += parts[i];
        }
        return out;
    };
    std::string joined = join();
    // Folders go from the left, right after the ellipsis. With a limit of 18,
    // "C:\Data\Old\Mail\Inbox" first becomes "C:\...\Old\Mail\Inbox" (21), then
    // "C:\...\Mail\Inbox" (17). Three parts always remain, so a long last name can still exceed
    // the limit.
    while (joined.size() > max_length && parts.size() > 3) {
        parts.erase(parts.begin() + 2);
        joined = join();
    }
    return joined;
}

} // namespace bkt
