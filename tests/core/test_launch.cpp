// SPDX-License-Identifier: GPL-3.0-or-later
// How parameters become arguments, what counts as a web or mail link (byte
// rules that must agree with Qt's own splitting wherever the text is plain
// ASCII), and which connections an entry's link pattern takes in.
#include "core/launch.h"

#include <QProcess>
#include <QTest>

using Bytes = QList<QByteArray>;

namespace {

// Copies by length and without decoding, so bytes above 127 reach the comparison unchanged.
Bytes from_std(const std::vector<std::string>& words) {
    Bytes out;
    for (const std::string& w : words)
        out << QByteArray::fromStdString(w);
    return out;
}

// Tells whether a text may also be checked against Qt's splitter. The cast matters where char is
// signed: 0xE1 would be negative there and pass as ASCII. An empty text counts as ASCII.
bool ascii(const QByteArray& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Builds one table entry whose parameters come from its name, so "a" gets "--a" and a step can be
// traced back to its entry. The delay is stored as given, which lets out-of-range values reach the
// planner.
ARRAY_RUN_PRGS_TYPE entry(const char* name, bool run, bool on_disconnect, const char* link,
                          int delay, const char* path = "/bin/x") {
    ARRAY_RUN_PRGS_TYPE e{name, path, std::string("--") + name, "", run};
    e.on_disconnect = on_disconnect;
    e.link = link;
    e.delay_s = delay;
    return e;
}

// One of each: tick, on disconnect, link pattern, delay.
bkt::ProgramTable plan_table() {
    // The order of the entries matters, because the expected strings list the steps in table
    // order. The two entries without a path are ticked and set for disconnect, yet they appear in
    // no expected list, neither as started nor as skipped.
    bkt::ProgramTable t;
    for (const auto& e : {
             entry("tick", true, false, "", 5),
             entry("tick-ppp", true, false, "ppp", 10),
             entry("tick-wwan0", true, false, "wwan0", 0),
             entry("down", false, true, "", 20),
             entry("down-ppp*", false, true, "ppp*", 3600),
             entry("both-wwan", true, true, "wwan", 7),
             entry("neither", false, false, "", 9),
             entry("neither-zzz", false, false, "zzz", 9),
             entry("no file", true, true, "", 1, ""),
             entry("no file-zzz", true, true, "zzz", 1, ""),
             entry("long delay", true, true, "", 99999),
             entry("negative delay", true, true, "", -3),
         })
        t.append(e);
    return t;
}

// The steps as "name@delay" each.
QByteArray show(const std::vector<bkt::LaunchStep>& steps) {
    // A blank goes before each step but the first, as in "tick@5 tick-ppp@10". An empty plan gives
    // an empty text.
    QByteArray out;
    for (const bkt::LaunchStep& s : steps)
        out += (out.isEmpty() ? "" : " ") + QByteArray::fromStdString(s.name) + "@" +
               QByteArray::number(s.delay_s);
    return out;
}

} // namespace

// Needed before the reason can be a column type in addColumn and be read back with QFETCH.
Q_DECLARE_METATYPE(bkt::LaunchReason)

class TestLaunch : public QObject {
    Q_OBJECT

private slots:
    void split_parameters_data() {
        QTest::addColumn<QByteArray>("comm");
        QTest::addColumn<Bytes>("words");
        QTest::newRow("empty") << QByteArray() << Bytes{};
        QTest::newRow("only blanks") << QByteArray(" \t\r\n\v\f ") << Bytes{};
        QTest::newRow("blanks and tabs") << QByteArray(" a\tb  \t c ") << Bytes{"a", "b", "c"};
        // Quotes in the middle of a word join its pieces instead of ending it: c, then "d e", then
        // f become the single word "cd ef".
        QTest::newRow("quotes group") << QByteArray("\"a b\" c\"d e\"f") << Bytes{"a b", "cd ef"};
        QTest::newRow("quoted line break") << QByteArray("\"x\ny\" z") << Bytes{"x\ny", "z"};
        // An empty pair adds no word, so an empty argument cannot be written this way.
        QTest::newRow("a pair is nothing") << QByteArray("a \"\" b \"\"") << Bytes{"a", "b"};
        QTest::newRow("three are one literal quote")
            << QByteArray("\"\"\"q\"\"\" a\"\"\"b") << Bytes{"\"q\"", "a\"b"};
        // The first three quotes give one literal quote. The fourth opens a quoted stretch that is
        // not closed, so the blank stays and the result is one word.
        QTest::newRow("four: a literal, then a quote opens")
            << QByteArray("\"\"\"\" q") << Bytes{"\" q"};
        QTest::newRow("six: two literals") << QByteArray("\"\"\"\"\"\"") << Bytes{"\"\""};
        QTest::newRow("unclosed quote runs to the end")
            << QByteArray("a \"b c") << Bytes{"a", "b c"};
        // The backslash does not escape the quote after it. It stays in the word while the quote
        // still opens a group, which gives \c d as one word.
        QTest::newRow("backslash and single quotes are plain")
            << QByteArray("'a b' \\\"c d\"") << Bytes{"'a", "b'", "\\c d"};
        QTest::newRow("shell characters are plain")
            << QByteArray("$(x) `y` ~ * ;|&") << Bytes{"$(x)", "`y`", "~", "*", ";|&"};
        QTest::newRow("Latin-2 bytes kept")
            << QByteArray("\xe1rv\xedz \"t\xfbr\xf5 x\"") << Bytes{"\xe1rv\xedz", "t\xfbr\xf5 x"};
        // 0x85 and 0xA0 are spaces in Latin-1 and Unicode, but here they must stay inside their
        // words. The literals are cut in pieces because a hex escape takes in every hex digit that
        // follows, so "\x85" and "b" cannot stand together.
        QTest::newRow("bytes 0x85 and 0xa0 are no blanks") << QByteArray("a\x85"
                                                                         "b c\xa0"
                                                                         "d e\xc2\xa0"
                                                                         "f")
                                                           << Bytes{"a\x85"
                                                                    "b",
                                                                    "c\xa0"
                                                                    "d",
                                                                    "e\xc2\xa0"
                                                                    "f"};
    }

