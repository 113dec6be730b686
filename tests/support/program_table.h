// SPDX-License-Identifier: GPL-3.0-or-later
// A program table for dialog tests.
#pragma once

#include "core/prgtable.h"

#include <string>

// Entries "p0", "p1", ..., every other one ticked.
inline bkt::ProgramTable filled_table(int n) {
    bkt::ProgramTable table;
    for (int i = 0; i < n; ++i) {
        const std::string s = std::to_string(i);
        table.append({"p" + s, "/bin/p" + s, "-" + s, "/w" + s + "/", i % 2 == 0});
    }
    return table;
}
