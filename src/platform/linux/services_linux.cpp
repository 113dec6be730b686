// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services.h"

#include "app/help_viewer.h"
#include "platform/desktop_session.h"
#include "platform/linux/autostart_linux.h"
#include "platform/linux/connection_source_linux.h"
#include "platform/linux/file_ops_linux.h"
#include "platform/linux/instance_channel_linux.h"
#include "platform/linux/program_starter_linux.h"
#include "platform/linux/tray_watch_linux.h"

#include "core/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <malloc.h>

#ifndef BKT_INSTALL_BINDIR
// Supplies the Linux side of the platform services: the objects that start programs, watch the
// tray and reach other instances, and the paths where settings and autostart entries live.
// platform_services builds them all in one go, and the small functions after it answer single
// questions about paths, folders and memory. The folder of the running program is worked out
// first, as the settings path, the starting list and the autostart entry derive from it.
#define BKT_INSTALL_BINDIR ""
#endif

namespace bkt {

namespace {

// The user's entry overrides the first system one of the same name; an
// installed copy is started by its name, as the package's entry does, any
// other by its whole path.
std::unique_ptr<Autostart> linux_autostart(const std::string& exe_dir) {
    const QString name = QStringLiteral("/autostart/bkt.desktop");
    const QString user =
        QString::fromStdString(
            config_home(qgetenv("XDG_CONFIG_HOME").toStdString(), QDir::homePath().toStdString())) +
        name;
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/etc/xdg");
    QStringList system;
    // The order of the folders is kept, as the earlier one takes precedence.
    // "/etc/xdg:conf:/opt/x" gives the entries below /etc/xdg and /opt/x; the relative "conf" is
    // dropped.
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) system << dir + name;
    // Canonical paths make links and the closing slash of exe_dir irrelevant. The test for empty
    // comes first because QDir takes an empty path as the working folder, which could match by
    // chance.
    const bool installed = !std::string(BKT_INSTALL_BINDIR).empty() &&
                           QDir(QString::fromStdString(exe_dir)).canonicalPath() ==
                               QDir(QStringLiteral(BKT_INSTALL_BINDIR)).canonicalPath();
    const std::string program =
        installed ? "bkt" : QCoreApplication::applicationFilePath().toStdString();
    return std::make_unique<LinuxAutostart>(user, system, program);
}

} // namespace

Services platform_services() {
    Services s;
    s.source = std::make_unique<LinuxConnectionSource>();
    s.starter = std::make_unique<LinuxProgramStarter>();
    s.help = std::make_unique<DesktopHelpViewer>(open_document);
    s.channel = platform_instance_channel();
    s.file_ops = std::make_unique<LinuxFileOps>();
    s.tray_watch = platform_tray_watch();
    // The closing slash lets file names be appended directly: "/opt/bkt/" and "bkt.ini" give
    // "/opt/bkt/bkt.ini".
    s.exe_dir = QCoreApplication::applicationDirPath().toStdString() + "/";
    const bool writable = QFileInfo(QString::fromStdString(s.exe_dir)).isWritable();
    s.settings_path = settings_path(
        s.exe_dir, BKT_INSTALL_BINDIR, writable,
        config_home(qgetenv("XDG_CONFIG_HOME").toStdString(), QDir::homePath().toStdString()));
    // An installed copy starts from the list beside it until it has one of its own.
    s.starting_list = s.exe_dir + "bkt.ini";
    s.autostart = linux_autostart(s.exe_dir);
    return s;
}

const PathStyle& platform_path_style() {
    return posix_style;
}

// Maps a folder number to this user's matching path, without checking that the folder exists.
// Numbers without a match, such as 3, give an empty string, so callers must expect one.
std::string shell_folder_path(int folder) {
    using SP = QStandardPaths;
    // The ordinals of TSHFolders.
    enum { programs = 2, personal = 5, startup = 7, recycle_bin = 10, start_menu = 11 };
    enum { desktop_directory = 12, fonts = 16, templates = 17 };
    QString path;
    switch (folder) {
    case programs:
    // Both numbers lead to the one folder that holds the user's application entries.
    case start_menu:
        path = SP::writableLocation(SP::ApplicationsLocation);
        break;
    case personal:
        path = SP::writableLocation(SP::DocumentsLocation);
        break;
    case startup:
        path = SP::writableLocation(SP::GenericConfigLocation) + QStringLiteral("/autostart");
        break;
    case recycle_bin:
        path = SP::writableLocation(SP::GenericDataLocation) + QStringLiteral("/Trash");
        break;
    case desktop_directory:
        path = SP::writableLocation(SP::DesktopLocation);
        break;
    case fonts:
        path = SP::writableLocation(SP::FontsLocation);
        break;
    case templates:
        path = SP::writableLocation(SP::TemplatesLocation);
        break;
    default: // the namespace itself, the computer, or nothing Linux has a folder for
        break;
    }
    return path.toStdString();
}

// Linux has a single tree, so there is no level of drives above it.
std::string folder_tree_root() {
    return "/";
}

std::unique_ptr<TrayWatch> platform_tray_watch() {
    return std::make_unique<LinuxTrayWatch>();
}

void release_free_memory() {
    // Asks glibc to hand free heap memory back to the system; 0 leaves no spare room at the top of
    // the heap.
    malloc_trim(0);
}

std::unique_ptr<InstanceChannel> platform_instance_channel() {
    return std::make_unique<LinuxInstanceChannel>();
}

} // namespace bkt
