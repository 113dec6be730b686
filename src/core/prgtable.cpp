// SPDX-License-Identifier: GPL-3.0-or-later
#include "prgtable.h"

#include <algorithm>
#include <utility>

ARRAY_RUN_PRGS_TYPE run_prgs[MAX_PRGS];
int run_prgs_count = 0;
ARRAY_RUN_PRGS_TYPE edit_prgs[MAX_PRGS];
int edit_prgs_count = 0;
int edit_index = 0;
bool edit_is_new = false;
bool edit_accepted = false;
int dlg_left = 0;
int dlg_top = 0;

namespace bkt {

void copy_table(std::span<const ARRAY_RUN_PRGS_TYPE> from, ARRAY_RUN_PRGS_TYPE* to) {
    std::copy(from.begin(), from.end(), to);
}

void remove_entry(ARRAY_RUN_PRGS_TYPE* table, int& count, int p) {
    for (int j = p; j <= count - 2; ++j)
        table[j] = table[j + 1];
    --count;
}

void swap_entries(ARRAY_RUN_PRGS_TYPE* table, int a, int b) {
    ARRAY_RUN_PRGS_TYPE temp = table[a];
    table[a] = table[b];
    table[b] = std::move(temp);
}

} // namespace bkt
