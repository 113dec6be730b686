// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_starter_linux.h"

#include "app/log.h"
#include "platform/linux/posix_calls.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Turns a stored path into a running child process and records what became of it. The open method
// either resolves the path to an executable or passes it to xdg-open as a target, and both routes
// end in spawn. A successful spawn hands the pid to FReaper and FEarly; when the child ends,
// FReaper calls child_ended, which asks FEarly whether that end is worth an event. A context set
// before open supplies the child's environment.
extern char** environ;

namespace bkt {

namespace {

// The regular-file test is needed because folders usually carry the execute bit too and would pass
// access. A symbolic link counts as the file it leads to, since stat follows it.
bool executable_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string current_folder() {
    std::string cwd(4096, '\0');
    // ERANGE means the buffer was too small, so it doubles from 4096 to 8192 and on. Any other
    // failure, such as a working folder that was removed, gives an empty string.
    while (!::getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) return {};
        cwd.resize(cwd.size() * 2);
    }
    // Cuts the unused NUL bytes, which would otherwise sit in the middle of a path joined to this
    // one.
    cwd.resize(std::strlen(cwd.c_str()));
    return cwd;
}

// A relative path is taken from our own working folder, not from the start
// folder that the child changes to before it runs.
std::string absolute(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::string cwd = current_folder();
    if (cwd.empty()) return path;
    // At the root the folder is already "/", so "bin/x" becomes "/bin/x" and not "//bin/x".
    if (cwd.back() != '/') cwd += '/';
    return cwd + path;
}

// Where a program given this start folder runs.
std::string start_folder(const std::string& directory) {
    return directory.empty() ? current_folder() : directory;
}
} // namespace

std::string find_on_path(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    std::string path;
    if (const char* env = std::getenv("PATH")) {
        path = env;
    } else {
        // With PATH unset, the system's default search path is used. The size confstr returns
        // includes the closing NUL, which the last resize cuts off again.
        path.resize(::confstr(_CS_PATH, nullptr, 0));
        if (!path.empty()) ::confstr(_CS_PATH, path.data(), path.size());
        path.resize(std::strlen(path.c_str()));
    }
    std::size_t from = 0;
    // For "/bin:/usr/bin" (13 characters) the entries start at 0 and 5; after the last one, from
    // is 14 and the loop ends. An empty PATH gives one empty entry, which is skipped.
    while (from <= path.size()) {
        std::size_t to = path.find(':', from);
        if (to == std::string::npos) to = path.size();
        std::string folder = path.substr(from, to - from);
        from = to + 1;
        // An empty or relative entry would find the name in whatever folder we
        // happen to run in.
        if (folder.empty() || folder.front() != '/') continue;
        if (folder.back() != '/') folder += '/';
        const std::string candidate = folder + name;
        if (executable_file(candidate)) return candidate;
    }
    return {};
}

LinuxProgramStarter::LinuxProgramStarter(const MonotonicClock* clock)
    : FEarly(clock ? *clock : FOwnClock) {
    // The callback holds this and uses FEarly. FReaper is declared after FEarly and so is
    // destroyed before it.
    FReaper.set_on_ended([this](pid_t pid, ExitStatus status) { child_ended(pid, status); });
}

void LinuxProgramStarter::child_ended(pid_t pid, ExitStatus status) {
    std::optional<Event> event = FEarly.ended(pid, status);
    if (!event) return;
    qCInfo(lc_launch).noquote() << "child" << pid
                                << (status.signalled ? "killed by signal" : "exited with")
                                << status.value << "-" << QString::fromStdString(event->text);
    record(std::move(*event));
}
LinuxProgramStarter::~LinuxProgramStarter() = default;

void LinuxProgramStarter::set_context(const LaunchContext& context) {
    std::vector<std::string> inherited;
    for (char** e = environ; *e; ++e)
        inherited.emplace_back(*e);
    FEnvironment = launch_environment(inherited, context);
    // FEnvp points into the strings of FEnvironment, so it must be rebuilt whenever that vector
    // changes; the assignment above has just made the old pointers stale.
    FEnvp.clear();
    for (std::string& v : FEnvironment)
        FEnvp.push_back(v.data());
    // Ends the list for posix_spawn. It also keeps FEnvp from being empty after a context was set,
    // which is how spawn knows to use it instead of environ.
    FEnvp.push_back(nullptr);
}

