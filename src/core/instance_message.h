// The single-instance exchange: an announcement (0) or an answer (1) carrying
// the sender's 32-bit millisecond stamp, and what a receiving guard does with it.
#pragma once

#include <cstdint>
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

enum class InstanceAction { Ignore, Terminate, ComeForwardAndAnswer };
InstanceAction instance_decide(std::uint32_t own_stamp, const InstanceMessage& message);

// The channel's name for a guard.
std::string instance_channel_name(const std::string& guard_name);

// A name a form designer hands out ("SingleInstance1" .. "SingleInstance9").
bool is_designer_default_name(const std::string& name);
std::string wrong_name_message(const std::string& name);
inline constexpr std::string_view wrong_owner_message =
    "Owner of TSingleInstance should be Application's main form";

} // namespace bkt
