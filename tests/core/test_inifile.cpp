// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/inifile.h"
#include "core_test.h"

#include <QCoreApplication>
#ifdef _WIN32
#include "platform/windows/file_ops_windows.h"
using DiskOps = bkt::WindowsFileOps;
#else
#include "platform/linux/file_ops_linux.h"
using DiskOps = bkt::LinuxFileOps;
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Table = std::vector<ARRAY_RUN_PRGS_TYPE>;

// The first `n` entries of `t`.
bkt::ProgramTable first(const Table& t, int n) {
    // Appending entry by entry gives a table whose count is n, however long `t` is. The tests size
    // `t` to MAX_PRGS and fill in a few entries, so n says how many of them count. It must not
    // exceed t.size(), because operator[] does not check the index.
    bkt::ProgramTable table;
    for (int i = 0; i < n; ++i)
        table.append(t[std::size_t(i)]);
    return table;
}

// What one run of the reader produced. The options start from their own defaults, so a key the
// reader never saw shows up as its default and not as leftover state.
struct Loaded {
    bkt::ProgramTable table;
    int count = 0;
    bkt::IniOptions options;
};

// Reads `bytes` as a whole file into a fresh table and fresh options, without touching the disk.
// The count is taken after the reader has finished, so it includes the last entry even if no line
// follows its header.
Loaded parse(const std::string& bytes) {
    Loaded l;
    bkt::ini_parse(bytes, l.table, l.options);
    l.count = l.table.count();
    return l;
}

// One entry as "name|path|comm|work|run" for compact tables.
std::string show(const Loaded& l) {
    // The two option flags come first, so an empty file reads "x=1 a=1" and a lone header "x=1 a=1
    // {Solo||||1}". Fields are joined without escaping, so test data should keep '|' and braces
    // out of them to stay readable.
    std::string out = std::string("x=") + (l.options.exit_on_connect ? "1" : "0") +
                      " a=" + (l.options.animated_trayicon ? "1" : "0");
    for (int i = 0; i < l.count; ++i) {
        const auto& e = l.table[i];
        out += " {" + e.name + "|" + e.path + "|" + e.comm + "|" + e.work + "|" +
               (e.run ? "1" : "0") + "}";
    }
    return out;
}

// The newer keys of each entry as "{name|on_disconnect|link|delay}".
std::string show_link_keys(const Loaded& l) {
    // Leaves out the options and puts nothing between entries: two entries give
    // "{a|0||0}{b|1||2}". The link is copied byte for byte, blanks and bytes above 0x7F included.
    std::string out;
    for (int i = 0; i < l.count; ++i) {
        const auto& e = l.table[i];
        out += "{" + e.name + "|" + (e.on_disconnect ? "1" : "0") + "|" + e.link + "|" +
               std::to_string(e.delay_s) + "}";
    }
    return out;
}

// Binary mode matters on Windows, where text mode would turn CR LF into LF and take byte 0x1A for
// the end of the file. A file that cannot be opened reads as an empty string, so a missing file
// shows up in the caller's comparison.
std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives a test its own empty folder. The process id keeps two runs at the same time apart, and
// removing the folder first clears what an earlier test or an earlier process with the same id
// left there. applicationPid() is static, so it needs no application object.
std::filesystem::path scratch_dir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("bkt-test-" + std::to_string(QCoreApplication::applicationPid())) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The real file operations of the platform, shared by the tests that load or save on the actual
// disk without a fault.
DiskOps disk;

// Fails the chosen step of a save; the write can also stop half-way, as a full disk does.
struct FaultySave : DiskOps {
    // Write creates no file at all, ShortWrite leaves a truncated one, and Rename leaves a
    // complete one under its temporary name. The last two therefore also test the clean-up.
    enum class Fault { Write, ShortWrite, Rename } fault;
    explicit FaultySave(Fault f) : fault(f) {}
    bkt::IoResult write_new_file(const std::string& path, std::string_view bytes,
                                 const bkt::FileFacts& old) override {
        if (fault == Fault::Write) return {EIO, "write"};
        if (fault == Fault::ShortWrite) {
            // Ten bytes really reach the disk before the error is returned, and the result of this
            // inner write is dropped on purpose: the caller must see ENOSPC however the short
            // write went.
            DiskOps::write_new_file(path, bytes.substr(0, 10), old);
            return {ENOSPC, "write"};
        }
        return DiskOps::write_new_file(path, bytes, old);
    }
    bkt::IoResult rename_file(const std::string& from, const std::string& to) override {
        // On a fault the real rename is not called, so the finished temporary file is still there
        // under `from` when the save gets the error.
        return fault == Fault::Rename ? bkt::IoResult{EXDEV, "rename"}
                                      : DiskOps::rename_file(from, to);
    }
};

