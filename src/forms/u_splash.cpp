// SPDX-License-Identifier: GPL-3.0-or-later
#include "u_splash.h"
#include "ui_u_splash.h"

#include "core/startup.h"
#include "pictures/radar.h"
#include "widgets/key_preview.h"
#include "widgets/screen_centre.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>

// Shows a start-up picture and holds back its closing until a minimum time has passed. The
// constructor stamps splash_started from the monotonic clock; closeEvent runs FormClose, which
// waits out the rest while events are still handled, then emits ended() before the close is
// accepted.
std::chrono::milliseconds splash_started{0};

Tsplash::Tsplash(const bkt::MonotonicClock& clock, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), FClock(clock) {
    ui = std::make_unique<Ui::Tsplash>();
    ui->setupUi(this);
    ui->im_splash->setPixmap(QPixmap::fromImage(bkt::splash_picture()));
    new bkt::KeyPreview(this, [this](QKeyEvent* e) {
        FormKeyDown(e);
        return false;
    });
    FormCreate();
    bkt::centre_on_screen(this);
}

// Defined here, where Ui::Tsplash is complete, as unique_ptr needs.
Tsplash::~Tsplash() = default;

void Tsplash::FormCreate() {
    splash_started = FClock.now();
}

void Tsplash::FormKeyDown(QKeyEvent* event) {
    if (bkt::is_help_key(event)) emit help_requested();
}

void Tsplash::FormClose() {
    // Waits for events rather than spinning, and on the monotonic clock, so a
    // wall clock set back cannot stretch the wait.
    bkt::splash_wait(
        FClock, splash_started, bkt::splash_minimum,
        [](std::chrono::milliseconds left) {
            // The timer provides an event when the remaining time is up; without it
            // WaitForMoreEvents could block longer while nothing else happens.
            QTimer wake;
            wake.setSingleShot(true);
            wake.start(left);
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        },
        [this] { return FEndNow; });
    emit ended();
}

void Tsplash::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}
