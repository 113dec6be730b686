// SPDX-License-Identifier: GPL-3.0-or-later
#include "check.h"

// Runs the registered cases in list order, comparing the failure count around each body, and exits
// 1 after any failed check.
int main() {
    for (const check::Case& c : check::cases()) {
        const int before = check::failures();
        c.body();
        std::cout << (check::failures() == before ? "PASS " : "FAIL ") << c.name << "\n";
    }
    std::cout << check::cases().size() << " cases, " << check::failures() << " failed checks\n";
    return check::failures() == 0 ? 0 : 1;
}
