// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux starter for real: a recorder program notes its arguments, working
// folder and surroundings byte for byte, and nothing that a shell would act on
// may take effect.
#include "netlab.h"
#include "platform/linux/program_starter_linux.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names that are not UTF-8 do not survive a trip through QString: these work
// on the bytes.
bool write_file(const QByteArray& path, const QByteArray& content, bool executable) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          executable ? 0700 : 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, content.constData(), content.size()) == content.size();
    return ::close(fd) == 0 && written;
}

bool install(const QByteArray& from, const QByteArray& to, bool executable = true) {
    QFile source(QFile::decodeName(from));
    return source.open(QIODevice::ReadOnly) && write_file(to, source.readAll(), executable);
}

bool make_folder(const QByteArray& path) {
    return ::mkdir(path.constData(), 0700) == 0;
}

// Children of this process that have ended and are not reaped, but for the
// one Qt reaps itself.
int zombie_children(qint64 qt_own = 0) {
    int zombies = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid …"; the name may hold anything but ends at the last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1] == self.toLatin1() && rest[0] == "Z" &&
            pid != QString::number(qt_own))
            ++zombies;
    }
    return zombies;
}

// The next number the kernel hands out.
int lowest_free_descriptor() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return fd;
}

// How many descriptors this process could still open.
int free_descriptors() {
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    for (const int fd : taken)
        ::close(fd);
    return int(taken.size());
}

using Bytes = QList<QByteArray>;

struct Events : bkt::EventSink {
    std::vector<bkt::Event> kept;
    void record(bkt::Event event) override { kept.push_back(std::move(event)); }
    std::vector<bkt::Event> of(bkt::EventKind kind) const {
        std::vector<bkt::Event> out;
        for (const bkt::Event& e : kept)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
};

struct StepClock : bkt::MonotonicClock {
    std::chrono::milliseconds at{5000};
    std::chrono::milliseconds now() const override { return at; }
};

} // namespace

class TestProgramStarterLinux : public QObject {
    Q_OBJECT

    QTemporaryDir FTemp;
    // One starter for all: it reaps what it started for as long as it lives.
    bkt::LinuxProgramStarter FStarter;
    QByteArray FBase, FRecords, FHostile, FLatin, FProgram, FLatinProgram, FCwd, FDocument, FBin;

    std::vector<netlab::Record> records() {
        return netlab::read_records(QFile::decodeName(FRecords));
    }

    QByteArray fill(QByteArray s) const {
        return s.replace("<program>", FProgram)
            .replace("<latin-program>", FLatinProgram)
            .replace("<document>", FDocument)
            .replace("<hostile>", FHostile)
            .replace("<latin>", FLatin)
            .replace("<base>", FBase)
            .replace("<bin>", FBin)
            .replace("<cwd>", FCwd);
    }

    // Every file a shell would have made from the hostile texts.
    QStringList shell_leftovers() {
        QStringList found;
        for (const QByteArray& dir : {FBase, FHostile, FCwd, FBin, FLatin})
            for (const char* name : {"x", "y", "out", "z"})
                if (QFile::exists(QFile::decodeName(dir + "/" + name)))
                    found << QFile::decodeName(dir + "/" + name);
        return found;
    }

private slots:
    void initTestCase() {
        QVERIFY(FTemp.isValid());
        FBase = QFile::encodeName(FTemp.path());
        FRecords = FBase + "/records";
        FHostile = FBase + "/dir with space;$(touch x)'\"`touch y`|>*\nnext";
        // "árvíztűrő" in Latin-2: not UTF-8.
        FLatin = FBase + "/\xe1rv\xedzt\xfbr\xf5";
        FCwd = FBase + "/own";
        FBin = FBase + "/bin";
        for (const QByteArray& d : {FRecords, FHostile, FLatin, FCwd, FBin})
            QVERIFY(make_folder(d));
        FProgram = FHostile + "/rec ord;er $(touch z)";
        QVERIFY(install(BKT_RECORDER, FProgram));
        FLatinProgram = FLatin + "/r\xe9gi \xf5r";
        QVERIFY(install(BKT_RECORDER, FLatinProgram));
        // A bare name found on PATH, and the desktop's opener, both recorders.
        QVERIFY(install(BKT_RECORDER, FBin + "/bkt-bare-name"));
        QVERIFY(install(BKT_RECORDER, FBin + "/xdg-open"));
        // Only in our own working folder, which PATH reaches only through
        // relative entries: never started.
        QVERIFY(install(BKT_RECORDER, FCwd + "/bkt-only-here"));
        QVERIFY(install(BKT_RECORDER, FCwd + "/own-program"));
        FDocument = FLatin + "/jegyzet; $(touch x) \xe9.txt";
        QVERIFY(install(BKT_RECORDER, FDocument, false));
        QVERIFY(write_file(FBase + "/garbage", "\x01\x02 not a program", true));
        qputenv("BKT_RECORD_DIR", FRecords);
        qputenv("PATH", FBin + ":" + qgetenv("PATH") + "::.:own");
        QVERIFY(QDir::setCurrent(QFile::decodeName(FCwd)));
    }

