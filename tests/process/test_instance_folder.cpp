// SPDX-License-Identifier: GPL-3.0-or-later
// Where the channel lies when the session's folder or XDG_RUNTIME_DIR is missing or not the user's,
// with folders prepared by another user (needs root to act as one).
#include "instances.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// main() fills both in before a test runs. Left at 0 they would mean root, and the folders of
// "another user" would be our own.
uid_t other_uid = 0;
gid_t other_gid = 0;

// Runs a command as the other user.
bool as_other_user(const QStringList& command) {
    // setpriv changes the user and group, drops root's supplementary groups and then runs the
    // command; the "--" ends its own options, so "-m" reaches mkdir. QProcess::execute gives a
    // negative number when setpriv cannot start, so only 0 counts as done.
    return QProcess::execute("setpriv", QStringList{QStringLiteral("--reuid=%1").arg(other_uid),
                                                    QStringLiteral("--regid=%1").arg(other_gid),
                                                    "--clear-groups", "--"} +
                                            command) == 0;
}

// The leading 1 is the sticky bit: all may create entries here, but only an entry's owner, the
// folder's owner or root may rename or remove them. chmod is not cut down by the umask as a mode
// given to mkdir is.
bool open_to_all(const QString& path) {
    return ::chmod(QFile::encodeName(path).constData(), 01777) == 0;
}

} // namespace

// Two users take part, root and nobody. folder() runs the program as root among folders that
// nobody has prepared; the session test runs it as nobody, in folders handed over to that user.
class TestInstanceFolder : public QObject {
    Q_OBJECT

private slots:
    void folder_data() {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("cache");
        QTest::addColumn<QString>("why"); // empty when the channel is used
        // The shared temporary folder's runtime-<user> is someone else's.
        QTest::newRow("no runtime folder, temporary one taken") << "unset"
                                                                << "own" << QString();
        // Root can enter this folder in spite of its 0700 mode, so a mere attempt to open it would
        // succeed; the owner has to be looked at.
        QTest::newRow("runtime folder of another user") << "foreign"
                                                        << "own" << QString();
        QTest::newRow("cache folder made by another user") << "unset"
                                                           << "foreign"
                                                           << "it belongs to user";
        QTest::newRow("cache folder a planted link") << "unset"
                                                     << "link"
                                                     << "it is a symbolic link";
        // Its owner, or anyone, could rename the cache folder away and put
        // another in its place.
        QTest::newRow("cache folder inside another user's folder") << "unset"
                                                                   << "in foreign"
                                                                   << "/theirs belongs to user";
        // This folder gets 0777 without the sticky bit, while the "own" row has its cache folder
        // inside a 01777 one and is still accepted.
        QTest::newRow("cache folder inside a folder open to all") << "unset"
                                                                  << "in open"
                                                                  << "other users may write to";
    }

    void folder() {
        QFETCH(QString, runtime);
        QFETCH(QString, cache);
        QFETCH(QString, why);
        // An empty reason stands for the rows where the channel has to work; the others expect the
        // program to run without it.
        const bool guarded = why.isEmpty();
        QTemporaryDir scratch; // as open as /tmp
        // QTemporaryDir makes its folder 0700, so the other user could not create anything in it
        // before this.
        QVERIFY(open_to_all(scratch.path()));
        const QString tmp = scratch.filePath("tmp");
        QVERIFY(QDir().mkdir(tmp) && open_to_all(tmp));
        // With XDG_RUNTIME_DIR unset, Qt falls back to runtime-<user> in the temporary folder, and
        // TMPDIR points to tmp below. For root that is tmp/runtime-root, taken here in advance by
        // the other user.
        QVERIFY(as_other_user(
            {"mkdir", "-m", "0700",
             tmp + "/runtime-" + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name)}));
        const QString foreign_runtime = scratch.filePath("run");
        QVERIFY(as_other_user({"mkdir", "-m", "0700", foreign_runtime}));

