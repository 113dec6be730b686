// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long the settings file takes to load and save at its largest, and
// how much CPU time the splash wait uses.
#include "core/inifile.h"
#include "forms/u_splash.h"
#include "platform/linux/file_ops_linux.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// Times the settings file with a full table in a temporary directory, then the splash window. Each
// file figure is the median of repeated runs on the wall clock, so a few slow runs do not move it.
// The splash is judged by wall time against the process's user and system CPU time, both taken
// around close() alone.
double cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

template <typename F> double median_ms(int runs, F f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a)
                        .count());
    }
    std::sort(t.begin(), t.end());
    // With 51 runs this is index 25, the true middle; an even count would give the upper of the
    // two middle values.
    return t[t.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string file = dir.filePath("bkt.ini").toStdString();
    bkt::LinuxFileOps disk;

    bkt::ProgramTable table;
    // Every third entry, from 0 on, has its last field false, so both values occur in the file.
    for (int i = 0; i < MAX_PRGS; ++i)
        table.append({"Program " + std::to_string(i), "/usr/bin/program-" + std::to_string(i),
                      "--option=value --verbose " + std::to_string(i), "/home/user/work/",
                      i % 3 != 0});
    // Written once untimed, so the timed saves all meet an existing file.
    bkt::ini_save_file(file, table, {}, disk);

    const double save = median_ms(51, [&] { bkt::ini_save_file(file, table, {}, disk); });
    // Table and options are new in each run, so entries cannot pile up from one load to the next.
    const double load = median_ms(51, [&] {
        bkt::ProgramTable loaded;
        bkt::IniOptions options;
        bkt::ini_load_file(file, loaded, options, disk);
    });
    std::printf("settings file, 1024 entries: load %.2f ms, save %.2f ms (median of 51)\n", load,
                save);

    // Declared before the splash that is given it, so it is destroyed after it.
    const bkt::MonotonicClock clock;
    Tsplash splash(clock);
    splash.show();
    const double before = cpu_ms();
    const auto wall = std::chrono::steady_clock::now();
    splash.close();
    std::printf(
        "splash wait: %.0f ms wall, %.1f ms CPU\n",
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count(),
        cpu_ms() - before);
    return 0;
}
