#pragma once

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QPair>
#include <QtCore/QThreadPool>

#include <functional>

namespace platform {

// Writes stored records off the UI thread. A conversation of thousands of messages codes to
// megabytes, which is too long to spend between two frames; the caller hands over its values
// (shared copies, so handing them over costs nothing) and a worker codes and writes them.
//
// One write at a time, in the order asked. Each part (a record, the sessions, the projects …) is
// written whole, so a part asked again before its earlier write has started is written once, with
// the latest value. flush() waits for everything asked so far: at quit nothing is lost.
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
    // Returns once every write asked before has been done.
    void flush();

private:
    void writePending();

    QThreadPool m_worker; // one thread: the writes never overlap
    QMutex m_mutex;
    QList<QPair<QString, Write>> m_pending; // in the order first asked
    bool m_draining = false;                 // a worker task will take m_pending
};

} // namespace platform
