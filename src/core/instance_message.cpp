// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance_message.h"

namespace bkt {

namespace {

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t get_u32(std::string_view in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return v;
}

} // namespace

std::string encode_instance_message(const InstanceMessage& message) {
    std::string out;
    put_u32(out, message.wparam);
    put_u32(out, message.lparam);
    return out;
}

std::optional<InstanceMessage> decode_instance_message(std::string_view bytes) {
    if (bytes.size() != instance_message_size) return std::nullopt;
    return InstanceMessage{get_u32(bytes.substr(0, 4)), get_u32(bytes.substr(4, 4))};
}

InstanceAction instance_decide(std::uint32_t own_stamp, const InstanceMessage& message,
                               InstancePeer from) {
    if (message.lparam == own_stamp) return InstanceAction::Ignore;
    if (message.wparam == instance_answer)
        return from == InstancePeer::Older ? InstanceAction::Terminate : InstanceAction::Ignore;
    return from == InstancePeer::Newer ? InstanceAction::ComeForwardAndAnswer
                                       : InstanceAction::Ignore;
}

std::string instance_channel_name(const std::string& guard_name) {
    return guard_name + "-QX_Only1Msg";
}

bool is_designer_default_name(const std::string& name) {
    if (name.empty()) return false;
    const char last = name.back();
    return name.substr(0, name.size() - 1) == "SingleInstance" && last >= '1' && last <= '9';
}

std::string wrong_name_message(const std::string& name) {
    return "The NAME property of " + name + " must be set to an " +
           "unique identifier (different from the standard name " + "\"" + name + "\"" + ")";
}

} // namespace bkt
