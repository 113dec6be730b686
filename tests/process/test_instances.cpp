// SPDX-License-Identifier: GPL-3.0-or-later
// Real processes of the program, offscreen, each test with a runtime folder of
// its own so that nothing else running on the machine is reached.
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Generous: ten instances start at once on a loaded two-core machine, possibly
// under the sanitizers.
constexpr int patience_ms = 240000;

class Instances {
public:
    Instances() {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
    }
    ~Instances() {
        for (const auto& p : processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(30000);
            }
        }
    }

    QProcess* start() {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(BKT_EXE, {});
        p->waitForStarted(30000);
        processes.push_back(std::move(p));
        return processes.back().get();
    }

    QString socket() const { return runtime.filePath("singleins-QX_Only1Msg"); }

    // Whether some instance holds the channel's lock.
    bool channel_held() const {
        const int fd =
            ::open(QFile::encodeName(socket() + ".lock").constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return !free;
    }

    int running() const {
        int n = 0;
        for (const auto& p : processes)
            n += p->state() != QProcess::NotRunning;
        return n;
    }

    QTemporaryDir runtime;
    std::vector<std::unique_ptr<QProcess>> processes;
};

bool ended_cleanly(QProcess* p) {
    return p->state() == QProcess::NotRunning && p->exitStatus() == QProcess::NormalExit &&
           p->exitCode() == 0;
}

} // namespace

class TestInstances : public QObject {
    Q_OBJECT

private slots:
    void secondStartEndsAfterItsSplashWhileTheFirstRuns() {
        Instances in;
        QProcess* first = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(in.channel_held() && QFile::exists(in.socket()), patience_ms);

        // Stray bytes on the channel change nothing.
        for (const QByteArray& bytes : {QByteArray("xyz"), QByteArray(4096, '\x01'),
                                        QByteArray("\x01\x00\x00\x00\x05\x00\x00\x00", 8)}) {
            QLocalSocket socket;
            socket.connectToServer(in.socket());
            QVERIFY(socket.waitForConnected(30000));
            socket.write(bytes);
            socket.waitForBytesWritten(30000);
            socket.disconnectFromServer();
        }

        QElapsedTimer since_start;
        since_start.start();
        QProcess* second = in.start();
        QTRY_VERIFY_WITH_TIMEOUT(second->state() == QProcess::NotRunning, patience_ms);
        QVERIFY2(ended_cleanly(second), second->readAllStandardError().constData());
        QVERIFY(since_start.elapsed() >= 3456); // it finished its splash wait
        QCOMPARE(first->state(), QProcess::Running);
    }

    void afterTheFirstWasKilledANewStartRuns() {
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

    void tenStartedAtOnceLeaveOne() {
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
