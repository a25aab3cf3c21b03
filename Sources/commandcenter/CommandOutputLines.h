#pragma once

#include "engine/OutputLineSplitter.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

// A command's output, arriving in chunks, as the lines a log shows: cut at line feeds (a carriage
// return before one dropped), each line decoded whole as UTF-8 with replacement characters, empty
// lines left out, and a last line without its line feed handed over at finish().
class CommandOutputLines
{
public:
    using LineHandler = std::function<void(const QString &line)>;

    explicit CommandOutputLines(LineHandler onLine);

    void append(const QByteArray &chunk) { m_splitter.append(chunk); }
    void finish() { m_splitter.finish(); }

    // Every line of a whole output at once, as the chunked form would give them.
    static void split(const QString &output, const LineHandler &onLine);

private:
    LineHandler m_onLine;
    OutputLineSplitter m_splitter;
};
