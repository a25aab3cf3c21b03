#pragma once

#include <chrono>

#include <sys/types.h>

namespace platform {

// Tells when a process that is not our child exits. Armed when made, so an exit from then on is
// never missed, however late the wait begins. Linux: a pidfd; macOS: a kqueue process filter.
class ProcessExitWatch
{
public:
    explicit ProcessExitWatch(pid_t pid);
    ~ProcessExitWatch();
    ProcessExitWatch(const ProcessExitWatch &) = delete;
    ProcessExitWatch &operator=(const ProcessExitWatch &) = delete;

    // True once the process has exited (a process already gone when the watch was made counts);
    // false when `limit` passed first.
    bool waitForExit(std::chrono::milliseconds limit);

private:
    pid_t m_pid;
    int m_fd = -1;
    bool m_goneAtStart = false;
};

} // namespace platform