    void split_parameters() {
        QFETCH(QByteArray, comm);
        QFETCH(Bytes, words);
        QCOMPARE(from_std(bkt::split_parameters(comm.toStdString())), words);
        // Qt splits on Unicode spaces and would break words at 0x85 or 0xA0, so it is asked only
        // about ASCII text, which also survives the Latin-1 conversions unchanged. Its answer is
        // held against the same expected words, which keeps the table itself in step with Qt.
        if (ascii(comm)) {
            Bytes qt;
            for (const QString& w : QProcess::splitCommand(QString::fromLatin1(comm)))
                qt << w.toLatin1();
            QCOMPARE(qt, words);
        }
    }

    // A link needs a scheme before its colon that starts with a letter and is longer than one
    // letter; plus, dot and dash may follow inside it. Anything else counts as a program path.
    void looks_like_url_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("url");
        QTest::newRow("web") << QByteArray("https://example.org/") << true;
        QTest::newRow("mail") << QByteArray("mailto:a@example.org") << true;
        QTest::newRow("scheme with plus, dot, dash") << QByteArray("svn+ssh.x-y://h") << true;
        QTest::newRow("one letter: a drive, not a scheme") << QByteArray("c:/x") << false;
        QTest::newRow("absolute path") << QByteArray("/usr/bin/x") << false;
        QTest::newRow("name with a colon after a slash") << QByteArray("./a:b") << false;
        QTest::newRow("starts with a digit") << QByteArray("1ab:x") << false;
        QTest::newRow("no colon") << QByteArray("program") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void looks_like_url() {
        QFETCH(QByteArray, path);
        QFETCH(bool, url);
        QCOMPARE(bkt::looks_like_url(path.toStdString()), url);
    }

