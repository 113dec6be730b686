// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pathrules.h"
#include "core_test.h"

namespace {

// Test rows store the style as a plain bool, a type Qt's data columns can already hold; this maps
// it back to the shared PathStyle object the tested functions take.
const bkt::PathStyle& style_of(bool windows) {
    return windows ? bkt::windows_style : bkt::posix_style;
}

// Rows are named by their style and their first input.
QTestData& row(bool windows, const std::string& input) {
    // The input goes in as an argument and not as the format, so a percent sign or backslash in a
    // path is printed as it stands. Two rows with the same style and the same first input would
    // get the same name, so give a new row a distinct path.
    return QTest::addRow("%s '%s'", windows ? "windows" : "posix", input.c_str());
}

// These let a row begin with the name of its style. The row structs have a field called windows
// too, but that name holds only inside the struct, so the initialisers still mean this constant.
// In the test functions QFETCH declares a local bool windows that hides it, and style_of(windows)
// there takes the row's value.
constexpr bool windows = true;
constexpr bool posix = false;

// Works on its own copy, so the caller's string keeps its backslashes. Leading pairs are converted
// as well: "\\server" becomes "//server".
std::string with_slashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace

// Qt Test pairs each slot with the one named like it plus "_data": the data slot fills the table
// once, then the test slot runs once per row and fetches its values by column name. A renamed slot
// must therefore be renamed together with its partner, and a column name must match its QFETCH.
class TestPathrules : public QObject {
    Q_OBJECT

private slots:
    void trim_removes_codes_0_to_32_only_data() {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<std::string>("expected");
        // The length 9 counts each character up to the final blank, control codes included. The
        // blank between a and b has code 32 as well but stays, since trimming works only from the
        // two ends.
        QTest::newRow("controls and blanks")
            << std::string(" \t\x01 a b\x1f ", 9) << std::string("a b");
        QTest::newRow("blanks only") << std::string("   ") << std::string();
        // 0xA0 is 160, above the limit of 32. Where char is signed the same byte reads as -96, so
        // a plain signed comparison with 32 would cut it off; this row guards against that.
        QTest::newRow("no-break space stays")
            << std::string("\xA0x\xA0") << std::string("\xA0x\xA0");
    }
    void trim_removes_codes_0_to_32_only() {
        QFETCH(std::string, text);
        QFETCH(std::string, expected);
        QCOMPARE(bkt::trim_blanks(text), expected);
    }

    // A work folder that is given wins and comes back untouched, even with blanks around it or
    // when it doesn't end in a separator. Otherwise the result is the program's path up to and
    // including its last separator, with mixed separators left as they were. Without a separator
    // the styles differ: "mail.exe" gives "m" on Windows, while "mail" gives an empty string on
    // POSIX.
    void start_directory_rules_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<std::string>("path");
        QTest::addColumn<std::string>("work");
        QTest::addColumn<std::string>("expected");
        const struct {
            bool windows;
            std::string path, work, expected;
        } rows[] = {
            {windows, "C:\\Programs\\Mail\\mail.exe", "", "C:\\Programs\\Mail\\"},
            {windows, "C:\\mail.exe", "", "C:\\"},
            {windows, "C:\\Programs\\Mail\\", "", "C:\\Programs\\Mail\\"},
            {windows, "mail.exe", "", "m"},
            // As Qt's file dialog hands paths: "/" separates too.
            {windows, "Z:/tmp/progs/rec1.exe", "", "Z:/tmp/progs/"},
            {windows, "C:\\Programok/Mail\\mail.exe", "", "C:\\Programok/Mail\\"},
            {posix, "/opt/a\\b", "", "/opt/"}, // a backslash is part of a POSIX name
            {posix, "/opt/mail/bin/mail", "", "/opt/mail/bin/"},
            {posix, "/mail", "", "/"},
            {posix, "/opt/mail/", "", "/opt/mail/"},
            {posix, "mail", "", ""}, // no folder: our own working directory
            {posix, "/opt/mail/mail", " /no/such dir ", " /no/such dir "},
            {windows, "C:\\a.exe", "D:\\x", "D:\\x"},
        };
        // Values must be streamed in the order of the addColumn calls. Qt checks the type of each
        // value but not its meaning, so two swapped strings would only show up as a failed
        // comparison.
        for (const auto& r : rows)
            row(r.windows, r.path) << r.windows << r.path << r.work << r.expected;
    }
    void start_directory_rules() {
        QFETCH(bool, windows);
        QFETCH(std::string, path);
        QFETCH(std::string, work);
        QFETCH(std::string, expected);
        QCOMPARE(bkt::start_directory(path, work, style_of(windows)), expected);
    }

