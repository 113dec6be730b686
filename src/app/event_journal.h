// SPDX-License-Identifier: GPL-3.0-or-later
// The running instance's events: stamped with the local time and kept in the
// core's ring, and announced to whoever shows them.
#pragma once

#include "core/event_log.h"

#include <QObject>
#include <QString>

namespace bkt {

class EventJournal : public QObject, public EventSink {
    Q_OBJECT
public:
    void record(Event event) override;
    const EventLog& log() const { return FLog; }
    // Every kept event, one line each, oldest first.
    QString text() const;

signals:
    // After each new event; EventLog::since gives the ones a reader missed.
    void added(const bkt::Event& event);

private:
    EventLog FLog;
};

} // namespace bkt
