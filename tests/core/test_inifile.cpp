// SPDX-License-Identifier: GPL-3.0-or-later
#include "check.h"
#include "core/inifile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

using Table = std::vector<ARRAY_RUN_PRGS_TYPE>;

struct Loaded {
    Table table = Table(MAX_PRGS);
    int count = 0;
    bkt::IniOptions options;
};

Loaded parse(const std::string& bytes) {
    Loaded l;
    bkt::ini_parse(bytes, l.table.data(), l.count, l.options);
    return l;
}

// One entry as "name|path|comm|work|run" for compact tables.
std::string show(const Loaded& l) {
    std::string out = std::string("x=") + (l.options.exit_on_connect ? "1" : "0") +
                      " a=" + (l.options.animated_trayicon ? "1" : "0");
    for (int i = 0; i < l.count; ++i) {
        const auto& e = l.table[i];
        out += " {" + e.name + "|" + e.path + "|" + e.comm + "|" + e.work + "|" +
               (e.run ? "1" : "0") + "}";
    }
    return out;
}

std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path scratch_dir(const char* name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("bkt-test-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST_CASE(str2boo_boo2str_key_value) {
    CHECK_EQ(boo2str(true), std::string("1"));
    CHECK_EQ(boo2str(false), std::string("0"));
    for (const char* t : {"1", "", " 0", "0 ", "00", "false", "no"})
        CHECK_ROW(t, str2boo(t));
    CHECK(!str2boo("0"));
    CHECK_EQ(ini_key("Parancsok=a=b"), std::string("Parancsok"));
    CHECK_EQ(ini_value("Parancsok=a=b"), std::string("a=b"));
    CHECK_EQ(ini_key("no equals"), std::string());
    CHECK_EQ(ini_value("no equals"), std::string());
    CHECK_EQ(ini_value("Fajl="), std::string());
}

TEST_CASE(reader_rules) {
    struct Row {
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
    };
    for (const Row& r : rows)
        CHECK_ROW(std::string(r.what) + ": got " + show(parse(r.bytes)),
                  show(parse(r.bytes)) == r.expected);
}

TEST_CASE(reader_stops_at_1024_entries) {
    std::string bytes;
    for (int i = 0; i < 1030; ++i)
        bytes += "[p" + std::to_string(i) + "]\r\nFajl=f" + std::to_string(i) + "\r\n";
    const Loaded l = parse(bytes);
    CHECK_EQ(l.count, MAX_PRGS);
    CHECK_EQ(l.table[1023].name, std::string("p1023"));
    // Keys after a header that found no room act on the last entry.
    CHECK_EQ(l.table[1023].path, std::string("f1029"));
}

TEST_CASE(writer_bytes) {
    Table t(MAX_PRGS);
    CHECK_EQ(bkt::ini_format(t.data(), 0, {true, true}),
             std::string("Csatlakozaskor kilepes=1\r\nAnimalt ikon a talcan=1\r\n"));
    t[0] = {"Mail", "/usr/bin/mail", "", "/tmp/", false};
    t[1] = {"x", "", "a b", "", true};
    CHECK_EQ(
        bkt::ini_format(t.data(), 2, {false, true}),
        std::string(
            "Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=1\r\n"
            "\r\n[Mail]\r\nFajl=/usr/bin/mail\r\nParancsok=\r\nKonyvtar=/tmp/\r\nFuttatas=0\r\n"
            "\r\n[x]\r\nFajl=\r\nParancsok=a b\r\nKonyvtar=\r\nFuttatas=1\r\n"));
}

TEST_CASE(round_trip_keeps_every_byte) {
    Table t(MAX_PRGS);
    t[0] = {" lead", "trail ", " = ; [ ] ", "[x]", true};
    t[1] = {"same", "/p;q", "a=b=c", "", false};
    t[2] = {"same", "\xF5r\xFCl\xE9s", "\xE9kezet \xC3(", "/\xFF/", true};
    t[3] = {";semi", "[", "]", "=", false};
    const bkt::IniOptions options{false, false};
    const Loaded l = parse(bkt::ini_format(t.data(), 4, options));
    CHECK_EQ(l.count, 4);
    CHECK_EQ(l.options.exit_on_connect, false);
    CHECK_EQ(l.options.animated_trayicon, false);
    for (int i = 0; i < 4; ++i) {
        CHECK_EQ(l.table[i].name, t[i].name);
        CHECK_EQ(l.table[i].path, t[i].path);
        CHECK_EQ(l.table[i].comm, t[i].comm);
        CHECK_EQ(l.table[i].work, t[i].work);
        CHECK_EQ(l.table[i].run, t[i].run);
    }
}

TEST_CASE(load_of_missing_file_changes_nothing_and_creates_nothing) {
    const auto dir = scratch_dir("missing");
    Table t(MAX_PRGS);
    t[0].name = "kept";
    int count = 1;
    bkt::IniOptions options{false, true};
    bkt::ini_load_file((dir / "bkt.ini").string(), t.data(), count, options);
    CHECK_EQ(count, 1);
    CHECK_EQ(options.exit_on_connect, false);
    CHECK(!std::filesystem::exists(dir / "bkt.ini"));
}

namespace {

// Fails the chosen step of a save; the write can also stop half-way, as a full disk does.
struct FaultySave : bkt::SaveOps {
    enum class Fault { Write, ShortWrite, Rename } fault;
    explicit FaultySave(Fault f) : fault(f) {}
    bkt::IoResult write_new_file(const std::string& path, std::string_view bytes,
                                 const bkt::FileFacts& old) override {
        if (fault == Fault::Write) return {EIO, "write"};
        if (fault == Fault::ShortWrite) {
            std::ofstream(path, std::ios::binary).write(bytes.data(), 10);
            return {ENOSPC, "write"};
        }
        return SaveOps::write_new_file(path, bytes, old);
    }
    bkt::IoResult rename_file(const std::string& from, const std::string& to) override {
        return fault == Fault::Rename ? bkt::IoResult{EXDEV, "rename"}
                                      : SaveOps::rename_file(from, to);
    }
};

} // namespace

TEST_CASE(failed_save_leaves_old_file_byte_identical) {
    const std::string old = "Csatlakozaskor kilepes=1\nodd bytes \xFF\x1a tail";
    Table t(MAX_PRGS);
    t[0] = {"new", "/bin/new", "", "", true};
    for (auto fault :
         {FaultySave::Fault::Write, FaultySave::Fault::ShortWrite, FaultySave::Fault::Rename}) {
        const auto dir = scratch_dir("fault");
        const auto file = dir / "bkt.ini";
        std::ofstream(file, std::ios::binary) << old;
        FaultySave ops(fault);
        bkt::ini_save_file(file.string(), t.data(), 1, {}, ops);
        CHECK_EQ(read_bytes(file), old);
        // Nothing is left behind beside it.
        CHECK_EQ(std::distance(std::filesystem::directory_iterator(dir),
                               std::filesystem::directory_iterator()),
                 1L);
    }
}

TEST_CASE(save_replaces_the_file_and_creates_its_folder) {
    const auto dir = scratch_dir("save");
    const auto file = dir / "config" / "bkt" / "bkt.ini";
    Table t(MAX_PRGS);
    t[0] = {"a", "/bin/a", "", "", true};
    bkt::ini_save_file(file.string(), t.data(), 1, {true, false});
    CHECK_EQ(read_bytes(file), bkt::ini_format(t.data(), 1, {true, false}));
    bkt::ini_save_file(file.string(), t.data(), 0, {true, true});
    CHECK_EQ(read_bytes(file),
             std::string("Csatlakozaskor kilepes=1\r\nAnimalt ikon a talcan=1\r\n"));
    std::filesystem::remove_all(dir.parent_path());
}
