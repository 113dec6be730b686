// SPDX-License-Identifier: GPL-3.0-or-later
#include "NXIntDet.h"

#include "app/application.h"
#include "app/log.h"

#include <QPointer>
#include <exception>
#include <optional>

namespace {

QString describe(const bkt::ConnectionInfo& c) {
    const QString kind = c.kind.empty() ? QString() : QStringLiteral(" (%1)").arg(c.kind.c_str());
    return QStringLiteral("%1%2, local %3, peer %4")
        .arg(bkt::log_text(c.interface_name), kind, QString::fromStdString(c.local_ip),
             c.remote_ip.empty() ? QStringLiteral("none") : QString::fromStdString(c.remote_ip));
}

} // namespace

TNXInternetDetect::TNXInternetDetect(QObject* owner, bkt::ConnectionSource* source)
    : QObject(owner), FSource(source), FTimer(new QTimer(this)) {
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, &TNXInternetDetect::tick);
    FTimer->start();
    // A change the source reports is polled at once instead of at the next
    // tick. The source may outlive this detector.
    if (FSource)
        FSource->watch([self = QPointer<TNXInternetDetect>(this)] {
            if (self) self->tick();
        });
}

void TNXInternetDetect::tick() {
    // An error escaping a handler is shown; the state stays as stored and the
    // timer keeps ticking.
    try {
        CheckConnection(FTimer);
    } catch (const std::exception& e) {
        bkt::show_error(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        bkt::show_error(QStringLiteral("Unknown error"));
    }
}

void TNXInternetDetect::DoConnect(QObject* Sender) {
    if (OnConnect) OnConnect(Sender);
}

void TNXInternetDetect::DoDisconnect(QObject* Sender) {
    if (OnDisconnect) OnDisconnect(Sender);
}

void TNXInternetDetect::CheckConnection(QObject* Sender) {
    const std::optional<std::string> address = FSource ? FSource->address() : std::string();
    // A look that failed is no answer: the state and the link stand until a
    // look succeeds.
    if (!address) return;
    const bkt::DetectorChange change = bkt::detector_poll(Connected, IP, *address);
    // Stored with the state, before any event, so a handler sees the link.
    const bkt::ConnectionInfo previous = std::move(FConnection);
    FConnection = {};
    if (Connected && FSource) {
        FConnection = FSource->connection();
        if (FConnection.local_ip.empty()) FConnection.local_ip = IP;
    }
    switch (change) {
    case bkt::DetectorChange::Connect:
        qCInfo(bkt::lc_detector, "connection up: %s", qUtf8Printable(describe(FConnection)));
        DoConnect(Sender);
        break;
    case bkt::DetectorChange::Disconnect:
        qCInfo(bkt::lc_detector, "connection down: %s", qUtf8Printable(describe(previous)));
        DoDisconnect(Sender);
        break;
    case bkt::DetectorChange::None:
        break;
    }
}
