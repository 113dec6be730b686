// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long a long list takes to start once a dial-up link comes up,
// and how long the event loop is held meanwhile:
//   bench_launch [entries]
// The main window runs with the real connection source and starter, in a
// private network namespace with a PPP-type link; needs root.
#include "forms/u_main.h"
#include "netlab.h"
#include "platform/linux/connection_source_linux.h"
#include "platform/linux/file_ops_linux.h"
#include "platform/linux/program_starter_linux.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// Times one launch of the whole list from the link's rise to the last program, beside two
// yardsticks. A bare spawn loop runs first; then a Tmain reads a generated list and starts it
// through TimedStarter once the link is up, while StallProbe watches the event loop. The started
// recorders leave records that prove each program ran and when. Last, the same starts are repeated
// in one uninterrupted loop. Records are counted by directory, so they must be cleared between
// these phases.
extern char** environ;

namespace {

// Monotonic, so a clock change cannot bend an interval. The records' time_ns values are subtracted
// from these stamps too.
qint64 now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int fail(const char* what) {
    std::fprintf(stderr, "bench_launch: %s\n", what);
    return 1;
}

// The real starter, noting when each start returned.
struct TimedStarter : bkt::ProgramStarter {
    bkt::LinuxProgramStarter real;
    // Counts starts that have returned, not programs that are running; main() waits on it and then
    // waits for the records separately.
    int opened = 0;
    qint64 last_ns = 0;
    void open(const std::string& path, const std::string& comm,
              const std::string& directory) override {
        // The events name the entry, as in the program.
        real.set_events(FEvents);
        real.set_entry(FEntryName, FEntryReason);
        real.open(path, comm, directory);
        ++opened;
        last_ns = now_ns();
    }
    // Forwarded so that the real starter gets the context of each batch before its entries.
    void set_context(const bkt::LaunchContext& context) override { real.set_context(context); }
};

// The longest gap between two ticks of a 1 ms timer, while armed.
struct StallProbe {
    QTimer timer;
    // Zero until the first tick, which has no earlier one to measure from.
    qint64 last_ns = 0;
    qint64 longest_ns = 0;
    bool armed = false;
    StallProbe() {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        // The lambda holds this, so the probe must stay where it was built. The timer is a member,
        // so no tick outlives it.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 t = now_ns();
            // Ticks at 10, 11 and 19 ms leave longest_ns at 8 ms when armed. The first gap counted
            // may begin just before arming, so a stall right at the connect event is caught.
            if (armed && last_ns) longest_ns = std::max(longest_ns, t - last_ns);
            // Updated while unarmed as well, or the first armed gap would span all the idle time
            // before it.
            last_ns = t;
        });
        timer.start();
    }
};

// Waits while events are still handled, so timers and the launch queue go on working, which a
// plain sleep would prevent. A slow handler can make the wait longer than ms.
void wait_events(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// What the machine allows: the same programs from a plain posix_spawn loop
// with the same care as the starter's (a session of their own, signals at
// their defaults and unblocked, no descriptors but the standard ones);
// returns the nanoseconds the loop took, once every program has run.
qint64 careful_spawn_loop(int count, const QString& records) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    // The signal set and mask above take effect only with their flags set here.
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Zero marks a slot without a process, which the wait below skips.
    std::vector<pid_t> pids(count, 0);
    const qint64 begin = now_ns();
    for (int i = 0; i < count; ++i) {
        std::string number = std::to_string(i);
        char* args[] = {const_cast<char*>(BKT_RECORDER), number.data(), nullptr};
        posix_spawn(&pids[i], BKT_RECORDER, &actions, &attr, args, environ);
    }
    // Taken before the waits, so it covers the spawn calls and not the programs' own running time.
    const qint64 took = now_ns() - begin;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // Every child is reaped before the records go, so no late record can turn up in the next
    // count.
    for (const pid_t pid : pids)
        if (pid > 0) waitpid(pid, nullptr, 0);
    for (const QString& f : QDir(records).entryList(QDir::Files))
        QFile::remove(records + "/" + f);
    return took;
}

QString load_average() {
    // Keeps the first three fields, the 1, 5 and 15 minute averages: "0.52 0.58 0.59 1/467 1234"
    // gives "0.52 0.58 0.59".
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2)
                                       : QStringLiteral("?");
}

} // namespace

