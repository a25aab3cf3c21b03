// Finding the JSON document in command output that mixes log lines with JSON.
#include "engine/InstallerEngine.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QStringView>

#include <vector>

namespace {

// The first balanced JSON object or array that parses, searched from every opening bracket in
// order: from each one, brackets outside strings are matched on a stack until the first one is
// closed (a candidate, kept when it parses), a closing bracket does not match (no candidate), or
// the text ends (no candidate). Inside a string a backslash escapes what follows it.
//
// Scanning afresh from every bracket would be quadratic: one stray "{" that never closes would
// send every later bracket's scan to the end of the text again. But from any bracket that a scan
// pushes outside a string, that scan proceeds exactly as a scan started at that bracket would:
// both are outside a string there, string state afterwards depends on the text alone, and until
// that bracket is popped every closing bracket meets an entry pushed at or after it. So one scan
// settles every bracket it pushes: it balances at the closing bracket that pops it, or it never
// balances when the scan stops (a mismatch or the end of the text) with it still open. Only a
// bracket that every earlier scan passed inside a string, or never reached, needs a scan of its
// own, and ordinary output is read a small number of times.
//
// The scan reads the text's UTF-16 code units rather than its UTF-8 bytes: the characters that
// matter are ASCII in both, and no other character contains one in either encoding (an escaped
// non-ASCII character leaves nothing behind that matters), so both readings give the same
// candidates, and only a candidate is converted. A candidate begins and ends with an ASCII bracket,
// so its UTF-8 form is exactly the slice of the whole text's UTF-8 bytes.
class FirstJSONSearch
{
public:
    explicit FirstJSONSearch(QStringView text)
        : m_text(text)
    {
        const char16_t *data = m_text.utf16();
        const qsizetype size = m_text.size();
        // Counted first so that the list is allocated once, not regrown through a long text.
        std::size_t count = 0;
        for (qsizetype i = 0; i < size; ++i)
            count += data[i] == u'{' || data[i] == u'[';
        m_openers.reserve(count);
        for (qsizetype i = 0; i < size; ++i) {
            if (data[i] == u'{' || data[i] == u'[')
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
            if (!mayParse(begin, close))
                continue;
            QByteArray candidate = m_text.sliced(begin, close - begin + 1).toUtf8();
            QJsonParseError error;
            QJsonDocument::fromJson(candidate, &error);
            if (error.error == QJsonParseError::NoError)
                return candidate;
        }
        return std::nullopt;
    }

private:
    static constexpr qsizetype notScanned = -2;
    static constexpr qsizetype neverBalances = -1;

    // Whether the parser could accept the candidate at all, judged by what follows its opening
    // bracket. Output is full of bracketed tags ("[gateway]") and Node object dumps
    // ("{ type: 'tick' }") that fail right there, and setting up the parser costs far more than
    // this look. It turns away only what the parser refuses too: an object must go on with a
    // quoted name or end, and no array element begins with a single quote or with a letter other
    // than those of true, false and null (e and E are left to the parser, which reads them as the
    // start of a number's exponent).
    bool mayParse(qsizetype begin, qsizetype close) const
    {
        const char16_t *data = m_text.utf16();
        qsizetype i = begin + 1;
        while (i < close && (data[i] == u' ' || data[i] == u'\t' || data[i] == u'\n' || data[i] == u'\r'))
            ++i;
        const char16_t next = data[i];
        if (data[begin] == u'{')
            return next == u'"' || next == u'}';
        const bool letter = (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z');
        if (letter)
            return next == u't' || next == u'f' || next == u'n' || next == u'e' || next == u'E';
        return next != u'\'';
    }

    // Scans from the opener with index `first`, recording the outcome of every opener it pushes.
    void scanFrom(std::size_t first)
    {
        const char16_t *data = m_text.utf16();
        const qsizetype size = m_text.size();
        std::size_t nextOpener = first; // index of the first opener at or after the scan position
        bool inString = false;
        bool escaped = false;
        m_stack.clear();
        for (qsizetype i = m_openers[first]; i < size; ++i) {
            const char16_t unit = data[i];
            if (inString) {
                if (escaped)
                    escaped = false;
                else if (unit == u'\\')
                    escaped = true;
                else if (unit == u'"')
                    inString = false;
                continue;
            }
            switch (unit) {
            case u'"':
                inString = true;
                break;
            case u'{':
            case u'[':
                while (m_openers[nextOpener] < i)
                    ++nextOpener;
                m_stack.push_back(nextOpener);
                break;
            case u'}':
            case u']': {
                const std::size_t top = m_stack.back();
                const char16_t expected = data[m_openers[top]] == u'{' ? u'}' : u']';
                if (unit != expected) {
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

    QStringView m_text;
    std::vector<qsizetype> m_openers;       // position of every '{' and '[' in the text
    std::vector<qsizetype> m_closingOffset; // per opener: notScanned, neverBalances or where it closes
    std::vector<std::size_t> m_stack;       // openers still open in the current scan
};

} // namespace

std::optional<QByteArray> InstallerEngine::firstJSONData(const QString &text)
{
    return FirstJSONSearch(text).find();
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
