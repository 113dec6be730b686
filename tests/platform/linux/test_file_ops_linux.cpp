// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file on disk: what a read that cannot finish, a save and odd
// things at its name (links, folders, FIFOs) do to the user's list.
#include "byte_files.h"
#include "core/inifile.h"
#include "core/startup.h"
#include "platform/linux/file_ops_linux.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Table = std::vector<ARRAY_RUN_PRGS_TYPE>;

// The mask drops the file type bits, so the result compares directly with what was given to chmod,
// such as 0600. stat_of looks at a link itself rather than at its target, which the S_ISLNK checks
// below depend on.
unsigned mode_of(const std::string& p) {
    return stat_of(p).st_mode & 07777;
}

// A user's list as it may lie on disk, and the table a save writes.
const std::string users_list = "Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=0\r\n\r\n"
                               "[Mail]\r\nFajl=/usr/bin/mail\r\nParancsok=-f x\r\n";

// bytes() formats with default options, so it equals the file only after a save that was given {}
// as options. A test that saves with other options has to call ini_format itself.
struct Saved {
    bkt::ProgramTable table;
    Saved() { table.append({"new", "/bin/new", "--new", "/tmp/", true}); }
    std::string bytes() const { return bkt::ini_format(table, {}); }
};

// Ends the chosen step the way a failing system would; the rest is real.
struct FaultyOps : bkt::LinuxFileOps {
    // Five faults end read_file and three, from CreateDenied on, end write_new_file. The step that
    // a fault does not name still does its real work.
    enum class Fault {
        None,
        Denied,
        IoErrorPartWay,
        TooLarge,
        NotRegular,
        ReadThrows,
        CreateDenied,
        DiskFull,
        WriteThrows
    };
    Fault fault = Fault::None;
    std::vector<std::string> names; // temporary names to hand out, in turn

    bkt::IoResult read_file(const std::string& path, std::size_t limit,
                            std::string& bytes) override {
        switch (fault) {
        case Fault::Denied:
            return {EACCES, "open: Permission denied"};
        case Fault::IoErrorPartWay:
            // The first 30 bytes of users_list hold the whole first option line (26 bytes with its
            // line end) and four bytes of the second. There is thus a usable setting of 0 in the
            // buffer, and a load that parsed it despite the error would show.
            bytes = read_bytes(path).substr(0, 30);
            return {EIO, "read: Input/output error"};
        case Fault::TooLarge:
            return {EFBIG, "too large"};
        case Fault::NotRegular:
            return {EINVAL, "a FIFO"};
        case Fault::ReadThrows:
            throw std::runtime_error("read blew up");
        default:
            return LinuxFileOps::read_file(path, limit, bytes);
        }
    }
    std::string temp_name(const std::string& target, unsigned attempt) override {
        if (names.empty()) return FileOps::temp_name(target, attempt);
        // Attempts past the end repeat the last name. With four names attempt 7 still gives the
        // fourth; with a single name each attempt gives the same one, which is how a test makes
        // all names taken.
        return names[std::min<std::size_t>(attempt, names.size() - 1)];
    }
    bkt::IoResult write_new_file(const std::string& path, std::string_view bytes,
                                 const bkt::FileFacts& old) override {
        // Returns before anything is created. This is the refusal after which a save may write the
        // file in place.
        if (fault == Fault::CreateDenied) return {EACCES, "create: Permission denied"};
        if (fault == Fault::DiskFull) {
            // Leaves a real temporary file with five bytes in it, so that the save has something
            // to remove. The result is dropped because the step reports a full disk in either
            // case.
            LinuxFileOps::write_new_file(path, bytes.substr(0, 5), old);
            return {ENOSPC, "write: No space left on device"};
        }
        // Thrown before any file exists; the test expects ini_save_file to turn it into a failed
        // outcome and not let it through.
        if (fault == Fault::WriteThrows) throw std::bad_alloc();
        return LinuxFileOps::write_new_file(path, bytes, old);
    }
};

// Real steps, with a hook that plays the attacker just before one of them,
// and a folder that refuses temporary files on request.
struct HookedOps : bkt::LinuxFileOps {
    std::string before; // "create", "rename", "open" or "cut"
    std::function<void()> hook;
    // Makes write_new_file report EACCES, which sends the save on to open_in_place and cut.
    bool refuse_new_files = false;
    bool crash_at_cut = false;

