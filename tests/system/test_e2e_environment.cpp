// SPDX-License-Identifier: GPL-3.0-or-later
// What started programs are told about the connection, over the real layers:
// the main window with the Linux connection source and starter, PPP and
// mobile-broadband links in a private network namespace, and recorders as
// the programs.
#include "form_parts.h"
#include "forms/u_main.h"
#include "netlab.h"
#include "platform/linux/connection_source_linux.h"
#include "platform/linux/file_ops_linux.h"
#include "platform/linux/program_starter_linux.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>
#include <vector>

using Bytes = QList<QByteArray>;

// Runs the main window with the Linux connection source and starter against links made in a
// private network namespace, and reads back the environment its started programs recorded.
// initTestCase writes the settings and variables that every window and recorder picks up; init
// empties the record directory before each data row. Each test makes its links first, then the
// window, and only then brings the links up, so the window sees them arrive. The number of record
// files stands for the number of programs started.
class TestE2EEnvironment : public QObject {
    Q_OBJECT

    QTemporaryDir FBase;
    QString FRecords;

    // Reads the directory afresh on each call, so the QTRY macros below can poll it until a
    // recorder has written.
    std::vector<netlab::Record> records() { return netlab::read_records(FRecords); }

    bkt::Services services() {
        bkt::Services s;
        s.source = std::make_unique<bkt::LinuxConnectionSource>();
        s.starter = std::make_unique<bkt::LinuxProgramStarter>();
        s.file_ops = std::make_unique<bkt::LinuxFileOps>();
        s.tray_watch = bkt::platform_tray_watch();
        // The trailing slash is needed because settings_path is formed by plain concatenation.
        s.exe_dir = FBase.path().toStdString() + "/";
        s.settings_path = s.exe_dir + "bkt.ini";
        s.starting_list = s.settings_path;
        return s;
    }

private slots:
    void initTestCase() {
        // A new network namespace starts with its loopback interface down.
        QVERIFY(netlab::ip({"link", "set", "lo", "up"}));
        QVERIFY(FBase.isValid());
        FRecords = FBase.filePath("records");
        QVERIFY(QDir().mkpath(FRecords));
        QFile ini(FBase.filePath("bkt.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The [rec] section makes the recorder the one program in the list, which is why a single
        // start leaves exactly one record.
        ini.write("Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=0\r\n\r\n[rec]\r\nFajl=" +
                  QFile::encodeName(BKT_RECORDER) +
                  "\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=1\r\n");
        ini.close();
        // Started programs inherit this process's environment, which is how the recorder learns
        // where to write.
        qputenv("BKT_RECORD_DIR", QFile::encodeName(FRecords));
        // Left over from whoever started us: must never pass for ours.
        qputenv("BOKARTI_INTERFACE", "stale");
        qputenv("BOKARTI_REASON", "stale");
        qputenv("BOKARTI_LINK_KIND", "stale");
    }

    // QTest calls this before every data row; variables() also calls it by hand in the middle of a
    // row.
    void init() {
        for (const QString& f : QDir(FRecords).entryList(QDir::Files))
            QFile::remove(FRecords + "/" + f);
    }

    void variables_data() {
        // The link that comes up: "ppp" (ppp0), "rawip" (wwan0), or none.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("run_now");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<Bytes>("env");
        const Bytes up{"BOKARTI_REASON=connect", "BOKARTI_INTERFACE=ppp0", "BOKARTI_LINK_KIND=ppp",
                       "BOKARTI_LOCAL_IP=192.0.2.1", "BOKARTI_REMOTE_IP=192.0.2.2"};
        QTest::newRow("connection") << "ppp" << false << "192.0.2.2" << up;
        // With no peer the remote address is expected as an empty value, not as a missing
        // variable.
        QTest::newRow("connection without a peer")
            << "ppp" << false << ""
            << Bytes{"BOKARTI_REASON=connect", "BOKARTI_INTERFACE=ppp0", "BOKARTI_LINK_KIND=ppp",
                     "BOKARTI_LOCAL_IP=192.0.2.1", "BOKARTI_REMOTE_IP="};
        QTest::newRow("mobile-broadband connection")
            << "rawip" << false << ""
            << Bytes{"BOKARTI_REASON=connect", "BOKARTI_INTERFACE=wwan0", "BOKARTI_LINK_KIND=wwan",
                     "BOKARTI_LOCAL_IP=192.0.2.1", "BOKARTI_REMOTE_IP="};
        QTest::newRow("Futtatás while connected")
            << "ppp" << true << "192.0.2.2"
            << Bytes{"BOKARTI_REASON=run-now", "BOKARTI_INTERFACE=ppp0", "BOKARTI_LINK_KIND=ppp",
                     "BOKARTI_LOCAL_IP=192.0.2.1", "BOKARTI_REMOTE_IP=192.0.2.2"};
        // Only the reason may be present here, so a "stale" value inherited from initTestCase
        // would make the comparison fail.
        QTest::newRow("Futtatás without a connection")
            << "" << true << "" << Bytes{"BOKARTI_REASON=run-now"};
    }

    void variables() {
        QFETCH(QString, link);
        QFETCH(bool, run_now);
        QFETCH(QString, peer);
        QFETCH(Bytes, env);
        // An empty link also counts as ppp: ppp0 is then created but never gets an address or
        // comes up, so the window has no connection.
        const bool ppp = link != "rawip";
        const QString name = ppp ? "ppp0" : "wwan0";
        netlab::Link made(name, ppp ? netlab::LinkType::Ppp : netlab::LinkType::RawIp);
        QVERIFY(made.ready());
        Tmain w(services());
        QVERIFY(!part<QAction>(w, "pm_exit_on_connect")->isChecked());
        if (!link.isEmpty()) {
            // The address goes on before the link comes up, so it is already there when the window
            // first sees the link.
            QVERIFY(peer.isEmpty() ? netlab::ip({"addr", "add", "192.0.2.1/32", "dev", name})
                                   : made.add_address("192.0.2.1", peer));
            QVERIFY(made.up());
            QTRY_VERIFY_WITH_TIMEOUT(w.inetdet->Connected, 20000);
            // The connection's own record must be in before a run-now row clears the directory;
            // arriving later, it would be counted as the run's.
            QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(1), 20000);
        }
        if (run_now) {
            // Drops the connect record, so the one awaited below can only come from the menu
            // action.
            init();
            part<QAction>(w, "pm_run_all")->trigger();
        }
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(1), 20000);
        Bytes got = records()[0].env;
        // Both lists are sorted because the order of environment variables means nothing; the
        // comparison still catches a missing, extra or repeated entry.
        std::sort(got.begin(), got.end());
        std::sort(env.begin(), env.end());
        QCOMPARE(got, env);
    }

