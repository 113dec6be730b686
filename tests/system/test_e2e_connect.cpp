// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, end to end: in a private network namespace a PPP-type
// link comes up, and the ticked entries of bkt.ini start through recorders.
#include "netns_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <unistd.h>

namespace {

QByteArray ini(bool exit_on_connect, const QString& program, const QString& base) {
    const QByteArray p = QFile::encodeName(program);
    const QByteArray b = QFile::encodeName(base);
    QByteArray text = "Csatlakozaskor kilepes=" + QByteArray(exit_on_connect ? "1" : "0") + "\r\n" +
                      "Animalt ikon a talcan=1\r\n";
    auto add = [&text](const QByteArray& name, const QByteArray& file, const QByteArray& comm,
                       const QByteArray& work, bool run) {
        text += "\r\n[" + name + "]\r\nFajl=" + file + "\r\nParancsok=" + comm +
                "\r\nKonyvtar=" + work + "\r\nFuttatas=" + (run ? "1" : "0") + "\r\n";
    };
    add("first", p, "one \"two words\"", b + "/work", true);
    add("unticked", p, "must not run", "", false);
    add("missing", b + "/no/such/program", "x", "", true);
    add("no file", "", "y", "", true);
    add("third", p, "$(touch x);last `touch y`", "", true);
    return text;
}

} // namespace

class TestE2EConnect : public QObject {
    Q_OBJECT

    QTemporaryDir FBase;
    QString FApp, FRecords, FProgram;
    QProcess FBkt;

    std::vector<netlab::Record> records() { return netlab::read_records(FRecords); }

    // `list`: the settings file to start with instead of the usual one.
    void start_bkt(bool exit_on_connect, const QByteArray& list = {}) {
        QFile f(FApp + "/bkt.ini");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(list.isEmpty() ? ini(exit_on_connect, FProgram, FBase.path()) : list);
        f.close();
        for (const QString& r : QDir(FRecords).entryList(QDir::Files))
            QFile::remove(FRecords + "/" + r);
        FBkt.setProgram(FApp + "/bkt");
        FBkt.setWorkingDirectory(FBase.path());
        FBkt.setProcessChannelMode(QProcess::ForwardedChannels);
        FBkt.start();
        QVERIFY(FBkt.waitForStarted(30000));
    }

    // The first one holds the channel, and its splash has gone.
    void wait_until_running() {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(FBase.filePath("run") + "/singleins-QX_Only1Msg"),
                                 60000);
        QTest::qWait(4000);
    }

    // A second start as the first was made: same environment and folder.
    void same_setting(QProcess& second) {
        second.setProcessEnvironment(FBkt.processEnvironment());
        second.setWorkingDirectory(FBase.path());
    }

    // The two ticked entries with a file, in table order.
    void check_started(std::size_t from) {
        const auto r = records();
        QVERIFY(r.size() >= from + 2);
        QCOMPARE(r[from].argv, (QStringList{FProgram, "one", "two words"}));
        QCOMPARE(r[from].cwd, FBase.path() + "/work");
        QCOMPARE(r[from + 1].argv, (QStringList{FProgram, "$(touch", "x);last", "`touch", "y`"}));
        QCOMPARE(r[from + 1].cwd, FBase.path() + "/bin dir");
        // Both are told about the connection that started them.
        const QList<QByteArray> told{"BOKARTI_INTERFACE=ppp0", "BOKARTI_LINK_KIND=ppp",
                                     "BOKARTI_LOCAL_IP=192.0.2.1", "BOKARTI_REASON=connect",
                                     "BOKARTI_REMOTE_IP=192.0.2.2"};
        for (std::size_t i = from; i < from + 2; ++i) {
            QList<QByteArray> env = r[i].env;
            std::sort(env.begin(), env.end());
            QCOMPARE(env, told);
        }
        for (const QString& dir : {FBase.path(), FBase.path() + "/bin dir", FBase.path() + "/work"})
            QVERIFY(!QFile::exists(dir + "/x") && !QFile::exists(dir + "/y"));
    }

