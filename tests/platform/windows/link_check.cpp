// SPDX-License-Identifier: GPL-3.0-or-later
// Links the core with the Windows layers, so a missing symbol or a wrong
// calling convention shows up in the cross build and not on a user's machine.
#include "core/inifile.h"
#include "core/launch.h"
#include "platform/services.h"

#include <vector>

int main(int argc, char**) {
    const bkt::Services services = bkt::platform_services();
    // The settings file beside the program, read and saved back, when asked.
    if (argc > 2) {
        std::vector<ARRAY_RUN_PRGS_TYPE> table(MAX_PRGS);
        int count = 0;
        bkt::IniOptions options;
        bkt::SettingsFile file("bkt.ini", {}, services.save_ops.get());
        file.load(table.data(), count, options);
        file.save(table.data(), count, options);
    }
    bkt::release_free_memory();
    ARRAY_RUN_PRGS_TYPE entry{};
    entry.path = "C:\\Programs\\Mail\\mail.exe";
    entry.run = true;
    // Nothing is started unless asked for on the command line.
    if (argc > 1)
        for (const bkt::LaunchStep& step : bkt::launch_plan(&entry, 1, bkt::platform_path_style()))
            services.starter->open(step.path, step.comm, step.directory);
    // Windows always has its notification area: no watch for it.
    if (bkt::make_tray_watch(nullptr)) return 2;
    return services.source->address().value_or(std::string()).empty() ? 0 : 1;
}
