// SPDX-License-Identifier: GPL-3.0-or-later
// Links the core with the Windows layers, so a missing symbol or a wrong
// calling convention shows up in the cross build and not on a user's machine.
#include "core/launch.h"
#include "platform/services.h"

int main(int argc, char**) {
    const bkt::Services services = bkt::platform_services();
    ARRAY_RUN_PRGS_TYPE entry{};
    entry.path = "C:\\Programs\\Mail\\mail.exe";
    entry.run = true;
    // Nothing is started unless asked for on the command line.
    if (argc > 1)
        for (const bkt::LaunchStep& step : bkt::launch_plan(&entry, 1, bkt::windows_style))
            services.starter->open(step.path, step.comm, step.directory);
    return services.source->address().value_or(std::string()).empty() ? 0 : 1;
}
