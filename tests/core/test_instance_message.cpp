// SPDX-License-Identifier: GPL-3.0-or-later
#include "check.h"
#include "core/instance_message.h"

#include <string>

using bkt::InstanceAction;
using bkt::InstanceMessage;
using bkt::InstancePeer;

TEST_CASE(message_is_eight_little_endian_bytes) {
    const std::string bytes = bkt::encode_instance_message({1, 0x12345678});
    CHECK_EQ(bytes, std::string("\x01\x00\x00\x00\x78\x56\x34\x12", 8));
    struct Row {
        const char* what;
        std::string bytes;
        bool valid;
        InstanceMessage message;
    } rows[] = {
        {"answer", bytes, true, {1, 0x12345678}},
        {"announcement, high stamp",
         std::string("\0\0\0\0\xff\xff\xff\xff", 8),
         true,
         {0, 0xFFFFFFFF}},
        {"odd wParam", std::string("\x07\x00\x00\x80\x01\x00\x00\x00", 8), true, {0x80000007, 1}},
        {"empty", "", false, {}},
        {"short", bytes.substr(0, 7), false, {}},
        {"long", bytes + "x", false, {}},
        {"text", "hello, world, this is not ours\n", false, {}},
    };
    for (const Row& r : rows) {
        const auto decoded = bkt::decode_instance_message(r.bytes);
        CHECK_ROW(r.what, decoded.has_value() == r.valid);
        if (decoded && r.valid) CHECK_ROW(r.what, *decoded == r.message);
    }
    for (const InstanceMessage& m :
         {InstanceMessage{0, 0}, InstanceMessage{1, 4000000000u}, InstanceMessage{0xFFFFFFFF, 123}})
        CHECK(bkt::decode_instance_message(bkt::encode_instance_message(m)) == m);
}

TEST_CASE(stamp_is_the_millisecond_clock_cut_to_32_bits) {
    using std::chrono::milliseconds;
    CHECK_EQ(bkt::instance_time_stamp(milliseconds(1234)), 1234u);
    CHECK_EQ(bkt::instance_time_stamp(milliseconds(0x100000000LL + 5)), 5u);
}

TEST_CASE(decisions) {
    const std::uint32_t own = 5000;
    struct Row {
        const char* what;
        InstanceMessage message;
        InstancePeer from;
        InstanceAction action;
    } rows[] = {
        {"own announcement", {0, own}, InstancePeer::Newer, InstanceAction::Ignore},
        {"own answer", {1, own}, InstancePeer::Older, InstanceAction::Ignore},
        {"answer of the older one", {1, 4999}, InstancePeer::Older, InstanceAction::Terminate},
        {"announcement of a newer one",
         {0, 5001},
         InstancePeer::Newer,
         InstanceAction::ComeForwardAndAnswer},
        {"wParam 2 is an announcement",
         {2, 5001},
         InstancePeer::Newer,
         InstanceAction::ComeForwardAndAnswer},
        {"wParam 0xFFFFFFFF is an announcement",
         {0xFFFFFFFF, 1},
         InstancePeer::Newer,
         InstanceAction::ComeForwardAndAnswer},
        {"stamp 0 is a stamp like any other",
         {0, 0},
         InstancePeer::Newer,
         InstanceAction::ComeForwardAndAnswer},
        // Only the older instance can end this one; only newer ones announce.
        {"answer from a newer one", {1, 5001}, InstancePeer::Newer, InstanceAction::Ignore},
        {"announcement from the older one", {0, 4999}, InstancePeer::Older, InstanceAction::Ignore},
    };
    for (const Row& r : rows)
        CHECK_ROW(r.what, bkt::instance_decide(own, r.message, r.from) == r.action);
}

TEST_CASE(channel_name_follows_the_guard_name) {
    CHECK_EQ(bkt::instance_channel_name("singleins"), std::string("singleins-QX_Only1Msg"));
}

TEST_CASE(designer_default_names) {
    for (char digit = '1'; digit <= '9'; ++digit) {
        const std::string name = std::string("SingleInstance") + digit;
        CHECK_ROW(name, bkt::is_designer_default_name(name));
    }
    for (const char* name : {"SingleInstance", "SingleInstance0", "SingleInstance10",
                             "SingleInstance11", "singleinstance1", "SINGLEINSTANCE1",
                             "SingleInstanceX", "XSingleInstance1", "singleins", "1", ""})
        CHECK_ROW(name, !bkt::is_designer_default_name(name));
}

TEST_CASE(error_messages) {
    CHECK_EQ(bkt::wrong_name_message("SingleInstance3"),
             std::string("The NAME property of SingleInstance3 must be set to an unique "
                         "identifier (different from the standard name \"SingleInstance3\")"));
    CHECK_EQ(std::string(bkt::wrong_owner_message),
             std::string("Owner of TSingleInstance should be Application's main form"));
}
