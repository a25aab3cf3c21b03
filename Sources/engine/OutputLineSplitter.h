#pragma once

#include <QtCore/QByteArray>

#include <functional>
#include <utility>

// Cuts a child's output, arriving in chunks, into lines at line feeds, so that each line is decoded
// whole (a character split across two chunks stays intact). A last line without its line feed
// comes out at finish(). Only the new bytes of each chunk are searched: a long line arriving in
// many chunks is scanned once.
class OutputLineSplitter
{
public:
    using LineHandler = std::function<void(const QByteArray &line)>;

    explicit OutputLineSplitter(LineHandler onLine)
        : m_onLine(std::move(onLine))
    {
    }

    void append(const QByteArray &chunk)
    {
        const qsizetype firstInChunk = chunk.indexOf('\n');
        const qsizetype searched = m_pending.size();
        m_pending += chunk;
        if (firstInChunk < 0)
            return;
        qsizetype lineStart = 0;
        for (qsizetype newline = searched + firstInChunk; newline >= 0; newline = m_pending.indexOf('\n', lineStart)) {
            m_onLine(m_pending.sliced(lineStart, newline - lineStart));
            lineStart = newline + 1;
        }
        m_pending.remove(0, lineStart);
    }

    void finish()
    {
        if (!m_pending.isEmpty())
            m_onLine(std::exchange(m_pending, {}));
    }

private:
    LineHandler m_onLine;
    QByteArray m_pending;
};
