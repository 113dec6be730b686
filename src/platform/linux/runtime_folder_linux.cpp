// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime_folder_linux.h"

#include "app/log.h"
#include "platform/linux/posix_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace bkt {

namespace {

// Whether `path` itself (not where a symbolic link points) is a folder of this
// user's that no one else can enter; `why` tells what is wrong with it.
bool is_private_folder(const QString& path, QString* why) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        *why = QString::fromStdString(error_text(errno));
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        *why = QStringLiteral("it is a symbolic link");
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *why = QStringLiteral("it is not a folder");
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        *why = QStringLiteral("it belongs to user %1").arg(st.st_uid);
        return false;
    }
    if (st.st_mode & 077) {
        *why = QStringLiteral("other users have access (mode %1)")
                   .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        return false;
    }
    return true;
}

// Whether no one but root and this user can rename a folder on the way to
// `path` (up to the home folder, or the root) or put another in its place: its
// owner could, and so could anyone who may write to a folder without the
// sticky bit. Symbolic links on the way count by their owner.
bool parents_are_safe(const QString& path, const QStringList& homes, QString* why) {
    QString at = QDir::cleanPath(path);
    do {
        const qsizetype cut = at.lastIndexOf(QLatin1Char('/'));
        at = cut > 0 ? at.left(cut) : QStringLiteral("/");
        struct stat st {};
        if (::lstat(QFile::encodeName(at).constData(), &st) != 0) {
            *why = QStringLiteral("%1: %2").arg(at, QString::fromStdString(error_text(errno)));
            return false;
        }
        if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
            *why = QStringLiteral("%1 belongs to user %2").arg(at).arg(st.st_uid);
            return false;
        }
        if (!S_ISLNK(st.st_mode) && (st.st_mode & 022) && !(st.st_mode & S_ISVTX)) {
            *why = QStringLiteral("other users may write to %1 (mode %2)")
                       .arg(at)
                       .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
            return false;
        }
    } while (at != QLatin1String("/") && !homes.contains(at));
    return true;
}

} // namespace

QString private_runtime_folder() {
    QString why;
    // Set on purpose, for a separate set of instances (the tests have one
    // each): no other folder stands in for it.
    if (const QString chosen = qEnvironmentVariable("BKT_INSTANCE_DIR"); !chosen.isEmpty()) {
        if (!QDir::isAbsolutePath(chosen))
            why = QStringLiteral("it is not an absolute path");
        else if (is_private_folder(chosen, &why))
            return chosen;
        qCInfo(lc_instance,
               "Not using BKT_INSTANCE_DIR %ls for the instance channel: %ls; other instances of "
               "the program will not be found",
               qUtf16Printable(chosen), qUtf16Printable(why));
        return {};
    }
    // The session's own folder first, whatever XDG_RUNTIME_DIR says: a copy
    // started outside the session (cron, ssh, env -i, a script that sets its
    // own) meets the one the desktop started.
    const QString session = QStringLiteral("/run/user/%1").arg(::geteuid());
    if (QFileInfo::exists(session)) {
        if (is_private_folder(session, &why)) return session;
        qCInfo(lc_instance, "Not using the runtime folder %ls for the instance channel: %ls",
               qUtf16Printable(session), qUtf16Printable(why));
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime != session) {
        if (!QDir::isAbsolutePath(runtime))
            why = QStringLiteral("it is not an absolute path");
        else if (is_private_folder(runtime, &why))
            return runtime;
        qCInfo(lc_instance, "Not using the runtime folder %ls for the instance channel: %ls",
               qUtf16Printable(runtime), qUtf16Printable(why));
    }
    // Never the shared temporary folder: another user could make our folder there first.
    const QString cache_home = qEnvironmentVariable("XDG_CACHE_HOME");
    const QString cache =
        QDir::isAbsolutePath(cache_home) ? cache_home : QDir::homePath() + "/.cache";
    const QString folder = cache + "/bkt";
    ::mkdir(QFile::encodeName(cache).constData(), 0700);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    // Both the path as written and where its links lead.
    const QStringList homes = {QDir::cleanPath(QDir::homePath()),
                               QFileInfo(QDir::homePath()).canonicalFilePath()};
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (is_private_folder(folder, &why) && parents_are_safe(folder, homes, &why) &&
        (real.isEmpty() || parents_are_safe(real, homes, &why)))
        return folder;
    qCInfo(lc_instance,
           "Not using %ls for the instance channel: %ls; other instances of the program will not "
           "be found",
           qUtf16Printable(folder), qUtf16Printable(why));
    return {};
}

} // namespace bkt
