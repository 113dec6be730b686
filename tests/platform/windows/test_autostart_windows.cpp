// SPDX-License-Identifier: GPL-3.0-or-later
// Starting at login through the user's Run key, in a key of the test's own:
// the value written and removed, Task Manager's switch read back, and a
// value left by a moved program made to name this one.
#include "platform/windows/autostart_windows.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <windows.h>

namespace {

// The pointer leads into the QString's own UTF-16 buffer, so it holds only while that string lives
// unchanged. A temporary lasts until the end of the full expression, long enough for a registry
// call but not for a stored pointer. The cast works because wchar_t has 16 bits on Windows.
const wchar_t* wide(const QString& text) {
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

} // namespace

class TestAutostartWindows : public QObject {
    Q_OBJECT
    QString root;
    QString run;
    QString approved;
    QString program;

    // Reads the registry directly, so what `set` and `follow_move` wrote is checked apart from the
    // class under test. A missing value, one of another type and a failed read all come back as
    // nullopt.
    std::optional<QString> run_value() const {
        wchar_t data[1024] = {};
        // In bytes, not characters: 2048 for the 1024 wchar_t. A longer text makes the call fail
        // and so reads as no value.
        DWORD size = sizeof(data);
        if (RegGetValueW(HKEY_CURRENT_USER, wide(run), L"Bokarti", RRF_RT_REG_SZ, nullptr, data,
                         &size) != ERROR_SUCCESS)
            return std::nullopt;
        return QString::fromWCharArray(data);
    }
    void set_run_value(const QString& text) {
        // RegSetKeyValueW creates the missing subkeys on the way, so no test has to make them
        // first. The size is in bytes with the terminating NUL: a text of 3 characters gives (3 +
        // 1) * 2 = 8.
        QCOMPARE(RegSetKeyValueW(HKEY_CURRENT_USER, wide(run), L"Bokarti", REG_SZ, wide(text),
                                 DWORD((text.size() + 1) * sizeof(wchar_t))),
                 LSTATUS(ERROR_SUCCESS));
    }
    // Only the first byte varies between the tests: 0x02 is expected to read as on, 0x03 and 0x07
    // as off.
    void set_approval(unsigned char first) {
        const unsigned char bytes[12] = {first, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 1, 2, 3, 4};
        QCOMPARE(RegSetKeyValueW(HKEY_CURRENT_USER, wide(approved), L"Bokarti", REG_BINARY, bytes,
                                 sizeof(bytes)),
                 LSTATUS(ERROR_SUCCESS));
    }
    // With no buffer and no size the call only tells whether the value exists, whatever its type.
    bool has_approval() const {
        return RegGetValueW(HKEY_CURRENT_USER, wide(approved), L"Bokarti", RRF_RT_ANY, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS;
    }

private slots:
    // Runs before each test. The process id keeps runs at the same time apart, and both subkeys
    // lie under `root`, so one tree delete removes them.
    void init() {
        root = QStringLiteral("Software\\BokartiTest%1").arg(GetCurrentProcessId());
        run = root + QStringLiteral("\\Run");
        approved = root + QStringLiteral("\\StartupApproved\\Run");
        // No test here creates this file; its path serves as text to compare, hence the native
        // separators.
        program = QDir::toNativeSeparators(QDir::tempPath()) + QStringLiteral("\\Bokarti\\bkt.exe");
    }
    void cleanup() { RegDeleteTreeW(HKEY_CURRENT_USER, wide(root)); }

    void switched_on_and_off() {
        bkt::WindowsAutostart autostart(run, approved, program);
        QCOMPARE(autostart.enabled(), std::optional<bool>(false));
        std::string failure;
        QVERIFY(autostart.set(true, failure));
        QCOMPARE(run_value(), std::optional<QString>(u'"' + program + u'"'));
        QCOMPARE(autostart.enabled(), std::optional<bool>(true));
        QVERIFY(autostart.set(false, failure));
        QCOMPARE(run_value(), std::nullopt);
        QCOMPARE(autostart.enabled(), std::optional<bool>(false));
        // Nothing there to remove is no failure.
        QVERIFY(autostart.set(false, failure));
    }

    // Switched off in Task Manager, the value stays but starts nothing; the
    // menu's switch turns it on for good.
    void task_managers_switch_is_read_back() {
        bkt::WindowsAutostart autostart(run, approved, program);
        set_run_value(u'"' + program + u'"');
        set_approval(0x03);
        QCOMPARE(autostart.enabled(), std::optional<bool>(false));
        set_approval(0x02);
        QCOMPARE(autostart.enabled(), std::optional<bool>(true));
        set_approval(0x07);
        QCOMPARE(autostart.enabled(), std::optional<bool>(false));
        std::string failure;
        QVERIFY(autostart.set(true, failure));
        // Turning on removes the approval value instead of rewriting it, and turning off below
        // does the same, so no old switch outlives the Run value.
        QVERIFY(!has_approval());
        QCOMPARE(autostart.enabled(), std::optional<bool>(true));
        set_approval(0x03);
        QVERIFY(autostart.set(false, failure));
        QVERIFY(!has_approval());
        QCOMPARE(autostart.enabled(), std::optional<bool>(false));
    }

    // A bkt.exe that is gone is replaced by this one; another copy that is
    // still there, or another program the user put there, stays.
    void a_moved_program_is_followed() {
        bkt::WindowsAutostart autostart(run, approved, program);
        // With no Run value there is nothing to follow, and the call must not create one.
        QVERIFY(!autostart.follow_move());
        // The upper-case name shows that bkt.exe is recognised regardless of case.
        set_run_value(QStringLiteral("\"C:\\nincs ilyen mappa\\BKT.EXE\""));
        QVERIFY(autostart.follow_move());
        QCOMPARE(run_value(), std::optional<QString>(u'"' + program + u'"'));
        QVERIFY(!autostart.follow_move());

        // This file is never created, so its name alone, not being bkt.exe, must keep the value.
        const QString other = QDir::toNativeSeparators(QDir::tempPath()) +
                              QStringLiteral("\\bkt-other-%1.exe").arg(GetCurrentProcessId());
        const QString copy =
            QDir::tempPath() + QStringLiteral("/bkt-copy-%1").arg(GetCurrentProcessId());
        QVERIFY(QDir().mkpath(copy));
        // An empty file is enough, since only its existence separates this case from the moved
        // program above.
        QFile exe(copy + QStringLiteral("/bkt.exe"));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.close();
        const QString kept = u'"' + QDir::toNativeSeparators(exe.fileName()) + u'"';
        set_run_value(kept);
        QVERIFY(!autostart.follow_move());
        QCOMPARE(run_value(), std::optional<QString>(kept));
        set_run_value(u'"' + other + u'"');
        QVERIFY(!autostart.follow_move());
        QCOMPARE(run_value(), std::optional<QString>(u'"' + other + u'"'));
        // The folder is outside the registry key that `cleanup` deletes, so the test removes it
        // itself.
        QDir(copy).removeRecursively();
    }
};

QTEST_APPLESS_MAIN(TestAutostartWindows)
#include "test_autostart_windows.moc"
