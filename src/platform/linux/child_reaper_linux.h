// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/event_log.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace bkt {

// Reaps the children it is given, and only those, so that neither a zombie is
// left nor the reaping of Qt's own processes is disturbed. Each child is
// watched through a process file descriptor, all of them through one epoll
// set, so a long list costs the event loop one notifier; a child that cannot
// be watched so (no file descriptor to spare) is looked at once a second until
// it has ended.
class ChildReaper : public QObject {
    Q_OBJECT
public:
    // Descriptors below the soft limit that children never take, so that a
    // long list of long-running programs leaves the rest of the program room
    // to work (its link polls, its instance channel).
    static constexpr int descriptor_reserve = 64;

    ChildReaper();
    ~ChildReaper() override;
    void adopt(pid_t pid);
    // Told of each child reaped, with how it ended; not of those still
    // running when the reaper goes.
    void set_on_ended(std::function<void(pid_t, ExitStatus)> on_ended) {
        FOnEnded = std::move(on_ended);
    }
    // Children not reaped yet.
    std::size_t pending() const;

private:
    bool watch(pid_t pid);
    void reap_ended();
    void sweep();

    int FEpoll = -1;
    std::unique_ptr<QSocketNotifier> FEnded;
    void tell_ended(pid_t pid, ExitStatus status);

    std::unordered_map<int, pid_t> FWatched; // process file descriptors and their children
    std::vector<pid_t> FUnwatched;
    QTimer FSweep;
    std::function<void(pid_t, ExitStatus)> FOnEnded;
};

} // namespace bkt