    // Each row plans the whole of plan_table() for one reason and one link. "started" holds the
    // steps as show() writes them, "skipped" the names that only their link pattern kept out.
    void launch_plan_data() {
        QTest::addColumn<bkt::LaunchReason>("reason");
        QTest::addColumn<QByteArray>("interface");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("started");
        QTest::addColumn<Bytes>("skipped");
        using R = bkt::LaunchReason;
        // Running now ignores both link pattern and delay: tick-ppp has 10 seconds in the table
        // but comes out as 0, and tick-wwan0 starts on a ppp link too.
        const QByteArray every_ticked =
            "tick@0 tick-ppp@0 tick-wwan0@0 both-wwan@0 long delay@0 negative delay@0";
        QTest::newRow("run now: every ticked entry, at once")
            << R::RunNow << QByteArray("ppp0") << QByteArray("ppp") << every_ticked << Bytes{};
        QTest::newRow("run now, offline")
            << R::RunNow << QByteArray() << QByteArray() << every_ticked << Bytes{};
        // Delays are held within 0 to 3600 seconds, so 99999 becomes 3600 and -3 becomes 0.
        // Entries that are not ticked are absent from the skipped list as well, since the link is
        // not what stopped them.
        QTest::newRow("connect ppp0")
            << R::Connect << QByteArray("ppp0") << QByteArray("ppp")
            << QByteArray("tick@5 tick-ppp@10 long delay@3600 negative delay@0")
            << Bytes{"tick-wwan0", "both-wwan"};
        QTest::newRow("connect wwan0")
            << R::Connect << QByteArray("wwan0") << QByteArray("wwan")
            << QByteArray("tick@5 tick-wwan0@0 both-wwan@7 long delay@3600 negative delay@0")
            << Bytes{"tick-ppp"};
        // The pattern "wwan0" is a name and fails on wwan1, while "wwan" is a kind and still fits.
        QTest::newRow("connect wwan1")
            << R::Connect << QByteArray("wwan1") << QByteArray("wwan")
            << QByteArray("tick@5 both-wwan@7 long delay@3600 negative delay@0")
            << Bytes{"tick-ppp", "tick-wwan0"};
        // With neither name nor kind to compare, entries without a pattern still start and those
        // with one are skipped.
        QTest::newRow("connect, the link known by nothing")
            << R::Connect << QByteArray() << QByteArray()
            << QByteArray("tick@5 long delay@3600 negative delay@0")
            << Bytes{"tick-ppp", "tick-wwan0", "both-wwan"};
        // The on_disconnect flag decides here, so "down" starts without a tick and "tick" is left
        // out. The 3600 of down-ppp* is the upper limit itself and passes unchanged.
        QTest::newRow("disconnect ppp0: ticks do not matter")
            << R::Disconnect << QByteArray("ppp0") << QByteArray("ppp")
            << QByteArray("down@20 down-ppp*@3600 long delay@3600 negative delay@0")
            << Bytes{"both-wwan"};
        QTest::newRow("disconnect wwan0")
            << R::Disconnect << QByteArray("wwan0") << QByteArray("wwan")
            << QByteArray("down@20 both-wwan@7 long delay@3600 negative delay@0")
            << Bytes{"down-ppp*"};
        // One link satisfies two sorts of pattern: "ppp*" fits its name ppp1 and "wwan" fits its
        // kind, so nothing is skipped.
        QTest::newRow("disconnect of a mobile link named ppp1: name and kind")
            << R::Disconnect << QByteArray("ppp1") << QByteArray("wwan")
            << QByteArray("down@20 down-ppp*@3600 both-wwan@7 long delay@3600 negative delay@0")
            << Bytes{};
        QTest::newRow("disconnect, the link known by nothing")
            << R::Disconnect << QByteArray() << QByteArray()
            << QByteArray("down@20 long delay@3600 negative delay@0")
            << Bytes{"down-ppp*", "both-wwan"};
    }

