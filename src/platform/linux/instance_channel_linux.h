// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/instance_message.h"
#include "platform/linux/runtime_folder_linux.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

namespace bkt {

// The instance channel over a local socket in a folder private to the user.
// Whoever holds the lock beside the socket listens on it; every other instance
// connects to that one. The lock goes with its holder's process, so a socket
// left behind by a killed instance is simply replaced, and of several instances
// started at once exactly one gets it.
class LinuxInstanceChannel : public QObject, public InstanceChannel {
    Q_OBJECT
public:
    // A newer instance has this long to deliver its announcement, and this many
    // connections that have not delivered yet are kept at once.
    static constexpr int unfinished_ms = 1000;
    static constexpr int max_unfinished = 8;
    // Connections of newer instances kept in all; they end within seconds.
    static constexpr int max_newer = 32;
    // A newer instance tries to reach the older one for this long before it
    // decides again who holds the lock.
    static constexpr int join_patience_ms = 3000;

    // An empty `folder` means private_runtime_folder().
    explicit LinuxInstanceChannel(QString folder = {});
    ~LinuxInstanceChannel() override;

    bool open(const std::string& name, Receiver receive) override;
    void post(const InstanceMessage& message) override;
    void deliver_waiting() override;
    bool waiting_for_older() const override;
    void reply(const InstanceMessage& message) override;
    bool carries_status() const override { return true; }
    void tended_by_owner() override;
    void tend() override;

    bool holds_channel() const { return FLockFd >= 0; }
    bool listening() const { return FListenFd >= 0; }
    QString socket_path() const { return FPath; }

private:
    // The connection of a newer instance, read until it has said its one message.
    struct Newer {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        qint64 accepted_ms = 0; // on FSince
        QByteArray input;
        bool heard = false;
        // A status reply the socket had no room for yet, and what follows it.
        QByteArray output;
        QSocketNotifier* writable = nullptr;
    };

    // False when another instance holds the lock (EWOULDBLOCK in `error`) or
    // the lock file cannot be opened (its errno).
    bool take_lock(int* error = nullptr);
    bool keep_lock();
    void join();
    void hold();
    void older_lost();
    void close_older();
    void give_up_joining();
    void start_tending();
    void tend_now();
    void watch_folder();
    void read_folder_events();
    void stop_watching_folder();
    void listen();
    void stop_listening();
    void accept_newer();
    void read_newer(Newer* newer);
    void drop_newer(Newer* newer);
    void send_output(Newer* newer);
    void drop_silent();
    Newer* oldest_unfinished() const;
    void read_older();

    QString FFolder;
    QString FPath;
    Receiver FReceive;
    int FLockFd = -1;

    // Holding the lock: the listening socket and the file it is bound to.
    int FListenFd = -1;
    QSocketNotifier* FAccept = nullptr;
    dev_t FSocketDevice = 0;
    ino_t FSocketInode = 0;
    QString FListenError; // the last one logged, so a lasting fault is logged once
    std::vector<std::unique_ptr<Newer>> FNewer; // in the order they came
    Newer* FHearing = nullptr;                  // whose message is being received
    QElapsedTimer FSince;
    QTimer FSilent; // closes the connections that said nothing in time
    // Given up for a newcomer when no other descriptor is left.
    int FSpare = -1;

    // Not holding it: the connection to the older instance.
    int FOlderFd = -1;
    QSocketNotifier* FOlder = nullptr;
    QByteArray FOlderInput;
    std::vector<QByteArray> FToOlder; // sent again on every new connection
    QElapsedTimer FUnreached;         // runs while the older instance cannot be reached
    bool FGaveUp = false;             // then only the lock is watched

    QTimer FRetry;            // reaching the older instance again
    QTimer FTend;             // once a second: the lock and socket while holding, else the lock
    bool FTending = false;    // once holding or on its own
    bool FOwnerTends = false; // the owner's timer calls tend() instead of FTend
    // While the channel is held: the folder's changes to the socket or lock
    // file, so that the owner's ticks look only after one.
    int FFolderWatchFd = -1;
    QSocketNotifier* FFolderWatch = nullptr;
    bool FFolderChanged = true;
};

} // namespace bkt
