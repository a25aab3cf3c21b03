#include "engine/JSONCandidateScanner.h"

#include <algorithm>
#include <limits>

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
    m_depth.assign(m_openers.size(), 0);
    m_inStringDepth.assign(m_openers.size(), -1);
    m_lowestCloseAfter.assign(m_openers.size(), 0);
}

std::optional<QByteArray> JSONCandidateScanner::candidate(std::size_t opener)
{
    if (m_closingOffset[opener] == notScanned)
        scanFrom(opener);
    const qsizetype close = m_closingOffset[opener];
    if (close == neverBalances)
        return std::nullopt;
    const qsizetype begin = m_openers[opener];
    if (m_depth[opener] > parserNestingLimit || !mayParse(begin, close))
        return std::nullopt;
    if (m_utf8.isNull())
        convert();
    const qsizetype byteBegin = m_openerBytes[opener];
    return QByteArray::fromRawData(m_utf8.constData() + byteBegin, closerByte(close) - byteBegin + 1);
}

// The whole text as UTF-8, with the byte offset of every bracket: the n-th bracket of the
// text is the n-th bracket byte of its UTF-8 form, since no other character encodes to one.
void JSONCandidateScanner::convert()
{
    m_utf8 = m_text.toUtf8();
    m_openerBytes.reserve(m_openers.size());
    const char *bytes = m_utf8.constData();
    for (qsizetype i = 0; i < m_utf8.size(); ++i) {
        const char byte = bytes[i];
        if (byte == '{' || byte == '[')
            m_openerBytes.push_back(i);
        else if (byte == '}' || byte == ']')
            m_closerBytes.push_back(i);
    }
    const char16_t *data = m_text.utf16();
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        if (data[i] == u'}' || data[i] == u']')
            m_closers.push_back(i);
    }
}

qsizetype JSONCandidateScanner::closerByte(qsizetype close) const
{
    const auto found = std::lower_bound(m_closers.begin(), m_closers.end(), close);
    return m_closerBytes[std::size_t(found - m_closers.begin())];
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
    m_deepest.clear();
    m_checkpoints.clear();
    m_closes.clear();
    for (qsizetype i = m_openers[first]; i < size; ++i) {
        const char16_t unit = data[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (unit == u'\\')
                escaped = true;
            else if (unit == u'"')
                inString = false;
            if (unit == u'{' || unit == u'[') {
                while (m_openers[nextOpener] < i)
                    ++nextOpener;
                if (followsAnEarlierScanThatNeverReturns(nextOpener)) {
                    settleOpenAsNeverBalancing();
                    finishCheckpoints();
                    return;
                }
            }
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
            m_deepest.push_back(m_stack.size());
            break;
        case u'}':
        case u']': {
            m_closes.push_back({i, int(m_stack.size())});
            const std::size_t top = m_stack.back();
            const char16_t expected = data[m_openers[top]] == u'{' ? u'}' : u']';
            if (unit != expected) {
                settleOpenAsNeverBalancing();
                finishCheckpoints();
                return;
            }
            // How deep the brackets inside it go, counting its own: passed on to the one
            // around it.
            const std::size_t level = m_stack.size();
            const std::size_t deepest = m_deepest.back();
            m_stack.pop_back();
            m_deepest.pop_back();
            m_closingOffset[top] = i;
            m_depth[top] = int(std::min<std::size_t>(deepest - level + 1, std::size_t(parserNestingLimit) + 1));
            if (m_stack.empty()) {
                finishCheckpoints();
                return;
            }
            m_deepest.back() = std::max(m_deepest.back(), deepest);
            break;
        }
        default:
            break;
        }
    }
    settleOpenAsNeverBalancing();
    finishCheckpoints();
}

// A scan that reads an opener as part of a string reads the rest of the text exactly as every
// other scan that read that opener inside a string: from there on all of them are inside the
// same string, and see the same brackets. When the first such scan never again closed a
// bracket opened before that point, this one cannot either: whatever it still has open never
// balances, and reading on would only repeat the earlier scan (a run of `["\"` would otherwise
// send every opener's scan to the end of the text). Otherwise the point is remembered for
// later scans, with this scan's depth there.
bool JSONCandidateScanner::followsAnEarlierScanThatNeverReturns(std::size_t opener)
{
    const int depth = int(m_stack.size());
    if (m_inStringDepth[opener] < 0) {
        m_inStringDepth[opener] = depth;
        m_checkpoints.push_back(opener);
        return false;
    }
    if (m_lowestCloseAfter[opener] <= m_inStringDepth[opener])
        return false;
    // From here this scan's closers mirror the earlier one's, all above this depth.
    m_closes.push_back({m_openers[opener], depth + 1});
    return true;
}

// For every point this scan remembered: the lowest depth at which it closed a bracket after it.
void JSONCandidateScanner::finishCheckpoints()
{
    int lowest = std::numeric_limits<int>::max();
    auto close = m_closes.rbegin();
    for (auto point = m_checkpoints.rbegin(); point != m_checkpoints.rend(); ++point) {
        const qsizetype position = m_openers[*point];
        for (; close != m_closes.rend() && close->first >= position; ++close)
            lowest = std::min(lowest, close->second);
        m_lowestCloseAfter[*point] = lowest;
    }
}

void JSONCandidateScanner::settleOpenAsNeverBalancing()
{
    for (const std::size_t opener : m_stack)
        m_closingOffset[opener] = neverBalances;
    m_stack.clear();
    m_deepest.clear();
}
