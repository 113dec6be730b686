// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/startup.h"
#include "core_test.h"

#include <vector>

using namespace std::chrono_literals;

namespace {

// A clock that moves only when the wait hands control to the event handling.
struct FakeClock : bkt::MonotonicClock {
    // The tests set this value directly. Between two changes now() keeps returning the same time,
    // so a wait that looped without calling its callback would never end.
    mutable std::chrono::milliseconds t{0};
    std::chrono::milliseconds now() const override { return t; }
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // The settings lie beside the program only if its folder is writable and isn't the
    // installation's bin folder. Both "installed" rows pass writable as true to show that a match
    // with installed_bin alone is enough to choose the configuration folder. exe_dir ends in a
    // slash here while installed_bin may or may not, so the comparison has to allow for that.
    void settings_path_beside_own_copy_else_in_config_data() {
        QTest::addColumn<std::string>("exe_dir");
        QTest::addColumn<std::string>("installed_bin");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<std::string>("expected");
        // Must agree with the "/home/u/.config" that the test function passes in.
        const std::string config = "/home/u/.config/bkt/bkt.ini";
        QTest::newRow("build tree")
            << std::string("/src/bkt/build/") << std::string("/usr/local/bin") << true
            << std::string("/src/bkt/build/bkt.ini");
        QTest::newRow("unpacked copy") << std::string("/home/u/bkt/") << std::string("/usr/bin")
                                       << true << std::string("/home/u/bkt/bkt.ini");
        QTest::newRow("installed")
            << std::string("/usr/bin/") << std::string("/usr/bin") << true << config;
        QTest::newRow("installed, slash given")
            << std::string("/usr/local/bin/") << std::string("/usr/local/bin/") << true << config;
        QTest::newRow("read-only folder")
            << std::string("/opt/bkt/") << std::string("/usr/bin") << false << config;
    }
    void settings_path_beside_own_copy_else_in_config() {
        QFETCH(std::string, exe_dir);
        QFETCH(std::string, installed_bin);
        QFETCH(bool, writable);
        QFETCH(std::string, expected);
        QCOMPARE(bkt::settings_path(exe_dir, installed_bin, writable, "/home/u/.config"), expected);
    }

    void windows_settings_path_beside_portable_copy_else_in_app_data_data() {
        QTest::addColumn<std::string>("exe_dir");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<std::string>("app_data");
        QTest::addColumn<std::string>("expected");
        // The test function spells out the same folder again as the installer's folder; change
        // both together.
        const std::string installed = "C:\\Users\\u\\AppData\\Local\\Programs\\Bokarti";
        const std::string roaming = "C:\\Users\\u\\AppData\\Roaming";
        const std::string users = roaming + "\\Bokarti\\bkt.ini";
        QTest::newRow("portable, writable folder")
            << std::string("D:\\Tools\\bkt\\") << true << roaming
            << std::string("D:\\Tools\\bkt\\bkt.ini");
        QTest::newRow("Program Files, not writable")
            << std::string("C:\\Program Files\\Bokarti\\") << false << roaming << users;
        QTest::newRow("installer's folder") << installed + "\\" << true << roaming << users;
        // Letter case and the kind of slash must not matter when the folders are compared. The
        // application data folder ends in a backslash here, which must not appear twice in the
        // result.
        QTest::newRow("installer's folder, other case and slashes")
            << std::string("c:/users/U/appdata/local/programs/bokarti/") << true << roaming + "\\"
            << users;
        // Only the installer's folder itself counts, not what lies below it, so a comparison by
        // prefix would fail this row.
        QTest::newRow("a folder inside the installer's")
            << installed + "\\old\\" << true << roaming << installed + "\\old\\bkt.ini";
        // With no application data folder to fall back on, the path beside the program is returned
        // even though that folder isn't writable.
        QTest::newRow("no application data folder known")
            << std::string("C:\\Program Files\\Bokarti\\") << false << std::string()
            << std::string("C:\\Program Files\\Bokarti\\bkt.ini");
    }
    void windows_settings_path_beside_portable_copy_else_in_app_data() {
        QFETCH(std::string, exe_dir);
        QFETCH(bool, writable);
        QFETCH(std::string, app_data);
        QFETCH(std::string, expected);
        QCOMPARE(bkt::windows_settings_path(exe_dir,
                                            "C:\\Users\\u\\AppData\\Local\\Programs\\Bokarti",
                                            writable, app_data),
                 expected);
    }

