// SPDX-License-Identifier: GPL-3.0-or-later
#include "log.h"

namespace bkt {
// Defines the log categories that the program's log calls name; by default each lets info through,
// not debug.
Q_LOGGING_CATEGORY(lc_detector, "bkt.detector", QtInfoMsg)
Q_LOGGING_CATEGORY(lc_launch, "bkt.launch", QtInfoMsg)
Q_LOGGING_CATEGORY(lc_settings, "bkt.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lc_tray, "bkt.tray", QtInfoMsg)
Q_LOGGING_CATEGORY(lc_instance, "bkt.instance", QtInfoMsg)
} // namespace bkt
