#include "engine/JSONCandidateScanner.h"

JSONCandidateScanner::JSONCandidateScanner(QStringView text)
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

std::optional<QByteArray> JSONCandidateScanner::candidate(std::size_t opener)
{
    if (m_closingOffset[opener] == notScanned)
        scanFrom(opener);
    const qsizetype close = m_closingOffset[opener];
    if (close == neverBalances)
        return std::nullopt;
    const qsizetype begin = m_openers[opener];
    if (!mayParse(begin, close))
        return std::nullopt;
    return m_text.sliced(begin, close - begin + 1).toUtf8();
}

// Whether the parser could accept the candidate at all, judged by what follows its opening
// bracket. Output is full of bracketed tags ("[gateway]") and Node object dumps
// ("{ type: 'tick' }") that fail right there, and setting up the parser costs far more than
// this look. It turns away only what the parser refuses too: an object must go on with a
// quoted name or end, and no array element begins with a single quote or with a letter other
// than those of true, false and null (e and E are left to the parser, which reads them as the
// start of a number's exponent).
bool JSONCandidateScanner::mayParse(qsizetype begin, qsizetype close) const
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
void JSONCandidateScanner::scanFrom(std::size_t first)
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

void JSONCandidateScanner::settleOpenAsNeverBalancing()
{
    for (const std::size_t opener : m_stack)
        m_closingOffset[opener] = neverBalances;
    m_stack.clear();
}
