// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/autostart_linux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace bkt {

namespace {

// Entries are a few hundred bytes; anything far larger is not one to read.
constexpr qint64 largest_entry = 64 * 1024;

// The file check comes first because opening a FIFO could block. An empty file still gives a
// string, not nullopt, and one over 65536 bytes is cut there, not refused.
std::optional<std::string> read_entry(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.read(largest_entry).toStdString();
}

} // namespace

LinuxAutostart::LinuxAutostart(QString user_file, QStringList system_files, std::string program)
    : FUserFile(std::move(user_file)), FSystemFiles(std::move(system_files)),
      FProgram(std::move(program)) {}

std::optional<std::string> LinuxAutostart::system_entry() const {
    // The first file that can be read wins, even an empty one; later ones are not looked at.
    for (const QString& path : FSystemFiles)
        if (std::optional<std::string> text = read_entry(path)) return text;
    return std::nullopt;
}

std::optional<bool> LinuxAutostart::enabled() const {
    // Both entries are read anew on each call, so edits made outside the program are seen.
    return autostarts(read_entry(FUserFile), system_entry());
}

bool LinuxAutostart::set(bool on, std::string& failure) {
    // Checked before any file is touched, so a failure here leaves the user's entry as it was,
    // also when turning autostart off.
    const std::optional<std::string> exec = desktop_exec(FProgram);
    if (!exec) {
        failure = "an autostart entry cannot name this program's path";
        return false;
    }
    const AutostartChange change = autostart_change(on, system_entry(), *exec);
    // exists() follows links and is false for a dangling one, hence the separate isSymLink() test
    // below. Removing a link leaves its target alone.
    const QFileInfo user(FUserFile);
    // A link would lead the write somewhere else: the entry becomes a file of its own.
    if ((change.remove || user.isSymLink()) && (user.exists() || user.isSymLink()) &&
        !QFile::remove(FUserFile)) {
        failure = "cannot remove " + FUserFile.toStdString();
        return false;
    }
    // An entry that was already absent counts as success, and no folder is made for it.
    if (change.remove) return true;
    if (!QDir().mkpath(user.absolutePath())) {
        failure = "cannot make the folder " + user.absolutePath().toStdString();
        return false;
    }
    // QSaveFile replaces the target only in commit(), so a failed write leaves no half-written
    // entry.
    QSaveFile file(FUserFile);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(change.text.data(), qint64(change.text.size())) != qint64(change.text.size()) ||
        !file.commit()) {
        failure =
            "cannot write " + FUserFile.toStdString() + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace bkt
