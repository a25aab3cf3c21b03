// Finding the JSON document in command output that mixes log lines with JSON.
#include "engine/InstallerEngine.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

#include <vector>

namespace {

// The first balanced JSON object or array that parses, searched from every opening bracket in
// order: from each one, brackets outside strings are matched on a stack until the first one is
// closed (a candidate, kept when it parses), a closing bracket does not match (no candidate), or
// the text ends (no candidate).
//
// Scanning afresh from every bracket would be quadratic: one stray "{" that never closes would
// send every later bracket's scan to the end of the text again. But from any bracket that a scan
// pushes outside a string, that scan proceeds exactly as a scan started at that bracket would:
// both are outside a string there, string state afterwards depends on the bytes alone, and until
// that bracket is popped every closing bracket meets an entry pushed at or after it. So one scan
// settles every bracket it pushes: it balances at the closing bracket that pops it, or it never
// balances when the scan stops (a mismatch or the end of the text) with it still open. Only a
// bracket that every earlier scan passed inside a string, or never reached, needs a scan of its
// own, and ordinary output is read a small number of times.
class FirstJSONSearch
{
public:
    explicit FirstJSONSearch(const QByteArray &bytes)
        : m_bytes(bytes)
    {
        const char *data = m_bytes.constData();
        for (qsizetype i = 0; i < m_bytes.size(); ++i) {
            if (data[i] == '{' || data[i] == '[')
                m_openers.push_back(i);
        }
        m_closingOffset.assign(m_openers.size(), notScanned);
    }

    std::optional<QByteArray> find()
    {
        for (std::size_t opener = 0; opener < m_openers.size(); ++opener) {
            if (m_closingOffset[opener] == notScanned)
                scanFrom(opener);
            const qsizetype close = m_closingOffset[opener];
            if (close == neverBalances)
                continue;
            const qsizetype begin = m_openers[opener];
            if (mayParse(begin, close) && parses(begin, close - begin + 1))
                return m_bytes.mid(begin, close - begin + 1);
        }
        return std::nullopt;
    }

private:
    static constexpr qsizetype notScanned = -2;
    static constexpr qsizetype neverBalances = -1;

    // Whether the parser could accept the candidate at all, judged by the first byte after its
    // opening bracket. Output is full of bracketed tags ("[gateway]") and Node object dumps
    // ("{ type: 'tick' }") that fail right there, and setting up the parser costs far more than
    // this look. It turns away only what the parser refuses too: an object must go on with a
    // quoted name or end, and no array element begins with a single quote or with a letter other
    // than those of true, false and null (e and E are left to the parser, which reads them as the
    // start of a number's exponent).
    bool mayParse(qsizetype begin, qsizetype close) const
    {
        const char *data = m_bytes.constData();
        qsizetype i = begin + 1;
        while (i < close && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r'))
            ++i;
        const char next = data[i];
        if (data[begin] == '{')
            return next == '"' || next == '}';
        const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
        if (letter)
            return next == 't' || next == 'f' || next == 'n' || next == 'e' || next == 'E';
        return next != '\'';
    }

    bool parses(qsizetype begin, qsizetype length) const
    {
        QJsonParseError error;
        QJsonDocument::fromJson(QByteArray::fromRawData(m_bytes.constData() + begin, length), &error);
        return error.error == QJsonParseError::NoError;
    }

    // Scans from the opener with index `first`, recording the outcome of every opener it pushes.
    void scanFrom(std::size_t first)
    {
        const char *data = m_bytes.constData();
        const qsizetype size = m_bytes.size();
        std::size_t nextOpener = first; // index of the first opener at or after the scan position
        bool inString = false;
        bool escaped = false;
        m_stack.clear();
        for (qsizetype i = m_openers[first]; i < size; ++i) {
            const char byte = data[i];
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (byte == '\\')
                    escaped = true;
                else if (byte == '"')
                    inString = false;
                continue;
            }
            switch (byte) {
            case '"':
                inString = true;
                break;
            case '{':
            case '[':
                while (m_openers[nextOpener] < i)
                    ++nextOpener;
                m_stack.push_back(nextOpener);
                break;
            case '}':
            case ']': {
                const std::size_t top = m_stack.back();
                const char expected = data[m_openers[top]] == '{' ? '}' : ']';
                if (byte != expected) {
                    settleOpenAsNeverBalancing();
                    return;
                }
                m_stack.pop_back();
                m_closingOffset[top] = i;
                if (m_stack.empty())
                    return;
                break;
            }
            default:
                break;
            }
        }
        settleOpenAsNeverBalancing();
    }

    void settleOpenAsNeverBalancing()
    {
        for (const std::size_t opener : m_stack)
            m_closingOffset[opener] = neverBalances;
        m_stack.clear();
    }

    const QByteArray &m_bytes;
    std::vector<qsizetype> m_openers;       // offset of every '{' and '[' in the text
    std::vector<qsizetype> m_closingOffset; // per opener: notScanned, neverBalances or where it closes
    std::vector<std::size_t> m_stack;       // openers still open in the current scan
};

} // namespace

std::optional<QByteArray> InstallerEngine::firstJSONData(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return FirstJSONSearch(bytes).find();
}

std::optional<QJsonObject> InstallerEngine::firstJSONObject(const QString &text)
{
    const std::optional<QByteArray> data = firstJSONData(text);
    if (!data)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}
