// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for a started program: writes what it was started with to
// $BKT_RECORD_DIR/<pid>.rec, as NUL-ended fields: the monotonic time in
// nanoseconds, the working directory, then every argument from argv[0] on.
// The file appears whole (renamed into place), so a reader never sees half.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char* argv[]) {
    const char* dir = std::getenv("BKT_RECORD_DIR");
    if (!dir) return 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::string record = std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec);
    record.push_back('\0');
    char cwd[PATH_MAX] = {};
    if (!getcwd(cwd, sizeof cwd)) return 1;
    record += cwd;
    record.push_back('\0');
    for (int i = 0; i < argc; ++i) {
        record += argv[i];
        record.push_back('\0');
    }
    const std::string base = std::string(dir) + "/" + std::to_string(getpid());
    const std::string temp = base + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return 1;
    const bool written = std::fwrite(record.data(), 1, record.size(), f) == record.size();
    if (std::fclose(f) != 0 || !written) return 1;
    return std::rename(temp.c_str(), (base + ".rec").c_str()) == 0 ? 0 : 1;
}