int main(int argc, char* argv[]) {
    // Must come before QApplication, which chooses its platform plugin when constructed.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No argument means the full table. Text that is not a number reads as 0 and is raised to 1;
    // anything above MAX_PRGS is lowered to it.
    const int count = argc > 1 ? std::clamp(atoi(argv[1]), 1, MAX_PRGS) : MAX_PRGS;
    QString why;
    if (!netlab::enter_private_netns(&why)) {
        std::fprintf(stderr, "bench_launch: skipped: %s\n", qPrintable(why));
        return 77;
    }
    netlab::ip({"link", "set", "lo", "up"});
    netlab::Link link("ppp0");
    if (!link.ready() || !link.add_address("192.0.2.1", "192.0.2.2")) return fail("link not made");

    QTemporaryDir base;
    const QString records = base.filePath("records");
    QDir().mkpath(records);
    // Set before the first spawn, since the recorders find the directory through the environment
    // they inherit.
    qputenv("BKT_RECORD_DIR", QFile::encodeName(records));
    QFile ini(base.filePath("bkt.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return fail("bkt.ini not written");
    ini.write("Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=1\r\n");
    // Entry i is named i and passes i as its parameter; the order check further down reads that
    // number back from the records.
    for (int i = 0; i < count; ++i)
        ini.write("\r\n[" + QByteArray::number(i) + "]\r\nFajl=" + QFile::encodeName(BKT_RECORDER) +
                  "\r\nParancsok=" + QByteArray::number(i) + "\r\nKonyvtar=\r\nFuttatas=1\r\n");
    // Closing flushes the text, so the window reads a complete list.
    ini.close();

    // The floor first, from this same run.
    const qint64 bare_ns = careful_spawn_loop(count, records);
    std::printf("a careful posix_spawn loop starts %d programs in %.0f ms (%.2f ms a start)\n",
                count, bare_ns / 1e6, bare_ns / 1e6 / count);
    std::fflush(stdout);

    bkt::Services services;
    services.source = std::make_unique<bkt::LinuxConnectionSource>();
    services.file_ops = std::make_unique<bkt::LinuxFileOps>();
    auto timed = std::make_unique<TimedStarter>();
    // Kept because ownership moves into services on the next line. The pointer is good only as
    // long as the starter's new owner keeps it.
    TimedStarter* starter = timed.get();
    services.starter = std::move(timed);
    services.exe_dir = base.path().toStdString() + "/";
    services.settings_path = services.exe_dir + "bkt.ini";
    services.starting_list = services.settings_path;
    Tmain w(std::move(services));
    if (w.run_prgs.count() != count) return fail("the list was not read");

    StallProbe probe;
    qint64 connect_ns = 0;
    // Replaces the window's own handler, so it must call inetdetConnect itself or nothing would
    // start. The stamp and the arming come first, so the handler's own time is counted.
    w.inetdet->OnConnect = [&](QObject* sender) {
        connect_ns = now_ns();
        probe.armed = true;
        w.inetdetConnect(sender);
    };
    // Lets the window's event loop run for a while with the link still down.
    wait_events(1500);

    const QString load = load_average();
    // Taken before the ip command is started, so the reported waits include that helper's own
    // start.
    const qint64 up_ns = now_ns();
    QProcess ip;
    ip.start("ip", {"link", "set", "ppp0", "up"});
    QElapsedTimer waited;
    waited.start();
    // The starts happen inside these processEvents calls, so this loop must keep turning. It gives
    // up after 120 seconds.
    while (starter->opened < count && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    probe.armed = false;
    if (starter->opened < count) return fail("not every entry was started");
    std::vector<netlab::Record> r;
    // A start returns before its program has written its record, hence a second wait within the
    // same 120 seconds.
    while ((r = netlab::read_records(records)).size() < std::size_t(count) &&
           waited.elapsed() < 120000)
        wait_events(50);
    if (r.size() != std::size_t(count)) return fail("not every program ran");
    bool ordered = true;
    qint64 last_running_ns = 0;
    for (int i = 0; i < count; ++i) {
        // Record i must carry argument i: 0, 1, 2 passes and 0, 2, 1 does not. A missing argument
        // gives an empty string and fails too.
        ordered = ordered && r[i].argv.value(1) == QString::number(i);
        // The maximum is taken because the last entry need not be the last to get running.
        last_running_ns = std::max(last_running_ns, r[i].time_ns);
    }

    // The same starts in one go, as a plain loop in the event handler would.
    for (const QString& f : QDir(records).entryList(QDir::Files))
        QFile::remove(records + "/" + f);
    const qint64 loop0 = now_ns();
    // Calls the real starter directly, past the queue and TimedStarter, so last_ns still holds the
    // measured launch for the figures below.
    for (int i = 0; i < count; ++i)
        starter->real.open(BKT_RECORDER, std::to_string(i), "");
    const qint64 loop_ns = now_ns() - loop0;
    // The limit of 240 seconds counts from the link's rise, not from this loop.
    while (netlab::read_records(records).size() < std::size_t(count) && waited.elapsed() < 240000)
        wait_events(50);

    std::printf("%d entries, load average before: %s\n", count, qPrintable(load));
    std::printf("link up to connect event: %.0f ms\n", (connect_ns - up_ns) / 1e6);
    std::printf("connect event to last start: %.0f ms (%.2f ms a start)\n",
                (starter->last_ns - connect_ns) / 1e6,
                (starter->last_ns - connect_ns) / 1e6 / count);
    std::printf("link up to last start: %.0f ms; to last program running: %.0f ms\n",
                (starter->last_ns - up_ns) / 1e6, (last_running_ns - up_ns) / 1e6);
    std::printf("longest event-loop stall during the launch: %.1f ms (turns of %lld ms)\n",
                probe.longest_ns / 1e6, static_cast<long long>(bkt::LaunchQueue::turn.count()));
    std::printf("in table order: %s\n", ordered ? "yes" : "NO");
    std::printf("the same starts in one go would hold the event loop %.0f ms\n", loop_ns / 1e6);
    // Includes the time to notice the link: 300 ms against a loop of 200 ms prints 1.50 x.
    std::printf("link up to last start against the careful loop: %.2f x\n",
                double(starter->last_ns - up_ns) / double(bare_ns));
    return 0;
}
