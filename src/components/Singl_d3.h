// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the program to one running instance per user: a newly started instance
// announces itself, an older one comes forward and answers, and the newer one ends.
#pragma once

#include "core/instance_message.h"
#include "core/monotonic_clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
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

private:
    void come_forward();

    // Receives the messages; joined to the channel in Loaded.
    std::unique_ptr<bkt::InstanceChannel> FWindowHandle;
    // The channel's name, needed only while joining.
    std::string FMessageName;
    std::uint32_t FTimeStamp = 0;
    const bkt::MonotonicClock* FClock;
    // The window of this program that last had the focus.
    QPointer<QWidget> FActiveForm;
};
