// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up rules that need no window: where the settings file lies and how
// long the splash stays up.
#pragma once

#include "monotonic_clock.h"

#include <chrono>
#include <functional>
#include <string>

namespace bkt {

// The settings file of a copy running from `exe_dir` (with its trailing "/").
// A copy in its own folder keeps it beside the executable; an installed copy
// (in `installed_bin_dir`, or where the user cannot write) in `config_dir`.
std::string settings_path(const std::string& exe_dir, const std::string& installed_bin_dir,
                          bool exe_dir_writable, const std::string& config_dir);

// The same rule on Windows, in backslashes and without regard to case: an
// installed copy (in `installed_dir`, where the installer puts it, or where
// the user cannot write) keeps it in `app_data`\Bokarti.
std::string windows_settings_path(const std::string& exe_dir, const std::string& installed_dir,
                                  bool exe_dir_writable, const std::string& app_data);

// The log file, beside the settings file in use.
std::string log_file_path(const std::string& settings_path);

// The user's configuration folder: `xdg_config_home` when it is an absolute
// path, else "~/.config". A relative one would follow the working folder.
std::string config_home(const std::string& xdg_config_home, const std::string& home);

// The splash stays up this long after its creation.
inline constexpr std::chrono::milliseconds splash_minimum{3456};

// Handles events until `minimum` has passed since `started`. The test comes
// first, so a splash that has been up long enough closes at once.
// `handle_events` waits for events for at most the time it is given; once
// `ended` says so (the program is ending), the wait is over at once.
void splash_wait(const MonotonicClock& clock, std::chrono::milliseconds started,
                 std::chrono::milliseconds minimum,
                 const std::function<void(std::chrono::milliseconds)>& handle_events,
                 const std::function<bool()>& ended = {});

} // namespace bkt
