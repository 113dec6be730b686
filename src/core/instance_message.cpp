// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance_message.h"

#include "codepage.h"

#include <algorithm>

namespace bkt {

namespace {

// Least significant byte first, whatever the machine's own order: 0x424B5601 goes out as 01 56 4B
// 42, and get_u32 puts it together again.
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads four bytes without looking at the length, so callers check that first. Going through
// unsigned char keeps a byte of 0x80 or more from spreading its sign over the higher bits.
std::uint32_t get_u32(std::string_view in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return v;
}

// wParams of announcements with a verb ("BKV" and the verb) and of those that
// also carry a token ("BKT" and the verb).
constexpr std::uint32_t verb_base = 0x424B5600;
constexpr std::uint32_t token_base = 0x424B5400;
// The upper three bytes tell the kind and the lowest holds the verb: 0x424B5402 masked gives
// token_base, leaving verb 2.
constexpr std::uint32_t base_mask = 0xFFFFFF00;

bool carries_token(std::uint32_t wparam) {
    return (wparam & base_mask) == token_base;
}

// A token's or a status text's length follows the first eight bytes.
bool carries_text(std::uint32_t wparam) {
    return carries_token(wparam) || wparam == instance_status_reply;
}

InstanceVerb verb_of(std::uint32_t wparam) {
    if ((wparam & base_mask) != verb_base && !carries_token(wparam)) return InstanceVerb::Announce;
    const std::uint32_t verb = wparam & 0xFF;
    // One this instance does not know asks for nothing more than coming forward.
    return verb <= static_cast<std::uint32_t>(InstanceVerb::Status)
               ? static_cast<InstanceVerb>(verb)
               : InstanceVerb::Announce;
}

} // namespace

// Applied both when a request is made and when one is read. Space to tilde pass; bytes from 0x80
// up fail whether char is signed or not.
bool usable_activation_token(std::string_view token) {
    return !token.empty() && token.size() <= max_usable_activation_token &&
           std::all_of(token.begin(), token.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

InstanceMessage instance_request(InstanceVerb verb, std::uint32_t stamp,
                                 std::string activation_token) {
    // Cleared before the base is chosen, so that token_base is picked only when a token really
    // follows.
    if (!usable_activation_token(activation_token)) activation_token.clear();
    // A token needs its own base even with Announce, as the plain announcement has no room for
    // one. For a verb of value 2 the result is 0x424B5402 with a token and 0x424B5602 without.
    const std::uint32_t base = !activation_token.empty()        ? token_base
                               : verb != InstanceVerb::Announce ? verb_base
                                                                : instance_announcement;
    const std::uint32_t wparam = base == instance_announcement
                                     ? instance_announcement
                                     : base | static_cast<std::uint32_t>(verb);
    return {wparam, stamp, verb, std::move(activation_token)};
}

// The text is taken as it is, but decode_instance_message turns down one that is not UTF-8 or
// makes the message exceed max_status_reply_size.
InstanceMessage instance_status(std::uint32_t stamp, std::string text) {
    InstanceMessage message{instance_status_reply, stamp};
    message.status_text = std::move(text);
    return message;
}

// The verb field is not written: the receiver works it out from wparam, so the two must agree, as
// instance_request sees to.
std::string encode_instance_message(const InstanceMessage& message) {
    std::string out;
    put_u32(out, message.wparam);
    put_u32(out, message.lparam);
    if (carries_token(message.wparam)) {
        put_u32(out, static_cast<std::uint32_t>(message.activation_token.size()));
        out += message.activation_token;
    } else if (message.wparam == instance_status_reply) {
        put_u32(out, static_cast<std::uint32_t>(message.status_text.size()));
        out += message.status_text;
    }
    return out;
}

// No value means that more bytes are needed to tell. With a token of 5 bytes, 11 bytes received
// give nothing and 12 give 17. The announced length is not held against a cap here.
std::optional<std::size_t> instance_message_length(std::string_view bytes) {
    if (bytes.size() < instance_message_size) return std::nullopt;
    if (!carries_text(get_u32(bytes))) return instance_message_size;
    if (bytes.size() < instance_message_size + 4) return std::nullopt;
    return instance_message_size + 4 + std::size_t{get_u32(bytes.substr(instance_message_size))};
}

// Takes exactly one whole message: a byte too few or too many gives nothing.
std::optional<InstanceMessage> decode_instance_message(std::string_view bytes) {
    const std::optional<std::size_t> length = instance_message_length(bytes);
    if (!length || *length != bytes.size()) return std::nullopt;
    const bool status = get_u32(bytes) == instance_status_reply;
    if (*length > (status ? max_status_reply_size : max_instance_message_size)) return std::nullopt;
    InstanceMessage message{get_u32(bytes.substr(0, 4)), get_u32(bytes.substr(4, 4))};
    if (status) {
        const std::string_view text = bytes.substr(instance_message_size + 4);
        // Unlike an unusable token, which is only dropped, bad text voids the whole message.
        if (!is_utf8(text)) return std::nullopt;
        message.status_text = std::string(text);
        return message;
    }
    message.verb = verb_of(message.wparam);
    if (carries_token(message.wparam)) {
        // What no desktop would make goes no further; the request itself stands.
        const std::string_view token = bytes.substr(instance_message_size + 4);
        if (usable_activation_token(token)) message.activation_token = std::string(token);
    }
    return message;
}

// Of two instances the older one stays: it comes forward and answers the newer one's request, and
// that answer ends the newer. An equal stamp marks the instance's own message.
InstanceAction instance_decide(std::uint32_t own_stamp, const InstanceMessage& message,
                               InstancePeer from) {
    // A status reply is for the start that asked, and neither ends nor
    // announces anyone.
    if (message.lparam == own_stamp || message.wparam == instance_status_reply)
        return InstanceAction::Ignore;
    if (message.wparam == instance_answer)
        return from == InstancePeer::Older ? InstanceAction::Terminate : InstanceAction::Ignore;
    return from == InstancePeer::Newer ? InstanceAction::ComeForwardAndAnswer
                                       : InstanceAction::Ignore;
}

std::string instance_channel_name(const std::string& guard_name) {
    return guard_name + "-QX_Only1Msg";
}

// True for "SingleInstance1" to "SingleInstance9"; "SingleInstance" and "SingleInstance10" do not
// match.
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
