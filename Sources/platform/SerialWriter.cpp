#include "platform/SerialWriter.h"

#include <algorithm>
#include <utility>

namespace platform {

SerialWriter::SerialWriter()
{
    m_worker.setMaxThreadCount(1);
    // The thread waits between writes rather than starting again for every message.
    m_worker.setExpiryTimeout(30000);
}

SerialWriter::~SerialWriter()
{
    flush();
}

void SerialWriter::schedule(const QString &part, Write write)
{
    QMutexLocker locker(&m_mutex);
    const auto queued = std::find_if(m_pending.begin(), m_pending.end(),
                                     [&part](const QPair<QString, Write> &entry) { return entry.first == part; });
    if (queued != m_pending.end())
        queued->second = std::move(write);
    else
        m_pending.append({part, std::move(write)});
    if (!std::exchange(m_draining, true))
        m_worker.start([this] { writePending(); });
}

void SerialWriter::writePending()
{
    for (;;) {
        QList<QPair<QString, Write>> writes;
        {
            QMutexLocker locker(&m_mutex);
            if (m_pending.isEmpty()) {
                m_draining = false;
                return;
            }
            writes.swap(m_pending);
        }
        for (const auto &[part, write] : writes)
            write();
    }
}

void SerialWriter::flush()
{
    m_worker.waitForDone();
}

} // namespace platform
