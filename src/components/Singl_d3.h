// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the program to one running instance per user: a newly started instance
// announces itself, an older one comes forward and answers, and the newer one ends.
#pragma once

#include "core/instance_message.h"
#include "core/monotonic_clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class QWidget;

class EWrongOwner : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EWrongName : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace bkt {

// The desktop's activation token this start was given; the announcement hands
// it to an older instance, which comes forward with it.
void keep_activation_token(std::string token);

enum class HandOver { Delivered, NoInstance, NoAnswer };
// Hands `verb` to the running instance of the guard `guard_name` and waits for
// its answer (at most `patience_ms`, long enough for a machine under heavy
// load); needs an event loop, not a display.
// A status reply's text that came before the answer goes to `status_text`.
HandOver hand_over(InstanceChannel& channel, const std::string& guard_name, InstanceVerb verb,
                   int patience_ms = 15000, std::optional<std::string>* status_text = nullptr);

} // namespace bkt

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // Without a channel the guard still checks its owner and name but reaches
    // no other instance. `clock` (the monotonic clock when null) must outlive it.
    explicit TSingleInstance(QObject* owner,
                             std::unique_ptr<bkt::InstanceChannel> channel = nullptr,
                             const bkt::MonotonicClock* clock = nullptr);
    ~TSingleInstance() override;

    // Called when the owning form has all its components, before its FormCreate.
    void Loaded();
    // A message of the channel, from the older or a newer instance.
    void WndProc(const bkt::InstanceMessage& Message, bkt::InstancePeer from);

    std::uint32_t TimeStamp() const { return FTimeStamp; }
    // Loaded found an older instance: this one waits for its answer to end.
    // Before this instance ends: newer instances whose announcements have
    // arrived but were not read yet are answered, so none of them runs on.
    void answer_waiting();
    // The channel's checks ride on `timer` (about once a second) instead of a
    // timer of its own.
    void tend_by(QTimer* timer);
    bool newer() const { return FNewer; }
    // A newer instance still connected to the older one, or trying to reach
    // it: that one may be stopped or slow, and may yet answer.
    bool waiting_for_older() const;
    // What a start asking for the status is sent back, made when it asks.
    void set_status_text(std::function<std::string()> text) { FStatusText = std::move(text); }

signals:
    // A newer start announced itself (after this one came forward and answered).
    void asked(bkt::InstanceVerb verb);
    // A newer instance stands alone now: the older one is gone, or cannot be reached.
    void alone();

private:
    void come_forward(const std::string& activation_token);

    // Receives the messages; joined to the channel in Loaded.
    std::unique_ptr<bkt::InstanceChannel> FWindowHandle;
    // The channel's name, needed only while joining.
    std::string FMessageName;
    std::uint32_t FTimeStamp = 0;
    bool FNewer = false;
    bool FEnding = false;
    const bkt::MonotonicClock* FClock;
    std::function<std::string()> FStatusText;
    // The window of this program that last had the focus.
    QPointer<QWidget> FActiveForm;
};
