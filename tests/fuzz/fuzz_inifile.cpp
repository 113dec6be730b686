// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the settings file: any bytes read from disk, saved and
// read back, give the same list, and the written form is stable.
#include "core/inifile.h"
#include "platform/linux/file_ops_linux.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct List {
    bkt::ProgramTable table;
    bkt::IniOptions options;

    List& reset() {
        table.clear();
        options = {};
        return *this;
    }

    bool operator==(const List& o) const {
        return table == o.table && options.exit_on_connect == o.options.exit_on_connect &&
               options.animated_trayicon == o.options.animated_trayicon &&
               options.notify_failures == o.options.notify_failures;
    }
};

bkt::LinuxFileOps disk;

void fail(const char* what) {
    std::fprintf(stderr, "settings file fuzz: %s\n", what);
    std::abort();
}

// One folder per process on a memory file system where there is one, so the
// saves' fsync costs nothing.
const std::string& scratch() {
    static const std::string dir = [] {
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string templ = base + "/bkt-fuzz-XXXXXX";
        if (!::mkdtemp(templ.data())) fail("no scratch folder");
        return templ;
    }();
    return dir;
}

void write_raw(const std::string& path, const uint8_t* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) fail("cannot write the input file");
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) fail("cannot write the input file");
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = scratch() + "/bkt.ini";

    // The reader on disk sees what the parser sees.
    static List parsed_list, read_list, again_list;
    List& parsed = parsed_list.reset();
    bkt::ini_parse(bytes, parsed.table, parsed.options);
    write_raw(file, data, size);
    List& read = read_list.reset();
    if (bkt::ini_load_file(file, read.table, read.options, disk).outcome !=
        bkt::IniResult::Outcome::done)
        fail("a regular file could not be read");
    if (!(read == parsed)) fail("reading the file differs from parsing its bytes");

    // Saved and read back, the list is the same, and so are the bytes of a second save.
    const std::string written = bkt::ini_format(read.table, read.options);
    if (bkt::ini_save_file(file, read.table, read.options, disk).outcome !=
        bkt::IniResult::Outcome::done)
        fail("the save failed");
    List& again = again_list.reset();
    if (bkt::ini_load_file(file, again.table, again.options, disk).outcome !=
        bkt::IniResult::Outcome::done)
        fail("the saved file could not be read");
    if (!(again == read)) fail("the list changed through a save and a load");
    if (bkt::ini_format(again.table, again.options) != written)
        fail("a second save writes other bytes");
    return 0;
}
