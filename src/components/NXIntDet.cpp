// SPDX-License-Identifier: GPL-3.0-or-later
#include "NXIntDet.h"

#include "platform/application.h"

#include <exception>

TNXInternetDetect::TNXInternetDetect(QObject* owner, bkt::ConnectionSource* source)
    : QObject(owner), FSource(source), FTimer(new QTimer(this)) {
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, [this] {
        // An error escaping a handler is shown; the state stays as stored and
        // the timer keeps ticking.
        try {
            CheckConnection(FTimer);
        } catch (const std::exception& e) {
            bkt::show_error(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            bkt::show_error(QStringLiteral("Unknown error"));
        }
    });
    FTimer->start();
}

TNXInternetDetect::~TNXInternetDetect() {
    delete FTimer;
}

void TNXInternetDetect::DoConnect(QObject* Sender) {
    if (OnConnect) OnConnect(Sender);
}

void TNXInternetDetect::DoDisconnect(QObject* Sender) {
    if (OnDisconnect) OnDisconnect(Sender);
}

void TNXInternetDetect::CheckConnection(QObject* Sender) {
    const std::string address = FSource ? FSource->address() : std::string();
    const bkt::DetectorChange change = bkt::detector_poll(Connected, IP, address);
    // Stored with the state, before any event, so a handler sees the link.
    FConnection = {};
    if (Connected && FSource) {
        FConnection = FSource->connection();
        if (FConnection.local_ip.empty()) FConnection.local_ip = IP;
    }
    switch (change) {
    case bkt::DetectorChange::Connect:
        DoConnect(Sender);
        break;
    case bkt::DetectorChange::Disconnect:
        DoDisconnect(Sender);
        break;
    case bkt::DetectorChange::None:
        break;
    }
}