    void links_that_start_nothing_data() {
        // Links brought up together, each "name type" with an address; then
        // the one taken down, and the kind of the link left, if it counts.
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("then_down");
        QTest::addColumn<QString>("then_kind");
        QTest::newRow("a tun link, as a VPN has it") << QStringList{"tun0 tun"} << ""
                                                     << "";
        QTest::newRow("a PPP and a mobile-broadband link")
            << QStringList{"ppp0 ppp", "wwan0 rawip"} << "wwan0"
            << "ppp";
        // With all three up, wwan0 and ppp0 both count and nothing starts. Taking ppp0 down leaves
        // wwan0 beside tun0, and the tun link does not stop it from counting as the connection.
        QTest::newRow("a mobile-broadband link beside a tun link")
            << QStringList{"tun0 tun", "wwan0 rawip", "ppp0 ppp"} << "ppp0"
            << "wwan";
    }

    void links_that_start_nothing() {
        QFETCH(QStringList, links);
        QFETCH(QString, then_down);
        QFETCH(QString, then_kind);
        // Holds the links until the test returns; being declared before the window, they also
        // outlive it.
        std::vector<std::unique_ptr<netlab::Link>> made;
        int host = 1;
        for (const QString& description : links) {
            const QStringList w = description.split(' ');
            // Any word other than ppp or rawip gives a tun link, so a misspelt type in a row would
            // pass unnoticed here.
            const netlab::LinkType type = w[1] == "ppp"     ? netlab::LinkType::Ppp
                                          : w[1] == "rawip" ? netlab::LinkType::RawIp
                                                            : netlab::LinkType::Tun;
            made.push_back(std::make_unique<netlab::Link>(w[0], type));
            QVERIFY(made.back()->ready());
            QVERIFY(netlab::ip({"addr", "add", QString("192.0.2.%1/32").arg(host++), "dev", w[0]}));
        }
        Tmain w(services());
        for (const auto& link : made)
            QVERIFY(link->up());
        // That nothing happens cannot be polled for, so the wait is a fixed one; the checks after
        // it prove little if it is too short.
        QTest::qWait(2500); // the polls and the links' own reports
        QVERIFY(!w.inetdet->Connected);
        QCOMPARE(records().size(), std::size_t(0));
        if (then_down.isEmpty()) return;
        QVERIFY(netlab::ip({"link", "set", then_down, "down"}));
        // The count was zero just before, so this record comes from the change to a single
        // counting link.
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(1), 20000);
        QVERIFY(records()[0].env.contains("BOKARTI_LINK_KIND=" + then_kind.toUtf8()));
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QString why;
    // Must come before qExec, as the tests create and change interfaces by fixed names.
    if (!netlab::enter_private_netns(&why)) {
        std::fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        // 77 is the customary exit code for a skipped test, which keeps a machine that refuses the
        // namespace apart from a failure.
        return 77;
    }
    TestE2EEnvironment test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_e2e_environment.moc"