    // The last separator itself stays in the result. Without one, the text is cut to the length of
    // the style's root: "app.exe" keeps three characters, as many as "C:\" has, and gives "app";
    // on POSIX the root "/" leaves one, "a". Text no longer than the root, such as "abc" or an
    // empty string, comes back whole.
    void before_last_backslash_rules_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<std::string>("path");
        QTest::addColumn<std::string>("expected");
        const struct {
            bool windows;
            std::string path, expected;
        } rows[] = {
            {windows, "C:\\Programs\\App\\app.exe", "C:\\Programs\\App\\"},
            {windows, "C:\\app.exe", "C:\\"},
            {windows, "app.exe", "app"},
            {windows, "Z:/tmp/app.exe", "Z:/tmp/"},
            {windows, "abc", "abc"},
            {windows, "", ""},
            {posix, "/usr/lib/app/app", "/usr/lib/app/"},
            {posix, "/app", "/"},
            {posix, "/", "/"},
            {posix, "/usr/bin/", "/usr/bin/"},
            {posix, "app", "a"}, // no separator: cut down to the root's length
            {posix, "", ""},
        };
        for (const auto& r : rows)
            row(r.windows, r.path) << r.windows << r.path << r.expected;
    }
    void before_last_backslash_rules() {
        QFETCH(bool, windows);
        QFETCH(std::string, path);
        QFETCH(std::string, expected);
        QCOMPARE(bkt::before_last_backslash(path, style_of(windows)), expected);
    }

    // Blanks are trimmed before the end is looked at, or " /home/u/ " would keep its slash. Then
    // one trailing separator is dropped unless the path is the root, and an empty field gives the
    // root. "C:" gains the separator it needs to name the root folder.
    void browse_start_folder_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<std::string>("field");
        QTest::addColumn<std::string>("start");
        const struct {
            bool windows;
            std::string field, start;
        } rows[] = {
            {windows, "", "C:\\"},
            {windows, "   ", "C:\\"},
            {windows, "C:", "C:\\"},
            {windows, "D:\\Data\\", "D:\\Data"},
            {windows, "C:\\", "C:\\"},
            {windows, "C:\\Windows\\\\", "C:\\Windows\\"}, // one separator goes
            {posix, "", "/"},
            {posix, " /home/u/ ", "/home/u"},
            {posix, "/", "/"},
            {posix, "/srv", "/srv"},
        };
        for (const auto& r : rows)
            row(r.windows, r.field) << r.windows << r.field << r.start;
    }
    void browse_start_folder() {
        QFETCH(bool, windows);
        QFETCH(std::string, field);
        QFETCH(std::string, start);
        QCOMPARE(bkt::browse_start_folder(field, style_of(windows)), start);
    }

    // The counterpart of browse_start_folder: a chosen folder gets a trailing separator unless it
    // already ends in one, so "C:\" isn't doubled. An empty choice stays empty; adding a separator
    // would turn it into the POSIX root.
    void browse_result_folder_data() {
        QTest::addColumn<bool>("windows");
        QTest::addColumn<std::string>("chosen");
        QTest::addColumn<std::string>("field");
        const struct {
            bool windows;
            std::string chosen, field;
        } rows[] = {
            {windows, "C:\\Windows", "C:\\Windows\\"},
            {windows, "C:\\", "C:\\"},
            {posix, "/usr/share", "/usr/share/"},
            {posix, "/", "/"},
            {posix, "", ""},
        };
        for (const auto& r : rows)
            row(r.windows, r.chosen) << r.windows << r.chosen << r.field;
    }
    void browse_result_folder() {
        QFETCH(bool, windows);
        QFETCH(std::string, chosen);
        QFETCH(std::string, field);
        QCOMPARE(bkt::browse_result_folder(chosen, style_of(windows)), field);
    }

    // Each shape with "\" and again with "/".
    void shorten_path_data() {
        QTest::addColumn<std::string>("path");
        QTest::addColumn<std::string>("expected");
        QTest::addColumn<char>("separator");
        const std::string long45(45, 'n');
        const std::string long38(38, 'm');
        // With the limit of 35, whole folders after the root give way to "..." until the rest
        // fits. In "deep", 43 characters, dropping Programs alone would leave 38, so Accessories
        // goes too and 26 remain. The last name is never cut: "one long name" has no folder to
        // drop and stays at 48 characters, and "long last name" even grows from 43 to 45.
        const struct {
            const char* what;
            std::string path, expected;
        } rows[] = {
            {"exactly 35", "C:\\" + std::string(32, 'a'), "C:\\" + std::string(32, 'a')},
            {"spaces in names", "C:\\Program Files\\Common Files\\System\\Ole DB",
             "C:\\...\\Common Files\\System\\Ole DB"},
            {"deep", "C:\\Programs\\Accessories\\Internet\\Mail\\Inbox",
             "C:\\...\\Internet\\Mail\\Inbox"},
            {"network share", "\\\\server\\share\\projects\\old\\reports\\summary",
             "\\...\\projects\\old\\reports\\summary"},
            {"one long name", "C:\\" + long45, "C:\\" + long45},
            {"long last name", "C:\\x\\" + long38, "C:\\...\\" + long38},
        };
        for (const auto& r : rows) {
            QTest::addRow("%s, \\", r.what) << r.path << r.expected << '\\';
            // The expected text is converted along with the input; the dots hold no backslash, so
            // they come through unchanged.
            QTest::addRow("%s, /", r.what)
                << with_slashes(r.path) << with_slashes(r.expected) << '/';
        }
        // Of 44 characters, dropping home and user would still leave 38, so projects goes as well
        // and the result has 29.
        QTest::newRow("build folder") << std::string("/home/user/projects/bokarti/build/tests/core")
                                      << std::string("/.../bokarti/build/tests/core") << '/';
    }
    void shorten_path() {
        QFETCH(std::string, path);
        QFETCH(std::string, expected);
        QFETCH(char, separator);
        QCOMPARE(bkt::ShortenPath(path, separator, "...", 35), expected);
    }
};

// No application object is created, so the functions under test must do without an event loop. The
// .moc include below supplies the meta-object code for a class declared in a .cpp file.
QTEST_APPLESS_MAIN(TestPathrules)
#include "test_pathrules.moc"
