// SPDX-License-Identifier: GPL-3.0-or-later
// Where the single-instance channel of this user lives.
#pragma once

#include <QString>

namespace bkt {

// The folder named by BKT_INSTANCE_DIR when set (a separate set of instances),
// else the session's /run/user/<uid>, else $XDG_RUNTIME_DIR, each only when it
// is a folder of the user's closed to others; else a folder "bkt" of the same
// kind in the user's cache folder, made when missing, on a path that no other
// user can change. Empty when none is usable.
QString private_runtime_folder();

} // namespace bkt
