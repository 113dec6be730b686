// SPDX-License-Identifier: GPL-3.0-or-later
// Real processes of the program (BKT_EXE), offscreen, each test with a runtime
// folder of its own so that nothing else running on the machine is reached.
#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Generous: ten instances start at once on a loaded two-core machine, possibly
// under the sanitizers.
constexpr int patience_ms = 240000;

class Instances {
public:
    Instances() : folder(runtime.path()) {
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

    // `adjust` changes the environment the program gets; `in_child` runs in
    // the new process before the program is executed.
    QProcess* start(const std::function<void(QProcessEnvironment&)>& adjust = {},
                    const std::function<void()>& in_child = {}, const QStringList& args = {}) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("BKT_INSTANCE_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (adjust) adjust(env);
        p->setProcessEnvironment(env);
        if (in_child) p->setChildProcessModifier(in_child);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(exe, args);
        p->waitForStarted(30000);
        processes.push_back(std::move(p));
        return processes.back().get();
    }

    QString socket() const { return folder + "/singleins-QX_Only1Msg"; }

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
    QString folder;        // where the channel lies
    QString exe = BKT_EXE; // the program started
    std::vector<std::unique_ptr<QProcess>> processes;
};

inline bool ended_cleanly(QProcess* p) {
    return p->state() == QProcess::NotRunning && p->exitStatus() == QProcess::NormalExit &&
           p->exitCode() == 0;
}
