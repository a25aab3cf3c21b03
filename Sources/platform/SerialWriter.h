#pragma once

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QPair>
#include <QtCore/QWaitCondition>

#include <functional>
#include <memory>

class QThread;

namespace platform {

// Writes stored records off the UI thread. A conversation of thousands of messages codes to
// megabytes, which is too long to spend between two frames; the caller hands over its values
// (shared copies, so handing them over costs nothing) and the writer's thread codes and writes them.
//
// One write at a time, in the order asked, on one thread that lives as long as the writer (a
// database connection belongs to the thread that opened it). Each part (a record, the sessions,
// the projects …) is written whole, so a part asked again before its earlier write has started is
// written once, with the latest value. flush() waits for everything asked so far: at quit nothing
// is lost.
class SerialWriter
{
public:
    using Write = std::function<void()>;

    SerialWriter();
    ~SerialWriter(); // flushes

    SerialWriter(const SerialWriter &) = delete;
    SerialWriter &operator=(const SerialWriter &) = delete;

    // Queues the write of the part; replaces a queued write of the same part not yet started.
    void schedule(const QString &part, Write write);
    // Queues work that is never replaced (a read), after everything asked so far.
    void post(Write work);
    // Runs `work` after everything asked so far and returns once it has run. On the writer's own
    // thread it runs at once.
    void run(const Write &work);
    // Returns once every write asked before has been done. On the writer's own thread (a write that
    // waits for the ones before it) it returns at once: they are done.
    void flush();
    bool isWriterThread() const;

private:
    void enqueue(const QString &part, Write write, bool replaces);
    void loop();

    std::unique_ptr<QThread> m_thread;
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_idle;
    QList<QPair<QString, Write>> m_pending; // in the order first asked
    bool m_busy = false;
    bool m_stopping = false;
};

} // namespace platform
