// SPDX-License-Identifier: GPL-3.0-or-later
// The program table. Texts are bytes as they came from the settings file or
// the keyboard; nothing here re-encodes them.
#pragma once

#include <string>
#include <vector>

constexpr int MAX_PRGS = 1024;

struct ARRAY_RUN_PRGS_TYPE {
    std::string name;
    std::string path;
    std::string comm;
    std::string work;
    bool run = false;
    bool operator==(const ARRAY_RUN_PRGS_TYPE&) const = default;
};

namespace bkt {

// Entries in list order, never more than MAX_PRGS. Positions outside
// 0 .. count()-1 are the caller's to rule out.
class ProgramTable {
public:
    int count() const { return int(FEntries.size()); }
    bool full() const { return count() >= MAX_PRGS; }

    const ARRAY_RUN_PRGS_TYPE& operator[](int p) const { return FEntries[std::size_t(p)]; }
    ARRAY_RUN_PRGS_TYPE& operator[](int p) { return FEntries[std::size_t(p)]; }
    auto begin() const { return FEntries.begin(); }
    auto end() const { return FEntries.end(); }

    // False, and the table unchanged, when it is full.
    bool append(ARRAY_RUN_PRGS_TYPE entry);
    void clear() { FEntries.clear(); }
    void remove(int p);
    void swap(int a, int b);

    bool operator==(const ProgramTable&) const = default;

private:
    std::vector<ARRAY_RUN_PRGS_TYPE> FEntries;
};

} // namespace bkt