// A save on no disk: it logs each step, and each step fails on request.
struct StepLog : bkt::FileOps {
    // The size open_in_place reports for the existing file. A save that writes in place compares
    // it with the new list's length to find out how much padding it needs.
    std::uint64_t old_size = 0;
    // Names are separated by single blanks, as in "create open", which makes both of those steps
    // fail.
    std::string fails;       // the steps that fail, by name
    int name_max = 255;      // longer temporary names fail as too long
    std::string log;         // "step argument; " for each step
    std::string overwritten; // what the in-place write wrote

    // Logs first and decides afterwards, so a failing step appears in the log too. The log then
    // shows exactly how far a save got, including the attempt that stopped it.
    bkt::IoResult step(const std::string& name, const std::string& argument = {}) {
        log += name + (argument.empty() ? "" : " " + argument) + "; ";
        // Blanks are put round both the list and the name so that whole names match: "create open"
        // contains " open ", while a list holding "overwrite" does not fail a step called "write".
        if ((" " + fails + " ").find(" " + name + " ") != std::string::npos)
            return {EIO, name + " failed"};
        return {};
    }
    bkt::IoResult read_file(const std::string&, std::size_t, std::string&) override {
        // Not logged, unlike the steps of a save. Reading finds no file here, whatever `fails`
        // says.
        return {ENOENT, "none"};
    }
    bkt::IoResult hold_folder(const std::string&, bkt::FileFacts& facts) override {
        // The facts are filled in before the step can fail. The base name "bkt.ini" given here is
        // the one that comes back in the expected temporary names and as the target of the rename.
        facts = {"/f/bkt.ini", "bkt.ini", true};
        return step("hold");
    }
    std::string temp_name(const std::string& base, unsigned attempt) override {
        // Predictable names let the expected log be written out: base "bkt.ini" and attempt 0 give
        // ".bkt.ini.0", base "bkt" and attempt 1 give ".bkt.1".
        return "." + base + "." + std::to_string(attempt);
    }
    bkt::IoResult write_new_file(const std::string& name, std::string_view,
                                 const bkt::FileFacts&) override {
        // The attempt is logged even though the name is refused, so the log shows both the long
        // name and the shorter one tried after it. ENAMETOOLONG is returned whether or not
        // "create" is listed in `fails`.
        if (int(name.size()) > name_max) {
            step("create", name);
            return {ENAMETOOLONG, "too long"};
        }
        // A requested failure is reported as EACCES in place of step's EIO. The rows of
        // save_steps_data that list "create" expect the save to go on and write in place after it.
        const bkt::IoResult r = step("create", name);
        return r.ok() ? r : bkt::IoResult{EACCES, "no room for new files"};
    }
    bkt::IoResult rename_file(const std::string& from, const std::string& to) override {
        return step("rename", from + " " + to);
    }
    // The interface returns nothing here, so the result of the step is dropped: listing "remove"
    // in `fails` would change neither the log nor the save.
    void remove_file(const std::string& name) override { step("remove", name); }
    bkt::IoResult open_in_place(const bkt::FileFacts&, std::uint64_t& size) override {
        // Set before the step, so the size is filled in even when the open is made to fail.
        size = old_size;
        return step("open");
    }
    bkt::IoResult reserve(std::uint64_t length) override {
        return step("reserve", std::to_string(length));
    }
    bkt::IoResult overwrite(std::string_view bytes) override {
        // Copies the bytes, because the view may not outlive the call. The log keeps their number
        // alone; in_place_padding looks at the contents through this copy.
        overwritten = bytes;
        return step("overwrite", std::to_string(bytes.size()));
    }
    bkt::IoResult cut(std::uint64_t length) override { return step("cut", std::to_string(length)); }
    void release_folder() override { step("release"); }
};

} // namespace

// Lets the enum be a column type for addColumn and QFETCH. The macro specialises a Qt template, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(FaultySave::Fault)

class TestInifile : public QObject {
    Q_OBJECT

private slots:
    void boo2str_and_str2boo() {
        QCOMPARE(boo2str(true), std::string("1"));
        QCOMPARE(boo2str(false), std::string("0"));
        QVERIFY(!str2boo("0"));
    }

    // Anything but exactly "0" is true.
    void str2boo_true_data() {
        QTest::addColumn<std::string>("text");
        // The quotes in the row name make the blanks visible, so " 0" and "0 " can be told apart
        // in the test output.
        for (const char* t : {"1", "", " 0", "0 ", "00", "false", "no"})
            QTest::addRow("'%s'", t) << std::string(t);
    }
    void str2boo_true() {
        QFETCH(std::string, text);
        QVERIFY(str2boo(text));
    }

    // The split is at the first '=': "Parancsok=a=b" gives "Parancsok" and "a=b". A line without
    // '=' gives an empty key as well as an empty value, so an empty value alone does not tell it
    // from "Fajl=".
    void key_and_value() {
        QCOMPARE(ini_key("Parancsok=a=b"), std::string("Parancsok"));
        QCOMPARE(ini_value("Parancsok=a=b"), std::string("a=b"));
        QCOMPARE(ini_key("no equals"), std::string());
        QCOMPARE(ini_value("no equals"), std::string());
        QCOMPARE(ini_value("Fajl="), std::string());
    }

