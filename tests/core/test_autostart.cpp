// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/autostart.h"
#include "core_test.h"

#include <optional>

namespace {

// Base text that rows extend by appending lines. The closing newline matters: "Hidden=true\n"
// added to it becomes a key line of its own, still inside the [Desktop Entry] group, instead of
// running on from the Exec value.
const std::string system_entry = "[Desktop Entry]\nType=Application\nName=Bokarti\nExec=bkt\n";

// Gives the empty case the column's exact type. Qt Test checks the type of each streamed value,
// and a bare std::nullopt is a std::nullopt_t, not an optional string.
std::optional<std::string> none() {
    return std::nullopt;
}

} // namespace

// Lets addColumn, the row stream and QFETCH store and look up this type. The macro has to stand at
// global scope, before the first use of the type.
Q_DECLARE_METATYPE(std::optional<std::string>)

class TestAutostart : public QObject {
    Q_OBJECT

private slots:
    // Whether the program starts at login: the user's entry decides when there
    // is one, then the system's.
    void starts_at_login_data() {
        // Rows stream their values in the order the columns are added: user's entry, system's
        // entry, expected answer. The names are what QFETCH looks up, so a renamed column has to
        // be renamed in the test function too.
        QTest::addColumn<std::optional<std::string>>("user");
        QTest::addColumn<std::optional<std::string>>("system");
        QTest::addColumn<bool>("on");
        // Wrapped in an optional once, because a row given a plain std::string would not match the
        // column type.
        const std::optional<std::string> sys = system_entry;
        QTest::newRow("no entry") << none() << none() << false;
        QTest::newRow("system entry") << none() << sys << true;
        QTest::newRow("user entry") << std::optional<std::string>(system_entry) << none() << true;
        // The two entries are not merged: a hidden user entry gives off although the system's
        // entry alone would give on.
        QTest::newRow("user entry hidden over the system's")
            << std::optional<std::string>(system_entry + "Hidden=true\n") << sys << false;
        // A second way to turn the user's entry off. It masks the system entry just as Hidden=true
        // does.
        QTest::newRow("GNOME told not to start it")
            << std::optional<std::string>(system_entry + "X-GNOME-Autostart-enabled=false\n") << sys
            << false;
        // The mirror case: Hidden in the system's entry must not leak into a user entry that lacks
        // the key.
        QTest::newRow("user entry on over a hidden system entry")
            << std::optional<std::string>(system_entry)
            << std::optional<std::string>(system_entry + "Hidden=true\n") << true;
        // The added line ends in "\r\n", so the carriage return must not count as part of the
        // value; "true\r" taken literally would leave the entry on.
        QTest::newRow("hidden system entry")
            << none() << std::optional<std::string>(system_entry + "Hidden=true\r\n") << false;
        // Keys of another group, a comment and other values count for nothing.
        QTest::newRow("Hidden elsewhere")
            << std::optional<std::string>(system_entry +
                                          "# Hidden=true\nHidden=false\n[Desktop Action x]\n"
                                          "Hidden=true\n")
            << none() << true;
        // Blanks are dropped on both sides of the equals sign and at the line's end, so "Hidden =
        // true " reads as Hidden=true.
        QTest::newRow("blanks around the value")
            << std::optional<std::string>(system_entry + "Hidden = true \n") << none() << false;
    }
    void starts_at_login() {
        QFETCH(std::optional<std::string>, user);
        QFETCH(std::optional<std::string>, system);
        QFETCH(bool, on);
        QCOMPARE(bkt::autostarts(user, system), on);
    }

    // The switch touches only the user's entry, and the result reads back as asked.
    void switching_data() {
        // The "hidden" column is checked just for rows that keep a file; where "remove" is true
        // there is no text to look into, and the false given there has no effect.
        QTest::addColumn<bool>("on");
        QTest::addColumn<std::optional<std::string>>("system");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("hidden");
        const std::optional<std::string> sys = system_entry;
        const std::optional<std::string> hidden_sys = system_entry + "Hidden=true\n";
        QTest::newRow("on, no system entry") << true << none() << false << false;
        // The system's entry already starts the program, so switching on means deleting the user's
        // entry and whatever it overrode.
        QTest::newRow("on, system entry") << true << sys << true << false;
        // A hidden system entry starts nothing, so the user needs an entry of their own, as when
        // there is no system entry at all.
        QTest::newRow("on, hidden system entry") << true << hidden_sys << false << false;
        QTest::newRow("off, no system entry") << false << none() << true << false;
        // Deleting the user's entry would let the system's one take effect again. Switching off
        // therefore has to leave a user entry with Hidden=true to mask it.
        QTest::newRow("off, system entry") << false << sys << false << true;
        QTest::newRow("off, hidden system entry") << false << hidden_sys << true << false;
    }
    void switching() {
        QFETCH(bool, on);
        QFETCH(std::optional<std::string>, system);
        QFETCH(bool, remove);
        QFETCH(bool, hidden);
        // The last argument is an Exec value already quoted, in the form desktop_exec gives for a
        // path with a blank; the check below expects it unchanged in the text.
        const bkt::AutostartChange change = bkt::autostart_change(on, system, "\"/a b/bkt\"");
        QCOMPARE(change.remove, remove);
        if (!remove) {
            // The line breaks at both ends of the search text pin a whole line, so a longer value
            // or a key that merely ends in "Exec" would not match.
            QVERIFY(change.text.find("\nExec=\"/a b/bkt\"\n") != std::string::npos);
            QVERIFY(change.text.find("\nX-GNOME-Autostart-Delay=") != std::string::npos);
            // Works both ways: the line must be there when "hidden" is true and absent when it is
            // false.
            QCOMPARE(change.text.find("\nHidden=true\n") != std::string::npos, hidden);
        }
        // Plays the change through as if it had been applied: a removed file is an absent entry,
        // otherwise the new text is the user's entry. Reading that back must give the state asked
        // for.
        const std::optional<std::string> user =
            remove ? none() : std::optional<std::string>(change.text);
        QCOMPARE(bkt::autostarts(user, system), on);
    }

