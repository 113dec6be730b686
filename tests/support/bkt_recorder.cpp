// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for a started program: writes what it was started with to
// $BKT_RECORD_DIR/<pid>.rec, as NUL-ended fields: the monotonic time in
// nanoseconds, the working directory, the number of arguments and every
// argument from argv[0] on, "1" when it leads a session of its own, where its
// standard input comes from, how many file descriptors above 2 it inherited,
// and then each BOKARTI_* variable of its environment.
// The file appears whole (renamed into place), so a reader never sees half.
// Then, while the file named by $BKT_RECORD_HOLD exists, it keeps running, as
// a long-running program would.
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

extern char** environ;

namespace {

int inherited_descriptors() {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return -1;
    int count = 0;
    while (const dirent* e = readdir(fds))
        if (e->d_name[0] != '.' && std::atoi(e->d_name) > 2 && std::atoi(e->d_name) != dirfd(fds))
            ++count;
    closedir(fds);
    return count;
}

} // namespace

int main(int argc, char* argv[]) {
    const char* dir = std::getenv("BKT_RECORD_DIR");
    if (!dir) return 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int descriptors = inherited_descriptors();
    auto field = [](std::string& to, const std::string& text) {
        to += text;
        to.push_back('\0');
    };
    std::string record;
    field(record, std::to_string(now.tv_sec * 1000000000LL + now.tv_nsec));
    char cwd[PATH_MAX] = {};
    if (!getcwd(cwd, sizeof cwd)) return 1;
    field(record, cwd);
    field(record, std::to_string(argc));
    for (int i = 0; i < argc; ++i)
        field(record, argv[i]);
    field(record, getsid(0) == getpid() ? "1" : "0");
    char input[PATH_MAX] = {};
    if (readlink("/proc/self/fd/0", input, sizeof input - 1) < 0) std::strcpy(input, "(closed)");
    field(record, input);
    field(record, std::to_string(descriptors));
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "BOKARTI_", 8) == 0) field(record, *e);

    const std::string base = std::string(dir) + "/" + std::to_string(getpid());
    const std::string temp = base + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return 1;
    const bool written = std::fwrite(record.data(), 1, record.size(), f) == record.size();
    if (std::fclose(f) != 0 || !written) return 1;
    if (std::rename(temp.c_str(), (base + ".rec").c_str()) != 0) return 1;
    if (const char* hold = std::getenv("BKT_RECORD_HOLD"))
        while (access(hold, F_OK) == 0)
            usleep(100000);
    return 0;
}