    // Each row is a whole file and what `show` makes of it. For example, "[]" has two characters
    // and is skipped as too short, so the Fajl=p after it lands in entry a. With
    // "Kapcsolat=Fajl=q" the first '=' splits, so "Fajl=q" becomes the link and the path stays p.
    void reader_rules_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<std::string>("expected");
        const struct {
            const char* what;
            std::string bytes;
            std::string expected;
        } rows[] = {
            {"empty file", "", "x=1 a=1"},
            {"options only", "Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=0\r\n", "x=0 a=0"},
            {"full entry",
             "[Mail]\r\nFajl=/usr/bin/mail\r\nParancsok=-f x\r\nKonyvtar=/tmp/\r\nFuttatas=0\r\n",
             "x=1 a=1 {Mail|/usr/bin/mail|-f x|/tmp/|0}"},
            {"header alone: empty fields, ticked", "[Solo]", "x=1 a=1 {Solo||||1}"},
            {"Futtatas variants keep it ticked",
             "[a]\r\nFuttatas=\r\n[b]\r\nFuttatas=0 \r\n[c]\r\nFuttatas=false\r\n[d]\r\n",
             "x=1 a=1 {a||||1} {b||||1} {c||||1} {d||||1}"},
            {"[] is too short: keys go to the entry before", "[a]\r\n[]\r\nFajl=p\r\n",
             "x=1 a=1 {a|p|||1}"},
            {"[ without ] is no header", "[a]\r\n[b\r\nFajl=p\r\n", "x=1 a=1 {a|p|||1}"},
            {"comment line even with a key", "[a]\r\n;Fajl=p\r\n", "x=1 a=1 {a||||1}"},
            {"keys compared with case", "[a]\r\nfajl=p\r\nFAJL=q\r\n", "x=1 a=1 {a||||1}"},
            {"no trimming", "[a]\r\n Fajl=p\r\nFajl= q \r\n", "x=1 a=1 {a| q |||1}"},
            {"first = splits", "[a]\r\nParancsok=--x=1 --y==2\r\n", "x=1 a=1 {a||--x=1 --y==2||1}"},
            {"keys before the first header ignored", "Fajl=p\r\n[a]\r\n", "x=1 a=1 {a||||1}"},
            {"option keys anywhere, last wins",
             "Csatlakozaskor kilepes=0\r\n[a]\r\nCsatlakozaskor kilepes=1\r\nAnimalt ikon a "
             "talcan=0\r\n"
             "Csatlakozaskor kilepes=0\r\n",
             "x=0 a=0 {a||||1}"},
            {"repeated key in a section: later wins", "[a]\r\nFajl=1\r\nFajl=2\r\n",
             "x=1 a=1 {a|2|||1}"},
            {"same name twice is two entries", "[a]\r\n[a]\r\n", "x=1 a=1 {a||||1} {a||||1}"},
            {"CR alone ends a line", "[a]\rFajl=p\rParancsok=c", "x=1 a=1 {a|p|c||1}"},
            {"LF alone ends a line", "[a]\nFajl=p\nParancsok=c\n", "x=1 a=1 {a|p|c||1}"},
            {"CR LF counts once", "[a]\r\n\r\nFajl=p\r\n", "x=1 a=1 {a|p|||1}"},
            {"Ctrl-Z ends the file", "[a]\r\nFajl=p\x1a\r\nParancsok=c\r\n", "x=1 a=1 {a|p|||1}"},
            {"lines under 3 characters skipped", "[a]\r\nab\r\n", "x=1 a=1 {a||||1}"},
            {"header text kept as bytes", "[\xE1rv\xED]\r\n", "x=1 a=1 {\xE1rv\xED||||1}"},
            {"newer entry keys leave the rest alone",
             "[a]\r\nFajl=p\r\nFuttatas=0\r\nBontaskor=1\r\nKapcsolat=Fajl=q\r\n"
             "Kesleltetes=0\r\n",
             "x=1 a=1 {a|p|||0}"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.what) << r.bytes << r.expected;
    }
    void reader_rules() {
        QFETCH(std::string, bytes);
        QFETCH(std::string, expected);
        // One comparison covers the two options, the number of entries, their order and their five
        // older fields, so an entry too many fails as surely as a wrong value.
        QCOMPARE(show(parse(bytes)), expected);
    }

