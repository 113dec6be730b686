// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance exchange: an announcement (0) or an answer (1) carrying
// the sender's 32-bit millisecond stamp, and what a receiving guard does with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bkt {

constexpr std::uint32_t instance_announcement = 0;
constexpr std::uint32_t instance_answer = 1;
constexpr std::size_t instance_message_size = 8;

struct InstanceMessage {
    std::uint32_t wparam = 0;
    std::uint32_t lparam = 0;
    bool operator==(const InstanceMessage&) const = default;
};

// Eight bytes, little-endian wParam then lParam.
std::string encode_instance_message(const InstanceMessage& message);
// Anything but exactly eight bytes is not a message of ours.
std::optional<InstanceMessage> decode_instance_message(std::string_view bytes);

// A millisecond reading of the monotonic clock cut to 32 bits: it wraps after
// about 49.7 days, as the stamp always has.
inline std::uint32_t instance_time_stamp(std::chrono::milliseconds monotonic) {
    return static_cast<std::uint32_t>(monotonic.count());
}

// Which instance a message came from, as the channel knows it: the older one
// this instance announced itself to, or a newer one that announced itself here.
enum class InstancePeer { Older, Newer };

enum class InstanceAction { Ignore, Terminate, ComeForwardAndAnswer };
// Only the older instance can tell this one to end, and only newer ones announce
// themselves to it: so an answer passed between two newcomers, or eight stray
// bytes on the channel, never end the running instance.
InstanceAction instance_decide(std::uint32_t own_stamp, const InstanceMessage& message,
                               InstancePeer from);

// The channel's name for a guard.
std::string instance_channel_name(const std::string& guard_name);

// A name a form designer hands out ("SingleInstance1" .. "SingleInstance9").
bool is_designer_default_name(const std::string& name);
std::string wrong_name_message(const std::string& name);
inline constexpr std::string_view wrong_owner_message =
    "Owner of TSingleInstance should be Application's main form";

// What a guard speaks through: a channel, private to the user, shared by the
// instances whose guards have the same name. Delivery is asynchronous (through
// the event loop); a message never comes back to its sender.
class InstanceChannel {
public:
    using Receiver = std::function<void(const InstanceMessage&, InstancePeer)>;
    virtual ~InstanceChannel() = default;
    // Joins the channel `name` (instance_channel_name of the guard). True when
    // an older instance already holds it.
    virtual bool open(const std::string& name, Receiver receive) = 0;
    // An instance that joined sends to the older one; the one holding the
    // channel sends to every newer one connected to it.
    virtual void post(const InstanceMessage& message) = 0;
};

} // namespace bkt
