// SPDX-License-Identifier: GPL-3.0-or-later
#include "detector.h"

namespace bkt {

// Sets the connected state from the address alone and compares it with the previous one, so a
// changed address within one connection raises nothing.
DetectorChange detector_poll(bool& connected, std::string& ip, const std::string& address) {
    const bool previous = connected;
    connected = address != "127.0.0.1" && !address.empty() && address != " ";
    ip = address;
    if (!previous && connected) return DetectorChange::Connect;
    if (previous && !connected) return DetectorChange::Disconnect;
    return DetectorChange::None;
}

} // namespace bkt