private slots:
    void initTestCase() {
        QVERIFY(netlab::ip({"link", "set", "lo", "up"}));
        QVERIFY(FBase.isValid());
        FApp = FBase.filePath("app");
        FRecords = FBase.filePath("records");
        for (const QString& d : {FApp, FRecords, FBase.filePath("bin dir"), FBase.filePath("work"),
                                 FBase.filePath("opener"), FBase.filePath("run")})
            QVERIFY(QDir().mkpath(d));
        // A copy in a folder of its own keeps its settings beside it.
        QVERIFY(QFile::copy(BKT_PROGRAM, FApp + "/bkt"));
        QVERIFY(QFile::setPermissions(FApp + "/bkt",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        FProgram = FBase.filePath("bin dir") + "/recorder";
        QVERIFY(QFile::copy(BKT_RECORDER, FProgram));
        // Anything handed to the desktop's opener would be recorded too.
        QVERIFY(QFile::copy(BKT_RECORDER, FBase.filePath("opener") + "/xdg-open"));
        QVERIFY(QFile::setPermissions(FBase.filePath("run"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BKT_RECORD_DIR", FRecords);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", FBase.filePath("run"));
        env.insert("BKT_INSTANCE_DIR", FBase.filePath("run")); // an instance of its own
        env.insert("PATH", FBase.filePath("opener") + ":" + env.value("PATH"));
        FBkt.setProcessEnvironment(env);
    }

    void cleanup() {
        if (FBkt.state() != QProcess::NotRunning) {
            FBkt.kill();
            FBkt.waitForFinished(30000);
        }
    }

    void connect_starts_the_ticked_entries_and_exits() {
        netlab::Link link("ppp0");
        QVERIFY(link.ready());
        start_bkt(true);
        const QByteArray before = [this] {
            QFile f(FApp + "/bkt.ini");
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));
        QVERIFY(link.up());
        QVERIFY2(FBkt.waitForFinished(60000), "Bokarti did not end after the connection came up");
        QCOMPARE(FBkt.exitStatus(), QProcess::NormalExit);
        QCOMPARE(FBkt.exitCode(), 0);
        // Every start happened before the program ended.
        QCOMPARE(records().size(), std::size_t(2));
        check_started(0);
        QFile f(FApp + "/bkt.ini");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void without_exit_a_redial_starts_them_again() {
        netlab::Link link("ppp0");
        QVERIFY(link.ready());
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));
        start_bkt(false);
        QVERIFY(link.up());
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(2), 60000);
        check_started(0);
        QVERIFY(link.down());
        // Several polls see the link down, and none of them starts anything.
        QTest::qWait(3500);
        QCOMPARE(records().size(), std::size_t(2));
        QCOMPARE(FBkt.state(), QProcess::Running);
        QVERIFY(link.up());
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(4), 60000);
        check_started(2);
        QCOMPARE(FBkt.state(), QProcess::Running);
    }

    void address_arriving_late_starts_them_once() {
        netlab::Link link("ppp0");
        QVERIFY(link.ready());
        start_bkt(false);
        QVERIFY(link.up());
        // Still negotiating: the polls and the link's own change find no address.
        QTest::qWait(2500);
        QCOMPARE(records().size(), std::size_t(0));
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(2), 60000);
        check_started(0);
        // A labelled second address on the same link starts nothing again.
        QVERIFY(link.add_labelled_address("192.0.2.5", "ppp0:1"));
        QVERIFY(netlab::ip({"addr", "del", "192.0.2.5/32", "dev", "ppp0"}));
        QTest::qWait(2500);
        QCOMPARE(records().size(), std::size_t(2));
        QCOMPARE(FBkt.state(), QProcess::Running);
    }

    // What a user or a support request sees: a script that fails at once and
    // a missing file, both named by `bkt --status`, with the connection.
    void status_names_the_failures_and_the_connection() {
        const QString failing = FBase.filePath("bin dir") + "/fails";
        QFile script(failing);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\nexit 3\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray list =
            "Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=1\r\n"
            "\r\n[hibás szkript]\r\nFajl=" +
            QFile::encodeName(failing) + "\r\nFuttatas=1\r\n\r\n[hiányzó]\r\nFajl=" +
            QFile::encodeName(FBase.filePath("no/such/program")) + "\r\nFuttatas=1\r\n";
        netlab::Link link("ppp0");
        QVERIFY(link.ready());
        start_bkt(false, list);
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));
        QVERIFY(link.up());
        QString out;
        auto status = [&] {
            QProcess asker;
            asker.setProcessEnvironment(FBkt.processEnvironment());
            asker.start(FApp + "/bkt", {"--status"});
            if (!asker.waitForFinished(60000) || asker.exitCode() != 0) return false;
            out = QString::fromUtf8(asker.readAllStandardOutput());
            return out.contains("Hibával ért véget");
        };
        QTRY_VERIFY_WITH_TIMEOUT(status(), 60000);
        QVERIFY2(out.contains("\nppp0: 192.0.2.1; "), qPrintable(out));
        QVERIFY2(out.contains("   Kapcsolat: ppp0 (ppp), helyi cím 192.0.2.1, távoli cím "
                              "192.0.2.2\n"),
                 qPrintable(out));
        QVERIFY2(out.contains(" ! Nem indult el: „hiányzó” – a fájl nem létezik: " +
                              FBase.filePath("no/such/program") + "\n"),
                 qPrintable(out));
        QVERIFY2(out.contains(" ! Hibával ért véget: „hibás szkript” – kilépési kód: 3, "),
                 qPrintable(out));
        QCOMPARE(FBkt.state(), QProcess::Running);
    }

    void second_start_while_the_link_is_up_starts_nothing() {
        netlab::Link link("ppp0");
        QVERIFY(link.ready());
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));
        QVERIFY(link.up());
        start_bkt(false);
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(2), 60000);

        QProcess second;
        same_setting(second);
        second.start(FApp + "/bkt", {});
        QVERIFY(second.waitForStarted(30000));
        QVERIFY(second.waitForFinished(60000));
        const QByteArray said = second.readAllStandardError();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() == 0, said.constData());
        QVERIFY2(said.contains("bkt.instance"), said.constData());
        // It neither launched nor looked for a tray to put an icon in.
        QVERIFY2(!said.contains("bkt.launch") && !said.contains("bkt.tray"), said.constData());
        QCOMPARE(records().size(), std::size_t(2));
        QCOMPARE(FBkt.state(), QProcess::Running);
    }

    // A second start made just before the link comes up, with exit on
    // connect on: however the race goes, the list starts once.
    void second_start_just_before_the_link_comes_up_data() {
        QTest::addColumn<int>("delay_ms");
        for (int delay_ms : {0, 50, 100, 200, 300})
            QTest::addRow("link up %d ms after the second start", delay_ms) << delay_ms;
    }
    void second_start_just_before_the_link_comes_up() {
        QFETCH(int, delay_ms);
        netlab::Link link("ppp0");
        QVERIFY(link.ready());
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));
        start_bkt(true);
        wait_until_running();
        QProcess second;
        same_setting(second);
        // As slow to load as on a busy desktop: it reaches the channel only
        // after the first one has started the list.
        second.setChildProcessModifier([] { ::usleep(1500000); });
        second.start(FApp + "/bkt", {});
        QVERIFY(second.waitForStarted(30000));
        QTest::qWait(delay_ms);
        QVERIFY(link.up());
        QVERIFY2(FBkt.waitForFinished(60000), "Bokarti did not end after the connection came up");
        QVERIFY2(second.waitForFinished(60000), "the second start did not end");
        const QByteArray said = second.readAllStandardError();
        QCOMPARE(records().size(), std::size_t(2));
        QVERIFY2(!said.contains("bkt.launch"), said.constData());
    }

    // The first instance stopped (a debugger, a swapped-out machine) while a
    // second start waits for its answer and the link comes up: the list starts
    // once, by the first one when it wakes, or by the second once the first is gone.
    void first_instance_stopped_when_the_link_comes_up_data() {
        QTest::addColumn<bool>("woken");
        QTest::addRow("the first one wakes") << true;
        QTest::addRow("the first one is killed") << false;
    }
    void first_instance_stopped_when_the_link_comes_up() {
        QFETCH(bool, woken);
        netlab::Link link("ppp0");
        QVERIFY(link.ready());
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));
        start_bkt(true);
        wait_until_running();
        QVERIFY(::kill(pid_t(FBkt.processId()), SIGSTOP) == 0);
        QProcess second;
        same_setting(second);
        second.start(FApp + "/bkt", {});
        QVERIFY(second.waitForStarted(30000));
        QVERIFY(link.up());
        // Well past the second one's splash and several of its polls.
        QTest::qWait(6000);
        QCOMPARE(records().size(), std::size_t(0));
        QCOMPARE(second.state(), QProcess::Running);
        if (woken) {
            QVERIFY(::kill(pid_t(FBkt.processId()), SIGCONT) == 0);
            QVERIFY2(FBkt.waitForFinished(60000), "the first one did not end after waking");
            QVERIFY2(second.waitForFinished(60000), "the second start did not end");
            QVERIFY2(!second.readAllStandardError().contains("bkt.launch"), "the second launched");
        } else {
            FBkt.kill();
            QVERIFY(FBkt.waitForFinished(30000));
            QVERIFY2(second.waitForFinished(60000), "the second one did not run and end");
            QCOMPARE(second.exitCode(), 0);
        }
        QCOMPARE(records().size(), std::size_t(2));
        check_started(0);
    }

    // On a real link: up starts the connect entries for it, one of them two
    // seconds later; down starts the disconnect entry, told the link and how
    // long it was up; the entry for mobile links never starts on ppp0.
    void up_and_down_with_links_and_delays() {
        netlab::Link link("ppp0");
        QVERIFY(link.ready());
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));
        const QByteArray p = QFile::encodeName(FProgram);
        const QByteArray list = "Csatlakozaskor kilepes=0\r\n"
                                "[up]\r\nFajl=" +
                                p +
                                "\r\nParancsok=up\r\nFuttatas=1\r\n"
                                "[down]\r\nFajl=" +
                                p +
                                "\r\nParancsok=down\r\nFuttatas=0\r\nBontaskor=1\r\n"
                                "[mobile]\r\nFajl=" +
                                p +
                                "\r\nParancsok=mobile\r\nFuttatas=1\r\nKapcsolat=wwan\r\n"
                                "[late]\r\nFajl=" +
                                p + "\r\nParancsok=late\r\nFuttatas=1\r\nKesleltetes=2\r\n";
        start_bkt(false, list);
        QTest::qWait(4000); // past the splash
        QVERIFY(link.up());
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(2), 60000);
        QTest::qWait(1000); // long enough for the link to have been up a while
        QVERIFY(link.down());
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(3), 60000);
        QTest::qWait(500);
        const auto r = records();
        QCOMPARE(r.size(), std::size_t(3));
        QStringList order;
        for (const auto& record : r)
            order << record.argv.value(1);
        QCOMPARE(order, (QStringList{"up", "late", "down"}));
        const auto value = [](const QList<QByteArray>& env, const QByteArray& name) {
            for (const QByteArray& line : env)
                if (line.startsWith(name + "=")) return line.mid(name.size() + 1);
            return QByteArray("<none>");
        };
        QCOMPARE(value(r[0].env, "BOKARTI_REASON"), QByteArray("connect"));
        QCOMPARE(value(r[0].env, "BOKARTI_CONNECT_TIME"), QByteArray("<none>"));
        QCOMPARE(value(r[2].env, "BOKARTI_REASON"), QByteArray("disconnect"));
        QCOMPARE(value(r[2].env, "BOKARTI_INTERFACE"), QByteArray("ppp0"));
        QCOMPARE(value(r[2].env, "BOKARTI_LOCAL_IP"), QByteArray("192.0.2.1"));
        QVERIFY2(value(r[2].env, "BOKARTI_CONNECT_TIME").toInt() >= 2,
                 value(r[2].env, "BOKARTI_CONNECT_TIME").constData());
        QCOMPARE(FBkt.state(), QProcess::Running);
    }
};

NETLAB_TEST_MAIN(TestE2EConnect)

#include "test_e2e_connect.moc"
