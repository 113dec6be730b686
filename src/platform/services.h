// SPDX-License-Identifier: GPL-3.0-or-later
// What the program reaches the system through: the layers the main window is
// handed (each platform's factory fills them; tests hand in their own), and
// the few things the components and main() ask of the platform directly.
// Each platform folder's services file defines them.
#pragma once

#include "core/detector.h"
#include "core/help.h"
#include "core/inifile.h"
#include "core/instance_message.h"
#include "core/launch.h"
#include "core/pathrules.h"

#include <memory>
#include <string>

class QObject;

namespace bkt {

class TrayWatch;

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
    // The settings file always lies beside the executable, installed or not.
    bool settings_beside_exe = false;
};

// The layers of the platform the program is built for.
Services platform_services();
// The single-instance channel alone, for handing a verb to the running instance.
std::unique_ptr<InstanceChannel> platform_instance_channel();

// How the platform's paths are written.
const PathStyle& platform_path_style();

// The folder browser's roots. The system's folder for a root setting, given by
// the ordinal of TSHFolders (the user's programs, documents, start-up and the
// like), in UTF-8; empty where the system has no such folder, or the setting
// names no folder but a view (the desktop, the computer, the network).
std::string shell_folder_path(int folder);
// The top of the whole folder tree: "/", or on Windows "" for the computer's drives.
std::string folder_tree_root();

// A watch, owned by `parent`, that tells when a notification area appears;
// none where the system always has one.
TrayWatch* make_tray_watch(QObject* parent);

// Hands memory that start-up used and freed back to the system.
void release_free_memory();

} // namespace bkt
