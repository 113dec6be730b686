// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

namespace bkt {

namespace {

std::string without_trailing_slash(std::string dir) {
    // Stops at one character so that "/" itself survives.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string windows_folder_key(std::string dir) {
    // Three characters are kept so that "C:\" does not shrink to "C:".
    while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    for (char& c : dir) {
        if (c == '/') c = '\\';
        // Only ASCII letters are folded; other bytes must match exactly for two folders to compare
        // equal.
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return dir;
}

} // namespace

std::string windows_settings_path(const std::string& exe_dir, const std::string& installed_dir,
                                  bool exe_dir_writable, const std::string& app_data) {
    // A folder that cannot be written to counts as installed even when no installed folder is
    // known.
    const bool installed =
        !exe_dir_writable || (!installed_dir.empty() &&
                              windows_folder_key(exe_dir) == windows_folder_key(installed_dir));
    // Without the user's folder, beside the executable as before.
    if (!installed || app_data.empty()) return exe_dir + "bkt.ini";
    std::string dir = app_data;
    // back() is valid here, since an empty app_data has already returned above.
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return dir + "Bokarti\\bkt.ini";
}

std::string log_file_path(const std::string& settings_path) {
    // Taking either separator serves both path styles. The cut keeps the separator, so
    // "/a/bkt.ini" gives "/a/bkt.log"; a bare file name gives just "bkt.log".
    const std::size_t cut = settings_path.find_last_of("/\\");
    return (cut == std::string::npos ? std::string() : settings_path.substr(0, cut + 1)) +
           "bkt.log";
}

std::string settings_path(const std::string& exe_dir, const std::string& installed_bin_dir,
                          bool exe_dir_writable, const std::string& config_dir) {
    const bool installed = !exe_dir_writable || (!installed_bin_dir.empty() &&
                                                 without_trailing_slash(exe_dir) ==
                                                     without_trailing_slash(installed_bin_dir));
    // The file name is joined on directly, so exe_dir has to end with its separator.
    if (!installed) return exe_dir + "bkt.ini";
    std::string dir = config_dir;
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir + "bkt/bkt.ini";
}

std::string config_home(const std::string& xdg_config_home, const std::string& home) {
    // A relative value is passed over, as the XDG rules ask, and the home folder is used.
    if (!xdg_config_home.empty() && xdg_config_home.front() == '/') return xdg_config_home;
    // Trimming leaves "/" its slash, so the root home adds none and gives "/.config"; "/home/u/"
    // gives "/home/u/.config".
    return without_trailing_slash(home) + (home == "/" ? ".config" : "/.config");
}

void splash_wait(const MonotonicClock& clock, std::chrono::milliseconds started,
                 std::chrono::milliseconds minimum,
                 const std::function<void(std::chrono::milliseconds)>& handle_events,
                 const std::function<bool()>& ended) {
    for (;;) {
        const auto elapsed = clock.now() - started;
        // Tested before events are handled, so the handler always gets a positive remainder and is
        // not called at all once the minimum has passed. An empty `ended` means that only time
        // ends the wait.
        if (elapsed >= minimum || (ended && ended())) return;
        // With a minimum of 2000 ms and 700 gone, the handler gets 1300. If it returns early, the
        // loop measures again and passes a smaller remainder.
        handle_events(minimum - elapsed);
    }
}

} // namespace bkt
