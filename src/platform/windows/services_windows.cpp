// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services.h"

#include "app/help_viewer.h"
#include "platform/desktop_session.h"
#include "platform/windows/autostart_windows.h"
#include "platform/windows/connection_source_windows.h"
#include "platform/windows/file_ops_windows.h"
#include "platform/windows/instance_channel_windows.h"
#include "platform/windows/program_starter_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <iterator>
#include <malloc.h>
#include <shlobj.h>

namespace bkt {

Services platform_services() {
    Services s;
    s.source = std::make_unique<WindowsConnectionSource>();
    s.starter = std::make_unique<WindowsProgramStarter>();
    s.help = std::make_unique<DesktopHelpViewer>(open_document);
    s.channel = platform_instance_channel();
    s.file_ops = std::make_unique<WindowsFileOps>();
    s.exe_dir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
    if (s.exe_dir.empty() || s.exe_dir.back() != '\\') s.exe_dir += '\\';
    // Beside the executable, installed or not.
    s.settings_path = s.exe_dir + "bkt.ini";
    s.starting_list = s.settings_path;
    s.autostart = std::make_unique<WindowsAutostart>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    return s;
}

std::unique_ptr<InstanceChannel> platform_instance_channel() {
    return std::make_unique<WindowsInstanceChannel>();
}

const PathStyle& platform_path_style() {
    return windows_style;
}

std::string shell_folder_path(int folder) {
    // The shell's own folder numbers, by the ordinal of TSHFolders; -1 where
    // the setting names a view of the shell rather than a folder.
    static constexpr int csidl[] = {
        -1,                     // foDesktop: the whole namespace
        -1,                     // foDesktopExpanded
        CSIDL_PROGRAMS,         // foPrograms
        -1,                     // foControlPanel
        -1,                     // foPrinters
        CSIDL_PERSONAL,         // foPersonal
        CSIDL_FAVORITES,        // foFavorites
        CSIDL_STARTUP,          // foStartup
        CSIDL_RECENT,           // foRecent
        CSIDL_SENDTO,           // foSendto
        -1,                     // foRecycleBin
        CSIDL_STARTMENU,        // foStartMenu
        CSIDL_DESKTOPDIRECTORY, // foDesktopDirectory
        -1,                     // foMyComputer
        -1,                     // foNetwork
        CSIDL_NETHOOD,          // foNetworkNeighborhood
        CSIDL_FONTS,            // foFonts
        CSIDL_TEMPLATES,        // foTemplates
    };
    if (folder < 0 || folder >= int(std::size(csidl)) || csidl[folder] < 0) return {};
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl[folder], FALSE)) return {};
    return QString::fromWCharArray(path).toStdString();
}

std::string folder_tree_root() {
    return {};
}

// Windows always has its notification area.
std::unique_ptr<TrayWatch> platform_tray_watch() {
    return nullptr;
}

void release_free_memory() {
    _heapmin();
}

} // namespace bkt
