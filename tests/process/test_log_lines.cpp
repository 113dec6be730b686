// SPDX-License-Identifier: GPL-3.0-or-later
// What the real program tells standard error: one run on a virtual display whose
// tray comes late, driven through its tray menu like a user would. "Futtatás"
// starts one entry and skips another; switching the animation saves into a
// settings file the user may not write.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int nobody = 65534;

// Runs a helper to its end and gives its standard output.
QString run(const QString& program, const QStringList& arguments, const QString& display) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestLogLines : public QObject {
    Q_OBJECT

    QTemporaryDir FBase;
    QString FDisplay, FSettings, FMissing;
    QProcess FXvfb, FTray, FBkt;
    QByteArray FErr;
    QStringList FLines;

    // The program's tray icon: its window, embedded in the tray (not a child of the root).
    QString tray_icon() {
        const QString root =
            run("xwininfo", {"-root"}, FDisplay).section("Window id: ", 1).section(' ', 0, 0);
        for (const QString& w : run("xdotool", {"search", "--classname", "^bkt$"}, FDisplay)
                                    .split('\n', Qt::SkipEmptyParts)) {
            const QString info = run("xwininfo", {"-children", "-id", w}, FDisplay);
            const QString parent = info.section("Parent window id: ", 1).section(' ', 0, 0);
            if (!parent.isEmpty() && parent != root &&
                run("xwininfo", {"-id", w}, FDisplay).contains("IsViewable"))
                return w;
        }
        return {};
    }

    // Right-clicks the icon until its menu opens (it stays shut while the splash
    // shows), then picks the menu's item at the given place with the keyboard.
    bool pick_menu_item(int place) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            const QString icon = tray_icon();
            if (!icon.isEmpty()) {
                const QString before =
                    run("xdotool", {"search", "--onlyvisible", "--classname", "^bkt$"}, FDisplay);
                run("xdotool", {"mousemove", "--window", icon, "8", "8", "click", "3"}, FDisplay);
                QTest::qWait(700);
                const QString after =
                    run("xdotool", {"search", "--onlyvisible", "--classname", "^bkt$"}, FDisplay);
                if (after.split('\n', Qt::SkipEmptyParts).size() >
                    before.split('\n', Qt::SkipEmptyParts).size()) {
                    QStringList keys{"key", "--delay", "100"};
                    for (int i = 0; i < place; ++i)
                        keys << "Down";
                    keys << "Return";
                    run("xdotool", keys, FDisplay);
                    return true;
                }
                run("xdotool", {"key", "Escape"}, FDisplay);
            }
            QTest::qWait(500);
        }
        return false;
    }