        // A folder of ours that a planted link points to.
        const QString target = scratch.filePath("target");
        // It is ours and private, so a check that followed the link would find nothing wrong; only
        // the link itself gives it away.
        QVERIFY(QDir().mkdir(target));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
        QString cache_home = scratch.filePath("cache");
        // Only the parent is made; bkt inside it is left for the program to create, and its type,
        // owner and mode are checked further down.
        if (cache == "own") {
            QVERIFY(QDir().mkdir(cache_home));
        } else if (cache == "in foreign") {
            QVERIFY(as_other_user({"mkdir", "-m", "0755", scratch.filePath("theirs")}));
            cache_home = scratch.filePath("theirs/cache");
            // Made by root, which may write into the other user's 0755 folder. The cache folder is
            // thus our own and only its parent is foreign, which is why the expected text names
            // /theirs.
            QVERIFY(QDir().mkdir(cache_home));
        } else if (cache == "in open") {
            const QString open = scratch.filePath("open");
            // The chmod is needed because mkdir obeys the umask: with 022 the folder would end up
            // 0755 and not be open to others.
            QVERIFY(QDir().mkdir(open) && ::chmod(QFile::encodeName(open).constData(), 0777) == 0);
            cache_home = open + "/cache";
            QVERIFY(QDir().mkdir(cache_home));
        } else {
            // Both "foreign" and "link" come here. The scratch folder itself serves as cache home,
            // because the other user must be able to create bkt in it.
            cache_home = scratch.path();
            QVERIFY(as_other_user(cache == "foreign"
                                      ? QStringList{"mkdir", "-m", "0700", cache_home + "/bkt"}
                                      : QStringList{"ln", "-s", target, cache_home + "/bkt"}));
        }

