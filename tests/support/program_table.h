// SPDX-License-Identifier: GPL-3.0-or-later
// A committed program table for dialog tests.
#pragma once

#include "core/prgtable.h"

#include <string>

// Fills the committed table with entries "p0", "p1", ..., every other one ticked.
inline void fill_run_prgs(int n) {
    for (int i = 0; i < n; ++i) {
        const std::string s = std::to_string(i);
        run_prgs[i] = {"p" + s, "/bin/p" + s, "-" + s, "/w" + s + "/", i % 2 == 0};
    }
    run_prgs_count = n;
}
