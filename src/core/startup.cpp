// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

namespace bkt {

namespace {

std::string without_trailing_slash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

} // namespace

std::string settings_path(const std::string& exe_dir, const std::string& installed_bin_dir,
                          bool exe_dir_writable, const std::string& config_dir) {
    const bool installed = !exe_dir_writable || (!installed_bin_dir.empty() &&
                                                 without_trailing_slash(exe_dir) ==
                                                     without_trailing_slash(installed_bin_dir));
    if (!installed) return exe_dir + "bkt.ini";
    std::string dir = config_dir;
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir + "bkt/bkt.ini";
}

std::string config_home(const std::string& xdg_config_home, const std::string& home) {
    if (!xdg_config_home.empty() && xdg_config_home.front() == '/') return xdg_config_home;
    return without_trailing_slash(home) + (home == "/" ? ".config" : "/.config");
}

void splash_wait(const MonotonicClock& clock, std::chrono::milliseconds started,
                 std::chrono::milliseconds minimum,
                 const std::function<void(std::chrono::milliseconds)>& handle_events,
                 const std::function<bool()>& ended) {
    for (;;) {
        const auto elapsed = clock.now() - started;
        if (elapsed >= minimum || (ended && ended())) return;
        handle_events(minimum - elapsed);
    }
}

} // namespace bkt
