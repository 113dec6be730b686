// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services.h"

#include "platform/help_viewer.h"
#include "platform/linux/connection_source_linux.h"
#include "platform/linux/instance_channel_linux.h"
#include "platform/linux/program_starter_linux.h"

namespace bkt {

Services platform_services() {
    Services s;
    s.source = std::make_unique<LinuxConnectionSource>();
    s.starter = std::make_unique<LinuxProgramStarter>();
    s.help = std::make_unique<DesktopHelpViewer>();
    s.channel = platform_instance_channel();
    return s;
}

std::unique_ptr<InstanceChannel> platform_instance_channel() {
    return std::make_unique<LinuxInstanceChannel>();
}

} // namespace bkt
