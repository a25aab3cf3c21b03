#pragma once

#include "developer/DeveloperActivityLines.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Reading OpenClaw's session transcript as it grows: the bytes added since the last read, cut into
// whole lines. Used by the transcript loop of older OpenClaw versions, which write one ".jsonl"
// file per session.
class DeveloperActivityTranscript
{
public:
    // A read takes at most this much; the rest waits for the next poll, so that a burst of output
    // never holds a worker (or the lines applied after it) for long.
    static constexpr qint64 maximumReadBytes = 4 * 1024 * 1024;

    // <state folder>/agents/main/sessions/<session id>.jsonl; the agent folder is always "main".
    static QString transcriptPath(const QString &stateDirectory, const QString &sessionID);

    // The file's size; 0 when it cannot be read.
    static quint64 fileSize(const QString &path);

    struct Chunk
    {
        QByteArray data;
        quint64 nextOffset = 0;
    };
    // The bytes from `offset` on (at most `limit`). A file now shorter than `offset` was truncated
    // or replaced and is read from its start; a file that cannot be read gives no bytes.
    static Chunk readChunk(const QString &path, quint64 offset, qint64 limit = maximumReadBytes);

    // Cuts the bytes read into lines (DeveloperActivityLines: each byte read once, long strings
    // shortened): a line is complete at its line break, bytes after the last one wait for the next
    // read. Empty lines and lines that are not UTF-8 are dropped.
    class LineSplitter
    {
    public:
        QStringList take(const QByteArray &data);

    private:
        DeveloperActivityLines m_lines;
    };
};
