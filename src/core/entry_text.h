// SPDX-License-Identifier: GPL-3.0-or-later
// How the list names an entry's conditions after its name.
#pragma once

#include "core/prgtable.h"

#include <string>

namespace bkt {

// UTF-8, empty for an entry with none: " ↓" when it also starts at a
// disconnect, " [pattern]" for its link pattern, " +N mp" for its delay,
// in that order.
std::string conditions_suffix(const ARRAY_RUN_PRGS_TYPE& entry);

} // namespace bkt
