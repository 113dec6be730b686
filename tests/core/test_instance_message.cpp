// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/instance_message.h"
#include "core_test.h"

#include <optional>
#include <string>

using bkt::InstanceAction;
using bkt::InstanceMessage;
using bkt::InstancePeer;

// Column types have to be known to Qt's meta type system before addColumn and QFETCH can carry
// them, so each type used in a table below that Qt does not know is declared here.
Q_DECLARE_METATYPE(InstanceMessage)
Q_DECLARE_METATYPE(InstancePeer)
Q_DECLARE_METATYPE(InstanceAction)
Q_DECLARE_METATYPE(std::optional<std::size_t>)

namespace {

// The length has to be given, because the text contains NUL bytes and would otherwise end after
// the first byte. Read lowest byte first it holds the words 1 and 0x12345678.
const std::string answer_bytes("\x01\x00\x00\x00\x78\x56\x34\x12", 8);

} // namespace

class TestInstanceMessage : public QObject {
    Q_OBJECT

private slots:
    void message_is_eight_little_endian_bytes() {
        QCOMPARE(bkt::encode_instance_message({1, 0x12345678}), answer_bytes);
    }

    // Without a token or a status text a message is exactly eight bytes, so seven and nine are
    // both refused. In "odd wParam" the bytes 07 00 00 80 give 0x80000007: an unknown first word
    // is kept as it came and is no reason to refuse the message.
    void decode_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<InstanceMessage>("message");
        QTest::newRow("answer") << answer_bytes << true << InstanceMessage{1, 0x12345678};
        QTest::newRow("announcement, high stamp")
            << std::string("\0\0\0\0\xff\xff\xff\xff", 8) << true << InstanceMessage{0, 0xFFFFFFFF};
        QTest::newRow("odd wParam") << std::string("\x07\x00\x00\x80\x01\x00\x00\x00", 8) << true
                                    << InstanceMessage{0x80000007, 1};
        QTest::newRow("empty") << std::string() << false << InstanceMessage{};
        QTest::newRow("short") << answer_bytes.substr(0, 7) << false << InstanceMessage{};
        QTest::newRow("long") << answer_bytes + "x" << false << InstanceMessage{};
        QTest::newRow("text") << std::string("hello, world, this is not ours\n") << false
                              << InstanceMessage{};
    }
    void decode() {
        QFETCH(std::string, bytes);
        QFETCH(bool, valid);
        QFETCH(InstanceMessage, message);
        const auto decoded = bkt::decode_instance_message(bytes);
        QCOMPARE(decoded.has_value(), valid);
        // For refused rows the message column is just a filler and is not compared. The check of
        // `decoded` also keeps an empty optional from being dereferenced.
        if (decoded && valid) QVERIFY(*decoded == message);
    }

    void round_trip_data() {
        QTest::addColumn<InstanceMessage>("message");
        QTest::newRow("zero") << InstanceMessage{0, 0};
        // A stamp above 2^31 shows that the word is handled as unsigned all the way.
        QTest::newRow("answer, large stamp") << InstanceMessage{1, 4000000000u};
        QTest::newRow("all ones wParam") << InstanceMessage{0xFFFFFFFF, 123};
    }
    void round_trip() {
        QFETCH(InstanceMessage, message);
        QVERIFY(bkt::decode_instance_message(bkt::encode_instance_message(message)) == message);
    }

    // A request without a token takes eight bytes. A token adds four bytes for its length and then
    // its own, so "tok-1" makes 12 + 5 = 17 and "abc" makes 15.
    void requests_round_trip_data() {
        QTest::addColumn<InstanceMessage>("message");
        QTest::addColumn<std::size_t>("size");
        using V = bkt::InstanceVerb;
        QTest::newRow("plain start") << bkt::instance_request(V::Announce, 9) << std::size_t{8};
        QTest::newRow("programs") << bkt::instance_request(V::Programs, 9) << std::size_t{8};
        QTest::newRow("run now") << bkt::instance_request(V::RunNow, 9) << std::size_t{8};
        QTest::newRow("quit") << bkt::instance_request(V::Quit, 9) << std::size_t{8};
        QTest::newRow("start with a token")
            << bkt::instance_request(V::Announce, 9, "tok-1") << std::size_t{17};
        QTest::newRow("verb with a token")
            << bkt::instance_request(V::Programs, 9, "abc") << std::size_t{15};
        const std::string longest(bkt::max_usable_activation_token, 't');
        QTest::newRow("longest token") << bkt::instance_request(V::Announce, 9, longest)
                                       << 12 + bkt::max_usable_activation_token;
    }
    void requests_round_trip() {
        QFETCH(InstanceMessage, message);
        QFETCH(std::size_t, size);
        const std::string bytes = bkt::encode_instance_message(message);
        QCOMPARE(bytes.size(), size);
        // The length worked out from the bytes has to agree with what the encoder produced, since
        // a receiver relies on it to know when a message is complete.
        QCOMPARE(bkt::instance_message_length(bytes), std::optional<std::size_t>(size));
        QVERIFY(bkt::decode_instance_message(bytes) == message);
        // Every request is an announcement to an instance that knows no verbs.
        QCOMPARE(bkt::instance_decide(5000, message, InstancePeer::Newer),
                 InstanceAction::ComeForwardAndAnswer);
    }

    // A start without a verb or token must look just like the two plain words 0 and stamp, so that
    // an instance that knows neither still understands it.
    void plain_start_is_the_old_announcement() {
        QCOMPARE(
            bkt::encode_instance_message(bkt::instance_request(bkt::InstanceVerb::Announce, 7)),
            std::string("\0\0\0\0\x07\0\0\0", 8));
    }

    // Only a token the desktop could have made is passed on: the sender
    // leaves any other out, and so does the receiver of a crafted message;
    // the request goes through either way.
    void unusable_tokens_are_left_out_data() {
        // 256 bytes is already too long for a token. The NUL row needs its explicit length of 5,
        // or the string would stop after "ab" and be a usable token.
        QTest::addColumn<std::string>("token");
        QTest::newRow("256 bytes") << std::string(256, 't');
        QTest::newRow("4096 bytes") << std::string(4096, 't');
        QTest::newRow("a NUL") << std::string("ab\0cd", 5);
        QTest::newRow("not ASCII") << std::string("tok\xc3\xa9n");
        QTest::newRow("a control byte") << std::string("tok\x1b[2J");
    }
    void unusable_tokens_are_left_out() {
        QFETCH(std::string, token);
        // First the sending side: the token is dropped when the request is built, so the encoded
        // form falls back to the eight bytes of a plain verb.
        const auto message = bkt::instance_request(bkt::InstanceVerb::Quit, 1, token);
        QVERIFY(message.activation_token.empty());
        QCOMPARE(bkt::encode_instance_message(message).size(), std::size_t{8});
        // Then the receiving side, built by hand because the encoder would not produce it. The
        // lowest byte of the first word is the verb, here 3 for Quit, and the other three say that
        // a length and a token follow.
        std::string crafted("\x03\x54\x4b\x42\x01\0\0\0", 8);
        // Appends the token's length as four bytes, lowest first: 256 becomes 00 01 00 00.
        for (int i = 0; i < 4; ++i)
            crafted.push_back(static_cast<char>((token.size() >> (8 * i)) & 0xff));
        crafted += token;
        const auto received = bkt::decode_instance_message(crafted);
        // The message as a whole is accepted and keeps its verb; just the token is dropped. A
        // failed QVERIFY leaves the function, so the lines below can use the value.
        QVERIFY(received);
        QCOMPARE(received->verb, bkt::InstanceVerb::Quit);
        QVERIFY(received->activation_token.empty());
    }

    void unknown_verb_is_an_announcement_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::newRow("verb 7") << std::string("\x07\x56\x4b\x42\x01\0\0\0", 8);
        // 13 bytes: the two words, the length 1 and the token "x". An unknown verb is accepted
        // with a token as well as without one.
        QTest::newRow("verb 255 with a token")
            << std::string("\xff\x54\x4b\x42\x01\0\0\0\x01\0\0\0x", 13);
    }
    void unknown_verb_is_an_announcement() {
        QFETCH(std::string, bytes);
        const auto message = bkt::decode_instance_message(bytes);
        QVERIFY(message);
        // A verb this instance does not know is read as a plain start, so a request from an
        // instance with more verbs still brings this one forward.
        QCOMPARE(message->verb, bkt::InstanceVerb::Announce);
        QCOMPARE(bkt::instance_decide(5000, *message, InstancePeer::Newer),
                 InstanceAction::ComeForwardAndAnswer);
    }

    // No length is given until enough bytes are there to be sure: eight for a plain message,
    // twelve when the first word announces a token. With eight bytes and half of the length field
    // the answer is still empty; with the field complete, a token of five gives 12 + 5 = 17 before
    // any of its bytes have come.
    void message_length_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<std::optional<std::size_t>>("length");
        const std::string token_head("\x00\x54\x4b\x42\x01\0\0\0", 8);
        QTest::newRow("nothing yet") << std::string() << std::optional<std::size_t>();
        QTest::newRow("half a header") << token_head.substr(0, 5) << std::optional<std::size_t>();
        QTest::newRow("plain header") << answer_bytes << std::optional<std::size_t>(8);
        QTest::newRow("token header, no length yet")
            << token_head + std::string("\x05\0", 2) << std::optional<std::size_t>();
        QTest::newRow("token of five")
            << token_head + std::string("\x05\0\0\0", 4) << std::optional<std::size_t>(17);
        // The bytes 00 00 00 40 say 0x40000000. The length is reported as claimed, without a cap,
        // so a receiver has to compare it with its own limit before it waits for or stores that
        // much.
        QTest::newRow("token longer than any") << token_head + std::string("\0\0\0\x40", 4)
                                               << std::optional<std::size_t>(12 + 0x40000000u);
    }
    void message_length() {
        QFETCH(std::string, bytes);
        QFETCH(std::optional<std::size_t>, length);
        QCOMPARE(bkt::instance_message_length(bytes), length);
        // Only whole messages decode, and never one past the cap.
        if (!length || *length != bytes.size()) QVERIFY(!bkt::decode_instance_message(bytes));
    }

    // The running instance's reply to --status: a length-prefixed UTF-8 text
    // that only that kind of message may carry past the requests' cap, and
    // that never ends or announces anyone.
    void status_reply_round_trip_data() {
        QTest::addColumn<std::string>("text");
        // Sizes count bytes, not characters: the quotation marks in the second row take three
        // bytes each in UTF-8.
        QTest::newRow("empty") << std::string();
        QTest::newRow("lines") << std::string("Bokarti v1\nnincs kapcsolat\n00:00:01 ! „x”\n");
        QTest::newRow("longest") << std::string(bkt::max_status_text, 'a');
    }
    void status_reply_round_trip() {
        QFETCH(std::string, text);
        const InstanceMessage reply = bkt::instance_status(77, text);
        const std::string bytes = bkt::encode_instance_message(reply);
        QCOMPARE(bytes.size(), 12 + text.size());
        QCOMPARE(bkt::instance_message_length(bytes), std::optional<std::size_t>(bytes.size()));
        const auto decoded = bkt::decode_instance_message(bytes);
        QVERIFY(decoded);
        QCOMPARE(decoded->status_text, text);
        // The verb of a reply reads as Announce, so the verb alone does not tell a reply from a
        // start. The decision below still has to ignore it, from an older and from a newer
        // instance alike.
        QCOMPARE(decoded->verb, bkt::InstanceVerb::Announce);
        for (const InstancePeer from : {InstancePeer::Older, InstancePeer::Newer})
            QCOMPARE(bkt::instance_decide(5000, *decoded, from), InstanceAction::Ignore);
    }
    void status_reply_refused_data() {
        QTest::addColumn<std::string>("bytes");
        std::string head("\x53\x52\x4b\x42\x01\0\0\0", 8);
        // Builds a header that claims a text of n bytes, lowest byte first, whatever is put after
        // it; 5 becomes 05 00 00 00.
        auto with_length = [&](std::uint32_t n) {
            std::string out = head;
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
            return out;
        };
        // The text is there in full, so its length is the one thing wrong with this message.
        QTest::newRow("past the cap")
            << with_length(bkt::max_status_text + 1) + std::string(bkt::max_status_text + 1, 'a');
        // 0xC3 opens a two-byte sequence, but 0x28 cannot continue one.
        QTest::newRow("not UTF-8") << with_length(2) + "\xc3\x28";
        // The claimed length has to match exactly: "abcd" is refused both when 5 bytes are
        // announced and, in the next row, when 3 are.
        QTest::newRow("shorter than said") << with_length(5) + "abcd";
        QTest::newRow("longer than said") << with_length(3) + "abcd";
    }
    void status_reply_refused() {
        QFETCH(std::string, bytes);
        QVERIFY(!bkt::decode_instance_message(bytes));
    }
    void status_request_is_eight_bytes() {
        const InstanceMessage asked = bkt::instance_request(bkt::InstanceVerb::Status, 9);
        const std::string bytes = bkt::encode_instance_message(asked);
        // The verb, 4, is in the lowest byte of the first word, followed by three marker bytes and
        // then the stamp 9. A status request goes out without a token.
        QCOMPARE(bytes, std::string("\x04\x56\x4b\x42\x09\0\0\0", 8));
        QCOMPARE(bkt::decode_instance_message(bytes)->verb, bkt::InstanceVerb::Status);
    }

    void stamp_is_the_millisecond_clock_cut_to_32_bits() {
        using std::chrono::milliseconds;
        QCOMPARE(bkt::instance_time_stamp(milliseconds(1234)), 1234u);
        // 2^32 + 5 ms comes out as 5: the upper bits are dropped, so the stamp starts over about
        // every 49.7 days. A smaller stamp therefore does not prove an older instance.
        QCOMPARE(bkt::instance_time_stamp(milliseconds(0x100000000LL + 5)), 5u);
    }

    void decisions_data() {
        QTest::addColumn<InstanceMessage>("message");
        QTest::addColumn<InstancePeer>("from");
        QTest::addColumn<InstanceAction>("action");
        // Has to stay the same as the 5000 that `decisions` passes as this instance's own stamp;
        // otherwise the "own" rows would no longer test a message coming back to its sender.
        const std::uint32_t own = 5000;
        QTest::newRow("own announcement")
            << InstanceMessage{0, own} << InstancePeer::Newer << InstanceAction::Ignore;
        QTest::newRow("own answer")
            << InstanceMessage{1, own} << InstancePeer::Older << InstanceAction::Ignore;
        // Of these rows, this alone ends the instance: the first word is 1, the stamp is not its
        // own, and the sender is the older one.
        QTest::newRow("answer of the older one")
            << InstanceMessage{1, 4999} << InstancePeer::Older << InstanceAction::Terminate;
        QTest::newRow("announcement of a newer one")
            << InstanceMessage{0, 5001} << InstancePeer::Newer
            << InstanceAction::ComeForwardAndAnswer;
        QTest::newRow("wParam 2 is an announcement")
            << InstanceMessage{2, 5001} << InstancePeer::Newer
            << InstanceAction::ComeForwardAndAnswer;
        QTest::newRow("wParam 0xFFFFFFFF is an announcement")
            << InstanceMessage{0xFFFFFFFF, 1} << InstancePeer::Newer
            << InstanceAction::ComeForwardAndAnswer;
        // The stamp is smaller than 5000, yet the sender counts as newer. Who is older comes from
        // `from`; the stamp serves to recognise one's own messages.
        QTest::newRow("stamp 0 is a stamp like any other")
            << InstanceMessage{0, 0} << InstancePeer::Newer << InstanceAction::ComeForwardAndAnswer;
        // Only the older instance can end this one; only newer ones announce.
        QTest::newRow("answer from a newer one")
            << InstanceMessage{1, 5001} << InstancePeer::Newer << InstanceAction::Ignore;
        QTest::newRow("announcement from the older one")
            << InstanceMessage{0, 4999} << InstancePeer::Older << InstanceAction::Ignore;
    }
    void decisions() {
        QFETCH(InstanceMessage, message);
        QFETCH(InstancePeer, from);
        QFETCH(InstanceAction, action);
        QCOMPARE(bkt::instance_decide(5000, message, from), action);
    }

    void channel_name_follows_the_guard_name() {
        // The channel name is the guard name with a fixed suffix. Two instances must arrive at the
        // same name to find each other, so a changed suffix would cut off the ones still running
        // with the old one.
        QCOMPARE(bkt::instance_channel_name("singleins"), std::string("singleins-QX_Only1Msg"));
    }

    void designer_default_names_data() {
        QTest::addColumn<std::string>("name");
        QTest::addColumn<bool>("is_default");
        // A default name is "SingleInstance" and a single digit from 1 to 9. The rows below show
        // what is not: no digit, 0, two digits, other letter case, or something in front.
        for (char digit = '1'; digit <= '9'; ++digit) {
            const std::string name = std::string("SingleInstance") + digit;
            // newRow copies the row name, so the local string may go out of scope after this.
            QTest::newRow(name.c_str()) << name << true;
        }
        for (const char* name : {"SingleInstance", "SingleInstance0", "SingleInstance10",
                                 "SingleInstance11", "singleinstance1", "SINGLEINSTANCE1",
                                 "SingleInstanceX", "XSingleInstance1", "singleins", "1", ""})
            QTest::addRow("'%s'", name) << std::string(name) << false;
    }
    void designer_default_names() {
        QFETCH(std::string, name);
        QFETCH(bool, is_default);
        QCOMPARE(bkt::is_designer_default_name(name), is_default);
    }

    void error_messages() {
        // The name is put into the text twice, the second time in quotation marks.
        QCOMPARE(bkt::wrong_name_message("SingleInstance3"),
                 std::string("The NAME property of SingleInstance3 must be set to an unique "
                             "identifier (different from the standard name \"SingleInstance3\")"));
        QCOMPARE(std::string(bkt::wrong_owner_message),
                 std::string("Owner of TSingleInstance should be Application's main form"));
    }
};

QTEST_APPLESS_MAIN(TestInstanceMessage)
#include "test_instance_message.moc"