    void at(const char* step) {
        // The exchange empties hook before calling it, so it runs at most once even when a step is
        // repeated for another temporary name. An empty hook afterwards also proves that the step
        // was reached, which the tests check.
        if (before == step && hook) std::exchange(hook, nullptr)();
    }
    bkt::IoResult write_new_file(const std::string& name, std::string_view bytes,
                                 const bkt::FileFacts& old) override {
        // The hook comes before the refusal, so it would run even in a folder that takes no new
        // files.
        at("create");
        if (refuse_new_files) return {EACCES, "create: Permission denied"};
        return LinuxFileOps::write_new_file(name, bytes, old);
    }
    bkt::IoResult rename_file(const std::string& from, const std::string& to) override {
        at("rename");
        return LinuxFileOps::rename_file(from, to);
    }
    bkt::IoResult open_in_place(const bkt::FileFacts& checked, std::uint64_t& size) override {
        // The facts in checked were gathered before this call, so a hook here changes the disk
        // exactly between the check and the open.
        at("open");
        return LinuxFileOps::open_in_place(checked, size);
    }
    // A crash here leaves the file as the write left it.
    bkt::IoResult cut(std::uint64_t length) override {
        at("cut");
        // Returns without shortening the file, so whatever the write put after the new list stays
        // there to be examined.
        if (crash_at_cut) return {EIO, "killed"};
        return LinuxFileOps::cut(length);
    }
};

bkt::IniOptions read_options(const std::string& bytes, bkt::ProgramTable& table) {
    bkt::IniOptions options;
    // Cleared first so that the count afterwards speaks for these bytes alone. The options
    // likewise start from their defaults.
    table.clear();
    bkt::ini_parse(bytes, table, options);
    return options;
}

// The first `n` entries of `t`.
bkt::ProgramTable first(const Table& t, int n) {
    bkt::ProgramTable table;
    // t must hold at least n entries. An n of 0 gives an empty table, which the "old list shorter"
    // row uses.
    for (int i = 0; i < n; ++i)
        table.append(t[std::size_t(i)]);
    return table;
}

using Outcome = bkt::IniResult::Outcome;

// The real steps with no fault or hook, shared by the tests that need neither.
bkt::LinuxFileOps disk;

// Counts direct entries only, without "." and ".." but with hidden names, so a forgotten temporary
// file raises the number.
std::size_t entries_in(const std::string& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

} // namespace

// QTest::addColumn and QFETCH can carry the enum only once it is a known metatype. The macro
// specializes a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(FaultyOps::Fault)

class TestFileOpsLinux : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // dir and ini are set anew by init, so a test must not expect files from an earlier row.
    std::string dir;
    std::string ini;

