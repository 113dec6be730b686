// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/autostart.h"

#include "core/codepage.h"

namespace bkt {

namespace {

// Reads and writes the text of desktop autostart entries, and works out from such texts whether a
// program starts at login. autostarts picks the entry that counts and has autostart_entry_on judge
// it; autostart_change judges the system's entry the same way to choose between removing the
// user's own and writing one with user_entry. That text takes exec as it comes, so it must already
// be escaped, as desktop_exec returns it. The functions keep no state and touch no files.
constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A carriage return goes too, so an entry with CRLF line ends still matches "true" and
    // "[Desktop Entry]".
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string user_entry(const std::string& exec, bool hidden) {
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Bokarti\n"
                       "Comment=Starts the programs of your list when the dial-up connection "
                       "comes up\n"
                       "Comment[hu]=Elindítja a listádban kijelölt programokat, amikor létrejön "
                       "a betárcsázós kapcsolat\n"
                       "Exec=" +
                       exec +
                       "\n"
                       "Icon=bkt\n"
                       "Terminal=false\n"
                       // The panel first, so the icon finds its tray.
                       "X-GNOME-Autostart-Delay=5\n";
    // Still inside the only group, so autostart_entry_on reads this text back as off.
    if (hidden) text += "Hidden=true\n";
    return text;
}

} // namespace

bool autostart_entry_on(std::string_view text) {
    bool in_entry = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Keys count only under this heading; a Hidden=true in another group changes nothing.
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!in_entry || eq == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, eq));
        const std::string_view value = trimmed(line.substr(eq + 1));
        if (key == "Hidden" && value == "true") return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
    }
    // Nothing switched it off, so an empty text counts as on.
    return true;
}

bool autostarts(const std::optional<std::string>& user, const std::optional<std::string>& system) {
    // The user's entry settles it even when it is off; the system's is then not looked at.
    if (user) return autostart_entry_on(*user);
    return system && autostart_entry_on(*system);
}

AutostartChange autostart_change(bool on, const std::optional<std::string>& system,
                                 const std::string& exec) {
    const bool system_on = system && autostart_entry_on(*system);
    if (on)
        return system_on ? AutostartChange{true, {}}
                         : AutostartChange{false, user_entry(exec, false)};
    // Only an entry of the user's own can keep the system's from starting it.
    return system_on ? AutostartChange{false, user_entry(exec, true)} : AutostartChange{true, {}};
}

bool startup_approved(std::string_view approval) {
    return approval.empty() || (static_cast<unsigned char>(approval.front()) & 1) == 0;
}

std::string run_value_program(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        // Without a closing quote, find gives npos and the rest of the value is taken.
        return std::string(value.substr(0, value.find('"')));
    }
    return std::string(value.substr(0, value.find_first_of(" \t")));
}

std::optional<std::string> desktop_exec(std::string_view program) {
    if (program.empty() || !is_utf8(program)) return std::nullopt;
    for (const char c : program)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
    const bool quote = program.find_first_of(reserved) != std::string_view::npos;
    std::string argument;
    for (const char c : program) {
        // These four are in reserved themselves, so a program holding one is quoted and its escape
        // is never skipped.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += '\\';
        argument += c;
    }
    if (quote) argument = '"' + argument + '"';
    // Then the entry's own rules: a percent sign is a field code's, and a
    // backslash the string's escape.
    std::string value;
    for (const char c : argument) {
        if (c == '%') value += '%';
        // A second layer over the quoting: a\b is "a\\b" after the first and "a\\\\b" here, while
        // 50% needs no quotes and becomes 50%%.
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

} // namespace bkt
