// SPDX-License-Identifier: GPL-3.0-or-later
// What the launcher starts for a table, and the interface it starts through.
#pragma once

#include "pathrules.h"
#include "prgtable.h"

#include <string>
#include <vector>

namespace bkt {

// Opens a file with its parameters in a start directory, like the shell's
// "Open". The launcher never looks at the outcome.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    virtual void open(const std::string& path, const std::string& comm,
                      const std::string& directory) = 0;
};

struct LaunchStep {
    std::string path;
    std::string comm;
    std::string directory;
    bool operator==(const LaunchStep&) const = default;
};

// The ticked entries with a file, in table order, with their start directories.
std::vector<LaunchStep> launch_plan(const ARRAY_RUN_PRGS_TYPE* table, int count,
                                    const PathStyle& style);

} // namespace bkt
