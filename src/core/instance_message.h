// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance exchange: an announcement (0) or an answer (1) carrying
// the sender's 32-bit millisecond stamp, and what a receiving guard does with it.
// An announcement may also ask the running instance for something (a verb of
// the command line) and carry the desktop's activation token; an instance that
// does not know a verb takes the message for the plain announcement it is.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace bkt {

constexpr std::uint32_t instance_announcement = 0;
constexpr std::uint32_t instance_answer = 1;
constexpr std::size_t instance_message_size = 8;
// The longest activation token a message may carry.
constexpr std::size_t max_activation_token = 4096;
constexpr std::size_t max_instance_message_size = instance_message_size + 4 + max_activation_token;
// The longest token handed to the desktop: theirs are far shorter, and a
// Wayland request has room for no more than a few kilobytes.
constexpr std::size_t max_usable_activation_token = 255;

// A token the desktop may be given: 1 to 255 printable ASCII bytes.
bool usable_activation_token(std::string_view token);

// What a newer start asks of the running instance besides coming forward.
// Status asks for what the running instance saw and did, in a status reply
// that comes before the answer; it does not bring a window forward.
enum class InstanceVerb : std::uint8_t {
    Announce = 0,
    Programs = 1,
    RunNow = 2,
    Quit = 3,
    Status = 4
};

// The wParam of a status reply: the stamp, then a UTF-8 text of at most
// max_status_text bytes, with its length before it like a token's. Only a
// running instance sends one, and only to a start that asked for it.
constexpr std::uint32_t instance_status_reply = 0x424B5253;
constexpr std::size_t max_status_text = 256 * 1024;
constexpr std::size_t max_status_reply_size = instance_message_size + 4 + max_status_text;

struct InstanceMessage {
    InstanceMessage() = default;
    InstanceMessage(std::uint32_t w, std::uint32_t l, InstanceVerb v = InstanceVerb::Announce,
                    std::string token = {})
        : wparam(w), lparam(l), verb(v), activation_token(std::move(token)) {}

    std::uint32_t wparam = 0;
    std::uint32_t lparam = 0;
    InstanceVerb verb = InstanceVerb::Announce;
    std::string activation_token;
    std::string status_text; // of a status reply
    bool operator==(const InstanceMessage&) const = default;
};

InstanceMessage instance_status(std::uint32_t stamp, std::string text);

// An announcement that carries a verb or a token. Its wParam lies in a range
// of its own (neither 0 nor 1), so an instance that knows no verbs treats it
// as an announcement.
InstanceMessage instance_request(InstanceVerb verb, std::uint32_t stamp,
                                 std::string activation_token = {});

// Eight bytes, little-endian wParam then lParam; a message with a token goes
// on with the token's length (4 bytes, little-endian) and the token. A plain
// announcement, a verb without a token and an answer are eight bytes, as
// instances that know no verbs expect.
std::string encode_instance_message(const InstanceMessage& message);
// Exactly one whole message, or nothing of ours.
std::optional<InstanceMessage> decode_instance_message(std::string_view bytes);
// How long the message that `bytes` begins with is: none while too few bytes
// have come to tell. A length over max_instance_message_size is not ours,
// but for a status reply's, up to max_status_reply_size.
std::optional<std::size_t> instance_message_length(std::string_view bytes);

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
    // Hands over, before this instance ends, the messages of newer instances
    // that have arrived but were not read yet, so that each is answered.
    virtual void deliver_waiting() {}
    // While a newer instance's message is being received: sends to that one
    // alone where the channel can; elsewhere to all, as post does.
    virtual void reply(const InstanceMessage& message) { post(message); }
    // Whether a status reply's text reaches the asker.
    virtual bool carries_status() const { return false; }
    // An instance that joined: true while it is connected to the older one, or
    // still trying to reach it, and so may yet be told to end.
    virtual bool waiting_for_older() const { return false; }
    // Checks that the channel is still this instance's: its lock and socket in
    // place, or a channel left free taken. After tended_by_owner() the owner
    // calls tend() about once a second from a timer it has anyway, so the
    // program wakes once a second at rest; until then the channel keeps a
    // timer of its own where it needs one.
    virtual void tended_by_owner() {}
    virtual void tend() {}
    // Called when an instance that joined stands alone: it holds the channel
    // now, or has given up reaching the older one.
    void on_alone(std::function<void()> alone) { FAlone = std::move(alone); }

protected:
    void report_alone() {
        if (FAlone) FAlone();
    }

private:
    std::function<void()> FAlone;
};

} // namespace bkt
