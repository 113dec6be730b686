// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_reaper_linux.h"

#include "app/log.h"
#include "platform/linux/posix_calls.h"

#include <QString>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bkt {

namespace {

long pidfd_open(pid_t pid) {
    return ::syscall(SYS_pidfd_open, pid, 0);
}

// The kernel hands out the lowest free number, so a descriptor numbered below
// the soft limit less the reserve leaves the top of the table free for the
// rest of the program.
bool below_reserve(int fd) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    return limit.rlim_cur > rlim_t(ChildReaper::descriptor_reserve) &&
           rlim_t(fd) < limit.rlim_cur - rlim_t(ChildReaper::descriptor_reserve);
}

} // namespace

ChildReaper::ChildReaper() {
    FSweep.setInterval(1000);
    connect(&FSweep, &QTimer::timeout, this, &ChildReaper::sweep);
    FEpoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (FEpoll < 0) {
        qCInfo(lc_launch) << "children are reaped by the clock:"
                          << QString::fromStdString(error_text(errno));
        return;
    }
    FEnded = std::make_unique<QSocketNotifier>(FEpoll, QSocketNotifier::Read);
    connect(FEnded.get(), &QSocketNotifier::activated, this, &ChildReaper::reap_ended);
}

ChildReaper::~ChildReaper() {
    // The ones still running are left to whoever inherits them.
    for (const auto& [pidfd, pid] : FWatched) {
        siginfo_t info{};
        ::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG);
        ::close(pidfd);
    }
    for (const pid_t pid : FUnwatched)
        ::waitpid(pid, nullptr, WNOHANG);
    FEnded.reset();
    if (FEpoll >= 0) ::close(FEpoll);
}

std::size_t ChildReaper::pending() const {
    return FWatched.size() + FUnwatched.size();
}

void ChildReaper::adopt(pid_t pid) {
    if (watch(pid)) return;
    qCDebug(lc_launch) << "child" << pid
                       << "watched by the clock:" << QString::fromStdString(error_text(errno));
    FUnwatched.push_back(pid);
    if (!FSweep.isActive()) FSweep.start();
}

bool ChildReaper::watch(pid_t pid) {
    if (FEpoll < 0) return false;
    // The child is ours and not reaped, so its number cannot be reused yet.
    const int pidfd = static_cast<int>(pidfd_open(pid));
    if (pidfd < 0) return false;
    if (!below_reserve(pidfd)) {
        ::close(pidfd);
        errno = EMFILE;
        return false;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = pidfd;
    if (::epoll_ctl(FEpoll, EPOLL_CTL_ADD, pidfd, &event) != 0) {
        const int error = errno;
        ::close(pidfd);
        errno = error;
        return false;
    }
    FWatched.emplace(pidfd, pid);
    return true;
}

void ChildReaper::reap_ended() {
    epoll_event events[64];
    int ready = 0;
    do {
        ready = ::epoll_wait(FEpoll, events, 64, 0);
        for (int i = 0; i < ready; ++i) {
            const int pidfd = events[i].data.fd;
            siginfo_t info{};
            const int r = ::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG);
            if (r == 0 && info.si_pid == 0) continue; // not ended yet
            if (r != 0 && errno == EINTR) continue;
            // Closing the last reference takes it out of the epoll set.
            ::close(pidfd);
            const auto it = FWatched.find(pidfd);
            const pid_t pid = it != FWatched.end() ? it->second : 0;
            FWatched.erase(pidfd);
            if (r == 0 && pid > 0) tell_ended(pid, {info.si_code != CLD_EXITED, info.si_status});
        }
    } while (ready == 64);
}

void ChildReaper::tell_ended(pid_t pid, ExitStatus status) {
    if (FOnEnded) FOnEnded(pid, status);
}

void ChildReaper::sweep() {
    // Once one child finds no room, the others would not either.
    bool room = true;
    std::erase_if(FUnwatched, [this, &room](pid_t pid) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            tell_ended(pid, WIFSIGNALED(status) ? ExitStatus{true, WTERMSIG(status)}
                                                : ExitStatus{false, WEXITSTATUS(status)});
            return true;
        }
        if (r < 0 && errno == ECHILD) return true;
        return room && (room = watch(pid));
    });
    if (FUnwatched.empty()) FSweep.stop();
}

} // namespace bkt
