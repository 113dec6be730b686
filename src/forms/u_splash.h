// SPDX-License-Identifier: GPL-3.0-or-later
// The splash screen shown while the program starts.
#pragma once

#include "core/monotonic_clock.h"

#include <QWidget>
#include <chrono>
#include <memory>

// When the splash was created, on the monotonic clock.
extern std::chrono::milliseconds splash_started;

namespace Ui {
class Tsplash;
}

class Tsplash : public QWidget {
    Q_OBJECT
public:
    explicit Tsplash(const bkt::MonotonicClock& clock, QWidget* parent = nullptr);
    ~Tsplash() override;

    void FormCreate();
    void FormKeyDown(QKeyEvent* event);
    // Waits out the splash's minimum time, then tells its end.
    void FormClose();
    // The user asked the program to end (bkt --quit): the wait is over at once.
    void end_now() { FEndNow = true; }

signals:
    // F1, with any modifier.
    void help_requested();
    // The minimum time is over and the splash is going.
    void ended();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    const bkt::MonotonicClock& FClock;
    bool FEndNow = false;
    std::unique_ptr<Ui::Tsplash> ui;
};
