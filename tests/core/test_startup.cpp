// SPDX-License-Identifier: GPL-3.0-or-later
#include "check.h"
#include "core/startup.h"

#include <vector>

using namespace std::chrono_literals;

namespace {

// A clock that moves only when the wait hands control to the event handling.
struct FakeClock : bkt::MonotonicClock {
    mutable std::chrono::milliseconds t{0};
    std::chrono::milliseconds now() const override { return t; }
};

} // namespace

TEST_CASE(settings_path_beside_own_copy_else_in_config) {
    struct Row {
        const char* what;
        std::string exe_dir;
        std::string installed_bin;
        bool writable;
        std::string expected;
    } rows[] = {
        {"build tree", "/src/bkt/build/", "/usr/local/bin", true, "/src/bkt/build/bkt.ini"},
        {"unpacked copy", "/home/u/bkt/", "/usr/bin", true, "/home/u/bkt/bkt.ini"},
        {"installed", "/usr/bin/", "/usr/bin", true, "/home/u/.config/bkt/bkt.ini"},
        {"installed, slash given", "/usr/local/bin/", "/usr/local/bin/", true,
         "/home/u/.config/bkt/bkt.ini"},
        {"read-only folder", "/opt/bkt/", "/usr/bin", false, "/home/u/.config/bkt/bkt.ini"},
    };
    for (const Row& r : rows)
        CHECK_ROW(r.what, bkt::settings_path(r.exe_dir, r.installed_bin, r.writable,
                                             "/home/u/.config") == r.expected);
}

TEST_CASE(splash_waits_at_least_the_minimum_and_never_sleeps_itself) {
    FakeClock clock;
    clock.t = 1000ms;
    const auto started = clock.now();
    std::vector<std::chrono::milliseconds> asked;
    bkt::splash_wait(clock, started, bkt::splash_minimum, [&](std::chrono::milliseconds left) {
        asked.push_back(left);
        clock.t += 1000ms; // events arrive once a second
    });
    CHECK_EQ(clock.t - started >= 3456ms, true);
    CHECK_EQ(asked.size(), std::size_t(4));
    CHECK_EQ(asked.front().count(), 3456);
    CHECK_EQ(asked.back().count(), 456);
}

TEST_CASE(splash_up_long_enough_closes_at_once) {
    FakeClock clock;
    clock.t = 10000ms;
    int calls = 0;
    bkt::splash_wait(clock, 10000ms - 3456ms, bkt::splash_minimum,
                     [&](std::chrono::milliseconds) { ++calls; });
    CHECK_EQ(calls, 0);
    // One millisecond short still waits.
    clock.t = 10000ms;
    bkt::splash_wait(clock, 10000ms - 3455ms, bkt::splash_minimum,
                     [&](std::chrono::milliseconds left) {
                         ++calls;
                         clock.t += left;
                     });
    CHECK_EQ(calls, 1);
}