    void launch_plan() {
        QFETCH(bkt::LaunchReason, reason);
        QFETCH(QByteArray, interface);
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, started);
        QFETCH(Bytes, skipped);
        bkt::LaunchContext context;
        context.reason = reason;
        // A link that went down, or one without a name, counts as not connected. The Connect row
        // without a name therefore runs with false here and must still give its steps, so the plan
        // has to follow the reason.
        context.connected = reason != bkt::LaunchReason::Disconnect && !interface.isEmpty();
        context.connection = {interface.toStdString(), "192.0.2.1", "", kind.toStdString()};
        const bkt::LaunchPlan plan = bkt::launch_plan(plan_table(), bkt::posix_style, context);
        QCOMPARE(show(plan.steps), started);
        QCOMPARE(from_std(plan.skipped_for_link), skipped);
        // A call without a context must plan the same as an explicit run now, even where the row's
        // context names a link.
        if (reason == bkt::LaunchReason::RunNow)
            QCOMPARE(show(bkt::launch_plan(plan_table(), bkt::posix_style)), started);
    }

    void a_step_carries_its_entry() {
        bkt::ProgramTable t;
        t.append(entry("a", false, true, "ppp", 30, "/opt/a/run"));
        // Only the first entry gets a work folder of its own. The second has none, so its step
        // must take the folder of its program: /opt/b/run gives "/opt/b/", with the slash at the
        // end.
        t[0].work = "/w";
        t.append(entry("b", false, true, "", 0, "/opt/b/run"));
        bkt::LaunchContext context;
        context.reason = bkt::LaunchReason::Disconnect;
        context.connection = {"ppp0", "192.0.2.1", "192.0.2.2", "ppp"};
        // The order is program, parameters, work folder, name and delay. Both entries are unticked
        // and start because of on_disconnect; the first also needs the link to be of kind ppp.
        const std::vector<bkt::LaunchStep> expected{{"/opt/a/run", "--a", "/w", "a", 30},
                                                    {"/opt/b/run", "--b", "/opt/b/", "b", 0}};
        QVERIFY(bkt::launch_plan(t, bkt::posix_style, context).steps == expected);
    }

    // Ours are replaced, whatever the inherited environment held; the rest
    // keeps its order.
    void launch_environment_data() {
        // "peer" says whether the context describes a link at all, apart from whether it is
        // connected. "ours" is the expected tail of the environment, in order: the reason, the
        // four link variables, then the connection time.
        QTest::addColumn<bkt::LaunchReason>("reason");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("peer");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<Bytes>("ours");
        using R = bkt::LaunchReason;
        const Bytes link{"BOKARTI_INTERFACE=ppp0", "BOKARTI_LINK_KIND=ppp",
                         "BOKARTI_LOCAL_IP=192.0.2.1", "BOKARTI_REMOTE_IP=192.0.2.2"};
        // After the loss of an unknown link the four variables are present but empty. Running now
        // while offline leaves them out altogether.
        const Bytes no_link{
            "BOKARTI_INTERFACE=", "BOKARTI_LINK_KIND=", "BOKARTI_LOCAL_IP=", "BOKARTI_REMOTE_IP="};
        QTest::newRow("connect") << R::Connect << true << true << qint64(50)
                                 << Bytes{"BOKARTI_REASON=connect"} + link;
        // The context does hold a link here, but connected is false, so no link variable may be
        // set.
        QTest::newRow("run now, offline")
            << R::RunNow << false << true << qint64(50) << Bytes{"BOKARTI_REASON=run-now"};
        QTest::newRow("run now, online")
            << R::RunNow << true << true << qint64(50) << Bytes{"BOKARTI_REASON=run-now"} + link;
        // For a disconnect the link variables are set although connected is false, because they
        // describe the link that was lost. The time appears in the disconnect rows alone; connect
        // and run now leave it out even with 50 seconds in the context.
        QTest::newRow("disconnect: the link that went down")
            << R::Disconnect << false << true << qint64(3725)
            << Bytes{"BOKARTI_REASON=disconnect"} + link + Bytes{"BOKARTI_CONNECT_TIME=3725"};
        QTest::newRow("disconnect while another link is up")
            << R::Disconnect << true << true << qint64(1)
            << Bytes{"BOKARTI_REASON=disconnect"} + link + Bytes{"BOKARTI_CONNECT_TIME=1"};
        QTest::newRow("disconnect at once")
            << R::Disconnect << false << true << qint64(0)
            << Bytes{"BOKARTI_REASON=disconnect"} + link + Bytes{"BOKARTI_CONNECT_TIME=0"};
        // A negative duration is written as 0, so a started program does not get a minus sign.
        QTest::newRow("disconnect after a negative time")
            << R::Disconnect << false << true << qint64(-7)
            << Bytes{"BOKARTI_REASON=disconnect"} + link + Bytes{"BOKARTI_CONNECT_TIME=0"};
        // 40000000000 does not fit in 32 bits, so the seconds must stay 64 bits wide all the way
        // to the text.
        QTest::newRow("disconnect after a long time")
            << R::Disconnect << false << true << qint64(40000000000)
            << Bytes{"BOKARTI_REASON=disconnect"} + link +
                   Bytes{"BOKARTI_CONNECT_TIME=40000000000"};
        QTest::newRow("disconnect of a link known by nothing")
            << R::Disconnect << false << false << qint64(9)
            << Bytes{"BOKARTI_REASON=disconnect"} + no_link + Bytes{"BOKARTI_CONNECT_TIME=9"};
    }

