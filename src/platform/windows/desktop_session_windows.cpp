// SPDX-License-Identifier: GPL-3.0-or-later
// Windows always has its notification area, and Qt draws its windows without
// a buffer choice to make.
#include "platform/desktop_session.h"

#include "platform/log.h"

namespace bkt {

void notify_desktop(const QString& summary, const QString&) {
    qCInfo(lc_tray, "no desktop notification on this system: %ls", qUtf16Printable(summary));
}

void prefer_shared_memory_buffers() {}

void settle_buffer_choice() {}

} // namespace bkt
