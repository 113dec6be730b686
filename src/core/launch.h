// SPDX-License-Identifier: GPL-3.0-or-later
// What the launcher starts for a table, and the interface it starts through.
#pragma once

#include "detector.h"
#include "event_log.h"
#include "pathrules.h"
#include "prgtable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bkt {

// Why a launch runs, and the connection it is about: the one that is up
// meanwhile, if any, or on a disconnect the one that went down.
enum class LaunchReason { Connect, RunNow, Disconnect };
struct LaunchContext {
    LaunchReason reason = LaunchReason::Connect;
    bool connected = false;
    ConnectionInfo connection;          // while connected, and on a disconnect
    std::int64_t connected_seconds = 0; // on a disconnect: how long the link was up
};

// Opens a file with its parameters in a start directory, like the shell's
// "Open". The launcher never looks at the outcome.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    virtual void open(const std::string& path, const std::string& parameters,
                      const std::string& directory) = 0;
    // What the programs opened from now on are told about their launch; a
    // starter that cannot pass it on ignores it.
    virtual void set_context(const LaunchContext&) {}

    // Where the starter tells what it started, skipped and saw end early;
    // none by default.
    void set_events(EventSink* events) { FEvents = events; }
    // The entry the next open is for, as the events name it.
    void set_entry(std::string name, LaunchReason reason) {
        FEntryName = std::move(name);
        FEntryReason = reason;
    }

protected:
    void record(Event event) {
        if (FEvents) FEvents->record(std::move(event));
    }
    EventSink* FEvents = nullptr;
    std::string FEntryName;
    LaunchReason FEntryReason = LaunchReason::Connect;
};

// The environment of a started program: the inherited one ("NAME=value"
// each) without the six variables below, then BOKARTI_REASON ("connect",
// "run-now" or "disconnect"); while a connection is up, and on a disconnect
// for the link that went down, BOKARTI_INTERFACE, BOKARTI_LINK_KIND ("ppp" or
// "wwan"), BOKARTI_LOCAL_IP and BOKARTI_REMOTE_IP (empty when the link has no
// peer); and on a disconnect BOKARTI_CONNECT_TIME, the whole seconds the link
// was up.
std::vector<std::string> launch_environment(const std::vector<std::string>& inherited,
                                            const LaunchContext& context);

struct LaunchStep {
    std::string path;
    std::string parameters;
    std::string directory;
    std::string name{}; // the entry's, for the log
    int delay_s = 0;    // seconds from the event to the start
    bool operator==(const LaunchStep&) const = default;
};

struct LaunchPlan {
    std::vector<LaunchStep> steps;
    // The entries the event would have started but for their link pattern,
    // by name, so that the log can say why they stay put.
    std::vector<std::string> skipped_for_link;
    // Every entry the event leaves out and why, by name, in table order:
    // unticked, no file, not for the link.
    struct Skipped {
        std::string name;
        SkipReason reason;
        bool operator==(const Skipped&) const = default;
    };
    std::vector<Skipped> skipped;
};

// What `context.reason` starts, in table order, each entry with a file only:
// RunNow, the ticked entries, at once and whatever their links; Connect, the
// ticked entries whose pattern takes in `context.connection`; Disconnect, the
// entries marked for it, ticked or not, whose pattern takes in the link that
// went down. The last two wait their entry's delay, 0 .. MAX_DELAY_S.
LaunchPlan launch_plan(const ProgramTable& table, const PathStyle& style,
                       const LaunchContext& context);
// The steps of RunNow.
std::vector<LaunchStep> launch_plan(const ProgramTable& table, const PathStyle& style);

// Whether an entry's link pattern takes in `link`: an empty pattern takes in
// every link, "ppp" and "wwan" a link of that kind, and any other pattern is
// matched against the interface name, byte by byte and with case: `*` stands
// for any run of bytes, also none, `?` for one byte, every other byte for
// itself.
bool link_matches(const std::string& pattern, const ConnectionInfo& link);

// Splits parameters into arguments, byte by byte: blanks (space, tab, line
// feed, vertical tab, form feed, carriage return) separate arguments, a double
// quote starts or ends a quoted stretch in which blanks are kept, three double
// quotes in a row stand for one literal double quote, and two in a row for
// nothing. Every other byte is kept as it is; nothing is expanded.
std::vector<std::string> split_parameters(const std::string& parameters);

// True for "https://…", "mailto:…": a scheme of at least two characters, so
// that a name with a colon in it is not mistaken for one.
bool looks_like_url(const std::string& path);

} // namespace bkt
