/*
 * Waits for the exit of a process through a descriptor that becomes readable when it happens. The
 * constructor opens the descriptor or notes that the process was already gone, and waitForExit
 * polls it up to a deadline. Without a descriptor the wait asks ProcessIdentity at intervals
 * instead.
 */
#include "platform/ProcessExitWatch.h"

#include "platform/ProcessIdentity.h"

#include <cerrno>
#include <thread>

#include <poll.h>
#include <unistd.h>

#if defined(Q_OS_MACOS)
#include <sys/event.h>
#else
#include <sys/syscall.h>
#endif

namespace platform {

using Clock = std::chrono::steady_clock;

ProcessExitWatch::ProcessExitWatch(pid_t pid)
    : m_pid(pid)
{
#if defined(Q_OS_MACOS)
    m_fd = ::kqueue();
    if (m_fd >= 0) {
        struct kevent change;
        EV_SET(&change, uintptr_t(pid), EVFILT_PROC, EV_ADD | EV_ONESHOT, NOTE_EXIT, 0, nullptr);
        if (::kevent(m_fd, &change, 1, nullptr, 0, nullptr) != 0) {
            // ESRCH means there was no process to watch; any other error leaves the flag false and
            // sends waitForExit to its periodic checks.
            m_goneAtStart = errno == ESRCH;
            ::close(m_fd);
            m_fd = -1;
        }
    }
#else
    m_fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (m_fd < 0)
        m_goneAtStart = errno == ESRCH;
#endif
}

ProcessExitWatch::~ProcessExitWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ProcessExitWatch::waitForExit(std::chrono::milliseconds limit)
{
    if (m_goneAtStart)
        return true;
    const auto until = Clock::now() + limit;
    if (m_fd < 0) {
        // A system without the notification: look every 50 ms.
        while (!ProcessIdentity::isDefinitelyGone(m_pid)) {
            if (Clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    for (;;) {
        // Worked out anew each round, so that a signal interrupting poll does not lengthen the
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() < 0)
            return false;
        pollfd watched = {m_fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, int(left.count()));
        // Poll takes nothing from the descriptor, so a later wait finds it readable again.
        if (ready > 0)
            return true;
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return ProcessIdentity::isDefinitelyGone(m_pid);
    }
}

} // namespace platform