private slots:
    void initTestCase() {
        QVERIFY(FBase.isValid());
        QFile::setPermissions(FBase.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther);

        // A copy the user cannot write beside: it keeps its settings in the
        // user's configuration folder, which here the user may read but not write.
        const QString app = FBase.filePath("app"), home = FBase.filePath("home"),
                      run_dir = FBase.filePath("run");
        for (const QString& d : {app, home + "/.config/bkt", run_dir})
            QVERIFY(QDir().mkpath(d));
        QVERIFY(QFile::copy(BKT_PROGRAM, app + "/bkt"));
        FSettings = home + "/.config/bkt/bkt.ini";
        FMissing = FBase.filePath("no/such/program");
        QFile ini(FSettings);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("Csatlakozaskor kilepes=0\r\nAnimalt ikon a talcan=1\r\n"
                  "\r\n[true]\r\nFajl=/bin/true\r\nParancsok=\r\nKonyvtar=/\r\nFuttatas=1\r\n"
                  "\r\n[missing]\r\nFajl=" +
                  QFile::encodeName(FMissing) + "\r\nParancsok=\r\nKonyvtar=\r\nFuttatas=1\r\n");
        ini.close();
        const auto read_only =
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
        for (const QString& d : {home, home + "/.config", home + "/.config/bkt"})
            QFile::setPermissions(d, read_only);
        QFile::setPermissions(FSettings, QFile::ReadOwner | QFile::ReadOther);
        // Root writes wherever it likes: the program runs as nobody then.
        const bool root = ::geteuid() == 0;
        if (root) QVERIFY(::chown(QFile::encodeName(run_dir).constData(), nobody, nobody) == 0);
        QFile::setPermissions(run_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // A virtual display with an XEmbed tray.
        for (int n = 71; n < 200 && FDisplay.isEmpty(); ++n)
            if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
                !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                FDisplay = QStringLiteral(":%1").arg(n);
        FXvfb.start("Xvfb", {FDisplay, "-nolisten", "tcp", "-screen", "0", "800x600x24"});
        QVERIFY(FXvfb.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists("/tmp/.X11-unix/X" + FDisplay.mid(1)), 30000);
        QProcessEnvironment xenv = QProcessEnvironment::systemEnvironment();
        xenv.insert("DISPLAY", FDisplay);
        FTray.setProcessEnvironment(xenv);

        QProcessEnvironment env = xenv;
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home);
        env.insert("XDG_RUNTIME_DIR", run_dir);
        env.insert("BKT_INSTANCE_DIR", run_dir);
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:"); // the XEmbed tray, no session bus
        env.remove("XDG_CONFIG_HOME");
        // Under the sanitizers: the X11 keyboard library's strndup reads a name that
        // is not NUL-terminated within its buffer, which strict string checks report.
        if (env.contains("ASAN_OPTIONS"))
            env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0");
        env.remove("QT_LOGGING_RULES");
        env.remove("QT_MESSAGE_PATTERN");
        FBkt.setProcessEnvironment(env);
        FBkt.setWorkingDirectory(FBase.path());
        if (root)
            FBkt.start("setpriv",
                       {"--reuid=65534", "--regid=65534", "--clear-groups", app + "/bkt"});
        else
            FBkt.start(app + "/bkt", {});
        QVERIFY(FBkt.waitForStarted(30000));
        connect(&FBkt, &QProcess::readyReadStandardError, this,
                [this] { FErr += FBkt.readAllStandardError(); });

        // The panel comes after the program, as it may at the start of a session.
        QTRY_VERIFY2_WITH_TIMEOUT(FErr.contains("bkt.tray: no notification area yet"),
                                  FErr.constData(), 60000);
        FTray.start("trayer", {"--edge", "bottom", "--align", "right", "--height", "32",
                               "--widthtype", "request"});
        QVERIFY(FTray.waitForStarted(30000));

        QVERIFY2(pick_menu_item(2), "no tray menu"); // Futtatás
        QTest::qWait(1000);
        QVERIFY2(pick_menu_item(4), "no tray menu"); // Animált ikon a tálcán
        QTest::qWait(1000);
        FBkt.terminate();
        QVERIFY(FBkt.waitForFinished(30000));
        FErr += FBkt.readAllStandardError();
        FLines = QString::fromUtf8(FErr).split('\n', Qt::SkipEmptyParts);
    }

    void cleanupTestCase() {
        for (QProcess* p : {&FBkt, &FTray, &FXvfb})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(30000);
            }
    }

    void line_data() {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("no tray yet")
            << QStringLiteral("^bkt\\.tray: no notification area yet: waiting for one$");
        QTest::newRow("tray found")
            << QStringLiteral("^bkt\\.tray: notification area found: XEmbed tray$");
        QTest::newRow("read") << QStringLiteral("^bkt\\.settings: read .*bkt\\.ini: 2 programs$");
        QTest::newRow("started") << QStringLiteral(
            "^bkt\\.launch: started \"/(usr/)?bin/true\" in \"/\"$");
        QTest::newRow("skipped") << QStringLiteral("^bkt\\.launch: skipped \"%1\" - no such file$")
                                        .arg(QRegularExpression::escape(FMissing));
        QTest::newRow("failed save")
            << QStringLiteral("^bkt\\.settings: cannot save %1 \\(.*Permission denied.*\\)$")
                   .arg(QRegularExpression::escape(FSettings));
    }

    void line() {
        QFETCH(QString, pattern);
        const QRegularExpression re(pattern);
        QVERIFY(re.isValid());
        QVERIFY2(FLines.indexOf(re) >= 0, qPrintable("not among:\n" + FLines.join('\n')));
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    for (const char* tool : {"Xvfb", "trayer", "xdotool", "xwininfo", "setpriv"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            std::printf("SKIP: %s is missing (bash scripts/install-deps.sh --test)\n", tool);
            return 77;
        }
    TestLogLines test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_log_lines.moc"