    void launch_environment() {
        QFETCH(bkt::LaunchReason, reason);
        QFETCH(bool, connected);
        QFETCH(bool, peer);
        QFETCH(qint64, seconds);
        QFETCH(Bytes, ours);
        bkt::LaunchContext context;
        context.reason = reason;
        context.connected = connected;
        // Otherwise the connection keeps its default state, which must come out as the empty
        // values of no_link.
        if (peer) context.connection = {"ppp0", "192.0.2.1", "192.0.2.2", "ppp"};
        context.connected_seconds = seconds;
        // Holds an old value for each variable that may be set, mixed with foreign ones. The name
        // ending in INTERFACEX begins like one of ours, so names must be compared up to the equals
        // sign and not by prefix.
        const std::vector<std::string> inherited{
            "PATH=/bin",
            "BOKARTI_REASON=stale",
            "BOKARTI_CONNECT_TIME=99",
            "BOKARTI_INTERFACE=stale",
            "BOKARTI_INTERFACEX=not ours",
            "BOKARTI_LINK_KIND=stale",
            "BOKARTI_LOCAL_IP=stale",
            "BOKARTI_REMOTE_IP=stale",
            "HOME=/h",
        };
        const Bytes kept{"PATH=/bin", "BOKARTI_INTERFACEX=not ours", "HOME=/h"};
        // The kept variables come first, in their inherited order, and ours follow. When running
        // now offline, the old link values and the old time must vanish even though nothing
        // replaces them.
        QCOMPARE(from_std(bkt::launch_environment(inherited, context)), kept + ours);
    }