    // Invalid values fall back to the default here. Bontaskor is on for exactly "1", the reverse
    // of Futtatas, which is off for exactly "0". Kesleltetes takes plain digits from 0 to 3600,
    // leading zeros allowed, and anything else counts as 0. So 5 followed by x ends as 0, not 5,
    // and 4294967297, which is 2^32 + 1, must not be cut down to 1.
    void link_keys_read_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<std::string>("expected");
        const struct {
            const char* what;
            std::string bytes;
            std::string expected;
        } rows[] = {
            {"absent: defaults", "[a]\r\nFajl=p\r\nFuttatas=1\r\n", "{a|0||0}"},
            {"all three", "[a]\r\nBontaskor=1\r\nKapcsolat=ppp*\r\nKesleltetes=30\r\n",
             "{a|1|ppp*|30}"},
            {"before the other keys too", "[a]\r\nKesleltetes=7\r\nFajl=p\r\n", "{a|0||7}"},
            {"each acts on the last entry", "[a]\r\n[b]\r\nBontaskor=1\r\nKesleltetes=2\r\n",
             "{a|0||0}{b|1||2}"},
            {"before the first header ignored", "Bontaskor=1\r\nKapcsolat=x\r\n[a]\r\n",
             "{a|0||0}"},
            {"keys compared with case and untrimmed",
             "[a]\r\nbontaskor=1\r\nKAPCSOLAT=x\r\n Kesleltetes=5\r\nKesleltetes =5\r\n",
             "{a|0||0}"},
            {"Bontaskor empty", "[a]\r\nBontaskor=\r\n", "{a|0||0}"},
            {"Bontaskor 0", "[a]\r\nBontaskor=0\r\n", "{a|0||0}"},
            {"Bontaskor with a blank", "[a]\r\nBontaskor= 1\r\n[b]\r\nBontaskor=1 \r\n",
             "{a|0||0}{b|0||0}"},
            {"Bontaskor 01, 2, true",
             "[a]\r\nBontaskor=01\r\n[b]\r\nBontaskor=2\r\n[c]\r\nBontaskor=true\r\n",
             "{a|0||0}{b|0||0}{c|0||0}"},
            {"Bontaskor last wins",
             "[a]\r\nBontaskor=1\r\nBontaskor=0\r\n[b]\r\nBontaskor=x\r\nBontaskor=1\r\n",
             "{a|0||0}{b|1||0}"},
            {"Kapcsolat kept as bytes", "[a]\r\nKapcsolat= w*an=0;[x] \xE1\xFF\r\n",
             "{a|0| w*an=0;[x] \xE1\xFF|0}"},
            {"Kapcsolat last wins, even empty", "[a]\r\nKapcsolat=ppp\r\nKapcsolat=\r\n",
             "{a|0||0}"},
            {"Kesleltetes 0", "[a]\r\nKesleltetes=0\r\n", "{a|0||0}"},
            {"Kesleltetes 3600", "[a]\r\nKesleltetes=3600\r\n", "{a|0||3600}"},
            {"Kesleltetes 0005", "[a]\r\nKesleltetes=0005\r\n", "{a|0||5}"},
            {"Kesleltetes long run of zeros", "[a]\r\nKesleltetes=000000000000000000000000042\r\n",
             "{a|0||42}"},
            {"Kesleltetes empty", "[a]\r\nKesleltetes=\r\n", "{a|0||0}"},
            {"Kesleltetes -1", "[a]\r\nKesleltetes=-1\r\n", "{a|0||0}"},
            {"Kesleltetes +5", "[a]\r\nKesleltetes=+5\r\n", "{a|0||0}"},
            {"Kesleltetes blank before", "[a]\r\nKesleltetes= 5\r\n", "{a|0||0}"},
            {"Kesleltetes blank after", "[a]\r\nKesleltetes=5 \r\n", "{a|0||0}"},
            {"Kesleltetes 3601", "[a]\r\nKesleltetes=3601\r\n", "{a|0||0}"},
            {"Kesleltetes overflow", "[a]\r\nKesleltetes=99999999999999999999\r\n", "{a|0||0}"},
            {"Kesleltetes wraps to a small number in 32 bits", "[a]\r\nKesleltetes=4294967297\r\n",
             "{a|0||0}"},
            {"Kesleltetes 5x", "[a]\r\nKesleltetes=5x\r\n", "{a|0||0}"},
            {"Kesleltetes 1.5", "[a]\r\nKesleltetes=1.5\r\n", "{a|0||0}"},
            {"Kesleltetes Arabic-Indic digit", "[a]\r\nKesleltetes=\xD9\xA3\r\n", "{a|0||0}"},
            {"Kesleltetes last wins",
             "[a]\r\nKesleltetes=5\r\nKesleltetes=x\r\n[b]\r\n"
             "Kesleltetes=x\r\nKesleltetes=9\r\n",
             "{a|0||0}{b|0||9}"},
        };
        for (const auto& r : rows)
            QTest::newRow(r.what) << r.bytes << r.expected;
    }
    void link_keys_read() {
        QFETCH(std::string, bytes);
        QFETCH(std::string, expected);
        QCOMPARE(show_link_keys(parse(bytes)), expected);
    }

    // What follows "Futtatas=1" in an entry's section.
    void link_keys_written_only_when_set_data() {
        QTest::addColumn<bool>("on_disconnect");
        QTest::addColumn<std::string>("link");
        QTest::addColumn<int>("delay");
        QTest::addColumn<std::string>("tail");
        QTest::newRow("defaults: nothing") << false << std::string() << 0 << std::string();
        QTest::newRow("on disconnect")
            << true << std::string() << 0 << std::string("Bontaskor=1\r\n");
        QTest::newRow("link") << false << std::string("ppp*") << 0
                              << std::string("Kapcsolat=ppp*\r\n");
        QTest::newRow("delay") << false << std::string() << 30 << std::string("Kesleltetes=30\r\n");
        QTest::newRow("all three, in this order")
            << true << std::string("wwan0") << 3600
            << std::string("Bontaskor=1\r\nKapcsolat=wwan0\r\nKesleltetes=3600\r\n");
        // CR, LF and byte 0x1A would end the line or the file when read back, so the writer drops
        // them and joins what remains: "pp" and "p*" become "ppp*".
        QTest::newRow("line breaks left out of the link")
            << false << std::string("pp\r\n\x1ap*") << 0 << std::string("Kapcsolat=ppp*\r\n");
        // The link is judged after the line breaks are taken out. Nothing remains of it here, so
        // the key is not written at all, rather than written empty.
        QTest::newRow("a link of line breaks alone is none")
            << false << std::string("\r\n") << 0 << std::string();
        QTest::newRow("negative delay is none") << false << std::string() << -5 << std::string();
        // The writer brings 5000 down to 3600. Written as it stands it would be lost at the next
        // load, because the reader turns any delay above 3600 into 0.
        QTest::newRow("too long a delay: the longest")
            << false << std::string() << 5000 << std::string("Kesleltetes=3600\r\n");
    }
    void link_keys_written_only_when_set() {
        QFETCH(bool, on_disconnect);
        QFETCH(std::string, link);
        QFETCH(int, delay);
        QFETCH(std::string, tail);
        // The five older fields are set here and the newer ones one by one below, so a row of
        // defaults leaves them as the type has them.
        ARRAY_RUN_PRGS_TYPE e{"a", "/bin/a", "-x", "/w", true};
        e.on_disconnect = on_disconnect;
        e.link = link;
        e.delay_s = delay;
        bkt::ProgramTable t;
        t.append(e);
        // A second entry with default link keys shows that the tail belongs to the first section
        // alone and comes before the blank line that opens the next one.
        t.append({"b", "/bin/b", "", "", false});
        // The expected text is spelled out in full, which pins the order of the keys, the CR LF
        // line ends and the blank line before each header.
        QCOMPARE(bkt::ini_format(t, {true, true}),
                 "Csatlakozaskor kilepes=1\r\nAnimalt ikon a talcan=1\r\n"
                 "\r\n[a]\r\nFajl=/bin/a\r\nParancsok=-x\r\nKonyvtar=/w\r\nFuttatas=1\r\n" +
                     tail + "\r\n[b]\r\nFajl=/bin/b\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=0\r\n");
    }

    void round_trip_with_link_keys() {
        Table t(MAX_PRGS);
        t[0] = {"down", "/bin/down", "", "", false};
        t[0].on_disconnect = true;
        t[0].delay_s = 1;
        t[1] = {"up", "/bin/up", "a b", "/w", true};
        // The leading blank, the '=', ';' and brackets and the last two bytes, which are not
        // UTF-8, would each be lost if the reader trimmed, split twice or converted the text.
        t[1].link = " w?an* =;[x] \xE9\xFF";
        t[1].delay_s = 3600;
        t[2] = {"plain", "/bin/p", "", "", true};
        t[3] = {"both", "/bin/b", "", "", true};
        t[3].on_disconnect = true;
        t[3].link = "ppp";
        const std::string bytes = bkt::ini_format(first(t, 4), {false, true});
        const Loaded l = parse(bytes);
        QCOMPARE(l.count, 4);
        // Compares whole entries, so the older fields and the link keys are checked together; on
        // failure the entry's name is printed.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(l.table[i] == t[std::size_t(i)], t[std::size_t(i)].name.c_str());
        // Writing what was just read gives the same bytes, so a load followed by a save leaves an
        // unchanged list as it was.
        QCOMPARE(bkt::ini_format(l.table, l.options), bytes);
    }

    // 1030 headers are six more than the table takes. p1024 to p1029 are dropped, but their Fajl
    // lines still count: each overwrites the path of p1023 in turn, from f1024 up to f1029, which
    // is the one that stays.
    void reader_stops_at_1024_entries() {
        std::string bytes;
        for (int i = 0; i < 1030; ++i)
            bytes += "[p" + std::to_string(i) + "]\r\nFajl=f" + std::to_string(i) + "\r\n";
        const Loaded l = parse(bytes);
        QCOMPARE(l.count, MAX_PRGS);
        QCOMPARE(l.table[1023].name, std::string("p1023"));
        // Keys after a header that found no room act on the last entry.
        QCOMPARE(l.table[1023].path, std::string("f1029"));
    }

    void writer_bytes() {
        Table t(MAX_PRGS);
        // An empty list is the two option lines and nothing after them. The blank line belongs to
        // the start of a section, not to the end of the options.
        QCOMPARE(bkt::ini_format(first(t, 0), {true, true}),
                 std::string("Csatlakozaskor kilepes=1\r\nAnimalt ikon a talcan=1\r\n"));
        // Empty fields are still written, as "Parancsok=" and "Konyvtar=", unlike the link keys,
        // which are left out when they are not set.
        t[0] = {"Mail", "/usr/bin/mail", "", "/tmp/", false};
        t[1] = {"x", "", "a b", "", true};
        QCOMPARE(
            bkt::ini_format(first(t, 2), {false, true}),
            std::string(
                "Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=1\r\n"
                "\r\n[Mail]\r\nFajl=/usr/bin/mail\r\nParancsok=\r\nKonyvtar=/tmp/\r\nFuttatas=0\r\n"
                "\r\n[x]\r\nFajl=\r\nParancsok=a b\r\nKonyvtar=\r\nFuttatas=1\r\n"));
    }

    void round_trip_keeps_every_byte() {
        Table t(MAX_PRGS);
        // Characters the reader treats specially are put in every text field. A name such as
        // ";semi" survives because its line begins with '[', and a value such as "[x]" because its
        // line begins with the key.
        t[0] = {" lead", "trail ", " = ; [ ] ", "[x]", true};
        t[1] = {"same", "/p;q", "a=b=c", "", false};
        t[2] = {"same", "\xF5r\xFCl\xE9s", "\xE9kezet \xC3(", "/\xFF/", true};
        t[3] = {";semi", "[", "]", "=", false};
        // Both options are off because the reader's defaults are on: an option line that was lost
        // or misread would show up as true.
        const bkt::IniOptions options{false, false};
        const Loaded l = parse(bkt::ini_format(first(t, 4), options));
        QCOMPARE(l.count, 4);
        QCOMPARE(l.options.exit_on_connect, false);
        QCOMPARE(l.options.animated_trayicon, false);
        for (int i = 0; i < 4; ++i) {
            // Compared field by field, so that a failure says which field of which kind changed.
            QCOMPARE(l.table[i].name, t[i].name);
            QCOMPARE(l.table[i].path, t[i].path);
            QCOMPARE(l.table[i].comm, t[i].comm);
            QCOMPARE(l.table[i].work, t[i].work);
            QCOMPARE(l.table[i].run, t[i].run);
        }
    }

    void load_of_missing_file_changes_nothing_and_creates_nothing() {
        const auto dir = scratch_dir("missing");
        bkt::ProgramTable t;
        // One entry and an option set against its default: a load that cleared the table or reset
        // the options before finding the file missing would change one or the other.
        t.append({"kept", "", "", "", false});
        bkt::IniOptions options{false, true};
        bkt::ini_load_file((dir / "bkt.ini").string(), t, options, disk);
        QCOMPARE(t.count(), 1);
        QCOMPARE(options.exit_on_connect, false);
        QVERIFY(!std::filesystem::exists(dir / "bkt.ini"));
    }

    void failed_save_leaves_old_file_byte_identical_data() {
        QTest::addColumn<FaultySave::Fault>("fault");
        QTest::newRow("write fails") << FaultySave::Fault::Write;
        QTest::newRow("write stops half-way") << FaultySave::Fault::ShortWrite;
        QTest::newRow("rename fails") << FaultySave::Fault::Rename;
    }
    void failed_save_leaves_old_file_byte_identical() {
        QFETCH(FaultySave::Fault, fault);
        // Bytes the writer would not produce: a lone LF, 0xFF, and 0x1A with text after it. Any
        // rewrite, even one with the same options, would therefore be noticed.
        const std::string old = "Csatlakozaskor kilepes=1\nodd bytes \xFF\x1a tail";
        Table t(MAX_PRGS);
        t[0] = {"new", "/bin/new", "", "", true};
        const auto dir = scratch_dir("fault");
        const auto file = dir / "bkt.ini";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the save opens the file.
        std::ofstream(file, std::ios::binary) << old;
        FaultySave ops(fault);
        bkt::ini_save_file(file.string(), first(t, 1), {}, ops);
        QCOMPARE(read_bytes(file), old);
        // Nothing is left behind beside it.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(dir),
                               std::filesystem::directory_iterator()),
                 1L);
    }

    // The steps of a save and where each failure stops it; `L` stands for
    // the new list's length.
    void save_steps_data() {
        QTest::addColumn<std::string>("fails");
        QTest::addColumn<int>("old_size");
        QTest::addColumn<int>("name_max");
        QTest::addColumn<std::string>("steps");
        // The shared beginnings of the expected logs. The second shows that a temporary name is
        // removed even after its creation failed, and before the old file is opened for writing in
        // place.
        const std::string create = "hold; create .bkt.ini.0; ";
        const std::string in_place = create + "remove .bkt.ini.0; open; ";
        QTest::newRow("temporary file renamed over")
            << std::string() << 0 << 255 << create + "rename .bkt.ini.0 bkt.ini; release; ";
        // With a limit of 9, ".bkt.ini.0" is one character too long and ".bkt.1" fits with its
        // six. No remove follows the first attempt.
        QTest::newRow("name too long: a shorter one")
            << std::string() << 0 << 9
            << std::string("hold; create .bkt.ini.0; create .bkt.1; rename .bkt.1 bkt.ini; "
                           "release; ");
        // A rename that fails does not lead to writing in place: the temporary file is removed,
        // and the old file is never opened.
        QTest::newRow("failed rename: temporary file removed")
            << std::string("rename") << 0 << 255
            << create + "rename .bkt.ini.0 bkt.ini; remove .bkt.ini.0; release; ";
        // The list here is 106 bytes long, more than the old 40, so no padding is needed: room is
        // reserved for 106 and 106 are written. The cut still follows, to that same length.
        QTest::newRow("in place, longer list")
            << std::string("create") << 40 << 255
            << in_place + "reserve L; overwrite L; cut L; release; ";
        // The old length of 500 is more than the 106 bytes of the list, so 500 are reserved and
        // written, and the cut then brings the file down to 106. Until that cut the file never
        // holds a piece of the old list after the new one.
        QTest::newRow("in place, shorter list: padded to the old length")
            << std::string("create") << 500 << 255
            << in_place + "reserve 500; overwrite 500; cut L; release; ";
        QTest::newRow("failed open: nothing written")
            << std::string("create open") << 500 << 255 << in_place + "release; ";
        QTest::newRow("failed reserve: nothing written")
            << std::string("create reserve") << 500 << 255 << in_place + "reserve 500; release; ";
        QTest::newRow("failed write: no cut") << std::string("create overwrite") << 500 << 255
                                              << in_place + "reserve 500; overwrite 500; release; ";
        // The release comes last even when the folder could not be held, so release_folder has to
        // cope with nothing being held.
        QTest::newRow("failed hold: nothing else")
            << std::string("hold") << 0 << 255 << std::string("hold; release; ");
    }
    void save_steps() {
        QFETCH(std::string, fails);
        QFETCH(int, old_size);
        QFETCH(int, name_max);
        QFETCH(std::string, steps);
        Table t(MAX_PRGS);
        t[0] = {"a", "/bin/a", "", "", true};
        // Formatted from the same table and options as the save below, so its size is the value of
        // `L`.
        const std::string bytes = bkt::ini_format(first(t, 1), {});
        StepLog ops;
        ops.fails = fails;
        ops.old_size = std::uint64_t(old_size);
        ops.name_max = name_max;
        const bkt::IniResult saved = bkt::ini_save_file("/f/bkt.ini", first(t, 1), {}, ops);
        // A failed creation is the one failure a save recovers from, by writing in place. With any
        // other step in the list the outcome must not be `done`.
        QCOMPARE(saved.outcome == bkt::IniResult::Outcome::done,
                 fails.empty() || fails == "create");
        const std::string length = std::to_string(bytes.size());
        std::string expected = steps;
        // Puts the real length in place of each L. Searching for " L;" with its blank and
        // semicolon matches the placeholder alone, and each replacement removes one match, so the
        // loop ends.
        for (auto at = expected.find(" L;"); at != std::string::npos; at = expected.find(" L;"))
            expected.replace(at + 1, 1, length);
        QCOMPARE(ops.log, expected);
    }

    // Until the cut, the file holds the new list, then comment lines up to
    // the old length: read then, it is the new list and nothing else.
    void in_place_padding_data() {
        QTest::addColumn<int>("extra");
        // One byte is the tightest case: the padding can then be nothing but a ';' without a line
        // end. The others try very short padding, lengths on both sides of 64, and padding of many
        // bytes.
        for (int extra : {1, 2, 3, 63, 64, 65, 66, 1000})
            QTest::addRow("%d bytes more before", extra) << extra;
    }
    void in_place_padding() {
        QFETCH(int, extra);
        Table t(MAX_PRGS);
        t[0] = {"a", "/bin/a", "-x", "/tmp/", false};
        const std::string bytes = bkt::ini_format(first(t, 1), {false, true});
        StepLog ops;
        // A failed creation sends the save the in-place way, the one that pads.
        ops.fails = "create";
        // The old file is longer than the new list by exactly `extra` bytes, so that is how much
        // padding the save has to add.
        ops.old_size = bytes.size() + std::size_t(extra);
        bkt::ini_save_file("/f/bkt.ini", first(t, 1), {false, true}, ops);
        QCOMPARE(ops.overwritten.size(), bytes.size() + std::size_t(extra));
        QCOMPARE(ops.overwritten.substr(0, bytes.size()), bytes);
        QCOMPARE(show(parse(ops.overwritten)), show(parse(bytes)));
        // Only comment lines follow: each line of the rest begins with ';'.
        const std::string rest = ops.overwritten.substr(bytes.size());
        // Goes from line start to line start. The break is needed when the last line has no LF:
        // npos + 1 is 0, and the loop would begin again at the top. If the text ends with LF, `at`
        // reaches rest.size() and the loop stops by itself.
        for (std::size_t at = 0; at < rest.size(); at = rest.find('\n', at) + 1) {
            QCOMPARE(rest[at], ';');
            if (rest.find('\n', at) == std::string::npos) break;
        }
    }

    void save_replaces_the_file_and_creates_its_folder() {
        const auto dir = scratch_dir("save");
        // Neither "config" nor "bkt" exists yet, so the first save has to create two levels of
        // folders.
        const auto file = dir / "config" / "bkt" / "bkt.ini";
        Table t(MAX_PRGS);
        t[0] = {"a", "/bin/a", "", "", true};
        bkt::ini_save_file(file.string(), first(t, 1), {true, false}, disk);
        QCOMPARE(read_bytes(file), bkt::ini_format(first(t, 1), {true, false}));
        // An empty list makes a shorter file than the first save did, so bytes left over from the
        // old contents would show in the comparison.
        bkt::ini_save_file(file.string(), first(t, 0), {true, true}, disk);
        QCOMPARE(read_bytes(file),
                 std::string("Csatlakozaskor kilepes=1\r\nAnimalt ikon a talcan=1\r\n"));
        // The parent is the folder of this whole process, so this also takes away what other tests
        // left. That is harmless, since scratch_dir creates the path again for each test that
        // asks.
        std::filesystem::remove_all(dir.parent_path());
    }

    // A full list written with LF line ends just under the reader's limit
    // loads; written back in CR LF with every key it would be over the limit,
    // so the save is refused and the file stays as it was.
    void a_save_the_next_load_would_refuse_is_refused() {
        const std::string head = "Csatlakozaskor kilepes=1\nAnimalt ikon a talcan=1\n";
        // The size of an entry without its long command line. Names are 'p' and four digits, so
        // this one sample holds for each of the entries up to p1023.
        const std::size_t fixed = std::string("\n[p0000]\nFajl=/bin/p\nParancsok=\n").size();
        // Stays 512 bytes under the limit. The division below rounds down, so the text can only
        // come out shorter than planned, never longer.
        const std::size_t room = bkt::ini_size_limit - 512 - head.size();
        const std::string comm((room / MAX_PRGS) - fixed, 'x');
        std::string text = head;
        for (int i = 0; i < MAX_PRGS; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "p%04d", i);
            text += std::string("\n[") + name + "]\nFajl=/bin/p\nParancsok=" + comm + "\n";
        }
        QVERIFY(text.size() <= bkt::ini_size_limit);
        const auto dir = scratch_dir("limit");
        const auto file = dir / "bkt.ini";
        std::ofstream(file, std::ios::binary) << text;
        bkt::ProgramTable t;
        bkt::IniOptions options;
        QCOMPARE(int(bkt::ini_load_file(file.string(), t, options, disk).outcome),
                 int(bkt::IniResult::Outcome::done));
        QCOMPARE(t.count(), MAX_PRGS);
        // Written back, each entry grows by 27 bytes: four CRs, 11 for the empty Konyvtar line and
        // 12 for the Futtatas line. Over the full list that is far more than the 512 bytes kept
        // free and what the division left over.
        QVERIFY(bkt::ini_format(t, options).size() > bkt::ini_size_limit);
        const bkt::IniResult saved = bkt::ini_save_file(file.string(), t, options, disk);
        QCOMPARE(int(saved.outcome), int(bkt::IniResult::Outcome::too_large));
        // The refusal has to come before the file is touched, so its LF line ends must still be
        // there.
        QVERIFY(read_bytes(file) == text);
        // Two entries fewer fit, and read back whole.
        t.remove(MAX_PRGS - 1);
        // The last entry is already gone, so the index of the last one is now one lower. Taking
        // entries from the end leaves the others in place.
        t.remove(MAX_PRGS - 2);
        QCOMPARE(int(bkt::ini_save_file(file.string(), t, options, disk).outcome),
                 int(bkt::IniResult::Outcome::done));
        // A fresh table, so the count below comes from the file and not from what `t` still holds.
        bkt::ProgramTable back;
        QCOMPARE(int(bkt::ini_load_file(file.string(), back, options, disk).outcome),
                 int(bkt::IniResult::Outcome::done));
        QCOMPARE(back.count(), MAX_PRGS - 2);
        std::filesystem::remove_all(dir);
    }
};

// No application object is created; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestInifile)
#include "test_inifile.moc"
