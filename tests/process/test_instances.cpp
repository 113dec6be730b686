// SPDX-License-Identifier: GPL-3.0-or-later
// Real processes of the program: a second start ends, a killed first one
// leaves nothing in the way, and of ten started at once one stays.
#include "instances.h"
#include "raw_sockets.h"

#include <QElapsedTimer>
#include <QTest>

class TestInstances : public QObject {
    Q_OBJECT

private slots:
    void second_start_ends_after_its_splash_while_the_first_runs() {
        Instances in;
        QProcess* first = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);

        // Stray bytes on the channel change nothing.
        for (const QByteArray& bytes : {QByteArray("xyz"), QByteArray(4096, '\x01'),
                                        QByteArray("\x01\x00\x00\x00\x05\x00\x00\x00", 8)}) {
            Descriptors socket;
            QVERIFY(connect_raw(in.socket(), socket));
            QCOMPARE(send_raw(socket.fds[0], bytes), bytes.size());
        }

        QElapsedTimer since_start;
        since_start.start();
        QProcess* second = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, patience_ms);
        QVERIFY2(ended_cleanly(second), second->readAllStandardError().constData());
        QVERIFY(since_start.elapsed() >= 3456); // it finished its splash wait
        QCOMPARE(first->state(), QProcess::Running);
    }

    void after_the_first_was_killed_a_new_start_runs() {
        Instances in;
        QProcess* first = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);
        first->kill();
        QVERIFY(first->waitForFinished(30000));
        QVERIFY(QFile::exists(in.socket())); // left behind

        QProcess* next = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held(), patience_ms);
        // It answers the one after it, so that one ends and this one stays.
        QProcess* probe = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(probe->state() == QProcess::NotRunning, patience_ms);
        QVERIFY2(ended_cleanly(probe), probe->readAllStandardError().constData());
        QCOMPARE(next->state(), QProcess::Running);
    }

    void ten_started_at_once_leave_one() {
        Instances in;
        for (int i = 0; i < 10; ++i)
            in.start();
        QTRY_VERIFY_WITH_TIMEOUT(in.running() <= 1, patience_ms);
        QCOMPARE(in.running(), 1);
        for (const auto& p : in.processes)
            if (p->state() == QProcess::NotRunning)
                QVERIFY2(ended_cleanly(p.get()), p->readAllStandardError().constData());
        QVERIFY(in.channel_held());
    }
};

QTEST_GUILESS_MAIN(TestInstances)
#include "test_instances.moc"
