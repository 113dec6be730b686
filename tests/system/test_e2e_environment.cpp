// SPDX-License-Identifier: GPL-3.0-or-later
// What started programs are told about the connection, over the real layers:
// the main window with the Linux connection source and starter, a PPP-type
// link in a private network namespace, and recorders as the programs.
#include "forms/u_main.h"
#include "netlab.h"
#include "platform/linux/connection_source_linux.h"
#include "platform/linux/program_starter_linux.h"
#include "platform/linux/save_ops_linux.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using Bytes = QList<QByteArray>;

class TestE2EEnvironment : public QObject {
    Q_OBJECT

    QTemporaryDir FBase;
    QString FRecords;

    std::vector<netlab::Record> records() { return netlab::read_records(FRecords); }

    bkt::Services services() {
        bkt::Services s;
        s.source = std::make_unique<bkt::LinuxConnectionSource>();
        s.starter = std::make_unique<bkt::LinuxProgramStarter>();
        s.save_ops = std::make_unique<bkt::LinuxSaveOps>();
        s.exe_dir = FBase.path().toStdString() + "/";
        s.config_dir = FBase.filePath("config").toStdString();
        return s;
    }

private slots:
    void initTestCase() {
        QVERIFY(netlab::ip({"link", "set", "lo", "up"}));
        QVERIFY(FBase.isValid());
        FRecords = FBase.filePath("records");
        QVERIFY(QDir().mkpath(FRecords));
        QFile ini(FBase.filePath("bkt.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=0\r\n\r\n[rec]\r\nFajl=" +
                  QFile::encodeName(BKT_RECORDER) +
                  "\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=1\r\n");
        ini.close();
        qputenv("BKT_RECORD_DIR", QFile::encodeName(FRecords));
        // Left over from whoever started us: must never pass for ours.
        qputenv("BOKARTI_INTERFACE", "stale");
        qputenv("BOKARTI_REASON", "stale");
    }

    void init() {
        for (const QString& f : QDir(FRecords).entryList(QDir::Files))
            QFile::remove(FRecords + "/" + f);
    }

    void variables_data() {
        QTest::addColumn<bool>("link");
        QTest::addColumn<bool>("run_now");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<Bytes>("env");
        const Bytes up{"BOKARTI_REASON=connect", "BOKARTI_INTERFACE=ppp0",
                       "BOKARTI_LOCAL_IP=192.0.2.1", "BOKARTI_REMOTE_IP=192.0.2.2"};
        QTest::newRow("connection") << true << false << "192.0.2.2" << up;
        QTest::newRow("connection without a peer")
            << true << false << ""
            << Bytes{"BOKARTI_REASON=connect", "BOKARTI_INTERFACE=ppp0",
                     "BOKARTI_LOCAL_IP=192.0.2.1", "BOKARTI_REMOTE_IP="};
        QTest::newRow("Futtatás while connected")
            << true << true << "192.0.2.2"
            << Bytes{"BOKARTI_REASON=run-now", "BOKARTI_INTERFACE=ppp0",
                     "BOKARTI_LOCAL_IP=192.0.2.1", "BOKARTI_REMOTE_IP=192.0.2.2"};
        QTest::newRow("Futtatás without a connection")
            << false << true << "" << Bytes{"BOKARTI_REASON=run-now"};
    }

    void variables() {
        QFETCH(bool, link);
        QFETCH(bool, run_now);
        QFETCH(QString, peer);
        QFETCH(Bytes, env);
        netlab::Link ppp("ppp0");
        QVERIFY(ppp.ready());
        Tmain w(services());
        QVERIFY(!w.pm_exit_on_connect->isChecked());
        if (link) {
            QVERIFY(peer.isEmpty() ? netlab::ip({"addr", "add", "192.0.2.1/32", "dev", "ppp0"})
                                   : ppp.add_address("192.0.2.1", peer));
            QVERIFY(ppp.up());
            QTRY_VERIFY_WITH_TIMEOUT(w.inetdet->Connected, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(1), 20000);
        }
        if (run_now) {
            init();
            w.pm_run_all->trigger();
        }
        QTRY_COMPARE_WITH_TIMEOUT(records().size(), std::size_t(1), 20000);
        Bytes got = records()[0].env;
        std::sort(got.begin(), got.end());
        std::sort(env.begin(), env.end());
        QCOMPARE(got, env);
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QString why;
    if (!netlab::enter_private_netns(&why)) {
        std::fprintf(stderr, "SKIP: %s\n", qPrintable(why));
        return 77;
    }
    TestE2EEnvironment test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_e2e_environment.moc"
