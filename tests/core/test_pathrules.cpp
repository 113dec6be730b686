// SPDX-License-Identifier: GPL-3.0-or-later
#include "check.h"
#include "core/pathrules.h"

using bkt::posix_style;
using bkt::windows_style;

TEST_CASE(trim_removes_codes_0_to_32_only) {
    CHECK_EQ(bkt::trim_blanks(std::string(" \t\x01 a b\x1f ", 9)), std::string("a b"));
    CHECK_EQ(bkt::trim_blanks("   "), std::string());
    CHECK_EQ(bkt::trim_blanks("\xA0x\xA0"), std::string("\xA0x\xA0"));
}

TEST_CASE(start_directory_rules) {
    struct Row {
        const bkt::PathStyle& style;
        std::string path, work, expected;
    } rows[] = {
        {windows_style, "C:\\Programs\\Mail\\mail.exe", "", "C:\\Programs\\Mail\\"},
        {windows_style, "C:\\mail.exe", "", "C:\\"},
        {windows_style, "C:\\Programs\\Mail\\", "", "C:\\Programs\\Mail\\"},
        {windows_style, "mail.exe", "", "m"},
        {posix_style, "/opt/mail/bin/mail", "", "/opt/mail/bin/"},
        {posix_style, "/mail", "", "/"},
        {posix_style, "/opt/mail/", "", "/opt/mail/"},
        {posix_style, "mail", "", ""}, // no folder: our own working directory
        {posix_style, "/opt/mail/mail", " /no/such dir ", " /no/such dir "},
        {windows_style, "C:\\a.exe", "D:\\x", "D:\\x"},
    };
    for (const Row& r : rows)
        CHECK_ROW(r.path, bkt::start_directory(r.path, r.work, r.style) == r.expected);
}

TEST_CASE(before_last_backslash_rules) {
    struct Row {
        const bkt::PathStyle& style;
        std::string path, expected;
    } rows[] = {
        {windows_style, "C:\\Programs\\App\\app.exe", "C:\\Programs\\App\\"},
        {windows_style, "C:\\app.exe", "C:\\"},
        {windows_style, "app.exe", "app"},
        {windows_style, "abc", "abc"},
        {windows_style, "", ""},
        {posix_style, "/usr/lib/app/app", "/usr/lib/app/"},
        {posix_style, "/app", "/"},
        {posix_style, "/", "/"},
        {posix_style, "/usr/bin/", "/usr/bin/"},
        {posix_style, "app", "a"}, // no separator: cut down to the root's length
        {posix_style, "", ""},
    };
    for (const Row& r : rows)
        CHECK_ROW(r.path, bkt::before_last_backslash(r.path, r.style) == r.expected);
}

TEST_CASE(browse_folder_rules) {
    struct Row {
        const bkt::PathStyle& style;
        std::string field, start;
    } starts[] = {
        {windows_style, "", "C:\\"},
        {windows_style, "   ", "C:\\"},
        {windows_style, "C:", "C:\\"},
        {windows_style, "D:\\Data\\", "D:\\Data"},
        {windows_style, "C:\\", "C:\\"},
        {windows_style, "C:\\Windows\\\\", "C:\\Windows\\"}, // one separator goes
        {posix_style, "", "/"},
        {posix_style, " /home/u/ ", "/home/u"},
        {posix_style, "/", "/"},
        {posix_style, "/srv", "/srv"},
    };
    for (const Row& r : starts)
        CHECK_ROW(r.field, bkt::browse_start_folder(r.field, r.style) == r.start);

    struct Result {
        const bkt::PathStyle& style;
        std::string chosen, field;
    } results[] = {
        {windows_style, "C:\\Windows", "C:\\Windows\\"},
        {windows_style, "C:\\", "C:\\"},
        {posix_style, "/usr/share", "/usr/share/"},
        {posix_style, "/", "/"},
        {posix_style, "", ""},
    };
    for (const Result& r : results)
        CHECK_ROW(r.chosen, bkt::browse_result_folder(r.chosen, r.style) == r.field);
}

TEST_CASE(shorten_path_table) {
    const std::string long45(45, 'n');
    const std::string long38(38, 'm');
    struct Row {
        std::string path, expected;
    } rows[] = {
        {"C:\\" + std::string(32, 'a'), "C:\\" + std::string(32, 'a')}, // exactly 35
        {"C:\\Program Files\\Common Files\\System\\Ole DB",
         "C:\\...\\Common Files\\System\\Ole DB"},
        {"C:\\Programs\\Accessories\\Internet\\Mail\\Inbox", "C:\\...\\Internet\\Mail\\Inbox"},
        {"\\\\server\\share\\projects\\old\\reports\\summary",
         "\\...\\projects\\old\\reports\\summary"},
        {"C:\\" + long45, "C:\\" + long45},
        {"C:\\x\\" + long38, "C:\\...\\" + long38},
    };
    for (const Row& r : rows) {
        CHECK_ROW(r.path, bkt::ShortenPath(r.path, '\\', "...", 35) == r.expected);
        // The same shapes with "/".
        std::string path = r.path, expected = r.expected;
        for (char& c : path)
            if (c == '\\') c = '/';
        for (char& c : expected)
            if (c == '\\') c = '/';
        CHECK_ROW(path, bkt::ShortenPath(path, '/', "...", 35) == expected);
    }
    CHECK_EQ(bkt::ShortenPath("/home/user/projects/bokarti/build/tests/core", '/', "...", 35),
             std::string("/.../bokarti/build/tests/core"));
}