    // Only the extension changes, for both kinds of separator and without a style being passed.
    // The dot in ".config" must not be taken for the start of the extension.
    void log_file_lies_beside_the_settings_file() {
        QCOMPARE(bkt::log_file_path("C:\\Users\\u\\AppData\\Roaming\\Bokarti\\bkt.ini"),
                 std::string("C:\\Users\\u\\AppData\\Roaming\\Bokarti\\bkt.log"));
        QCOMPARE(bkt::log_file_path("/home/u/.config/bkt/bkt.ini"),
                 std::string("/home/u/.config/bkt/bkt.log"));
    }

    // The wait starts at 1000 ms and each callback moves the clock on by 1000 ms, so the remaining
    // times asked for are 3456, 2456, 1456 and 456. After the fourth call 4000 ms have passed and
    // the wait ends. The callback gets the time still left, not the whole minimum.
    void splash_waits_at_least_the_minimum_and_never_sleeps_itself() {
        FakeClock clock;
        clock.t = 1000ms;
        const auto started = clock.now();
        std::vector<std::chrono::milliseconds> asked;
        bkt::splash_wait(clock, started, bkt::splash_minimum, [&](std::chrono::milliseconds left) {
            asked.push_back(left);
            clock.t += 1000ms; // events arrive once a second
        });
        QVERIFY(clock.t - started >= 3456ms);
        QCOMPARE(asked.size(), std::size_t(4));
        QCOMPARE(asked.front().count(), 3456);
        QCOMPARE(asked.back().count(), 456);
    }

    // A start at 6544 ms makes exactly 3456 ms at 10000 ms, which already counts as long enough,
    // so the callback isn't called.
    void splash_up_long_enough_closes_at_once() {
        FakeClock clock;
        clock.t = 10000ms;
        int calls = 0;
        bkt::splash_wait(clock, 10000ms - 3456ms, bkt::splash_minimum,
                         [&](std::chrono::milliseconds) { ++calls; });
        QCOMPARE(calls, 0);
        // One millisecond short still waits.
        clock.t = 10000ms;
        // Started at 6545 ms, the splash has been up for 3455 ms. The one callback is given 1 ms,
        // moves the clock by just that and thereby ends the wait.
        bkt::splash_wait(clock, 10000ms - 3455ms, bkt::splash_minimum,
                         [&](std::chrono::milliseconds left) {
                             ++calls;
                             clock.t += left;
                         });
        QCOMPARE(calls, 1);
    }

    // A program told to end while its splash is up ends without waiting on.
    void splash_of_an_ending_program_closes_at_the_next_event() {
        // The last argument is asked whether the program is ending. It is false at the start, so
        // the first callback still runs, sets the flag and moves the clock to 1100 ms; a second
        // round would make it 1200 ms.
        FakeClock clock;
        clock.t = 1000ms;
        bool ending = false;
        int calls = 0;
        bkt::splash_wait(
            clock, clock.now(), bkt::splash_minimum,
            [&](std::chrono::milliseconds) {
                ++calls;
                clock.t += 100ms;
                ending = true;
            },
            [&] { return ending; });
        QCOMPARE(calls, 1);
        QCOMPARE(clock.t, 1100ms);
    }
};

QTEST_APPLESS_MAIN(TestStartup)
#include "test_startup.moc"