        Instances in;
        in.folder = cache_home + "/bkt";
        // Both starts get the same environment. BKT_INSTANCE_DIR is removed so that the other
        // variables decide the folder, and the message pattern is fixed so that the log search
        // below can rely on the "bkt.instance: " prefix.
        const auto environment = [&](QProcessEnvironment& env) {
            env.insert("TMPDIR", tmp);
            env.insert("XDG_CACHE_HOME", cache_home);
            env.insert("QT_MESSAGE_PATTERN", "%{category}: %{message}");
            env.remove("BKT_INSTANCE_DIR");
            if (runtime == "unset")
                env.remove("XDG_RUNTIME_DIR");
            else
                env.insert("XDG_RUNTIME_DIR", foreign_runtime);
        };
        QProcess* first = in.start(environment);
        if (!guarded) {
            // It says why it works without the guard, and leaves the folder alone.
            QByteArray log;
            // Each read empties the pipe and the condition is evaluated again and again, so the
            // pieces are gathered in log; a message split between two reads is still found.
            QTRY_VERIFY_WITH_TIMEOUT(
                (log += first->readAllStandardError())
                    .contains(("bkt.instance: Not using " + in.folder).toUtf8()),
                patience_ms);
            QVERIFY2(log.contains(why.toUtf8()), log.constData());
            QCOMPARE(first->state(), QProcess::Running);
            // Matters in the "link" row, where a file written through the link would land in
            // target.
            QVERIFY(QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                         QDir::System));
            // In the rows with a foreign or open parent bkt was never made, and a folder that does
            // not exist counts as empty.
            QVERIFY(QDir(in.folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                            QDir::System));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);
        struct stat st {};
        // lstat does not follow a link, so a link in place of the folder would fail S_ISDIR. The
        // mask 07777 takes in the special bits too: 01700 would not pass.
        QCOMPARE(::lstat(QFile::encodeName(in.folder).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700);
        QProcess* second = in.start(environment);
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, patience_ms);
        QVERIFY2(ended_cleanly(second), second->readAllStandardError().constData());
        QCOMPARE(first->state(), QProcess::Running);
    }

    // A copy started without the session's environment (from cron, ssh or
    // env -i), or by a script that sets a folder of its own, meets the one the
    // desktop started, which uses the session's runtime folder.
    void session_folder_whatever_the_environment_data() {
        QTest::addColumn<QString>("runtime"); // the second copy's XDG_RUNTIME_DIR
        QTest::addColumn<bool>("own_cache");  // and an XDG_CACHE_HOME of its own
        QTest::newRow("unset") << "unset" << false;
        QTest::newRow("another private folder") << "other" << false;
        QTest::newRow("another cache folder") << "unset" << true;
        QTest::newRow("another private folder and cache folder") << "other" << true;
    }
    void session_folder_whatever_the_environment() {
        QFETCH(QString, runtime);
        QFETCH(bool, own_cache);
        const QString session = QStringLiteral("/run/user/%1").arg(other_uid);
        // A folder that was there before belongs to a real session and is not removed afterwards.
        const bool made = !QFileInfo::exists(session);
        if (made) {
            QVERIFY(QDir().mkpath(session));
            QCOMPARE(::chown(QFile::encodeName(session).constData(), other_uid, other_gid), 0);
            QVERIFY(QFile::setPermissions(
                session, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        // Gone again however the test ends, after the instances.
        struct Removed {
            QString path;
            ~Removed() {
                // A failed QVERIFY returns from the test at once, so the removal sits in a
                // destructor. The path is empty when the folder was not made here.
                if (!path.isEmpty()) QDir(path).removeRecursively();
            }
        } removed{made ? session : QString()};
        QTemporaryDir scratch; // the other user's folders
        QVERIFY(scratch.isValid());
        // Created by root as 0700, it would otherwise be closed to the program running as the
        // other user.
        QCOMPARE(::chown(QFile::encodeName(scratch.path()).constData(), other_uid, other_gid), 0);
        QVERIFY(as_other_user({"mkdir", "-m", "0700", scratch.filePath("run")}));
        {
            Instances in;
            in.folder = session;
            const auto as_other = [] {
                // The order counts: after setuid the process has lost the right to change its
                // groups. If a step fails it ends with 120 rather than go on as root.
                if (::setgroups(0, nullptr) != 0 || ::setgid(other_gid) != 0 ||
                    ::setuid(other_uid) != 0)
                    ::_exit(120);
            };
            const auto environment = [&](bool in_session) {
                // in_session is a parameter of the outer lambda and gone when that returns, so it
                // is copied; the rest are locals of the test, which outlive the processes' start.
                return [&, in_session](QProcessEnvironment& env) {
                    env.remove("BKT_INSTANCE_DIR");
                    env.insert("HOME", scratch.path());
                    env.insert("XDG_CACHE_HOME",
                               scratch.filePath(!in_session && own_cache ? "cache2" : "cache"));
                    env.insert("XDG_CONFIG_HOME", scratch.filePath("config"));
                    if (in_session)
                        env.insert("XDG_RUNTIME_DIR", session);
                    else if (runtime == "other")
                        env.insert("XDG_RUNTIME_DIR", scratch.filePath("run"));
                    else
                        env.remove("XDG_RUNTIME_DIR");
                };
            };
            QProcess* first = in.start(environment(true), as_other);
            // The first must hold the channel before the second starts, or the second could become
            // the one that stays.
            QTRY_VERIFY_WITH_TIMEOUT(in.channel_held(), patience_ms);
            QProcess* second = in.start(environment(false), as_other);
            QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, patience_ms);
            QVERIFY2(ended_cleanly(second), second->readAllStandardError().constData());
            QCOMPARE(first->state(), QProcess::Running);
            // Tells in the "other" rows, where the second copy was given this folder: it must not
            // have opened a channel of its own there.
            QVERIFY(!QFile::exists(scratch.filePath("run/singleins-QX_Only1Msg")));
        }
    }
};

// Written out instead of a QTEST macro, because the conditions have to be checked before any test
// runs.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const passwd* nobody = ::getpwnam("nobody");
    const char* why = ::geteuid() != 0 ? "needs root to prepare folders as another user"
                      : !nobody        ? "no user 'nobody' to act as"
                      : QStandardPaths::findExecutable("setpriv").isEmpty() ? "no setpriv"
                                                                            : nullptr;
    if (why) {
        std::fprintf(stderr, "SKIP: %s\n", why);
        // 77 is the status that test runners such as Automake count as skipped, not failed.
        return 77;
    }
    // Copied now, after the null check: getpwnam returns static storage that the getpwuid call in
    // folder() may overwrite.
    other_uid = nobody->pw_uid;
    other_gid = nobody->pw_gid;
    TestInstanceFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_instance_folder.moc"
