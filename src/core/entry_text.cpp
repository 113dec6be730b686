// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry_text.h"

#include "core/codepage.h"

namespace bkt {

// Adds a part for each condition that is set, so a delay of 90 alone gives " +90 mp".
std::string conditions_suffix(const ARRAY_RUN_PRGS_TYPE& entry) {
    std::string suffix;
    if (entry.on_disconnect) suffix += " \u2193";
    if (!entry.link.empty()) suffix += " [" + display_text(entry.link) + "]";
    if (entry.delay_s > 0) suffix += " +" + std::to_string(entry.delay_s) + " mp";
    return suffix;
}

} // namespace bkt