private slots:
    // Qt Test calls this before each test function and again for each data row. Setting the umask
    // here undoes the 027 of missing_file_is_created_with_the_usual_mode and is what makes 0644
    // the expected mode of a new file elsewhere.
    void init() {
        ::umask(022);
        // currentDataTag is null in a test without data rows, and a std::string must not be built
        // from null.
        std::string tag = QTest::currentDataTag() ? QTest::currentDataTag() : "";
        // A tag such as "I/O error part-way" would otherwise add a folder level to the path.
        std::replace(tag.begin(), tag.end(), '/', '_');
        dir = tmp.path().toStdString() + "/" + QTest::currentTestFunction() + "-" + tag;
        fs::remove_all(dir);
        fs::create_directories(dir);
        ini = dir + "/bkt.ini";
    }

    void every_byte_round_trips_but_line_ends_data() {
        // The number is an index into the pointer array of the test, so the rows must keep the
        // order name, path, comm, work.
        QTest::addColumn<int>("field");
        QTest::newRow("name") << 0;
        QTest::newRow("path") << 1;
        QTest::newRow("comm") << 2;
        QTest::newRow("work") << 3;
    }
    void every_byte_round_trips_but_line_ends() {
        QFETCH(int, field);
        // The loop fills out[0] to out[255], one entry for each byte value, so MAX_PRGS must be at
        // least 256.
        Table out(MAX_PRGS);
        for (int b = 0; b < 256; ++b) {
            ARRAY_RUN_PRGS_TYPE& e = out[b];
            // run alternates with b, so a flag that slipped to a neighbouring entry would show as
            // well.
            e = {"n", "p", "c", "w", b % 2 == 0};
            // The byte goes between "a" and "b", so trimming at the ends of a value cannot hide a
            // loss. For b = 61 the field is "a=b", for b = 91 it is "a[b", and for b = 0 it holds
            // a real zero byte.
            std::string* f[] = {&e.name, &e.path, &e.comm, &e.work};
            *f[field] = std::string("a") + char(b) + "b";
        }
        // exit_on_connect is saved as false because its default is true; the check after the load
        // could not tell a stored value from a default otherwise.
        QVERIFY(bkt::ini_save_file(ini, first(out, 256), {false, true}, disk).outcome ==
                Outcome::done);
        bkt::ProgramTable in;
        bkt::IniOptions options;
        QVERIFY(bkt::ini_load_file(ini, in, options, disk).outcome == Outcome::done);
        QCOMPARE(in.count(), 256);
        QCOMPARE(options.exit_on_connect, false);
        for (int b = 0; b < 256; ++b) {
            ARRAY_RUN_PRGS_TYPE expected = out[b];
            // These three bytes are dropped on the way while their neighbours stay: "a\nb" comes
            // back as "ab", and the entry does not break in two.
            if (b == '\r' || b == '\n' || b == 26) {
                std::string* f[] = {&expected.name, &expected.path, &expected.comm, &expected.work};
                *f[field] = "ab";
            }
            const ARRAY_RUN_PRGS_TYPE& got = in[b];
            QVERIFY2(got.name == expected.name && got.path == expected.path &&
                         got.comm == expected.comm && got.work == expected.work &&
                         got.run == expected.run,
                     qPrintable(QString("byte %1").arg(b)));
        }
    }

    // A list that could not be read is still the user's: no save of the run replaces it.
    void unreadable_file_is_kept_through_saves_data() {
        QTest::addColumn<FaultyOps::Fault>("fault");
        QTest::newRow("permission denied") << FaultyOps::Fault::Denied;
        QTest::newRow("I/O error part-way") << FaultyOps::Fault::IoErrorPartWay;
        QTest::newRow("over the size cap") << FaultyOps::Fault::TooLarge;
        QTest::newRow("not a regular file") << FaultyOps::Fault::NotRegular;
        QTest::newRow("the read throws") << FaultyOps::Fault::ReadThrows;
    }
    void unreadable_file_is_kept_through_saves() {
        QFETCH(FaultyOps::Fault, fault);
        write_bytes(ini, users_list);
        FaultyOps ops;
        ops.fault = fault;
        bkt::SettingsFile file(ini, {}, &ops);
        Saved s;
        bkt::ProgramTable loaded;
        bkt::IniOptions options;
        const bkt::IniResult read = file.load(loaded, options);
        QVERIFY(read.outcome == Outcome::failed);
        QVERIFY(!read.reason.empty());
        // The defaults: nothing of a partial read is used.
        QCOMPARE(loaded.count(), 0);
        // Both options are 0 in users_list and true by default, so true here means that no setting
        // from the file got through.
        QVERIFY(options.exit_on_connect && options.animated_trayicon);
        QVERIFY(file.keeps_file());
        // Saved twice because the guard must hold for the whole life of the SettingsFile, not just
        // for the first save after the failed load.
        for (int i = 0; i < 2; ++i)
            QVERIFY(file.save(s.table, {}).outcome == Outcome::skipped);
        QCOMPARE(read_bytes(ini), users_list);
    }

    void oversized_file_is_not_read() {
        write_bytes(ini, users_list);
        // truncate lengthens the file here, filling it with zero bytes, to the smallest size over
        // the limit. The valid list at its start must not be loaded either.
        QCOMPARE(::truncate(ini.c_str(), bkt::ini_size_limit + 1), 0);
        bkt::SettingsFile file(ini, {}, &disk);
        Saved s;
        bkt::ProgramTable loaded;
        bkt::IniOptions options;
        QVERIFY(file.load(loaded, options).outcome == Outcome::failed);
        QCOMPARE(loaded.count(), 0);
        QVERIFY(file.save(s.table, {}).outcome == Outcome::skipped);
        QCOMPARE(fs::file_size(ini), bkt::ini_size_limit + 1);
    }

    // Neither blocks on a FIFO, and neither turns a folder or a FIFO into a file.
    void not_regular_file_at_its_name_data() {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("directory") << false;
        QTest::newRow("FIFO") << true;
    }
    void not_regular_file_at_its_name() {
        QFETCH(bool, fifo);
        // Nobody has the FIFO open for writing, so a plain blocking open for reading would wait
        // forever and hang the test. The two calls report success differently: mkfifo with 0,
        // create_directory with true.
        QVERIFY(fifo ? ::mkfifo(ini.c_str(), 0644) == 0 : fs::create_directory(ini));
        Saved s;
        bkt::ProgramTable loaded;
        bkt::IniOptions options;
        bkt::SettingsFile file(ini, {}, &disk);
        const bkt::IniResult read = file.load(loaded, options);
        QVERIFY(read.outcome == Outcome::failed);
        QVERIFY2(read.reason.find(fifo ? "FIFO" : "directory") != std::string::npos,
                 read.reason.c_str());
        QVERIFY(file.save(s.table, {}).outcome == Outcome::skipped);
        // Even without the guard a save leaves it be.
        QVERIFY(bkt::ini_save_file(ini, s.table, {}, disk).outcome == Outcome::failed);
        QVERIFY(fifo ? S_ISFIFO(stat_of(ini).st_mode) : S_ISDIR(stat_of(ini).st_mode));
        // Only the folder or FIFO itself is left, so the refused saves have left no temporary file
        // behind.
        QCOMPARE(entries_in(dir), std::size_t(1));
    }

    void missing_file_is_created_with_the_usual_mode() {
        ::umask(027);
        Saved s;
        bkt::ProgramTable loaded;
        bkt::IniOptions options;
        bkt::SettingsFile file(ini, {}, &disk);
        QVERIFY(file.load(loaded, options).outcome == Outcome::missing);
        // A missing file holds no list to protect, so unlike a failed read it does not block later
        // saves. The load itself must not create it.
        QVERIFY(!file.keeps_file());
        QVERIFY(!fs::exists(ini));
        QVERIFY(file.save(s.table, {}).outcome == Outcome::done);
        QCOMPARE(read_bytes(ini), s.bytes());
        // A new file starts from 0666, and the umask 027 takes away group write and all rights of
        // others: 0640.
        QCOMPARE(mode_of(ini), 0640u);
    }

    // A private file stays private; a shared one stays shared.
    void permission_bits_kept_data() {
        QTest::addColumn<unsigned>("mode");
        QTest::newRow("0600") << 0600u;
        QTest::newRow("0640") << 0640u;
        QTest::newRow("0444") << 0444u; // root may write it; it stays read-only
    }
    void permission_bits_kept() {
        QFETCH(unsigned, mode);
        write_bytes(ini, users_list);
        QCOMPARE(::chmod(ini.c_str(), mode), 0);
        Saved s;
        const bkt::IniResult saved = bkt::ini_save_file(ini, s.table, {}, disk);
        // Root passes permission checks, so the outcome depends on who runs the test. For an
        // ordinary owner 0444 must make the save fail, although the folder would allow a rename
        // over the file.
        if (::geteuid() != 0 && !(mode & 0200)) {
            // Not writable to its owner: left as the in-place write would leave it.
            QVERIFY(saved.outcome == Outcome::failed);
            QCOMPARE(read_bytes(ini), users_list);
        } else {
            QVERIFY(saved.outcome == Outcome::done);
            QCOMPARE(read_bytes(ini), s.bytes());
        }
        QCOMPARE(mode_of(ini), mode);
        QCOMPARE(entries_in(dir), std::size_t(1));
    }

    // The link stays a link and the file behind it takes the new list.
    void symbolic_link_replaces_its_target_data() {
        QTest::addColumn<QString>("link");   // what bkt.ini says
        QTest::addColumn<QString>("target"); // the file that takes the list, under dir
        QTest::addColumn<bool>("exists");
        QTest::newRow("absolute") << "<dir>/real/settings.ini"
                                  << "real/settings.ini" << true;
        QTest::newRow("relative") << "real/settings.ini"
                                  << "real/settings.ini" << true;
        QTest::newRow("link to a link") << "hop"
                                        << "real/settings.ini" << true;
        QTest::newRow("dangling") << "real/new.ini"
                                  << "real/new.ini" << false;
        // No room for the usual temporary name beside it.
        const QString long_name = "real/" + QString(250, 'n');
        // File names on Linux usually end at 255 bytes. A dot on each side of 250 bytes leaves
        // three for the varying part, so the temporary name has to be built from less than the
        // full name.
        QTest::newRow("250-byte name") << long_name << long_name << true;
    }
    void symbolic_link_replaces_its_target() {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(bool, exists);
        fs::create_directories(dir + "/real");
        const std::string real = dir + "/" + target.toStdString();
        if (exists) {
            write_bytes(real, users_list);
            QCOMPARE(::chmod(real.c_str(), 0600), 0);
        }
        // A relative link is resolved from the folder that holds it, here dir, not from the
        // working directory. Only the "link to a link" row goes through hop.
        QCOMPARE(::symlink("real/settings.ini", (dir + "/hop").c_str()), 0);
        // The rows are built before init has set dir, so the absolute one carries a placeholder
        // that is filled in here.
        const std::string text = link.replace("<dir>", QString::fromStdString(dir)).toStdString();
        QCOMPARE(::symlink(text.c_str(), ini.c_str()), 0);
        Saved s;
        QVERIFY(bkt::ini_save_file(ini, s.table, {}, disk).outcome == Outcome::done);
        QVERIFY(S_ISLNK(stat_of(ini).st_mode));
        QCOMPARE(fs::read_symlink(ini).string(), text);
        QCOMPARE(read_bytes(real), s.bytes());
        // An existing target keeps its 0600. The one created through the dangling link gets 0666
        // less the umask 022, that is 0644.
        QCOMPARE(mode_of(real), exists ? 0600u : 0644u);
        QCOMPARE(entries_in(dir + "/real"), std::size_t(1));
    }

    // Someone who can write in the folder plants links at the names the
    // temporary file may take: none of them is followed.
    void planted_links_at_temporary_names() {
        write_bytes(ini, users_list);
        const std::string victim = dir + "/victim";
        write_bytes(victim, "precious");
        FaultyOps ops;
        ops.names = {".t0", ".t1", ".t2", ".t3"};
        const auto at = [this, &ops](int i) { return dir + "/" + ops.names[i]; };
        // Three kinds of trap: a link to an existing file that would be overwritten, one to a
        // missing file that would be created, and one to the settings file itself. The save has to
        // pass over all three and take .t3.
        QCOMPARE(::symlink(victim.c_str(), at(0).c_str()), 0);
        QCOMPARE(::symlink((dir + "/made-by-link").c_str(), at(1).c_str()), 0);
        QCOMPARE(::symlink(ini.c_str(), at(2).c_str()), 0);
        Saved s;
        QVERIFY(bkt::ini_save_file(ini, s.table, {}, ops).outcome == Outcome::done);
        QCOMPARE(read_bytes(ini), s.bytes());
        QCOMPARE(read_bytes(victim), std::string("precious"));
        QVERIFY(!fs::exists(dir + "/made-by-link"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(S_ISLNK(stat_of(at(i)).st_mode));
        // symlink_status does not follow links, so this asks about the name itself. It is gone
        // because the temporary file was renamed over bkt.ini.
        QVERIFY(!fs::exists(fs::symlink_status(at(3))));

        // Every name taken: no save, and nothing touched.
        ops.names = {ops.names[0]};
        // The first save replaced the list, so it is put back. Only .t0 is handed out now, and the
        // save must give up after some number of attempts instead of trying forever.
        write_bytes(ini, users_list);
        QVERIFY(bkt::ini_save_file(ini, s.table, {}, ops).outcome == Outcome::failed);
        QCOMPARE(read_bytes(ini), users_list);
        QCOMPARE(read_bytes(victim), std::string("precious"));
    }

    // A link into /proc says it is 64 bytes long, whatever its target.
    void link_through_proc_fd() {
        // The 80-character folder name makes the target longer than the 64 bytes that the link
        // reports. A buffer sized by that number would cut the path short.
        const std::string folder = dir + "/" + std::string(80, 'f');
        fs::create_directories(folder);
        const std::string real = folder + "/settings.ini";
        write_bytes(real, users_list);
        // The descriptor must stay open until the save has ended, since /proc/self/fd holds the
        // link only that long.
        const int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        QCOMPARE(::symlink(link.c_str(), ini.c_str()), 0);
        Saved s;
        bkt::ProgramTable loaded;
        bkt::IniOptions options;
        bkt::SettingsFile file(ini, {}, &disk);
        QVERIFY(file.load(loaded, options).outcome == Outcome::done);
        QCOMPARE(loaded[0].name, std::string("Mail"));
        const bkt::IniResult saved = file.save(s.table, {});
        ::close(fd);
        QVERIFY2(saved.outcome == Outcome::done, saved.reason.c_str());
        QCOMPARE(read_bytes(real), s.bytes());
        QCOMPARE(fs::read_symlink(ini).string(), link);
        QCOMPARE(entries_in(folder), std::size_t(1));
        // The long folder and bkt.ini: no temporary file was made beside the link either.
        QCOMPARE(entries_in(dir), std::size_t(2));
    }

    // The owner of a folder on the way swaps it for a link to another
    // folder once the save is under way: the save stays where it began.
    void folder_swapped_for_a_link_data() {
        QTest::addColumn<QString>("before");
        QTest::newRow("before the temporary file") << "create";
        QTest::newRow("before the rename") << "rename";
    }
    void folder_swapped_for_a_link() {
        QFETCH(QString, before);
        fs::create_directories(dir + "/share/d");
        fs::create_directories(dir + "/victim");
        write_bytes(dir + "/share/d/settings.ini", users_list);
        write_bytes(dir + "/victim/settings.ini", "precious");
        QCOMPARE(::chmod((dir + "/victim/settings.ini").c_str(), 0444), 0);
        QCOMPARE(::symlink("share/d/settings.ini", ini.c_str()), 0);
        HookedOps ops;
        ops.before = before.toStdString();
        // After the hook the path share/d/settings.ini leads to the victim's file, and the real
        // folder is called share/moved. Steps that looked the path up again would hit the victim;
        // steps tied to the folder opened earlier end up in moved.
        ops.hook = [this] {
            fs::rename(dir + "/share/d", dir + "/share/moved");
            fs::create_directory_symlink(dir + "/victim", dir + "/share/d");
        };
        Saved s;
        QVERIFY(bkt::ini_save_file(ini, s.table, {}, ops).outcome == Outcome::done);
        QVERIFY(!ops.hook);
        QCOMPARE(read_bytes(dir + "/victim/settings.ini"), std::string("precious"));
        // The mode is checked too, because copying permission bits through the swapped path would
        // change it without touching the contents.
        QCOMPARE(mode_of(dir + "/victim/settings.ini"), 0444u);
        QCOMPARE(entries_in(dir + "/victim"), std::size_t(1));
        QCOMPARE(read_bytes(dir + "/share/moved/settings.ini"), s.bytes());
        QCOMPARE(entries_in(dir + "/share/moved"), std::size_t(1));
    }

    // The file is to be written in place, and between the check and the
    // open someone puts another thing at its name: nothing is written to it,
    // and the save does not wait for it.
    void swapped_before_the_write_in_place_data() {
        QTest::addColumn<QString>("swapped");
        QTest::newRow("FIFO with a reader") << "fifo-read";
        QTest::newRow("FIFO without a reader") << "fifo";
        QTest::newRow("another file") << "file";
        QTest::newRow("link to the file") << "link";
    }
    void swapped_before_the_write_in_place() {
        QFETCH(QString, swapped);
        write_bytes(ini, users_list);
        const std::string kept = dir + "/kept";
        int reader = -1;
        HookedOps ops;
        ops.refuse_new_files = true;
        ops.before = "open";
        ops.hook = [&] {
            // The file that was checked lives on as kept, so its contents can be compared after
            // the save.
            fs::rename(ini, kept);
            if (swapped.startsWith("fifo")) {
                QCOMPARE(::mkfifo(ini.c_str(), 0666), 0);
                // O_NONBLOCK lets this open return although no writer exists. With a reader
                // present, opening the FIFO for writing succeeds at once, so only a look at what
                // was opened can stop the write. Without a reader a blocking open would wait.
                if (swapped == "fifo-read") reader = ::open(ini.c_str(), O_RDONLY | O_NONBLOCK);
            } else if (swapped == "file") {
                write_bytes(ini, "other");
            } else {
                // The link leads to the very file that was checked, so comparing the opened file's
                // identity would not notice the swap. The save must still fail.
                fs::create_symlink(kept, ini);
            }
        };
        Saved s;
        const bkt::IniResult saved = bkt::ini_save_file(ini, s.table, {}, ops);
        QVERIFY(!ops.hook);
        QVERIFY(saved.outcome == Outcome::failed);
        QCOMPARE(read_bytes(kept), users_list);
        if (swapped == "fifo-read") {
            QVERIFY(reader >= 0);
            char buffer[64];
            // A read of 0 means that the FIFO is empty and no writer has it open. Bytes written by
            // the save would be returned here instead.
            QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(0));
            ::close(reader);
        }
        if (swapped == "file") QCOMPARE(read_bytes(ini), std::string("other"));
    }

    // A write in place killed before its cut leaves the new list and, when
    // the old one was longer, comment lines after it: never old entries.
    void killed_before_the_cut_data() {
        QTest::addColumn<int>("old_entries");
        QTest::newRow("old list longer") << 20;
        QTest::newRow("old list shorter") << 0;
    }
    void killed_before_the_cut() {
        QFETCH(int, old_entries);
        Table old(MAX_PRGS);
        for (int i = 0; i < old_entries; ++i)
            old[i] = {"old " + std::to_string(i), "/bin/old", "--old", "/old/", true};
        // With 0 entries only what ini_format writes for an empty table remains, which is shorter
        // than the new list.
        const std::string old_bytes = bkt::ini_format(first(old, old_entries), {});
        write_bytes(ini, old_bytes);
        HookedOps ops;
        ops.refuse_new_files = true;
        ops.crash_at_cut = true;
        Saved s;
        s.table.append({"second", "/bin/second", "", "", false});
        // The outcome is failed because cut reports an error, even though the new list is already
        // on disk in full.
        QVERIFY(bkt::ini_save_file(ini, s.table, {false, true}, ops).outcome == Outcome::failed);
        const std::string left = read_bytes(ini);
        const std::string new_bytes = bkt::ini_format(s.table, {false, true});
        QCOMPARE(left.substr(0, new_bytes.size()), new_bytes);
        // The file keeps the greater of the two lengths: a longer old file is not yet shortened,
        // and a shorter one has grown to the new size.
        QCOMPARE(left.size(), std::max(old_bytes.size(), new_bytes.size()));
        bkt::ProgramTable table;
        // What is left is parsed as the next start would parse it. A count of 2 shows that the
        // remainder of the 20 old entries reads as comments.
        const bkt::IniOptions options = read_options(left, table);
        QCOMPARE(table.count(), 2);
        QCOMPARE(table[1].name, std::string("second"));
        QVERIFY(!options.exit_on_connect);
    }

    void temporary_names_are_hidden_and_unforeseeable() {
        bkt::LinuxFileOps ops;
        const std::string a = ops.temp_name("bkt.ini", 0);
        // The same target and attempt number as for a, so a difference can come only from the
        // varying part of the name.
        const std::string b = ops.temp_name("bkt.ini", 0);
        QVERIFY(a.rfind(".bkt.ini.", 0) == 0);
        // The result is a bare name within the target's folder, not a path.
        QVERIFY(a.find('/') == std::string::npos);
        QVERIFY(a != b);
    }

    // No temporary file can be made, but the file can be written: in place.
    // Any other failure leaves the old file whole.
    void failed_temporary_file_data() {
        QTest::addColumn<FaultyOps::Fault>("fault");
        QTest::addColumn<bool>("written");
        QTest::newRow("folder refuses new files") << FaultyOps::Fault::CreateDenied << true;
        QTest::newRow("disk full") << FaultyOps::Fault::DiskFull << false;
        QTest::newRow("the write throws") << FaultyOps::Fault::WriteThrows << false;
    }
    void failed_temporary_file() {
        QFETCH(FaultyOps::Fault, fault);
        QFETCH(bool, written);
        // Longer than the new list, so an in-place write must also cut it.
        write_bytes(ini, users_list + std::string(500, ';'));
        QCOMPARE(::chmod(ini.c_str(), 0640), 0);
        // A write in place keeps the inode, while a rename would bring in that of the temporary
        // file. The same number therefore proves the in-place route for the refused folder, and an
        // untouched file for the other rows.
        const ino_t inode = stat_of(ini).st_ino;
        FaultyOps ops;
        ops.fault = fault;
        Saved s;
        const bkt::IniResult saved = bkt::ini_save_file(ini, s.table, {}, ops);
        QVERIFY((saved.outcome == Outcome::done) == written);
        QCOMPARE(read_bytes(ini), written ? s.bytes() : users_list + std::string(500, ';'));
        QCOMPARE(stat_of(ini).st_ino, inode);
        QCOMPARE(mode_of(ini), 0640u);
        // For the full disk this shows that the temporary file with its five bytes was removed.
        QCOMPARE(entries_in(dir), std::size_t(1));
    }

    // An installed copy starts from the list beside it until it has its own.
    void starting_list_until_the_own_file_exists() {
        // The folders config and bkt do not exist yet, so the first save has to create them.
        const std::string own = dir + "/config/bkt/bkt.ini";
        const std::string beside = dir + "/bkt.ini";
        write_bytes(beside, users_list);
        Saved s;
        bkt::ProgramTable loaded;
        bkt::IniOptions options;
        bkt::SettingsFile first(own, beside, &disk);
        QVERIFY(first.load(loaded, options).outcome == Outcome::done);
        QCOMPARE(first.read_from(), beside);
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded[0].name, std::string("Mail"));
        QVERIFY(!options.exit_on_connect);
        // The save goes to own although the list was read from beside, which must keep its bytes.
        QVERIFY(first.save(loaded, options).outcome == Outcome::done);
        QCOMPARE(read_bytes(beside), users_list);

        // The two files now differ, so the name "Mail" after the second load can come only from
        // own.
        write_bytes(beside, "[Other]\r\n");
        loaded.clear();
        bkt::SettingsFile second(own, beside, &disk);
        QVERIFY(second.load(loaded, options).outcome == Outcome::done);
        QCOMPARE(second.read_from(), own);
        QCOMPARE(loaded[0].name, std::string("Mail"));

        // An unreadable starting list is not the file saved to: saving goes on.
        fs::remove(own);
        fs::remove(beside);
        fs::create_directory(beside);
        loaded.clear();
        bkt::SettingsFile third(own, beside, &disk);
        QVERIFY(third.load(loaded, options).outcome == Outcome::failed);
        QVERIFY(third.save(s.table, {}).outcome == Outcome::done);
    }

    void config_folder_data() {
        // config_home takes both values as arguments, so the rows need no change to the
        // environment of the process.
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absolute XDG_CONFIG_HOME") << "/srv/cfg"
                                                  << "/home/u"
                                                  << "/srv/cfg";
        QTest::newRow("unset") << ""
                               << "/home/u"
                               << "/home/u/.config";
        // This row also ends home with a slash, which must not be doubled: "/home/u/" gives
        // "/home/u/.config".
        QTest::newRow("relative is ignored") << "cfg"
                                             << "/home/u/"
                                             << "/home/u/.config";
        QTest::newRow("dot-relative is ignored") << "./cfg"
                                                 << "/home/u"
                                                 << "/home/u/.config";
        QTest::newRow("home is the root") << ""
                                          << "/"
                                          << "/.config";
    }
    void config_folder() {
        QFETCH(QString, xdg);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(bkt::config_home(xdg.toStdString(), home.toStdString())),
                 expected);
    }
};

// The tests use no event loop, so the main function is made without an application object. The
// .moc file must be included after the class because Q_OBJECT stands in a .cpp file.
QTEST_APPLESS_MAIN(TestFileOpsLinux)
#include "test_file_ops_linux.moc"
