// SPDX-License-Identifier: GPL-3.0-or-later
#include "monotonic_clock.h"

namespace bkt {

std::chrono::milliseconds MonotonicClock::now() const {
    // The clock's zero point is arbitrary, so only differences between two readings mean anything.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace bkt
