#include "maintenance/MaintenanceProgressPulse.h"

using Clock = std::chrono::steady_clock;

MaintenanceProgressPulse::MaintenanceProgressPulse(QString status, std::function<void(const QString &)> report,
                                                   double intervalSeconds)
    : m_status(std::move(status))
    , m_report(std::move(report))
    , m_interval(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(intervalSeconds)))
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
        next += m_interval;
        guard.unlock();
        if (m_report)
            m_report(line(m_status, elapsed));
        guard.lock();
    }
}
