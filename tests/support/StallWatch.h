#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>

// The time that passed on the calling thread, less the time it spent waiting for a core (a busy
// machine running other tests beside it): what the thread itself caused, working or blocked in a
// call. Read it on the thread that started it.
class OwnTimeClock
{
public:
    OwnTimeClock() { restart(); }

    void restart()
    {
        m_clock.restart();
        m_queued = queuedNanoseconds();
    }
    // The own time since the start (or the last restart), in milliseconds.
    qint64 elapsed() const
    {
        return std::max<qint64>(m_clock.elapsed() - (queuedNanoseconds() - m_queued) / 1000000, 0);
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

    QElapsedTimer m_clock;
    qint64 m_queued = 0;
};

// A timer on the main thread that notes the longest gap between its ticks that the window itself
// caused, in own time (see OwnTimeClock): waiting for a core does not count, while time the thread
// spent working or blocked in a call still does.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_longest = std::max(m_longest, sinceLastTick()); });
        m_timer.start();
    }
    std::chrono::milliseconds takeLongest()
    {
        const qint64 longest = std::max(m_longest, sinceLastTick());
        m_longest = 0;
        return std::chrono::milliseconds(longest);
    }

private:
    qint64 sinceLastTick()
    {
        const qint64 gap = m_clock.elapsed();
        m_clock.restart();
        return gap;
    }

    QTimer m_timer;
    OwnTimeClock m_clock;
    qint64 m_longest = 0;
};