    // QTemporaryDir cannot remove names that are not UTF-8.
    void cleanupTestCase() {
        ::nftw(
            FBase.constData(),
            [](const char* path, const struct stat*, int, FTW*) { return ::remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }

    void init() {
        for (const QString& f : QDir(QFile::decodeName(FRecords)).entryList(QDir::Files))
            QFile::remove(QFile::decodeName(FRecords) + "/" + f);
    }

    void starts_exactly_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("comm");
        QTest::addColumn<QByteArray>("directory");
        QTest::addColumn<Bytes>("argv");
        QTest::addColumn<QByteArray>("cwd");
        QTest::newRow("Latin-2 path, start folder and parameters")
            << QByteArray("<latin-program>") << QByteArray("\xe1 \"b\xfb c\" d\xf5")
            << QByteArray("<latin>") << Bytes{"<latin-program>", "\xe1", "b\xfb c", "d\xf5"}
            << QByteArray("<latin>");
        QTest::newRow("blanks and tabs separate")
            << QByteArray("<program>") << QByteArray(" a\tb  \t c ") << QByteArray("<hostile>")
            << Bytes{"<program>", "a", "b", "c"} << QByteArray("<hostile>");
        QTest::newRow("line breaks and other blanks separate")
            << QByteArray("<program>") << QByteArray("one\ntwo\r\nthree\vfour\ffive")
            << QByteArray("<hostile>") << Bytes{"<program>", "one", "two", "three", "four", "five"}
            << QByteArray("<hostile>");
        QTest::newRow("double quotes group, a quoted line break stays")
            << QByteArray("<program>") << QByteArray("\"a b\" c\"d e\"f \"th\nree\"")
            << QByteArray("<hostile>") << Bytes{"<program>", "a b", "cd ef", "th\nree"}
            << QByteArray("<hostile>");
        QTest::newRow("tripled quotes are literal, a pair is nothing")
            << QByteArray("<program>") << QByteArray("\"\"\"q\"\"\" a \"\" b x\"\"\"\"y z\"")
            << QByteArray("<hostile>") << Bytes{"<program>", "\"q\"", "a", "b", "x\"y z"}
            << QByteArray("<hostile>");
        QTest::newRow("a UTF-8 no-break space is no blank") << QByteArray("<program>")
                                                            << QByteArray("a\xc2\xa0"
                                                                          "b")
                                                            << QByteArray("<hostile>")
                                                            << Bytes{"<program>", "a\xc2\xa0"
                                                                                  "b"}
                                                            << QByteArray("<hostile>");
        QTest::newRow("hostile path and parameters reach no shell")
            << QByteArray("<program>")
            << QByteArray("a 'd e' ; $(touch x) `touch y` | > out * ~ $HOME \\\"z")
            << QByteArray("<hostile>")
            << Bytes{"<program>", "a", "'d", "e'",  ";", "$(touch", "x)",    "`touch",
                     "y`",        "|", ">",  "out", "*", "~",       "$HOME", "\\z"}
            << QByteArray("<hostile>");
        QTest::newRow("no parameters, no start folder: our own folder")
            << QByteArray("<program>") << QByteArray("") << QByteArray("") << Bytes{"<program>"}
            << QByteArray("<cwd>");
        QTest::newRow("bare name found on PATH")
            << QByteArray("bkt-bare-name") << QByteArray("--flag") << QByteArray("<base>")
            << Bytes{"<bin>/bkt-bare-name", "--flag"} << QByteArray("<base>");
        QTest::newRow("relative path taken from our own folder")
            << QByteArray("./own-program") << QByteArray("") << QByteArray("<base>")
            << Bytes{"<cwd>/./own-program"} << QByteArray("<base>");
        QTest::newRow("document to the opener with its bytes")
            << QByteArray("<document>") << QByteArray("ignored $(touch x)") << QByteArray("<latin>")
            << Bytes{"<bin>/xdg-open", "<document>"} << QByteArray("<latin>");
        QTest::newRow("folder to the opener")
            << QByteArray("<hostile>") << QByteArray("") << QByteArray("")
            << Bytes{"<bin>/xdg-open", "<hostile>"} << QByteArray("<cwd>");
        QTest::newRow("link to the opener")
            << QByteArray("https://example.org/a?b=$(touch x)&c=`touch y`") << QByteArray("")
            << QByteArray("")
            << Bytes{"<bin>/xdg-open", "https://example.org/a?b=$(touch x)&c=`touch y`"}
            << QByteArray("<cwd>");
        QTest::newRow("link with the start folder derived from it")
            << QByteArray("https://example.org/a") << QByteArray("")
            << QByteArray("https://example.org/")
            << Bytes{"<bin>/xdg-open", "https://example.org/a"} << QByteArray("<cwd>");
        QTest::newRow("mail link without a slash")
            << QByteArray("mailto:someone@example.org") << QByteArray("") << QByteArray("")
            << Bytes{"<bin>/xdg-open", "mailto:someone@example.org"} << QByteArray("<cwd>");
    }

    void starts_exactly() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, comm);
        QFETCH(QByteArray, directory);
        QFETCH(Bytes, argv);
        QFETCH(QByteArray, cwd);
        for (QByteArray& a : argv)
            a = fill(a);
        FStarter.open(fill(path).toStdString(), comm.toStdString(), fill(directory).toStdString());
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(1), 20000);
        const netlab::Record r = records()[0];
        QCOMPARE(r.raw_argv, argv);
        QCOMPARE(r.raw_cwd, fill(cwd));
        // Detached: a session of its own, nothing to read, nothing of ours.
        QVERIFY(r.session_leader);
        QCOMPARE(r.input, QByteArray("/dev/null"));
        QCOMPARE(r.inherited_fds, 0);
        QCOMPARE(shell_leftovers(), QStringList());
    }

    void failures_start_nothing_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("comm");
        QTest::addColumn<QByteArray>("directory");
        QTest::newRow("missing program")
            << QByteArray("/no/such/program") << QByteArray("") << QByteArray("");
        QTest::newRow("bare name not on PATH")
            << QByteArray("bkt-no-such-program") << QByteArray("") << QByteArray("");
        QTest::newRow("bare name only in our own folder")
            << QByteArray("bkt-only-here") << QByteArray("") << QByteArray("<cwd>");
        QTest::newRow("start folder missing")
            << QByteArray("<program>") << QByteArray("") << QByteArray("/no/such/dir");
        QTest::newRow("not a program")
            << QByteArray("<base>/garbage") << QByteArray("") << QByteArray("");
        QTest::newRow("NUL byte in the path")
            << QByteArray("<program>\0/junk", 15) << QByteArray("") << QByteArray("");
        QTest::newRow("NUL byte in the parameters")
            << QByteArray("<program>") << QByteArray("a\0b", 3) << QByteArray("");
        QTest::newRow("empty path") << QByteArray("") << QByteArray("") << QByteArray("");
    }

    void failures_start_nothing() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, comm);
        QFETCH(QByteArray, directory);
        FStarter.open(fill(path).toStdString(), (comm + " $(touch x)").toStdString(),
                      fill(directory).toStdString());
        // A start that does work, afterwards: once it is seen, the one before
        // it has had its chance.
        FStarter.open(FProgram.toStdString(), "sentinel", "");
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(1), 20000);
        QCOMPARE(records()[0].raw_argv, (Bytes{FProgram, "sentinel"}));
        QCOMPARE(shell_leftovers(), QStringList());
    }

    // What the log window is told: each start with its process, each entry
    // that could not start and why, and how a program ended within its first
    // minute; one still running after it is not told.
    void events_tell_starts_failures_and_early_ends() {
        StepClock clock;
        Events events;
        bkt::LinuxProgramStarter starter(&clock);
        starter.set_events(&events);
        const QByteArray fails = FBase + "/fails-at-once";
        QVERIFY(write_file(fails, "#!/bin/sh\nexit 3\n", true));
        const QByteArray killed = FBase + "/killed";
        QVERIFY(write_file(killed, "#!/bin/sh\nkill -9 $$\n", true));
        const QByteArray late = FBase + "/late";
        QVERIFY(write_file(late, "#!/bin/sh\nsleep 1\nexit 4\n", true));
        starter.set_entry("hibás", bkt::LaunchReason::Connect);
        starter.open(fails.toStdString(), "", "");
        starter.set_entry("megölt", bkt::LaunchReason::RunNow);
        starter.open(killed.toStdString(), "", "");
        starter.set_entry("hiányzó", bkt::LaunchReason::Connect);
        starter.open("/no/such/program", "", "");
        starter.set_entry("mappa nélkül", bkt::LaunchReason::Connect);
        starter.open(fails.toStdString(), "", "/no/such/dir");
        QTRY_COMPARE_WITH_TIMEOUT(events.of(bkt::EventKind::Ended).size(), std::size_t(2), 20000);
        const auto started = events.of(bkt::EventKind::Started);
        QCOMPARE(started.size(), std::size_t(2));
        QCOMPARE(started[0].name, std::string("hibás"));
        QVERIFY(started[0].text.find(fails.toStdString() + " (PID ") != std::string::npos);
        QVERIFY(started[1].text.ends_with(", Futtatás)"));
        const auto skipped = events.of(bkt::EventKind::Skipped);
        QCOMPARE(skipped.size(), std::size_t(2));
        QCOMPARE(skipped[0].text,
                 std::string("Nem indult el: „hiányzó” – a fájl nem létezik: /no/such/program"));
        QCOMPARE(skipped[1].text,
                 std::string("Nem indult el: „mappa nélkül” – a kezdőmappa nem létezik: "
                             "/no/such/dir"));
        auto ended = events.of(bkt::EventKind::Ended);
        std::sort(ended.begin(), ended.end(),
                  [](const bkt::Event& a, const bkt::Event& b) { return a.name < b.name; });
        QCOMPARE(ended[0].text,
                 std::string("Hibával ért véget: „hibás” – kilépési kód: 3, 0 mp után"));
        QCOMPARE(ended[1].text, std::string("Hibával ért véget: „megölt” – jelzés vetett véget "
                                            "neki: 9 (SIGKILL), 0 mp után"));
        QVERIFY(ended[0].failure && ended[1].failure);

        // Past the minute by the clock before it ends: reaped, and not told.
        starter.set_entry("lassú", bkt::LaunchReason::Connect);
        starter.open(late.toStdString(), "", "");
        clock.at += std::chrono::seconds(61);
        QTRY_COMPARE_WITH_TIMEOUT(starter.pending(), std::size_t(0), 20000);
        QCOMPARE(events.of(bkt::EventKind::Ended).size(), std::size_t(2));
    }

    // A skipped entry's log line: one line, quoted, whatever the path holds.
    void log_shows_paths_on_one_line_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("/no/such/prog ram") << "\"/no/such/prog ram\"";
        QTest::newRow("quote and backslash")
            << QByteArray("/no/\"q\"\\x") << "\"/no/\\\"q\\\"\\\\x\"";
        QTest::newRow("line break") << QByteArray("/no/a\nb") << "\"/no/a\\x0ab\"";
        QTest::newRow("UTF-8") << QByteArray("/no/árvíz") << "\"/no/árvíz\"";
        QTest::newRow("Latin-2") << QByteArray("/no/\xe1rv\xedz") << "\"/no/\\xe1rv\\xedz\"";
        QTest::newRow("DEL") << QByteArray("/no/a\x7f") << "\"/no/a\\x7f\"";
    }

    void log_shows_paths_on_one_line() {
        QFETCH(QByteArray, path);
        QFETCH(QString, shown);
        static QStringList lines;
        lines.clear();
        const QtMessageHandler next = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (qstrcmp(context.category, "bkt.launch") == 0) lines.append(text);
            });
        FStarter.open(path.toStdString(), "", "");
        qInstallMessageHandler(next);
        QCOMPARE(lines, QStringList{"skipped " + shown + " - no such file"});
    }

    // A program the system will not run (no known format): the system's reason
    // follows the folder straight after its colon.
    void log_gives_the_reason_a_start_failed() {
        const QByteArray odd = FBase + "/odd";
        QFile f(QString::fromLocal8Bit(odd));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("\x01\x02 not a program\n") > 0);
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        static QStringList lines;
        lines.clear();
        const QtMessageHandler next = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (qstrcmp(context.category, "bkt.launch") == 0) lines.append(text);
            });
        FStarter.open(odd.toStdString(), "", FCwd.toStdString());
        qInstallMessageHandler(next);
        QCOMPARE(lines, QStringList{"skipped \"" + QString::fromLocal8Bit(odd) +
                                    "\" - cannot be started in \"" + QString::fromLocal8Bit(FCwd) +
                                    "\": " + QString::fromLocal8Bit(std::strerror(ENOEXEC))});
    }

    void no_zombies_after_a_batch_data() {
        QTest::addColumn<bool>("starved");
        QTest::newRow("file descriptors to spare") << false;
        QTest::newRow("no file descriptor left") << true;
    }

    void no_zombies_after_a_batch() {
        QFETCH(bool, starved);
        // A process of Qt's own, ending meanwhile, must keep its exit status.
        QProcess own;
        own.start("sh", {"-c", "sleep 0.3; exit 7"});
        QVERIFY(own.waitForStarted(20000));

        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
        if (starved) {
            // Below the lowest free descriptor, none is left.
            const int lowest_free = lowest_free_descriptor();
            QVERIFY(lowest_free >= 0);
            rlimit tight = saved;
            tight.rlim_cur = rlim_t(lowest_free);
            QVERIFY(setrlimit(RLIMIT_NOFILE, &tight) == 0);
        }
        const int batch = 40;
        for (int i = 0; i < batch; ++i)
            FStarter.open(FProgram.toStdString(), std::to_string(i), "");
        QVERIFY(setrlimit(RLIMIT_NOFILE, &saved) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(batch), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(FStarter.pending(), std::size_t(0), 30000);
        QCOMPARE(zombie_children(own.processId()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(own.state(), QProcess::NotRunning, 20000);
        QCOMPARE(own.exitStatus(), QProcess::NormalExit);
        QCOMPARE(own.exitCode(), 7);
        QCOMPARE(zombie_children(), 0);
        // In table order.
        const auto r = records();
        for (int i = 0; i < batch; ++i)
            QCOMPARE(r[i].raw_argv.value(1), QByteArray::number(i));
    }

    // More long-running children than the descriptor limit has room for: the
    // rest of the program keeps its reserve, and every child is still reaped.
    void long_running_children_leave_descriptors() {
        const std::string sleep = bkt::find_on_path("sleep");
        QVERIFY(!sleep.empty());
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
        const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &saved); });
        const int reserve = bkt::ChildReaper::descriptor_reserve;
        rlimit low = saved;
        low.rlim_cur = rlim_t(lowest_free_descriptor() + 2 * reserve);
        QVERIFY(setrlimit(RLIMIT_NOFILE, &low) == 0);

        for (int i = 0; i < 3 * reserve; ++i)
            FStarter.open(sleep, "3", "");
        QCOMPARE(FStarter.pending(), std::size_t(3 * reserve));
        QVERIFY2(free_descriptors() >= reserve, QByteArray::number(free_descriptors()));
        QTRY_COMPARE_WITH_TIMEOUT(FStarter.pending(), std::size_t(0), 60000);
        QCOMPARE(zombie_children(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProgramStarterLinux)
#include "test_program_starter_linux.moc"
