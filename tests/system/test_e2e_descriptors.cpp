// SPDX-License-Identifier: GPL-3.0-or-later
// The real program short of file descriptors: long-running programs of its
// list use up what a low limit leaves it, and then neither a change elsewhere
// nor the link's own may pass for a drop and a new connection.
#include "netns_main.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

class TestE2EDescriptors : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(netlab::ip({"link", "set", "lo", "up"})); }

    void one_start_per_entry_per_connection() {
        const int entries = 100;
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString app = base.filePath("app"), records = base.filePath("records");
        const QString hold = base.filePath("hold"); // the entries run while it exists
        for (const QString& d : {app, records, base.filePath("run")})
            QVERIFY(QDir().mkpath(d));
        QVERIFY(QFile::setPermissions(base.filePath("run"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::copy(BKT_PROGRAM, app + "/bkt"));
        QFile ini(app + "/bkt.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=0\r\n");
        for (int i = 0; i < entries; ++i)
            ini.write("\r\n[long " + QByteArray::number(i) +
                      "]\r\nFajl=" + QFile::encodeName(BKT_RECORDER) +
                      "\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=1\r\n");
        ini.close();
        QFile holding(hold);
        QVERIFY(holding.open(QIODevice::WriteOnly));
        holding.close();

        netlab::Link link("ppp0");
        QVERIFY(link.ready());
        QVERIFY(link.add_address("192.0.2.1", "192.0.2.2"));

        QProcess bkt;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BKT_RECORD_DIR", records);
        env.insert("BKT_RECORD_HOLD", hold);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", base.filePath("run"));
        env.insert("BKT_INSTANCE_DIR", base.filePath("run"));
        bkt.setProcessEnvironment(env);
        bkt.setProcessChannelMode(QProcess::MergedChannels);
        // Fewer descriptors than the list has entries.
        bkt.setChildProcessModifier([] {
            const rlimit low{64, 64};
            setrlimit(RLIMIT_NOFILE, &low);
        });
        QByteArray log;
        connect(&bkt, &QProcess::readyRead, [&] { log += bkt.readAll(); });
        bkt.start(app + "/bkt", {});
        QVERIFY(bkt.waitForStarted(30000));
        auto started = [&] { return netlab::read_records(records).size(); };
        const auto stop = qScopeGuard([&] {
            QFile::remove(hold);
            bkt.kill();
            bkt.waitForFinished(30000);
        });

        QVERIFY(link.up());
        QTRY_COMPARE_WITH_TIMEOUT(started(), std::size_t(entries), 60000);
        // A change that is not the link's, then the link's own ones, while
        // every entry still runs.
        QVERIFY(netlab::ip({"addr", "add", "198.51.100.1/32", "dev", "lo"}));
        QTest::qWait(2500);
        QVERIFY(link.add_labelled_address("192.0.2.5", "ppp0:1"));
        QVERIFY(netlab::ip({"addr", "del", "192.0.2.5/32", "dev", "ppp0"}));
        QTest::qWait(2500);
        // The entries end, the descriptors come back, and the link is still up.
        QVERIFY(QFile::remove(hold));
        QTest::qWait(2500);
        QCOMPARE(started(), std::size_t(entries));
        QVERIFY2(!log.contains("connection down"), log.constData());

        // A drop and a new connection: each entry once more.
        QVERIFY(link.down());
        QTRY_VERIFY2_WITH_TIMEOUT(log.contains("connection down"), log.constData(), 20000);
        QVERIFY(link.up());
        QTRY_COMPARE_WITH_TIMEOUT(started(), std::size_t(2 * entries), 60000);
        QTest::qWait(2500);
        QCOMPARE(started(), std::size_t(2 * entries));
        QCOMPARE(bkt.state(), QProcess::Running);
    }
};

NETLAB_TEST_MAIN(TestE2EDescriptors)

#include "test_e2e_descriptors.moc"
