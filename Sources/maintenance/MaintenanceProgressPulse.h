#pragma once

#include <QtCore/QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Keeps a long-running command visibly alive: while the object lives, a background thread reports
// "<status> (<N>s elapsed)…" every interval (10 ms at the least). Destroying it stops the pulse; a
// tick that is due at that moment reports nothing.
class MaintenanceProgressPulse
{
public:
    MaintenanceProgressPulse(QString status, std::function<void(const QString &)> report, double intervalSeconds);
    ~MaintenanceProgressPulse();
    MaintenanceProgressPulse(const MaintenanceProgressPulse &) = delete;
    MaintenanceProgressPulse &operator=(const MaintenanceProgressPulse &) = delete;

    // The line a tick reports after `elapsed` (whole seconds, at least 1).
    static QString line(const QString &status, std::chrono::steady_clock::duration elapsed);

private:
    void run();

    const QString m_status;
    const std::function<void(const QString &)> m_report;
    const std::chrono::steady_clock::duration m_interval;
    const std::chrono::steady_clock::time_point m_startedAt;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_active = true;
    std::thread m_thread;
};
