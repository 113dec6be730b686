// SPDX-License-Identifier: GPL-3.0-or-later
// Starts launches one after the other, in order, from the event loop: a few
// milliseconds' worth of starts at a time, so that a long list never holds up
// the tray menu or the detector.
#pragma once

#include "core/launch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <vector>

namespace bkt {

class LaunchQueue : public QObject {
    Q_OBJECT
public:
    explicit LaunchQueue(ProgramStarter* starter);

    // Starts the steps after those added before; then calls done. When
    // nothing is waiting, the first starts happen before this returns, so a
    // short list is started, and done called, at once.
    void add(std::vector<LaunchStep> steps, const LaunchContext& context,
             std::function<void()> done);
    // Drops every step not started yet, and their done calls; returns how
    // many steps were dropped.
    std::size_t clear();

    // How long one turn of starts may hold the event loop.
    static constexpr std::chrono::milliseconds turn{4};

private:
    void run();

    struct Batch {
        std::vector<LaunchStep> steps;
        std::size_t next = 0;
        LaunchContext context;
        std::function<void()> done;
    };
    ProgramStarter* FStarter;
    std::deque<Batch> FBatches;
    QTimer FNextTurn;
    bool FRunning = false;
};

} // namespace bkt
