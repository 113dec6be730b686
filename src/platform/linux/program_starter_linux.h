// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/launch.h"
#include "core/monotonic_clock.h"
#include "platform/linux/child_reaper_linux.h"

#include <string>
#include <vector>

namespace bkt {

// Starts an executable in a session of its own, working on the stored bytes
// throughout: no shell, no decoding, no expansion. Anything else (a document,
// a folder, a URL) goes to the desktop's opener.
class LinuxProgramStarter : public ProgramStarter {
public:
    // `clock` tells how soon a program ended; the system's by default.
    explicit LinuxProgramStarter(const MonotonicClock* clock = nullptr);
    ~LinuxProgramStarter() override;
    void open(const std::string& path, const std::string& parameters,
              const std::string& directory) override;
    // Our own environment, with the launch told in it.
    void set_context(const LaunchContext& context) override;

    // Children started and not reaped yet.
    std::size_t pending() const { return FReaper.pending(); }

private:
    bool spawn(const std::string& program, const std::vector<std::string>& argv,
               const std::string& directory, const std::string& shown);

    void child_ended(pid_t pid, ExitStatus status);

    MonotonicClock FOwnClock;
    EarlyExits FEarly;
    ChildReaper FReaper;
    // Empty until a context is set: our own environment then.
    std::vector<std::string> FEnvironment;
    std::vector<char*> FEnvp;
};

// The file a bare name stands for: the first regular, executable file of that
// name in the folders of PATH that are absolute paths; empty when there is none.
std::string find_on_path(const std::string& name);

} // namespace bkt
