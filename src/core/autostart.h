// SPDX-License-Identifier: GPL-3.0-or-later
// Starting at login through the desktop's autostart entries: the user's own
// entry overrides the system's entry of the same name, and an entry that is
// hidden, or that GNOME is told not to start, starts nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bkt {

// Whether an autostart entry's text starts its program at login.
bool autostart_entry_on(std::string_view text);
// Whether the program starts at login, from the texts of the user's and the
// system's entries (none where there is no such file).
bool autostarts(const std::optional<std::string>& user, const std::optional<std::string>& system);

// What becomes of the user's own entry, and of it alone, to switch starting at
// login on or off: removed, or written with `text`.
struct AutostartChange {
    bool remove = false;
    std::string text;
    bool operator==(const AutostartChange&) const = default;
};
// `exec` is the entry's Exec value (desktop_exec).
AutostartChange autostart_change(bool on, const std::optional<std::string>& system,
                                 const std::string& exec);

// The Exec value that starts `program` (a bare name or an absolute path),
// quoted and escaped as a desktop entry wants it; none for a path that an
// entry cannot hold (control characters, bytes that are not UTF-8).
std::optional<std::string> desktop_exec(std::string_view program);

// Windows: whether Task Manager lets a Run value start, from its value of the
// same name under StartupApproved (none: it does). An odd first byte is its
// mark for a value switched off.
bool startup_approved(std::string_view approval);
// Windows: the program a Run value starts, its quotes taken off; the text up
// to the first blank where it is not quoted.
std::string run_value_program(std::string_view value);

// Starting at this user's login, as the system does it.
class Autostart {
public:
    virtual ~Autostart() = default;
    // None when that cannot be told.
    virtual std::optional<bool> enabled() const = 0;
    // False, with the reason in `failure`, when it could not be switched.
    virtual bool set(bool on, std::string& failure) = 0;
};

} // namespace bkt
