// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch.h"

namespace bkt {

std::vector<LaunchStep> launch_plan(const ARRAY_RUN_PRGS_TYPE* table, int count,
                                    const PathStyle& style) {
    std::vector<LaunchStep> steps;
    for (int i = 0; i < count; ++i) {
        const ARRAY_RUN_PRGS_TYPE& e = table[i];
        if (e.path.empty() || !e.run) continue;
        steps.push_back({e.path, e.comm, start_directory(e.path, e.work, style)});
    }
    return steps;
}

} // namespace bkt
