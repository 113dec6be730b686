// SPDX-License-Identifier: GPL-3.0-or-later
// Time that only moves forward, for waits and stamps that a wall clock set back
// must not disturb: the splash wait and the single-instance guard read it.
#pragma once

#include <chrono>

namespace bkt {

// A monotonic clock, replaceable in tests.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual std::chrono::milliseconds now() const;
};

} // namespace bkt
