// SPDX-License-Identifier: GPL-3.0-or-later
// The program table. Texts are bytes as they came from the settings file or
// the keyboard; nothing here re-encodes them.
#pragma once

#include <string>
#include <vector>

constexpr int MAX_PRGS = 1024;
// An hour: a longer wait is more likely a typo than a plan.
constexpr int MAX_DELAY_S = 3600;

struct ARRAY_RUN_PRGS_TYPE {
    std::string name;
    std::string path;
    std::string comm;
    std::string work;
    bool run = false;
    // Started when a link goes down, ticked or not.
    bool on_disconnect = false;
    // The links the entry is for (see link_matches); empty for every link.
    // The braces keep the older five-field initialisations warning-free.
    std::string link{};
    // Seconds between the event and the start, 0 .. MAX_DELAY_S.
    int delay_s = 0;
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
