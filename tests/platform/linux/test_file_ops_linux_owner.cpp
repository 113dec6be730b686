// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file and its owner: the saves run as another user (the test
// starts as root and drops to "nobody" in a child process), some of them on
// a small full file system in a mount namespace of the test's own.
#include "byte_files.h"
#include "core/inifile.h"
#include "platform/linux/file_ops_linux.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Outcome = bkt::IniResult::Outcome;

bkt::LinuxFileOps disk;

uid_t other_uid = 0;
gid_t other_gid = 0;

// Runs `body` as the other user and returns what it returned (-1: it could not run).
int as_other_user(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(other_gid) != 0 || ::setuid(other_uid) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

const std::string users_list = "Csatlakozaskor kilepes=0\r\n\r\n[Mail]\r\nFajl=/usr/bin/mail\r\n";

struct Saved {
    bkt::ProgramTable table;
    Saved() { table.append({"new", "/bin/new", "", "", true}); }
    std::string bytes() const { return bkt::ini_format(table, {}); }
};

std::uintmax_t fs_free(const std::string& dir) {
    std::error_code ec;
    return std::filesystem::space(dir, ec).available;
}

} // namespace

class TestFileOpsLinuxOwner : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    std::string dir;
    std::string ini;

    // A folder for this case, owned by `owner`.
    void make_dir(uid_t owner, gid_t group) {
        dir = tmp.path().toStdString() + "/" + QTest::currentTestFunction();
        QCOMPARE(::mkdir(dir.c_str(), 0755), 0);
        QCOMPARE(::chown(dir.c_str(), owner, group), 0);
        ini = dir + "/bkt.ini";
    }

    void make_file(uid_t owner, gid_t group, mode_t mode) {
        write_bytes(ini, users_list);
        QCOMPARE(::chown(ini.c_str(), owner, group), 0);
        QCOMPARE(::chmod(ini.c_str(), mode), 0);
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        QCOMPARE(::chmod(tmp.path().toLocal8Bit().constData(), 0755), 0);
    }

    // The user may rename in the folder but not write the file: the file stays
    // as it is, as it would for a write in place.
    void file_the_user_cannot_write_is_left_alone() {
        make_dir(other_uid, other_gid);
        make_file(0, 0, 0644);
        const int outcome = as_other_user([this] {
            Saved s;
            return int(bkt::ini_save_file(ini, s.table, {}, disk).outcome);
        });
        QCOMPARE(outcome, int(Outcome::failed));
        QCOMPARE(read_bytes(ini), users_list);
        QCOMPARE(stat_of(ini).st_uid, uid_t(0));
    }

    // A list the user may not read is not replaced by an empty one.
    void file_the_user_cannot_read_is_kept() {
        make_dir(other_uid, other_gid);
        make_file(0, 0, 0600);
        const int outcome = as_other_user([this] {
            Saved s;
            bkt::ProgramTable loaded;
            bkt::IniOptions options;
            bkt::SettingsFile file(ini, {}, &disk);
            if (file.load(loaded, options).outcome != Outcome::failed) return 90;
            return int(file.save(s.table, {}).outcome);
        });
        QCOMPARE(outcome, int(Outcome::skipped));
        QCOMPARE(read_bytes(ini), users_list);
    }

    // No temporary file can be made in a folder the user may not write; the
    // user's own file there is written in place.
    void own_file_in_a_folder_of_another_is_written_in_place() {
        make_dir(0, 0);
        make_file(other_uid, other_gid, 0600);
        const ino_t inode = stat_of(ini).st_ino;
        Saved s;
        const int outcome = as_other_user(
            [this, &s] { return int(bkt::ini_save_file(ini, s.table, {}, disk).outcome); });
        QCOMPARE(outcome, int(Outcome::done));
        QCOMPARE(read_bytes(ini), s.bytes());
        QCOMPARE(stat_of(ini).st_ino, inode);
        QCOMPARE(stat_of(ini).st_mode & 07777, mode_t(0600));
    }

    // The user's own file in a folder of another, on a full disk: a list
    // that needs more room is not written at all; one that fits is.
    void full_disk_in_a_folder_of_another_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("written");
        QTest::newRow("longer list, no room") << 60 << false;
        QTest::newRow("shorter list") << 1 << true;
    }
    void full_disk_in_a_folder_of_another() {
        QFETCH(int, entries);
        QFETCH(bool, written);
        dir = tmp.path().toStdString() + "/full-" + QTest::currentDataTag();
        QCOMPARE(::mkdir(dir.c_str(), 0755), 0);
        QCOMPARE(::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=0755"),
                 0);
        ini = dir + "/bkt.ini";
        std::string old_list;
        for (int i = 0; i < 20; ++i)
            old_list += "\r\n[Old " + std::to_string(i) + "]\r\nFajl=/usr/bin/old\r\n";
        write_bytes(ini, old_list);
        QCOMPARE(::chown(ini.c_str(), other_uid, other_gid), 0);
        QCOMPARE(::chmod(ini.c_str(), 0600), 0);
        // The rest of the disk taken.
        write_bytes(dir + "/filler", std::string(64 * 1024, 'x'));
        QVERIFY(fs_free(dir) == 0);

        Saved s;
        for (int i = 1; i < entries; ++i)
            s.table.append({"entry " + std::to_string(i), "/usr/bin/program", "--its parameters",
                            "/its/folder/", true});
        const std::string bytes = bkt::ini_format(s.table, {});
        QVERIFY((bytes.size() > 4096) != written);
        const int outcome = as_other_user([this, &s, entries] {
            return int(bkt::ini_save_file(ini, s.table, {}, disk).outcome);
        });
        QCOMPARE(outcome, int(written ? Outcome::done : Outcome::failed));
        QCOMPARE(read_bytes(ini), written ? bytes : old_list);
        QCOMPARE(::umount(dir.c_str()), 0);
    }

    // Root saving a user's file leaves it the user's, or the user could never save it again.
    void root_keeps_the_owner() {
        make_dir(0, 0);
        make_file(other_uid, other_gid, 0640);
        Saved s;
        QVERIFY(bkt::ini_save_file(ini, s.table, {}, disk).outcome == Outcome::done);
        QCOMPARE(read_bytes(ini), s.bytes());
        QCOMPARE(stat_of(ini).st_uid, other_uid);
        QCOMPARE(stat_of(ini).st_gid, other_gid);
        QCOMPARE(stat_of(ini).st_mode & 07777, mode_t(0640));
    }
};

int main(int argc, char* argv[]) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) {
        std::fprintf(stderr, "SKIP: needs root and a user \"nobody\" to save as another user\n");
        return 77;
    }
    // The small file systems of the test are mounted where only it sees them.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::perror("SKIP: no mount namespace of its own");
        return 77;
    }
    other_uid = nobody->pw_uid;
    other_gid = nobody->pw_gid;
    TestFileOpsLinuxOwner test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_file_ops_linux_owner.moc"
