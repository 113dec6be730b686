// SPDX-License-Identifier: GPL-3.0-or-later
#include "Singl_d3.h"

#include "app/application.h"
#include "app/log.h"
#include "platform/desktop_session.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <thread>

namespace {

const bkt::MonotonicClock monotonic_clock;
std::string start_activation_token;

// A stamp read once the clock has moved on, so it differs from every one read before.
std::uint32_t stamp_after(const bkt::MonotonicClock& clock) {
    const auto seen = clock.now();
    while (clock.now() <= seen)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    return bkt::instance_time_stamp(clock.now());
}

} // namespace

namespace bkt {

void keep_activation_token(std::string token) {
    start_activation_token = std::move(token);
}

HandOver hand_over(InstanceChannel& channel, const std::string& guard_name, InstanceVerb verb,
                   int patience_ms, std::optional<std::string>* status_text) {
    QEventLoop loop;
    bool answered = false;
    std::uint32_t stamp = 0;
    const bool older = channel.open(
        instance_channel_name(guard_name), [&](const InstanceMessage& message, InstancePeer from) {
            if (status_text && from == InstancePeer::Older &&
                message.wparam == instance_status_reply)
                *status_text = message.status_text;
            if (instance_decide(stamp, message, from) == InstanceAction::Terminate) {
                answered = true;
                loop.quit();
            }
        });
    if (!older) return HandOver::NoInstance;
    stamp = stamp_after(monotonic_clock);
    channel.post(instance_request(verb, stamp));
    QTimer::singleShot(patience_ms, &loop, &QEventLoop::quit);
    loop.exec();
    return answered ? HandOver::Delivered : HandOver::NoAnswer;
}

} // namespace bkt

TSingleInstance::TSingleInstance(QObject* owner, std::unique_ptr<bkt::InstanceChannel> channel,
                                 const bkt::MonotonicClock* clock)
    : QObject(owner), FWindowHandle(std::move(channel)), FClock(clock ? clock : &monotonic_clock) {}

TSingleInstance::~TSingleInstance() = default;

void TSingleInstance::tend_by(QTimer* timer) {
    if (!FWindowHandle || !timer) return;
    FWindowHandle->tended_by_owner();
    connect(timer, &QTimer::timeout, this, [this] {
        if (FWindowHandle) FWindowHandle->tend();
    });
}

void TSingleInstance::Loaded() {
    // Qt has no form designer that runs live components, so there is no
    // design mode in which the guard would have to stay idle.
    const std::string name = objectName().toStdString();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
            if (QWidget* form = QApplication::activeWindow()) FActiveForm = form;
        });
        FActiveForm = QApplication::activeWindow();
    }

    // The stamp is read before joining, and one who finds an older instance
    // waits for the clock to move on and reads it again: so the instance that
    // answers never carries the same stamp as the one it answers, not even
    // when both were started in the same millisecond.
    FTimeStamp = bkt::instance_time_stamp(FClock->now());
    FMessageName = bkt::instance_channel_name(name);
    bool joined = false;
    if (FWindowHandle) {
        FWindowHandle->on_alone([this] {
            if (FNewer && !FEnding)
                QMetaObject::invokeMethod(this, &TSingleInstance::alone, Qt::QueuedConnection);
        });
        joined = FWindowHandle->open(FMessageName,
                                     [this](const bkt::InstanceMessage& message,
                                            bkt::InstancePeer from) { WndProc(message, from); });
    }
    FMessageName.clear();
    FNewer = joined;
    if (joined) FTimeStamp = stamp_after(*FClock);

    if (FWindowHandle)
        FWindowHandle->post(
            bkt::instance_request(bkt::InstanceVerb::Announce, FTimeStamp, start_activation_token));

    const auto* form = qobject_cast<QWidget*>(parent());
    if (!form || !form->isWindow()) throw EWrongOwner(std::string(bkt::wrong_owner_message));
    if (bkt::is_designer_default_name(name)) throw EWrongName(bkt::wrong_name_message(name));
}

bool TSingleInstance::waiting_for_older() const {
    return FNewer && !FEnding && FWindowHandle && FWindowHandle->waiting_for_older();
}

void TSingleInstance::answer_waiting() {
    if (FWindowHandle && !FNewer) FWindowHandle->deliver_waiting();
}

void TSingleInstance::WndProc(const bkt::InstanceMessage& Message, bkt::InstancePeer from) {
    switch (bkt::instance_decide(FTimeStamp, Message, from)) {
    case bkt::InstanceAction::Ignore:
        break;
    case bkt::InstanceAction::Terminate:
        // Every older instance that heard the announcement answers it; one is enough.
        if (FEnding) break;
        FEnding = true;
        qCInfo(bkt::lc_instance, "Another instance of the program is running; this one ends");
        bkt::terminate_application();
        break;
    case bkt::InstanceAction::ComeForwardAndAnswer:
        if (Message.verb == bkt::InstanceVerb::Status) {
            // Asked from a terminal: no window comes forward, and the text
            // goes ahead of the answer that ends the asker's wait.
            if (FWindowHandle && FStatusText)
                FWindowHandle->reply(bkt::instance_status(FTimeStamp, FStatusText()));
            if (FWindowHandle) FWindowHandle->post({bkt::instance_answer, FTimeStamp});
            break;
        }
        come_forward(Message.activation_token);
        if (FWindowHandle) FWindowHandle->post({bkt::instance_answer, FTimeStamp});
        // What the newcomer asks for may open a dialog, which must not run
        // inside the channel's own handling.
        QMetaObject::invokeMethod(
            this, [this, verb = Message.verb] { emit asked(verb); }, Qt::QueuedConnection);
        break;
    }
}

// Restores and raises the window of this program that last had the focus. The
// program has no application-wide window of its own (the main window is never
// shown), so only that window's states are looked at; a window that is hidden
// now, such as the main window, stays hidden.
void TSingleInstance::come_forward(const std::string& activation_token) {
    QWidget* form = QApplication::activeWindow();
    if (!form) form = FActiveForm;
    if (!form || !form->isVisible()) return;
    const QWindow* window = form->windowHandle();
    const auto restore = [form] {
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    };
    if (window && (window->windowStates() & Qt::WindowMinimized))
        restore();
    else if (form->windowState() & Qt::WindowMinimized)
        restore();
    form->raise();
    bkt::activate_window(form, activation_token);
}
