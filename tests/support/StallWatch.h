#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>

// A timer on the main thread that notes the longest gap between its ticks that the window itself
// caused: the time the thread spent waiting for a core (a busy machine running other tests beside
// it) is taken off, while time it spent working or blocked in a call still counts.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, sinceLastTick()); });
        restart();
        m_timer.start();
    }
    std::chrono::milliseconds takeLongest()
    {
        const qint64 longest = std::max(m_longest, sinceLastTick());
        m_longest = 0;
        return std::chrono::milliseconds(longest);
    }

private:
    // Nanoseconds this thread has waited on a run queue, as the kernel counts them; 0 where it
    // does not.
    static qint64 queuedNanoseconds()
    {
        QFile file(QStringLiteral("/proc/thread-self/schedstat"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = file.readAll().split(' ');
        return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
    }
    void restart()
    {
        m_clock.restart();
        m_queued = queuedNanoseconds();
    }
    qint64 sinceLastTick()
    {
        const qint64 queued = queuedNanoseconds();
        const qint64 gap = m_clock.elapsed() - (queued - m_queued) / 1000000;
        m_clock.restart();
        m_queued = queued;
        return std::max<qint64>(gap, 0);
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_queued = 0;
    qint64 m_longest = 0;
};
