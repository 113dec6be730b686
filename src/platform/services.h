// SPDX-License-Identifier: GPL-3.0-or-later
// The one way to the system. Code outside src/platform reaches it through the
// Services the main window is handed (each platform's factory fills them;
// tests hand in their own), the few free functions below, and the desktop
// session's (desktop_session.h); it reads no environment variable of the
// desktop or the system and asks nothing of it directly. Each platform
// folder's services file defines these.
#pragma once

#include "core/autostart.h"
#include "core/detector.h"
#include "core/help.h"
#include "core/inifile.h"
#include "core/instance_message.h"
#include "core/launch.h"
#include "core/pathrules.h"
#include "platform/tray_watch.h"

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
    std::unique_ptr<FileOps> file_ops;
    // Tells the tray icon when a notification area comes; none where the
    // system always has one.
    std::unique_ptr<TrayWatch> tray_watch;
    // Starting at login; none offers no switch for it.
    std::unique_ptr<Autostart> autostart;
    // The executable's folder, with its trailing separator.
    std::string exe_dir;
    // The settings file, and the list read instead while it does not exist yet.
    std::string settings_path;
    std::string starting_list;
    // The file the log lines also go to (the platform's factory opens it);
    // none where the session keeps them.
    std::string log_path;
    // A save the user asked for that fails is said on screen, once: where no
    // session log would show it.
    bool tell_failed_saves = false;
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

// The watch of the desktop's notification area; none where the system always has one.
std::unique_ptr<TrayWatch> platform_tray_watch();

// Hands memory that start-up used and freed back to the system.
void release_free_memory();

} // namespace bkt
