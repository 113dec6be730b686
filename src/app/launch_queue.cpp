// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch_queue.h"

namespace bkt {

// Starts queued batches in order, in turns of limited length, so that the event loop runs between
// them. A zero-interval single-shot timer resumes the work, and FRunning keeps a nested add() from
// re-entering run().
LaunchQueue::LaunchQueue(ProgramStarter* starter) : FStarter(starter) {
    FNextTurn.setSingleShot(true);
    FNextTurn.setInterval(0);
    connect(&FNextTurn, &QTimer::timeout, this, &LaunchQueue::run);
}

void LaunchQueue::add(std::vector<LaunchStep> steps, const LaunchContext& context,
                      std::function<void()> done) {
    FBatches.push_back({std::move(steps), 0, context, std::move(done)});
    // An idle queue makes its first starts before add() returns.
    if (!FRunning && !FNextTurn.isActive()) run();
}

std::size_t LaunchQueue::clear() {
    std::size_t left = 0;
    // A batch of 10 steps with 4 started adds 6.
    for (const Batch& batch : FBatches)
        left += batch.steps.size() - batch.next;
    FBatches.clear();
    FNextTurn.stop();
    return left;
}

void LaunchQueue::run() {
    FRunning = true;
    constexpr qint64 turn_ns = std::chrono::nanoseconds(turn).count();
    QElapsedTimer spent;
    spent.start();
    while (!FBatches.empty()) {
        Batch& batch = FBatches.front();
        // Only at the batch's first step; later turns rely on the context still being set.
        if (batch.next == 0) FStarter->set_context(batch.context);
        while (batch.next < batch.steps.size() && spent.nsecsElapsed() < turn_ns) {
            const LaunchStep& step = batch.steps[batch.next++];
            FStarter->set_entry(step.name, batch.context.reason);
            FStarter->open(step.path, step.parameters, step.directory);
        }
        if (batch.next < batch.steps.size()) break;
        // Popped first: done may add or clear.
        const std::function<void()> done = std::move(batch.done);
        FBatches.pop_front();
        if (done) done();
        if (spent.nsecsElapsed() >= turn_ns) break;
    }
    FRunning = false;
    // Also picks up batches that done added after the time ran out.
    if (!FBatches.empty()) FNextTurn.start();
}

} // namespace bkt
