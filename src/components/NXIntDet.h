// SPDX-License-Identifier: GPL-3.0-or-later
// Watches the dial-up connection: one poll a second, and one at once whenever
// the source reports a change; an event when it comes up and one when it goes
// down.
#pragma once

#include "core/detector.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

using TNotifyEvent = std::function<void(QObject* Sender)>;

class TNXInternetDetect : public QObject {
    Q_OBJECT
public:
    TNXInternetDetect(QObject* owner, bkt::ConnectionSource* source);

    bool Connected = false;
    std::string IP = "127.0.0.1";
    TNotifyEvent OnConnect;
    TNotifyEvent OnDisconnect;

    virtual void DoConnect(QObject* Sender);
    virtual void DoDisconnect(QObject* Sender);
    void CheckConnection(QObject* Sender);

    QTimer* pollTimer() { return FTimer; }
    // The link of the connection while Connected; empty otherwise.
    const bkt::ConnectionInfo& connection() const { return FConnection; }

private:
    void tick();

    bkt::ConnectionSource* FSource;
    QTimer* FTimer;
    bkt::ConnectionInfo FConnection;
};
