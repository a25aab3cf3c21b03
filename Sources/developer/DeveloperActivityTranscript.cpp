/*
 * Supports polling a growing transcript: fileSize() gives the starting offset, each readChunk()
 * returns the offset for the next call, and LineSplitter carries an unfinished line between reads.
 * The same splitter must therefore serve successive chunks of one file.
 */
#include "developer/DeveloperActivityTranscript.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

QString DeveloperActivityTranscript::transcriptPath(const QString &stateDirectory, const QString &sessionID)
{
    return stateDirectory + QStringLiteral("/agents/main/sessions/") + sessionID + QStringLiteral(".jsonl");
}

quint64 DeveloperActivityTranscript::fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? quint64(std::max<qint64>(0, info.size())) : 0;
}

DeveloperActivityTranscript::Chunk DeveloperActivityTranscript::readChunk(const QString &path, quint64 offset, qint64 limit)
{
    QFile file(path);
    // The offset comes back unchanged, so a later poll retries from the same place.
    if (!file.open(QIODevice::ReadOnly))
        return {{}, offset};
    // With offset 5000 and a file of 1200 bytes, reading restarts at 0.
    const quint64 start = quint64(file.size()) < offset ? 0 : offset;
    if (!file.seek(qint64(start)))
        return {{}, start};
    const QByteArray data = file.read(limit);
    return {data, start + quint64(data.size())};
}

QStringList DeveloperActivityTranscript::LineSplitter::take(const QByteArray &data)
{
    QStringList lines;
    for (const QByteArray &bytes : m_lines.take(data)) {
        // Decoding line by line confines invalid UTF-8 to the line that holds it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = decoder.decode(bytes);
        if (!decoder.hasError())
            lines << line;
    }
    return lines;
}
