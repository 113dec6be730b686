// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/detector.h"

#include <optional>
#include <string>

#include <map>

class QSocketNotifier;

namespace bkt {

// What a look found of an up link: enough to tell, without reading its
// uevent file again, whether a report about it can change the connection.
struct SeenLink {
    std::string name;
    int type = -1;
    bool wwan = false;
};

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
    bool report_counts(const void* message, std::size_t size);
    void read_notifications();
    void stop_listening();

    std::string FNetClass;
    ConnectionInfo FInfo;
    bool FKnown = false;       // FInfo holds until the kernel reports a change
    bool FLookFailing = false; // told once per run of failed looks
    int FNetlink = -1;
    QSocketNotifier* FNotifier = nullptr;
    std::function<void()> FOnChange;
    // The up links of the last look, by index: a link whose device type was
    // read once is not read again while it keeps its name.
    std::map<int, SeenLink> FLinks;
};

} // namespace bkt
