/*
 * Runs queued work one piece at a time, in queue order, on a single thread of its own. Callers add
 * work under the mutex and wake that thread, which sleeps while the queue is empty. A caller can
 * wait for one piece or for the whole queue.
 */
#include "platform/SerialWriter.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <algorithm>
#include <utility>

namespace platform {

SerialWriter::SerialWriter()
    : m_thread(QThread::create([this] { loop(); }))
{
    m_thread->setObjectName(QStringLiteral("Record writer"));
    m_thread->start();
}

SerialWriter::~SerialWriter()
{
    flush();
    {
        QMutexLocker locker(&m_mutex);
        // The loop looks at this only once the queue is empty, so work already queued still runs.
        m_stopping = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
}

void SerialWriter::schedule(const QString &part, Write write)
{
    enqueue(part, std::move(write), true);
}

void SerialWriter::post(Write work)
{
    enqueue({}, std::move(work), false);
}

void SerialWriter::enqueue(const QString &part, Write write, bool replaces)
{
    QMutexLocker locker(&m_mutex);
    const auto queued = replaces ? std::find_if(m_pending.begin(), m_pending.end(),
                                                [&part](const QPair<QString, Write> &entry) { return entry.first == part; })
                                 : m_pending.end();
    if (queued != m_pending.end())
        queued->second = std::move(write);
    else
        m_pending.append({replaces ? part : QString(), std::move(write)});
    m_wake.wakeAll();
}

void SerialWriter::run(const Write &work)
{
    // Waiting on the writer thread would block the very thread that has to do the work.
    if (isWriterThread()) {
        work();
        return;
    }
    QSemaphore done;
    post([&] {
        work();
        done.release();
    });
    done.acquire();
}

void SerialWriter::loop()
{
    QMutexLocker locker(&m_mutex);
    for (;;) {
        if (m_pending.isEmpty()) {
            m_busy = false;
            m_idle.wakeAll();
            if (m_stopping)
                return;
            m_wake.wait(&m_mutex);
            continue;
        }
        m_busy = true;
        // Taken off before it runs, so a write scheduled meanwhile for the same part is queued
        // anew.
        const QPair<QString, Write> next = m_pending.takeFirst();
        locker.unlock();
        next.second();
        locker.relock();
    }
}

void SerialWriter::flush()
{
    if (isWriterThread())
        return;
    QMutexLocker locker(&m_mutex);
    // Work in progress has already left the queue, hence the busy flag.
    while (m_busy || !m_pending.isEmpty())
        m_idle.wait(&m_mutex);
}

bool SerialWriter::isWriterThread() const
{
    return QThread::currentThread() == m_thread.get();
}

} // namespace platform
