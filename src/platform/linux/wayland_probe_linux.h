// SPDX-License-Identifier: GPL-3.0-or-later
// Asks a Wayland compositor, before Qt connects to it, which globals it
// offers: two requests and their answers on the wire, so the program links no
// Wayland library of its own (on X11 it would load one for nothing).
#pragma once

#include <optional>
#include <string>

namespace bkt {

// Over the connection `fd`: whether the compositor lists the global
// `interface` before it answers a sync. None when it reports an error, sends
// what is not the protocol, closes, or stays silent for `timeout_ms`.
std::optional<bool> wayland_offers(int fd, const std::string& interface, int timeout_ms);

// The session's compositor socket, connected; -1 where there is none to ask.
// A socket handed over in WAYLAND_SOCKET is left for Qt, which takes it.
int connect_to_wayland();

} // namespace bkt
