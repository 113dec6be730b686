// SPDX-License-Identifier: GPL-3.0-or-later
// The dial-up detector's poll, free of timers and windows.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace bkt {

// The link a connection runs over: its interface, this machine's address on
// it and the peer's (empty when the link names none), and its kind: "ppp" for
// a PPP link, "wwan" for a mobile-broadband one.
struct ConnectionInfo {
    std::string interface_name;
    std::string local_ip;
    std::string remote_ip;
    std::string kind;
};

// Answers, for one poll, the address text of the first active dial-up
// connection, or an empty text when there is none, more than one, or no
// address yet. No answer at all (std::nullopt) means the source could not
// look, for want of a descriptor say: that says nothing about the link.
class ConnectionSource {
public:
    virtual ~ConnectionSource() = default;
    virtual std::optional<std::string> address() = 0;
    // The link behind the latest answer of address(); empty when it was none.
    // A source that knows no more than the address leaves the rest empty.
    virtual ConnectionInfo connection() const { return {}; }
    // Has the source call on_change, on the caller's thread, soon after a
    // link or an address may have changed; an empty function stops that. A
    // source that cannot tell never calls it, and the detector's polls alone
    // see the change.
    virtual void watch(std::function<void()> on_change) { (void)on_change; }
};

enum class DetectorChange { None, Connect, Disconnect };

// Stores the new state and address, then tells which event (at most one) the
// poll must raise.
DetectorChange detector_poll(bool& connected, std::string& ip, const std::string& address);

} // namespace bkt
