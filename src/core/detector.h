// SPDX-License-Identifier: GPL-3.0-or-later
// The dial-up detector's poll, free of timers and windows.
#pragma once

#include <string>

namespace bkt {

// Answers, for one poll, the address text of the first active dial-up
// connection, or an empty text when there is none, more than one, or no
// address yet.
class ConnectionSource {
public:
    virtual ~ConnectionSource() = default;
    virtual std::string address() = 0;
};

enum class DetectorChange { None, Connect, Disconnect };

// Stores the new state and address, then tells which event (at most one) the
// poll must raise.
DetectorChange detector_poll(bool& connected, std::string& ip, const std::string& address);

} // namespace bkt
