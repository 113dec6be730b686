// SPDX-License-Identifier: GPL-3.0-or-later
#include "event_journal.h"

#include <QTime>

namespace bkt {

// Stamps the event in whole seconds since local midnight, stores it, then announces the stored
// entry, so listeners find it already in the log.
void EventJournal::record(Event event) {
    event.time_of_day = QTime::currentTime().msecsSinceStartOfDay() / 1000;
    FLog.add(event);
    emit added(FLog.events().back());
}

QString EventJournal::text() const {
    QString out;
    for (const Event& e : FLog.events())
        out += QString::fromStdString(event_line(e)) + QLatin1Char('\n');
    return out;
}

} // namespace bkt