    // Three cases are covered: an empty pattern takes any link, the exact words ppp and wwan
    // compare the kind, and any other text is a wildcard for the whole interface name. The
    // wildcard works on bytes and respects case.
    void link_matches_data() {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QByteArray>("interface");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty: a PPP link")
            << QByteArray() << QByteArray("ppp0") << QByteArray("ppp") << true;
        QTest::newRow("empty: a link known by nothing")
            << QByteArray() << QByteArray() << QByteArray() << true;
        QTest::newRow("ppp: its kind")
            << QByteArray("ppp") << QByteArray("dsl0") << QByteArray("ppp") << true;
        // The word ppp does not fall back to the name: an interface called ppp is refused when its
        // kind is wwan.
        QTest::newRow("ppp: the other kind, named ppp")
            << QByteArray("ppp") << QByteArray("ppp") << QByteArray("wwan") << false;
        QTest::newRow("ppp: kind unknown")
            << QByteArray("ppp") << QByteArray("ppp") << QByteArray() << false;
        QTest::newRow("wwan: its kind")
            << QByteArray("wwan") << QByteArray("wwp0s20") << QByteArray("wwan") << true;
        QTest::newRow("wwan: the other kind")
            << QByteArray("wwan") << QByteArray("wwan0") << QByteArray("ppp") << false;
        // In capitals it is no longer the kind word, so it is compared with the name, and PPP is
        // not ppp0.
        QTest::newRow("PPP is a name, not a kind")
            << QByteArray("PPP") << QByteArray("ppp0") << QByteArray("ppp") << false;
        QTest::newRow("PPP as a name")
            << QByteArray("PPP") << QByteArray("PPP") << QByteArray("wwan") << true;
        QTest::newRow("ppp*: ppp0")
            << QByteArray("ppp*") << QByteArray("ppp0") << QByteArray("ppp") << true;
        QTest::newRow("ppp*: an empty run")
            << QByteArray("ppp*") << QByteArray("ppp") << QByteArray() << true;
        QTest::newRow("ppp*: by name, not kind")
            << QByteArray("ppp*") << QByteArray("wwan0") << QByteArray("ppp") << false;
        QTest::newRow("ppp*: anchored at the start")
            << QByteArray("ppp*") << QByteArray("xppp0") << QByteArray("ppp") << false;
        QTest::newRow("wwan0: itself")
            << QByteArray("wwan0") << QByteArray("wwan0") << QByteArray("wwan") << true;
        QTest::newRow("wwan0: anchored at the end")
            << QByteArray("wwan0") << QByteArray("wwan01") << QByteArray("wwan") << false;
        QTest::newRow("wwan0: shorter name")
            << QByteArray("wwan0") << QByteArray("wwan") << QByteArray("wwan") << false;
        QTest::newRow("wwan0: with case")
            << QByteArray("wwan0") << QByteArray("WWAN0") << QByteArray("wwan") << false;
        QTest::newRow("?: one byte") << QByteArray("?") << QByteArray("a") << QByteArray() << true;
        QTest::newRow("?: not none") << QByteArray("?") << QByteArray() << QByteArray() << false;
        QTest::newRow("?: not two") << QByteArray("?") << QByteArray("ab") << QByteArray() << false;
        QTest::newRow("?: one byte above 127")
            << QByteArray("?") << QByteArray("\xE1") << QByteArray() << true;
        // In UTF-8 this one letter is the bytes C3 and A1, so it would take two question marks.
        QTest::newRow("?: a two-byte character is two")
            << QByteArray("?") << QByteArray("\xC3\xA1") << QByteArray() << false;
        QTest::newRow("a?c") << QByteArray("a?c") << QByteArray("abc") << QByteArray() << true;
        QTest::newRow("a?c: not ac")
            << QByteArray("a?c") << QByteArray("ac") << QByteArray() << false;
        QTest::newRow("* alone: any name")
            << QByteArray("*") << QByteArray("wwp0s20f3u2i12") << QByteArray("wwan") << true;
        // A star may stand for no bytes at all, so it fits an empty name, where a question mark
        // does not.
        QTest::newRow("* alone: no name")
            << QByteArray("*") << QByteArray() << QByteArray() << true;
        QTest::newRow("stars in a row")
            << QByteArray("ppp**") << QByteArray("ppp") << QByteArray() << true;
        QTest::newRow("a*b*c: abc")
            << QByteArray("a*b*c") << QByteArray("abc") << QByteArray() << true;
        QTest::newRow("a*b*c: runs between")
            << QByteArray("a*b*c") << QByteArray("aXXbYYc") << QByteArray() << true;
        // The first c after a b comes too early, with "bc" still left over. The last star has to
        // grow over "cb" so that the final c meets the end of the name.
        QTest::newRow("a*b*c: a later c")
            << QByteArray("a*b*c") << QByteArray("acbcbc") << QByteArray() << true;
        QTest::newRow("a*b*c: ends in another byte")
            << QByteArray("a*b*c") << QByteArray("aXbYcZ") << QByteArray() << false;
        QTest::newRow("a*b*c: out of order")
            << QByteArray("a*b*c") << QByteArray("acb") << QByteArray() << false;
        QTest::newRow("*a: the last a")
            << QByteArray("*a") << QByteArray("bba") << QByteArray() << true;
        QTest::newRow("*a: not ending in a")
            << QByteArray("*a") << QByteArray("bab") << QByteArray() << false;
        QTest::newRow("brackets are plain")
            << QByteArray("ppp[0-9]") << QByteArray("ppp[0-9]") << QByteArray() << true;
        QTest::newRow("brackets are no class")
            << QByteArray("ppp[0-9]") << QByteArray("ppp1") << QByteArray() << false;
        QTest::newRow("dot is plain")
            << QByteArray("ppp.") << QByteArray("ppp0") << QByteArray() << false;
        // The C++ literal is three bytes: a, backslash, star. The backslash matches itself and the
        // star takes "bc".
        QTest::newRow("backslash is plain, the star still a star")
            << QByteArray("a\\*") << QByteArray("a\\bc") << QByteArray() << true;
        QTest::newRow("backslash escapes nothing")
            << QByteArray("a\\*") << QByteArray("a*") << QByteArray() << false;
        QTest::newRow("bytes above 127 as they are")
            << QByteArray("\xE1*") << QByteArray("\xE1lk") << QByteArray() << true;
        // 0xC1 and 0xE1 are the capital and small form of one letter in Latin-1, but bytes are
        // compared without folding case.
        QTest::newRow("bytes above 127 with case")
            << QByteArray("\xC1*") << QByteArray("\xE1lk") << QByteArray() << false;
        // The last 2 is a literal of its own, since it would otherwise be read as part of the hex
        // escape before it.
        QTest::newRow("a name with a byte above 127 in a star") << QByteArray("u*2")
                                                                << QByteArray("u\xFF\x80\xFE"
                                                                              "2")
                                                                << QByteArray() << true;
        // Many stars against a long name: a matcher that retried every star
        // by recursion would not come back.
        const QByteArray stars(4000, '*');
        const QByteArray name(4000, 'a');
        QTest::newRow("4000 stars, then a missing byte")
            << stars + "b" << name << QByteArray() << false;
        QTest::newRow("4000 stars, then a last byte")
            << stars + "a" << name << QByteArray() << true;
        // The 2000 a's of the pattern can be placed in a vast number of ways among the 4000 of the
        // name, and none leads to a b. The matcher must give up without trying them all.
        QTest::newRow("a star between each of 2000 bytes, then a missing one")
            << QByteArray("*a").repeated(2000) + "*b" << name << QByteArray() << false;
        // The first 2000 bytes can satisfy the pairs, and the closing star takes the other 2000.
        QTest::newRow("a star between each of 2000 bytes")
            << QByteArray("*a").repeated(2000) + "*" << name << QByteArray() << true;
        // The pattern asks for 4001 a's and the name has 4000, so it fails by a single byte even
        // with every star empty.
        QTest::newRow("more bytes than the name has")
            << QByteArray("*a").repeated(4001) << name << QByteArray() << false;
    }

    void link_matches() {
        QFETCH(QByteArray, pattern);
        QFETCH(QByteArray, interface);
        QFETCH(QByteArray, kind);
        QFETCH(bool, matches);
        // The addresses are the same in all rows; only the name and the kind vary, as these are
        // what the patterns are tested against.
        const bkt::ConnectionInfo link{interface.toStdString(), "10.0.0.1", "10.0.0.2",
                                       kind.toStdString()};
        QCOMPARE(bkt::link_matches(pattern.toStdString(), link), matches);
    }
};

QTEST_GUILESS_MAIN(TestLaunch)
#include "test_launch.moc"
