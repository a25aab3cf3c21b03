#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>

#include <optional>

// Cuts the activity's byte stream (the script's output, a transcript file) into lines, reading
// each byte once however the stream is chunked, and keeps every line small while it goes: a
// JSON string longer than `longestString` bytes keeps only its beginning (cut at a character,
// never inside an escape, and marked "…"), so a tool call that writes or reads a whole file
// still comes through as valid JSON with its tool, path and status, without its content. A line
// still longer than `longestLine` after that is dropped. Lines end at a line feed, a carriage
// return or both; empty lines are skipped.
class DeveloperActivityLines
{
public:
    static constexpr qsizetype longestString = 4096;
    static constexpr qsizetype longestLine = 1 << 20;

    // The lines the data completes.
    QList<QByteArray> take(QByteArrayView data);
    // At the end of the stream: the last line when it had no line break.
    std::optional<QByteArray> rest();

private:
    void endLine(QList<QByteArray> &lines);

    QByteArray m_line;
    bool m_inString = false;
    bool m_afterBackslash = false;
    int m_escapeLeft = 0;       // bytes of the current escape still to come
    qsizetype m_stringBytes = 0; // bytes kept of the current string
    bool m_cut = false;          // the current string is past its limit
    bool m_overlong = false;     // the current line is past its limit: it is dropped
};