// Runs program with argv, whose first element the caller has already put in place; shown_path
// serves only the log and the events. Records a started or a skipped event in either case, so
// callers need not report a failure.
bool LinuxProgramStarter::spawn(const std::string& program, const std::vector<std::string>& argv,
                                const std::string& directory, const std::string& shown_path) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own, so that the program outlives us and our terminal;
    // and the signal state of a freshly started program, not ours.
    posix_spawnattr_setflags(&attr,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Blocked and ignored signals both survive an exec, so the mask is emptied and every signal is
    // put back to its default action.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the standard streams reach the program: nothing of ours leaks in.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The program reads end of file at once instead of our input; its output and error streams
    // stay ours.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());

    pid_t pid = 0;
    // The failure comes back as the return value, not in errno.
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(),
                                    FEnvp.empty() ? environ : FEnvp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (error != 0) {
        qCInfo(lc_launch).noquote() << "skipped" << log_text(shown_path) << "- cannot be started in"
                                    << log_text(start_folder(directory)) + QLatin1Char(':')
                                    << QString::fromStdString(error_text(error));
        // A missing start folder and a missing program can both give ENOENT, so the folder is
        // looked at afterwards to name the right reason.
        if (!directory.empty() && !is_folder(directory))
            record(skipped_event(FEntryName, SkipReason::NoStartFolder, directory));
        else
            record(skipped_event(FEntryName, SkipReason::CannotStart, error_text(error)));
        return false;
    }
    FReaper.adopt(pid);
    FEarly.started(pid, FEntryName);
    record(started_event(FEntryName, shown_path, pid, FEntryReason));
    return true;
}

void LinuxProgramStarter::open(const std::string& path, const std::string& parameters,
                               const std::string& directory) {
    if (path.empty()) return;
    // A NUL byte would cut the text short: something else than what is stored
    // would start.
    for (const std::string* text : {&path, &parameters, &directory})
        if (text->find('\0') != std::string::npos) {
            qCInfo(lc_launch).noquote() << "skipped" << log_text(path) << "- holds a NUL byte";
            record(skipped_event(FEntryName, SkipReason::NulByte));
            return;
        }

    std::string program;
    // A name without a slash is looked for on PATH alone: "notes.txt" in our working folder is
    // reported as not on PATH. One that looks like a URL goes on to the opener.
    if (path.find('/') == std::string::npos) {
        program = find_on_path(path);
        if (program.empty() && !looks_like_url(path)) {
            qCInfo(lc_launch).noquote() << "skipped" << log_text(path) << "- not found on PATH";
            record(skipped_event(FEntryName, SkipReason::NotOnPath, path));
            return;
        }
    } else if (executable_file(path)) {
        // The child changes folder before it runs the program. From "/opt/a", "bin/tool" becomes
        // "/opt/a/bin/tool" and is found whatever the start folder is.
        program = absolute(path);
    }

    if (!program.empty()) {
        std::vector<std::string> argv = split_parameters(parameters);
        argv.insert(argv.begin(), program);
        if (spawn(program, argv, directory, path))
            qCInfo(lc_launch).noquote()
                << "started" << log_text(program) << "in" << log_text(start_folder(directory));
        return;
    }

    // A document, a folder or a link goes to the desktop's opener.
    std::string target, folder = directory;
    // A file that exists is taken before the URL test, and made absolute for the same reason as a
    // program.
    if (path.find('/') != std::string::npos && exists(path)) {
        target = absolute(path);
    } else if (looks_like_url(path)) {
        target = path;
        // The start folder derived from a link ("https://host/") is no folder;
        // the link still opens.
        if (!folder.empty() && !is_folder(folder)) folder.clear();
    } else {
        qCInfo(lc_launch).noquote() << "skipped" << log_text(path) << "- no such file";
        record(skipped_event(FEntryName, SkipReason::Missing, path));
        return;
    }
    const std::string opener = find_on_path("xdg-open");
    if (opener.empty()) {
        qCInfo(lc_launch).noquote()
            << "skipped" << log_text(path) << "- no opener (xdg-open) on PATH";
        record(skipped_event(FEntryName, SkipReason::NoOpener, path));
        return;
    }
    // The target is the opener's only argument; the parameters are not passed on. The events show
    // the stored path, but the pid and the exit status are those of xdg-open.
    if (spawn(opener, {opener, target}, folder, path))
        qCInfo(lc_launch).noquote() << "opened" << log_text(target) << "with" << log_text(opener)
                                    << "in" << log_text(start_folder(folder));
}

} // namespace bkt
