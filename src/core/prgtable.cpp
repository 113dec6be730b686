// SPDX-License-Identifier: GPL-3.0-or-later
#include "prgtable.h"

#include <utility>

namespace bkt {

bool ProgramTable::append(ARRAY_RUN_PRGS_TYPE entry) {
    // Checked before the push, so a refused entry is dropped and the count never passes MAX_PRGS.
    if (full()) return false;
    FEntries.push_back(std::move(entry));
    return true;
}

void ProgramTable::remove(int p) {
    // Later entries move down by one.
    FEntries.erase(FEntries.begin() + p);
}

void ProgramTable::swap(int a, int b) {
    std::swap(FEntries[std::size_t(a)], FEntries[std::size_t(b)]);
}

} // namespace bkt
