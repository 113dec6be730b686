// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstring>

namespace bkt {

// The system's own words for an errno value, for the log.
inline QString error_text(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace bkt