    // Quoted as desktop entries want: reserved characters put the path in
    // double quotes, where " ` $ \ take a backslash; then the entry's own
    // escapes double each backslash and percent sign.
    void exec_value_data() {
        QTest::addColumn<std::string>("program");
        QTest::addColumn<std::optional<std::string>>("exec");
        QTest::newRow("installed") << std::string("bkt") << std::optional<std::string>("bkt");
        QTest::newRow("plain path")
            << std::string("/opt/bkt/bkt") << std::optional<std::string>("/opt/bkt/bkt");
        QTest::newRow("blank") << std::string("/home/a b/bkt")
                               << std::optional<std::string>("\"/home/a b/bkt\"");
        QTest::newRow("accents") << std::string("/home/Éva/Letöltések/bkt")
                                 << std::optional<std::string>("/home/Éva/Letöltések/bkt");
        // Quoting turns $ into \$ and " into \", then the second step doubles those backslashes,
        // giving \\$HOME and \\"q\\". The outer quotes get no backslash. The C++ literal doubles
        // each backslash once more.
        QTest::newRow("dollar and quote")
            << std::string("/x/$HOME/\"q\"/bkt")
            << std::optional<std::string>("\"/x/\\\\$HOME/\\\\\"q\\\\\"/bkt\"");
        // One backslash becomes two by quoting and four by the entry's own escapes, written as
        // eight in the literal.
        QTest::newRow("backslash")
            << std::string("/x/a\\b") << std::optional<std::string>("\"/x/a\\\\\\\\b\"");
        // A percent sign is doubled but does not by itself call for quotes.
        QTest::newRow("percent") << std::string("/x/100%/bkt")
                                 << std::optional<std::string>("/x/100%%/bkt");
        // A line break would end the Exec line early, so such a path yields no value instead of a
        // damaged entry.
        QTest::newRow("line break") << std::string("/x/a\nb") << none();
        // The byte E9 opens a three-byte UTF-8 sequence, but a slash follows it, so the path is
        // not valid UTF-8 and is refused.
        QTest::newRow("not UTF-8") << std::string("/x/\xe9/bkt") << none();
        QTest::newRow("empty") << std::string() << none();
    }
    void exec_value() {
        QFETCH(std::string, program);
        QFETCH(std::optional<std::string>, exec);
        // Comparing optionals checks presence as well as text: a refused path differs from one
        // that gives an empty string.
        QCOMPARE(bkt::desktop_exec(program), exec);
    }

    // Task Manager's marks as it writes them: 02 or 06 on, 03 or 07 off,
    // each followed by eight bytes of time.
    void windows_startup_approval_data() {
        QTest::addColumn<std::string>("approval");
        QTest::addColumn<bool>("approved");
        // The same filler serves the on and off rows, so the results can differ by the leading
        // bytes alone.
        const std::string time(8, '\x11');
        QTest::newRow("no value") << std::string() << true;
        // The length is passed because the literal holds NUL bytes; without it the string would
        // stop after the first byte. With the time added the value is 12 bytes long.
        QTest::newRow("on") << std::string("\x02\0\0\0", 4) + time << true;
        QTest::newRow("on, 06") << std::string("\x06\0\0\0", 4) + time << true;
        QTest::newRow("off") << std::string("\x03\0\0\0", 4) + time << false;
        QTest::newRow("off, 07") << std::string("\x07\0\0\0", 4) + time << false;
        // A value of a single byte must be judged too, without reading past its end. As in the
        // other rows, an odd first byte means off.
        QTest::newRow("off, 01") << std::string("\x01", 1) << false;
    }
    void windows_startup_approval() {
        QFETCH(std::string, approval);
        QFETCH(bool, approved);
        QCOMPARE(bkt::startup_approved(approval), approved);
    }

    void windows_run_value_program_data() {
        QTest::addColumn<std::string>("value");
        QTest::addColumn<std::string>("program");
        QTest::newRow("quoted") << std::string("\"C:\\Program Files\\Bokarti\\bkt.exe\"")
                                << std::string("C:\\Program Files\\Bokarti\\bkt.exe");
        // The leading blank is skipped, and what follows the closing quote is dropped. The blank
        // inside the quotes stays part of the path.
        QTest::newRow("quoted, with an argument")
            << std::string(" \"C:\\a b\\bkt.exe\" --x") << std::string("C:\\a b\\bkt.exe");
        // Without quotes the program ends at the blank before the argument.
        QTest::newRow("bare") << std::string("C:\\Tools\\bkt.exe /min")
                              << std::string("C:\\Tools\\bkt.exe");
        // With no closing quote, the rest of the value is taken as the program.
        QTest::newRow("unclosed quote")
            << std::string("\"C:\\a\\bkt.exe") << std::string("C:\\a\\bkt.exe");
        QTest::newRow("empty") << std::string() << std::string();
    }
    void windows_run_value_program() {
        QFETCH(std::string, value);
        QFETCH(std::string, program);
        QCOMPARE(bkt::run_value_program(value), program);
    }
};

// No application object is created, so tests added here cannot rely on one or on its event loop.
// The moc include has to follow the class, since Q_OBJECT is used in a source file.
QTEST_APPLESS_MAIN(TestAutostart)
#include "test_autostart.moc"
