// SPDX-License-Identifier: GPL-3.0-or-later
// The Wayland probe against a stand-in compositor on the other end of a
// socket pair: what it is sent, and what it makes of each answer.
#include "platform/linux/wayland_probe_linux.h"

#include <QTest>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

using Words = std::vector<std::uint32_t>;

Words message(std::uint32_t object, std::uint32_t opcode, Words args) {
    Words m{object, std::uint32_t((args.size() + 2) * 4) << 16 | opcode};
    m.insert(m.end(), args.begin(), args.end());
    return m;
}

Words global(std::uint32_t name, const std::string& interface, std::uint32_t version) {
    Words args{name, std::uint32_t(interface.size() + 1)};
    std::vector<char> text(interface.begin(), interface.end());
    text.resize((interface.size() + 4) / 4 * 4, '\0');
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t word;
        std::memcpy(&word, text.data() + i, 4);
        args.push_back(word);
    }
    args.push_back(version);
    return message(2, 0, args);
}

const Words done = message(3, 0, {7});

Words operator+(Words a, const Words& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

QByteArray bytes(const Words& words) {
    return QByteArray(reinterpret_cast<const char*>(words.data()), qsizetype(words.size() * 4));
}

} // namespace

class TestWaylandProbe : public QObject {
    Q_OBJECT

private slots:
    void answers_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("split");
        QTest::addColumn<std::optional<bool>>("offered");
        const Words decorations = global(5, "zxdg_decoration_manager_v1", 1);
        const Words others = global(1, "wl_compositor", 5) + global(2, "xdg_wm_base", 4);
        QTest::newRow("offered") << bytes(others + decorations + done) << false
                                 << std::optional<bool>(true);
        QTest::newRow("offered, a byte at a time")
            << bytes(others + decorations + done) << true << std::optional<bool>(true);
        QTest::newRow("not offered") << bytes(others + done) << false << std::optional<bool>(false);
        QTest::newRow("offered after the sync's answer")
            << bytes(others + done + decorations) << false << std::optional<bool>(false);
        QTest::newRow("a longer name") << bytes(global(9, "zxdg_decoration_manager_v10", 1) + done)
                                       << false << std::optional<bool>(false);
        QTest::newRow("an error") << bytes(message(1, 0, {2, 0, 0}) + done) << false
                                  << std::optional<bool>();
        Words unterminated = decorations;
        unterminated[10] = 0x41414141; // the name's last word, its zero gone
        QTest::newRow("a name without its end")
            << bytes(unterminated + done) << false << std::optional<bool>();
        Words too_long = decorations;
        too_long[3] = 4000; // the name's length, past the message
        QTest::newRow("a name longer than its message")
            << bytes(too_long + done) << false << std::optional<bool>();
        QTest::newRow("a size not of whole words")
            << bytes(Words{2, (10u << 16) | 0, 0} + done) << false << std::optional<bool>();
        QTest::newRow("closed before the sync's answer")
            << bytes(others) << false << std::optional<bool>();
    }

    void answers() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, split);
        QFETCH(std::optional<bool>, offered);
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        std::thread compositor([&] {
            // The two requests: get_registry with id 2, then sync with id 3.
            std::uint32_t asked[6] = {};
            std::size_t got = 0;
            while (got < sizeof asked) {
                const ssize_t n =
                    ::read(pair[1], reinterpret_cast<char*>(asked) + got, sizeof asked - got);
                if (n <= 0) break;
                got += std::size_t(n);
            }
            if (got == sizeof asked && asked[0] == 1 && asked[1] == ((12u << 16) | 1) &&
                asked[2] == 2 && asked[3] == 1 && asked[4] == ((12u << 16) | 0) && asked[5] == 3) {
                for (qsizetype at = 0; at < answer.size();) {
                    const qsizetype chunk = split ? 1 : answer.size();
                    if (::write(pair[1], answer.constData() + at, std::size_t(chunk)) != chunk)
                        break;
                    at += chunk;
                }
            }
            ::close(pair[1]);
        });
        const std::optional<bool> result =
            bkt::wayland_offers(pair[0], "zxdg_decoration_manager_v1", 5000);
        compositor.join();
        ::close(pair[0]);
        QCOMPARE(result, offered);
    }

    // A compositor that takes the requests and never answers holds nothing up
    // past the time given.
    void silent_compositor() {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        QCOMPARE(bkt::wayland_offers(pair[0], "zxdg_decoration_manager_v1", 200),
                 std::optional<bool>());
        ::close(pair[0]);
        ::close(pair[1]);
    }

    // A socket handed over for Qt is left to it; no display, nothing to ask.
    void nothing_to_ask() {
        qputenv("WAYLAND_SOCKET", "3");
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        QCOMPARE(bkt::connect_to_wayland(), -1);
        qunsetenv("WAYLAND_SOCKET");
        qunsetenv("WAYLAND_DISPLAY");
        QCOMPARE(bkt::connect_to_wayland(), -1);
    }
};

QTEST_GUILESS_MAIN(TestWaylandProbe)
#include "test_wayland_probe_linux.moc"
