/*
 * Runs one thread per object that sleeps on a condition variable until the next tick, then hands
 * the status and elapsed time to the callback. The mutex guards the flag that ends the loop; the
 * destructor clears it, wakes the thread and joins it.
 */
#include "maintenance/MaintenanceProgressPulse.h"

#include <algorithm>

using Clock = std::chrono::steady_clock;

namespace {

// An interval of nothing (or less, or not a number) would report in a loop that never waits.
Clock::duration pulseInterval(double seconds)
{
    constexpr double shortestSeconds = 0.01;
    constexpr double longestSeconds = 365.0 * 24 * 3600; // far beyond any command, and within range
    // Every such comparison with NaN is false, so NaN ends at the shortest interval just as 0 or
    // -5 does.
    const double clamped = seconds >= shortestSeconds ? std::min(seconds, longestSeconds) : shortestSeconds;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(clamped));
}

} // namespace

// The thread is the last member, so everything run() reads is initialised before it starts.
MaintenanceProgressPulse::MaintenanceProgressPulse(QString status, std::function<void(const QString &)> report,
                                                   double intervalSeconds)
    : m_status(std::move(status))
    , m_report(std::move(report))
    , m_interval(pulseInterval(intervalSeconds))
    , m_startedAt(Clock::now())
    , m_thread([this] { run(); })
{
}

MaintenanceProgressPulse::~MaintenanceProgressPulse()
{
    {
        std::lock_guard guard(m_mutex);
        m_active = false;
    }
    m_stopped.notify_all();
    // Waits for a report already under way, so the callback must not itself wait for the
    // destroying thread.
    m_thread.join();
}

QString MaintenanceProgressPulse::line(const QString &status, Clock::duration elapsed)
{
    const auto seconds = std::max<long long>(1, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    return QStringLiteral("%1 (%2s elapsed)").arg(status).arg(seconds) + QChar(0x2026);
}

void MaintenanceProgressPulse::run()
{
    Clock::time_point next = m_startedAt + m_interval;
    std::unique_lock guard(m_mutex);
    while (m_active) {
        if (m_stopped.wait_until(guard, next, [this] { return !m_active; }))
            return;
        const Clock::duration elapsed = Clock::now() - m_startedAt;
        // Counted from the previous due time, not from now, so a slow report does not shift later
        // ticks: at 5 s they stay due at 5, 10 and 15 s.
        next += m_interval;
        // Unlocked while reporting, so that a slow callback does not keep the destructor from
        // clearing the flag.
        guard.unlock();
        if (m_report)
            m_report(line(m_status, elapsed));
        guard.lock();
    }
}
