// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window reaches the system through. Each platform's factory
// fills it with its own layers; tests hand in their own.
#pragma once

#include "core/detector.h"
#include "core/help.h"
#include "core/inifile.h"
#include "core/instance_message.h"
#include "core/launch.h"

#include <memory>
#include <string>

namespace bkt {

struct Services {
    std::unique_ptr<ConnectionSource> source;
    std::unique_ptr<ProgramStarter> starter;
    // None opens no help.
    std::unique_ptr<HelpViewer> help;
    // The single-instance guard's channel; none reaches no other instance.
    std::unique_ptr<InstanceChannel> channel;
    // How the settings file is read and saved; none keeps no settings file.
    std::unique_ptr<SaveOps> save_ops;
    // The folder of the executable; empty means the running one.
    std::string exe_dir;
    // Installed copies keep their settings here; empty means the user's own.
    std::string config_dir;
};

// The layers of the platform the program is built for.
Services platform_services();

} // namespace bkt
