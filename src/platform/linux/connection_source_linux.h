// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/detector.h"

#include <map>
#include <optional>
#include <set>
#include <string>

class QSocketNotifier;

namespace bkt {

// What a look found of an up link: enough to tell, without reading its
// uevent file again, whether a report about it can change the connection.
// A dial-up link also keeps its first IPv4 address as the answer shows it.
struct SeenLink {
    std::string name;
    int type = -1;
    bool wwan = false;
    std::string local_ip;  // a dial-up link's, empty while it has none
    std::string remote_ip; // its peer, empty when the link names none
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
    bool note_reports(const void* message, std::size_t size);
    void links_lost();
    std::optional<ConnectionInfo> look_at_reported(std::string& failure);
    void read_notifications();
    void stop_listening();

    std::string FNetClass;
    ConnectionInfo FInfo;
    bool FKnown = false;       // FInfo holds until the kernel reports a change
    bool FLookFailing = false; // told once per run of failed looks
    int FNetlink = -1;
    QSocketNotifier* FNotifier = nullptr;
    std::function<void()> FOnChange;
    // The links looks found up, by index: a link whose device type was read
    // once is not read again while it keeps its name and type, up or down in
    // between; a dial-up one is looked at again at any report about it.
    std::map<int, SeenLink> FLinks;
    // FLinks was filled by a look at every link while listening, and no
    // report since was lost: the links reported since (FReported) are all
    // that may differ from it.
    bool FLinksFollowed = false;
    std::set<int> FReported;
};

} // namespace bkt
