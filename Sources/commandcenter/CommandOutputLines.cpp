/*
 * Turns raw output bytes into text lines: the splitter's callback trims and decodes each piece
 * before the handler sees it.
 */
#include "commandcenter/CommandOutputLines.h"

#include "platform/ChildProcess.h"

CommandOutputLines::CommandOutputLines(LineHandler onLine)
    : m_onLine(std::move(onLine))
    , m_splitter([this](const QByteArray &bytes) {
        // "ok\r" is handed over as "ok"; a lone "\r" counts as empty.
        const qsizetype length = bytes.endsWith('\r') ? bytes.size() - 1 : bytes.size();
        if (length == 0)
            return;
        m_onLine(platform::ChildProcess::decode(bytes.first(length)));
    })
{
}

void CommandOutputLines::split(const QString &output, const LineHandler &onLine)
{
    CommandOutputLines lines(onLine);
    lines.append(output.toUtf8());
    lines.finish();
}
