// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/detector.h"

#include <optional>
#include <string>

class QSocketNotifier;

namespace bkt {

// The dial-up connection as the kernel shows it: the one interface that is up
// and is of link type PPP or a mobile-broadband link, and its first IPv4
// address. Watching listens to the kernel's link and IPv4 address reports, and
// answers from the last query until one comes.
class LinuxConnectionSource : public ConnectionSource {
public:
    // net_class is where each link's device shows its uevent file
    // (NAME/uevent), which tells a mobile-broadband device.
    explicit LinuxConnectionSource(std::string net_class = "/sys/class/net");
    ~LinuxConnectionSource() override;
    LinuxConnectionSource(const LinuxConnectionSource&) = delete;
    LinuxConnectionSource& operator=(const LinuxConnectionSource&) = delete;

    std::optional<std::string> address() override;
    ConnectionInfo connection() const override { return FInfo; }
    void watch(std::function<void()> on_change) override;

private:
    bool drain();
    void read_notifications();
    void stop_listening();

    std::string FNetClass;
    ConnectionInfo FInfo;
    bool FKnown = false;       // FInfo holds until the kernel reports a change
    bool FLookFailing = false; // told once per run of failed looks
    int FNetlink = -1;
    QSocketNotifier* FNotifier = nullptr;
    std::function<void()> FOnChange;
};

} // namespace bkt
