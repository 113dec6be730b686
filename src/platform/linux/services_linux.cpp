// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services.h"

#include "platform/help_viewer.h"
#include "platform/linux/connection_source_linux.h"
#include "platform/linux/instance_channel_linux.h"
#include "platform/linux/program_starter_linux.h"
#include "platform/linux/save_ops_linux.h"
#include "platform/linux/tray_watch_linux.h"

#include <malloc.h>

namespace bkt {

Services platform_services() {
    Services s;
    s.source = std::make_unique<LinuxConnectionSource>();
    s.starter = std::make_unique<LinuxProgramStarter>();
    s.help = std::make_unique<DesktopHelpViewer>();
    s.channel = platform_instance_channel();
    s.save_ops = std::make_unique<LinuxSaveOps>();
    return s;
}

const PathStyle& platform_path_style() {
    return posix_style;
}

TrayWatch* make_tray_watch(QObject* parent) {
    return new LinuxTrayWatch(parent);
}

void release_free_memory() {
    malloc_trim(0);
}

std::unique_ptr<InstanceChannel> platform_instance_channel() {
    return std::make_unique<LinuxInstanceChannel>();
}

} // namespace bkt
