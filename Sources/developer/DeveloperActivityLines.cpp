/*
 * A state machine keeps the unfinished line and its string and escape state in members, so a chunk
 * may end anywhere, even inside an escape. take() returns the lines that a line break completes,
 * and rest() flushes what remains once the stream has ended. Both close a line through endLine(),
 * which resets the state for the next one.
 */
#include "developer/DeveloperActivityLines.h"

void DeveloperActivityLines::endLine(QList<QByteArray> &lines)
{
    // The second half of a CR LF pair finds an empty line here and adds nothing.
    if (!m_line.isEmpty() && !m_overlong)
        lines.append(m_line);
    m_line.clear();
    // A break inside an unclosed string resets too, so one broken line cannot spoil the next.
    m_inString = m_afterBackslash = m_cut = m_overlong = false;
    m_escapeLeft = 0;
    m_stringBytes = 0;
}

QList<QByteArray> DeveloperActivityLines::take(QByteArrayView data)
{
    QList<QByteArray> lines;
    const qsizetype size = data.size();
    for (qsizetype index = 0; index < size; ++index) {
        const char byte = data[index];
        if (byte == '\n' || byte == '\r') {
            endLine(lines);
            continue;
        }
        if (m_overlong)
            continue;
        if (!m_inString) {
            // Outside strings whole runs are copied at once.
            qsizetype end = index;
            while (end < size && data[end] != '"' && data[end] != '\n' && data[end] != '\r')
                ++end;
            const bool quote = end < size && data[end] == '"';
            m_line.append(data.sliced(index, end - index + (quote ? 1 : 0)));
            if (quote) {
                m_inString = true;
                m_stringBytes = 0;
            }
            // The loop's ++index follows: a quote is already consumed, but a line break must still
            // be seen by the next turn.
            index = quote ? end : end - 1;
        } else if (m_escapeLeft > 0) {
            if (m_afterBackslash) {
                m_afterBackslash = false;
                m_escapeLeft = byte == 'u' ? 4 : 0;
            } else {
                --m_escapeLeft;
            }
            if (!m_cut)
                m_line.append(byte);
        } else if (byte == '"') {
            if (m_cut)
                m_line.append("\xE2\x80\xA6");
            m_line.append('"');
            m_inString = m_cut = false;
        } else {
            // A new character starts here unless this is a UTF-8 continuation byte.
            if (!m_cut && m_stringBytes >= longestString && (static_cast<unsigned char>(byte) & 0xC0) != 0x80)
                m_cut = true;
            // Escapes are followed past the cut as well, so that a dropped \" does not end the
            // string.
            if (byte == '\\') {
                m_afterBackslash = true;
                m_escapeLeft = 1;
            }
            if (!m_cut) {
                m_line.append(byte);
                ++m_stringBytes;
            }
        }
        if (m_line.size() > longestLine) {
            m_overlong = true;
            m_line.clear();
        }
    }
    return lines;
}

std::optional<QByteArray> DeveloperActivityLines::rest()
{
    QList<QByteArray> lines;
    endLine(lines);
    return lines.isEmpty() ? std::nullopt : std::optional<QByteArray>(lines.constFirst());
}
