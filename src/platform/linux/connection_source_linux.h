// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/detector.h"

#include <memory>

class QSocketNotifier;

namespace bkt {

// The dial-up connection as the kernel shows it: the one interface of link type
// PPP that is up, and its first IPv4 address. Watching listens to the kernel's
// link and IPv4 address reports, and answers from the last query until one
// comes.
class LinuxConnectionSource : public ConnectionSource {
public:
    LinuxConnectionSource();
    ~LinuxConnectionSource() override;
    LinuxConnectionSource(const LinuxConnectionSource&) = delete;
    LinuxConnectionSource& operator=(const LinuxConnectionSource&) = delete;

    std::string address() override;
    ConnectionInfo connection() const override { return FInfo; }
    void watch(std::function<void()> on_change) override;

private:
    bool drain();
    void read_notifications();
    void stop_listening();

    ConnectionInfo FInfo;
    bool FKnown = false; // FInfo holds until the kernel reports a change
    int FNetlink = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::function<void()> FOnChange;
};

} // namespace bkt
