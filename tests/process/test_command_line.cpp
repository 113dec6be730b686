// SPDX-License-Identifier: GPL-3.0-or-later
// The command line, run as a real process without any display: --help and
// --version answer and end before a window, the guard or a file exists.
#include "version.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
