// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for tests that run on the private display and bus of
// xsession_run.sh: the desktop programs they start, and skipping (exit 77)
// when a program is not installed.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <list>

// Ends the test run as skipped unless every program is installed.
inline void need_programs(const QStringList& programs, const char* packages) {
    for (const QString& program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            std::printf("SKIP: %s is missing (Debian: %s)\n", qPrintable(program), packages);
            std::fflush(stdout);
            std::_Exit(77);
        }
    }
    if (qgetenv("DISPLAY").isEmpty() || qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty()) {
        std::printf("SKIP: no private X display and bus (run through xsession_run.sh)\n");
        std::fflush(stdout);
        std::_Exit(77);
    }
}

// Desktop programs a test starts; each is stopped when the set goes.
class Programs {
public:
    ~Programs() {
        for (QProcess& p : FRunning)
            stop(p);
    }
    QProcess& start(const QString& program, const QStringList& arguments = {}) {
        QProcess& p = FRunning.emplace_back();
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(program, arguments);
        p.waitForStarted();
        return p;
    }
    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(3000);
        }
    }

private:
    std::list<QProcess> FRunning;
};
