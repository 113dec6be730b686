// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services.h"

#include "app/help_viewer.h"
#include "app/log.h"
#include "platform/desktop_session.h"
#include "platform/windows/autostart_windows.h"
#include "platform/windows/connection_source_windows.h"
#include "platform/windows/file_ops_windows.h"
#include "platform/windows/instance_channel_windows.h"
#include "platform/windows/program_starter_windows.h"

#include "core/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <iterator>
#include <malloc.h>
#include <windows.h>

#include <shlobj.h>

namespace bkt {

namespace {

// Whether a file can be made in the folder: the folder's attributes and the
// file system's own checks say nothing certain about the user's rights there
// (Program Files, a share, a card locked against writing).
bool folder_writable(const QString& dir) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const QString probe = dir + QStringLiteral("bkt-%1-%2.tmp")
                                        .arg(GetCurrentProcessId())
                                        .arg(GetTickCount() + DWORD(attempt));
        const HANDLE file =
            CreateFileW(reinterpret_cast<const wchar_t*>(probe.utf16()), GENERIC_WRITE, 0, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

std::string known_folder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return {};
    return QDir::toNativeSeparators(QString::fromWCharArray(path)).toStdString();
}

} // namespace

Services platform_services() {
    Services s;
    s.source = std::make_unique<WindowsConnectionSource>();
    s.starter = std::make_unique<WindowsProgramStarter>();
    s.help = std::make_unique<DesktopHelpViewer>(open_document);
    s.channel = platform_instance_channel();
    s.file_ops = std::make_unique<WindowsFileOps>();
    s.exe_dir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
    if (s.exe_dir.empty() || s.exe_dir.back() != '\\') s.exe_dir += '\\';
    // A copy in a folder of its own keeps its list beside itself; one the
    // installer put in the user's programs, or one in a folder the user
    // cannot write, in the user's application data.
    const std::string local = known_folder(CSIDL_LOCAL_APPDATA);
    s.settings_path = windows_settings_path(
        s.exe_dir, local.empty() ? std::string() : local + "\\Programs\\Bokarti",
        folder_writable(QString::fromStdString(s.exe_dir)), known_folder(CSIDL_APPDATA));
    s.starting_list = s.exe_dir + "bkt.ini";
    s.log_path = log_file_path(s.settings_path);
    // From here on every line also lands in the file, the settings' own too.
    log_to_file(QString::fromStdString(s.log_path));
    s.tell_failed_saves = true;
    auto autostart = std::make_unique<WindowsAutostart>(
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QStringLiteral(
            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run"),
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
    if (autostart->follow_move())
        qCInfo(lc_settings, "the start at login named a bkt.exe that is gone; it now starts %s",
               qPrintable(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())));
    s.autostart = std::move(autostart);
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
