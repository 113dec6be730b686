// SPDX-License-Identifier: GPL-3.0-or-later
#include "event_log.h"

#include "codepage.h"
#include "launch.h"
#include "texts.h"

#include <algorithm>
#include <cstdio>

namespace bkt {

// Words what happened as events, keeps the newest of them and prints them as lines or a report.
// The builders, such as started_event, pass stored texts through one_line, fill a translated
// pattern and hand it to make, which leaves time_of_day unset. At capacity, add drops the oldest
// event, but FAdded goes on counting, and since relies on that count to find what a reader has not
// seen. EarlyExits remembers pids from started to ended and yields an event only for a program
// that ended within the window.
void EventLog::add(Event event) {
    if (FEvents.size() == capacity) FEvents.pop_front();
    FEvents.push_back(std::move(event));
    ++FAdded;
}

// Here seen is the number of events added when the reader last looked. With 105 added and 100
// kept, first_kept is 5: a reader at 2 gets all 100 and misses the three dropped in between, one
// at 103 gets the last two.
std::vector<Event> EventLog::since(std::uint64_t seen) const {
    const std::uint64_t first_kept = FAdded - FEvents.size();
    const std::uint64_t from = std::max(seen, first_kept);
    // Also covers an empty log and a count beyond FAdded, where the iterator below would pass the
    // end.
    if (from >= FAdded) return {};
    return {FEvents.begin() + std::ptrdiff_t(from - first_kept), FEvents.end()};
}

std::string time_of_day_text(int s) {
    // Keeps each field at two digits, 00:00:00 to 23:59:59, so the text fits the buffer.
    s = std::clamp(s, 0, 24 * 3600 - 1);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return text;
}

std::string event_line(const Event& event) {
    // Both marks are three characters wide, so the texts line up.
    return time_of_day_text(event.time_of_day) + (event.failure ? " ! " : "   ") + event.text;
}

std::string status_report(const std::string& header, const EventLog& log, std::size_t limit) {
    std::string head = header;
    if (!head.empty() && head.back() != '\n') head += '\n';
    // The header is never cut: if it does not fit whole, the report is empty.
    if (head.size() > limit) return {};
    // The newest that fit, then in order.
    std::vector<std::string> lines;
    std::size_t size = head.size();
    for (auto it = log.events().rbegin(); it != log.events().rend(); ++it) {
        std::string line = event_line(*it) + '\n';
        // Stops at the first line too long rather than trying older, shorter ones, so the report
        // has no gaps. With a limit of 100, a header of 40 and lines of 30, two lines fit exactly.
        if (size + line.size() > limit) break;
        size += line.size();
        lines.push_back(std::move(line));
    }
    std::string out;
    out.reserve(size);
    out += head;
    // The lines were gathered newest first; walking them backwards puts the oldest on top.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        out += *it;
    return out;
}

namespace {

// A stored text on one line: as it shows, with control characters (a line
// break in a name would start a line of its own) as spaces.
std::string one_line(const std::string& stored) {
    // Converted first, so the loop sees UTF-8: bytes of multi-byte characters are 0x80 or above
    // and are left alone.
    std::string text = display_text(stored);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return text;
}

std::string quoted(const std::string& stored) {
    return filled(BKT_TR("EventLog", "„%1”"), {one_line(stored)});
}

std::string link_text(const ConnectionInfo& link) {
    std::string text = link.interface_name.empty() ? "?" : one_line(link.interface_name);
    if (!link.kind.empty()) text += " (" + one_line(link.kind) + ")";
    return text;
}

std::string duration_text(std::int64_t s) {
    // A negative span counts as zero. Hours are neither padded nor wrapped into days: 3725 gives
    // 1:02:05 and 90000 gives 25:00:00.
    s = std::max<std::int64_t>(s, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return text;
}

std::string reason_words(LaunchReason reason) {
    switch (reason) {
    case LaunchReason::Connect:
        return BKT_TR("EventLog", "kapcsolódáskor");
    case LaunchReason::RunNow:
        return BKT_TR("EventLog", "Futtatás");
    case LaunchReason::Disconnect:
        return BKT_TR("EventLog", "bontáskor");
    }
    // Reached only by a value that no case names.
    return {};
}

const char* signal_name(int signal) {
    // The numbers every Linux and the few that Windows knows agree on.
    switch (signal) {
    case 1:
        return "SIGHUP";
    case 2:
        return "SIGINT";
    case 3:
        return "SIGQUIT";
    case 4:
        return "SIGILL";
    case 6:
        return "SIGABRT";
    case 8:
        return "SIGFPE";
    case 9:
        return "SIGKILL";
    case 11:
        return "SIGSEGV";
    case 13:
        return "SIGPIPE";
    case 15:
        return "SIGTERM";
    }
    // The caller must check for null; ended_event then shows the number alone.
    return nullptr;
}

Event make(EventKind kind, bool failure, std::string text, const std::string& name = {}) {
    Event e;
    e.kind = kind;
    e.failure = failure;
    e.text = std::move(text);
    e.name = name;
    return e;
}

} // namespace

Event connection_up_event(const ConnectionInfo& link) {
    std::string text = filled(BKT_TR("EventLog", "Kapcsolat: %1"), {link_text(link)});
    // An address the link does not give is left out together with its label.
    if (!link.local_ip.empty())
        text += filled(BKT_TR("EventLog", ", helyi cím %1"), {one_line(link.local_ip)});
    if (!link.remote_ip.empty())
        text += filled(BKT_TR("EventLog", ", távoli cím %1"), {one_line(link.remote_ip)});
    return make(EventKind::ConnectionUp, false, std::move(text));
}

Event connection_down_event(const ConnectionInfo& link, std::int64_t up_seconds) {
    return make(EventKind::ConnectionDown, false,
                filled(BKT_TR("EventLog", "Kapcsolat bontva: %1, %2 ideig tartott"),
                       {link_text(link), duration_text(up_seconds)}));
}

Event started_event(const std::string& name, const std::string& path, long pid,
                    LaunchReason reason) {
    // Without a positive pid the wording drops the PID, and the reason moves from %4 to %3.
    std::string text =
        pid > 0 ? filled(BKT_TR("EventLog", "Elindítva: %1 – %2 (PID %3, %4)"),
                         {quoted(name), one_line(path), std::to_string(pid), reason_words(reason)})
                : filled(BKT_TR("EventLog", "Elindítva: %1 – %2 (%3)"),
                         {quoted(name), one_line(path), reason_words(reason)});
    return make(EventKind::Started, false, std::move(text), name);
}

Event skipped_event(const std::string& name, SkipReason reason, const std::string& detail) {
    std::string why;
    // A skip counts as a failure unless its case says otherwise: an unticked entry or one meant
    // for another link was passed over as its settings ask.
    bool failure = true;
    switch (reason) {
    case SkipReason::Unticked:
        why = BKT_TR("EventLog", "nincs bejelölve");
        failure = false;
        break;
    case SkipReason::NoFile:
        why = BKT_TR("EventLog", "nincs megadva fájl");
        break;
    case SkipReason::NotForLink:
        why = filled(BKT_TR("EventLog", "nem ehhez a kapcsolathoz (%1)"), {one_line(detail)});
        failure = false;
        break;
    case SkipReason::Missing:
        why = filled(BKT_TR("EventLog", "a fájl nem létezik: %1"), {one_line(detail)});
        break;
    case SkipReason::NotOnPath:
        why = filled(BKT_TR("EventLog", "nem található a PATH mappáiban: %1"), {one_line(detail)});
        break;
    case SkipReason::NoStartFolder:
        why = filled(BKT_TR("EventLog", "a kezdőmappa nem létezik: %1"), {one_line(detail)});
        break;
    case SkipReason::NulByte:
        why = BKT_TR("EventLog", "NUL bájtot tartalmaz");
        break;
    case SkipReason::NoOpener:
        why = filled(BKT_TR("EventLog", "nincs program, amely megnyitná: %1"), {one_line(detail)});
        break;
    case SkipReason::CannotStart:
        why = filled(BKT_TR("EventLog", "nem indítható: %1"), {one_line(detail)});
        break;
    }
    return make(EventKind::Skipped, failure,
                filled(BKT_TR("EventLog", "Nem indult el: %1 – %2"), {quoted(name), why}), name);
}

Event ended_event(const std::string& name, ExitStatus status, std::chrono::milliseconds after) {
    // A signal is a failure whatever its number; an exit is one only when its code is not 0.
    const bool failure = status.signalled || status.value != 0;
    std::string how;
    if (status.signalled) {
        how = filled(BKT_TR("EventLog", "jelzés vetett véget neki: %1"),
                     {std::to_string(status.value)});
        if (const char* sig = signal_name(status.value)) how += std::string(" (") + sig + ")";
    } else {
        how = filled(BKT_TR("EventLog", "kilépési kód: %1"), {std::to_string(status.value)});
    }
    // Whole seconds, rounded down: 1999 ms shows as 1, and a negative span as 0.
    const long long seconds = std::max<long long>(after.count(), 0) / 1000;
    return make(EventKind::Ended, failure,
                filled(failure ? BKT_TR("EventLog", "Hibával ért véget: %1 – %2, %3 mp után")
                               : BKT_TR("EventLog", "Véget ért: %1 – %2, %3 mp után"),
                       {quoted(name), how, std::to_string(seconds)}),
                name);
}

// Both wordings are failures; there is no event here for settings read or saved well.
Event settings_event(bool saving, const std::string& path, const std::string& reason) {
    return make(EventKind::Settings, true,
                filled(saving ? BKT_TR("EventLog", "A beállítások nem menthetők: %1 (%2)")
                              : BKT_TR("EventLog", "A beállítások nem olvashatók: %1 (%2)"),
                       {one_line(path), one_line(reason)}));
}

Event no_tray_event() {
    return make(EventKind::Tray, true,
                BKT_TR("EventLog", "Nincs értesítési terület: a Bokarti újbóli indítása vagy a "
                                   "„bkt --programs” nyitja meg a listát"));
}

std::string status_line(bool connected, const ConnectionInfo& link, int last_start_time,
                        int last_start_count) {
    std::string text = BKT_TR("EventLog", "nincs kapcsolat");
    if (connected) {
        text = link.interface_name.empty() ? BKT_TR("EventLog", "kapcsolat")
                                           : one_line(link.interface_name);
        if (!link.local_ip.empty()) text += ": " + one_line(link.local_ip);
    }
    // Does not depend on connected, so the last start still shows after the link is gone. The
    // first five characters of the time are hours and minutes: 08:05:09 becomes 08:05.
    if (last_start_count > 0)
        text += "; " + filled(BKT_TR("EventLog", "%1: %2 program elindítva"),
                              {time_of_day_text(last_start_time).substr(0, 5),
                               std::to_string(last_start_count)});
    return text;
}

void EarlyExits::started(long pid, std::string name) {
    const std::chrono::milliseconds now = FClock.now();
    forget_old(now);
    // Assignment replaces what an earlier program with the same pid left, so a reused number gets
    // the new name and time.
    FStarted[pid] = {std::move(name), now};
}

// Gives nothing for a pid that was not noted or was already forgotten, nor for a program that
// outlived the window.
std::optional<Event> EarlyExits::ended(long pid, ExitStatus status) {
    const std::chrono::milliseconds now = FClock.now();
    const auto it = FStarted.find(pid);
    std::optional<Event> event;
    if (it != FStarted.end()) {
        const std::chrono::milliseconds after = now - it->second.at;
        if (after <= window) event = ended_event(it->second.name, status, after);
        // Erased whether or not it made an event, so one start is answered at most once.
        FStarted.erase(it);
    }
    forget_old(now);
    return event;
}

void EarlyExits::forget_old(std::chrono::milliseconds now) {
    // An item exactly as old as the window stays, matching the comparison in ended. Both started
    // and ended call this, so programs that run on do not pile up in the map.
    std::erase_if(FStarted, [now](const auto& item) { return now - item.second.at > window; });
}

} // namespace bkt
