// SPDX-License-Identifier: GPL-3.0-or-later
// The first instance keeps its channel against what happens to it while it
// runs: its socket file deleted or replaced, hundreds of connections that never
// speak while it is short of descriptors. A second start must still end.
#include "instances.h"
#include "raw_sockets.h"

#include <QDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

ino_t inode_of(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class TestInstanceRecovery : public QObject {
    Q_OBJECT

private slots:
    void lost_socket_data() {
        QTest::addColumn<bool>("replaced");
        // Deleted, the next start comes at once: it must wait for the first to listen again.
        QTest::newRow("deleted") << false;
        // Replaced by a listener that never answers: the first takes its path back.
        QTest::newRow("replaced by a silent listener") << true;
    }

    void lost_socket() {
        QFETCH(bool, replaced);
        Instances in;
        QProcess* first = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);

        QVERIFY(QFile::remove(in.socket()));
        Descriptors impostor;
        if (replaced) {
            QVERIFY(listen_raw(in.socket(), impostor) >= 0);
            const ino_t planted = inode_of(in.socket());
            QTRY_VERIFY_WITH_TIMEOUT(inode_of(in.socket()) != planted && inode_of(in.socket()),
                                     patience_ms);
        }

        QProcess* second = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, patience_ms);
        QVERIFY2(ended_cleanly(second), second->readAllStandardError().constData());
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(first->readAllStandardError().contains("listening on it again"));
    }

    // A cleaner empties the runtime folder under the first instance: the lock
    // file goes with the socket, and both come back before a second start can
    // take a fresh lock of its own.
    void emptied_runtime_folder() {
        Instances in;
        QProcess* first = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);
        const QDir folder(in.folder);
        for (const QString& entry : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                     QDir::Hidden | QDir::System))
            QVERIFY(QFile::remove(folder.filePath(entry)));
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);

        QProcess* second = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, 6000);
        QVERIFY2(ended_cleanly(second), second->readAllStandardError().constData());
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(in.running(), 1);
        QVERIFY(first->readAllStandardError().contains("holding a new one"));
    }

    void idle_connections_under_a_low_descriptor_limit() {
        Instances in;
        QProcess* first = in.start({}, [] {
            const rlimit low{64, 64};
            ::setrlimit(RLIMIT_NOFILE, &low);
        });
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);

        // Far more connections than the first has descriptors, held open and silent.
        rlimit own{};
        ::getrlimit(RLIMIT_NOFILE, &own);
        own.rlim_cur = own.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &own);
        Descriptors idle;
        int connected = 0;
        for (int i = 0; i < 400; ++i)
            connected += connect_raw(in.socket(), idle, SOCK_NONBLOCK);
        QVERIFY2(connected > 64, QByteArray::number(connected));

        QProcess* second = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, patience_ms);
        QVERIFY2(ended_cleanly(second), second->readAllStandardError().constData());
        QCOMPARE(first->state(), QProcess::Running);
        QVERIFY(QFile::exists(in.socket()));
    }
};

QTEST_GUILESS_MAIN(TestInstanceRecovery)
#include "test_instance_recovery.moc"
