// SPDX-License-Identifier: GPL-3.0-or-later
// What the running instance saw and did, kept in memory for the log window,
// the tooltip and `bkt --status`: the latest events in a ring, and their texts.
#pragma once

#include "detector.h"
#include "monotonic_clock.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace bkt {

enum class LaunchReason; // launch.h

enum class EventKind {
    ConnectionUp,
    ConnectionDown,
    Started,
    Skipped,
    Ended,
    Settings,
    Tray,
};

struct Event {
    EventKind kind = EventKind::Started;
    bool failure = false;
    std::string text;    // UTF-8, one line
    int time_of_day = 0; // local time, seconds after midnight; set when recorded
    std::string name{};  // the entry's, where there is one
    bool operator==(const Event&) const = default;
};

// Where events go: the running program stamps them with the time and keeps them.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void record(Event event) = 0;
};

// The latest `capacity` events, oldest first. `added` counts every event ever
// kept, so that a reader knows which ones it has not seen yet.
class EventLog {
public:
    static constexpr std::size_t capacity = 500;
    void add(Event event);
    const std::deque<Event>& events() const { return FEvents; }
    std::uint64_t added() const { return FAdded; }
    // The events after the first `seen` ever added that are still kept.
    std::vector<Event> since(std::uint64_t seen) const;

private:
    std::deque<Event> FEvents;
    std::uint64_t FAdded = 0;
};

// "14:02:07   text", and "14:02:07 ! text" for a failure: the form of the
// window's copy and of `bkt --status`.
std::string event_line(const Event& event);
std::string time_of_day_text(int seconds_after_midnight); // "14:02:07"

// What `bkt --status` prints: the header lines, then a line for each event,
// oldest first, every line ending in a line feed; at most `limit` bytes,
// leaving out the oldest events when they are more.
std::string status_report(const std::string& header, const EventLog& log, std::size_t limit);

// Why an entry was not started.
enum class SkipReason {
    Unticked,
    NoFile,        // the entry names no file
    NotForLink,    // its link pattern does not take in this connection
    Missing,       // the file does not exist
    NotOnPath,     // a bare name not found on PATH
    NoStartFolder, // the start folder does not exist
    NulByte,       // a text holds a NUL byte
    NoOpener,      // a document, and nothing to open it with
    CannotStart,   // the system refused, for the reason in the detail
};

// How a started program ended: its exit code, or the signal that ended it.
struct ExitStatus {
    bool signalled = false;
    int value = 0; // the code, or the signal's number
};

Event connection_up_event(const ConnectionInfo& link);
Event connection_down_event(const ConnectionInfo& link, std::int64_t up_seconds);
Event started_event(const std::string& name, const std::string& path, long pid,
                    LaunchReason reason);
// `detail`: the path, folder or system message the reason is about, if any.
Event skipped_event(const std::string& name, SkipReason reason, const std::string& detail = {});
Event ended_event(const std::string& name, ExitStatus status, std::chrono::milliseconds after);
Event settings_event(bool saving, const std::string& path, const std::string& reason);
Event no_tray_event();

// The tooltip's second line: "ppp0: 192.0.2.1" or "nincs kapcsolat", then,
// once something was started, "; 14:02: 3 program elindítva".
std::string status_line(bool connected, const ConnectionInfo& link, int last_start_time,
                        int last_start_count);

// The programs started lately, so that one ending within `window` of its
// start is told with how it ended; one still running after it is forgotten.
class EarlyExits {
public:
    static constexpr std::chrono::milliseconds window{60000};
    explicit EarlyExits(const MonotonicClock& clock) : FClock(clock) {}
    void started(long pid, std::string name);
    // The event for a child that has just ended, if it was started within the window.
    std::optional<Event> ended(long pid, ExitStatus status);
    std::size_t watched() const { return FStarted.size(); }

private:
    void forget_old(std::chrono::milliseconds now);
    struct Start {
        std::string name;
        std::chrono::milliseconds at;
    };
    const MonotonicClock& FClock;
    std::unordered_map<long, Start> FStarted;
};

} // namespace bkt
