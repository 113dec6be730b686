// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, run as a real process without any display: --help and
// --version answer and end before a window, the guard or a file exists.
#include "version.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Every file and folder under dir, relative to it.
QStringList contents(const QString& dir) {
    QStringList found;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(dir).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void options_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // expected text on standard output (or a part of it)
        QTest::addColumn<QString>("err"); // a part of standard error
        const QString version = QStringLiteral("Bokarti %1\n").arg(QLatin1String(bkt::version));
        const QString help = QStringLiteral("-v, --version");

        QTest::newRow("--help") << QStringList{"--help"} << 0 << help << QString();
        QTest::newRow("-h") << QStringList{"-h"} << 0 << help << QString();
        QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
        QTest::newRow("-v") << QStringList{"-v"} << 0 << version << QString();
        // Qt's own options pass through; they do not bring up a display.
        QTest::newRow("Qt option first")
            << QStringList{"-platform", "xcb", "--version"} << 0 << version << QString();
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString() << "bogus";
        QTest::newRow("unknown beside help")
            << QStringList{"--help", "--bogus"} << 2 << QString() << "bogus";
        QTest::newRow("stray argument") << QStringList{"stray"} << 2 << QString() << "stray";
        QTest::newRow("odd bytes") << QStringList{"--\xc3\n\x01"} << 2 << QString() << QString();
    }

    void options() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        // A copy of its own, so that a settings file written beside it would show.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString exe = dir.filePath("bin/bkt");
        QVERIFY(QDir(dir.path()).mkpath("bin") && QDir(dir.path()).mkpath("home") &&
                QDir(dir.path()).mkpath("run"));
        QVERIFY(QFile::copy(BKT_EXE, exe));
        const QStringList before = contents(dir.path());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME"})
            env.remove(name);
        env.insert("HOME", dir.filePath("home"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
        env.insert("BKT_INSTANCE_DIR", dir.filePath("run"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(exe, arguments);
        QVERIFY(p.waitForFinished(60000));
        const QString stdout_text = QString::fromUtf8(p.readAllStandardOutput());
        const QString stderr_text = QString::fromUtf8(p.readAllStandardError());

        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        if (status == 0) {
            // The version line exactly; a part of the help.
            const bool exact = out.endsWith('\n');
            QVERIFY2(exact ? stdout_text == out : stdout_text.contains(out),
                     qPrintable(stdout_text));
            QVERIFY2(stderr_text.isEmpty(), qPrintable(stderr_text));
        } else {
            QVERIFY2(stdout_text.isEmpty(), qPrintable(stdout_text));
            QVERIFY(!stderr_text.isEmpty());
            QVERIFY2(stderr_text.contains(err), qPrintable(stderr_text));
        }
        // No settings file, no guard socket, nothing else.
        QCOMPARE(contents(dir.path()), before);
    }

    // A verb's status says what became of it: 1 when no instance runs; when
    // one took the message but never confirmed it, a status of its own, so a
    // script does not send it again.
    void verb_status_data() {
        QTest::addColumn<bool>("silent_instance");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");
        QTest::newRow("no instance") << false << 1 << "nem fut";
        QTest::newRow("an instance that never answers") << true << 3 << "nem igazolta";
    }
    void verb_status() {
        QFETCH(bool, silent_instance);
        QFETCH(int, status);
        QFETCH(QString, err);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath("home") && QDir(dir.path()).mkpath("run"));
        QVERIFY(QFile::setPermissions(dir.filePath("run"), QFileDevice::ReadOwner |
                                                               QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner));
        const QString channel = dir.filePath("run/singleins-QX_Only1Msg");
        // The lock held and the socket listening, as by an instance that is stuck.
        int lock = -1, silent = -1;
        if (silent_instance) {
            lock = ::open(QFile::encodeName(channel + ".lock").constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0);
            silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(channel);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            QVERIFY(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
            QVERIFY(::listen(silent, 8) == 0);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        env.insert("HOME", dir.filePath("home"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
        env.insert("BKT_INSTANCE_DIR", dir.filePath("run"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(BKT_EXE, {"--run-now"});
        // Waits for the silent one as long as a busy machine may need.
        while (p.state() != QProcess::NotRunning)
            QTest::qWait(100);
        if (silent >= 0) ::close(silent);
        if (lock >= 0) ::close(lock);
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), status);
        const QString stderr_text = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(stderr_text.contains(err), qPrintable(stderr_text));
        QCOMPARE(stderr_text.count(u'\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
