// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services.h"

#include "platform/help_viewer.h"
#include "platform/windows/connection_source_windows.h"
#include "platform/windows/instance_channel_windows.h"
#include "platform/windows/program_starter_windows.h"
#include "platform/windows/save_ops_windows.h"

#include <malloc.h>

namespace bkt {

Services platform_services() {
    Services s;
    s.source = std::make_unique<WindowsConnectionSource>();
    s.starter = std::make_unique<WindowsProgramStarter>();
    s.help = std::make_unique<DesktopHelpViewer>();
    s.channel = platform_instance_channel();
    s.save_ops = std::make_unique<WindowsSaveOps>();
    s.settings_beside_exe = true;
    return s;
}

std::unique_ptr<InstanceChannel> platform_instance_channel() {
    return std::make_unique<WindowsInstanceChannel>();
}

const PathStyle& platform_path_style() {
    return windows_style;
}

// Windows always has its notification area.
TrayWatch* make_tray_watch(QObject*) {
    return nullptr;
}

void release_free_memory() {
    _heapmin();
}

} // namespace bkt
