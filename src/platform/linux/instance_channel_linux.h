// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/instance_message.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace bkt {

// The instance channel over a local socket in the user's private runtime
// folder. Whoever holds the lock beside the socket listens on it; every other
// instance connects to that one. The lock goes with its holder's process, so a
// socket left behind by a killed instance is simply replaced, and of several
// instances started at once exactly one gets it.
class LinuxInstanceChannel : public QObject, public InstanceChannel {
    Q_OBJECT
public:
    // An empty `folder` means the user's runtime folder.
    explicit LinuxInstanceChannel(QString folder = {});
    ~LinuxInstanceChannel() override;

    bool open(const std::string& name, Receiver receive) override;
    void post(const InstanceMessage& message) override;

    bool holds_channel() const { return FLockFd >= 0; }
    QString socket_path() const { return FPath; }

private:
    bool take_lock();
    void join();
    void listen();
    void accept_newer();
    void read_newer(QLocalSocket* socket);
    void read_older();

    QString FFolder;
    QString FPath;
    Receiver FReceive;
    int FLockFd = -1;
    QLocalServer* FServer = nullptr;
    QList<QPointer<QLocalSocket>> FNewer;
    QLocalSocket* FOlder = nullptr;
    QByteArray FOlderInput;
    std::vector<QByteArray> FPending; // posted before the older instance was reached
    QTimer FRetry;
};

// The user's runtime folder, or an empty text when it is missing or open to
// other users.
QString private_runtime_folder();

} // namespace bkt
