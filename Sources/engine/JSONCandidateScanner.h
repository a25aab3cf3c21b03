#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QStringView>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// Finds the balanced JSON candidates in command output that mixes log lines with JSON: from an
// opening bracket, brackets outside strings are matched on a stack until the first one is closed
// (a candidate), a closing bracket does not match, or the text ends (no candidate). Inside a
// string a backslash escapes what follows it.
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
// candidates. A candidate begins and ends with an ASCII bracket, so its UTF-8 form is exactly the
// slice of the whole text's UTF-8 bytes between the same brackets: the text is converted once,
// when the first candidate is asked for, and each candidate is handed out in place.
//
// Each candidate then costs what the parser reads of it before it fails. Nested brackets that
// never parse (a million "[1" before a million "]") fail at once; brackets nested deeper than
// the parser accepts are turned away without parsing, since it would refuse them anyway after
// descending through every level, from every one of a million openers.
class JSONCandidateScanner
{
public:
    explicit JSONCandidateScanner(QStringView text);

    // Every '{' and '[' of the text, in order.
    std::size_t openerCount() const { return m_openers.size(); }
    qsizetype openerPosition(std::size_t opener) const { return m_openers[opener]; }

    // The candidate that begins at the opener, as UTF-8: none when the opener never balances, when
    // it nests deeper than the JSON parser accepts, or when what follows it shows that no JSON
    // parser would accept it. The bytes are not copied: they stay valid while the scanner lives.
    std::optional<QByteArray> candidate(std::size_t opener);
    // Where the candidate of the opener ends (its closing bracket); call after candidate().
    qsizetype closingPosition(std::size_t opener) const { return m_closingOffset[opener]; }

private:
    static constexpr qsizetype notScanned = -2;
    static constexpr qsizetype neverBalances = -1;
    // The platform parser refuses a document nested deeper than this.
    static constexpr int parserNestingLimit = 1024;

    void convert();
    qsizetype closerByte(qsizetype close) const;
    bool mayParse(qsizetype begin, qsizetype close) const;
    void scanFrom(std::size_t first);
    bool followsAnEarlierScanThatNeverReturns(std::size_t opener);
    void finishCheckpoints();
    void settleOpenAsNeverBalancing();

    QStringView m_text;
    std::vector<qsizetype> m_openers;       // position of every '{' and '[' in the text
    std::vector<qsizetype> m_closingOffset; // per opener: notScanned, neverBalances or where it closes
    std::vector<int> m_depth;               // per balanced opener: its nesting depth, itself included
    std::vector<std::size_t> m_stack;       // openers still open in the current scan
    std::vector<std::size_t> m_deepest;     // per stack entry: the deepest stack reached above it
    std::vector<int> m_inStringDepth;       // per opener: the depth of the first scan that read it in a string, or -1
    std::vector<int> m_lowestCloseAfter;    // per such opener: the lowest depth that scan closed at after it
    std::vector<std::size_t> m_checkpoints; // openers the current scan read first in a string, in order
    std::vector<std::pair<qsizetype, int>> m_closes; // the current scan's closers: where, and at what depth
    QByteArray m_utf8;                      // the text as UTF-8, once a candidate is asked for
    std::vector<qsizetype> m_openerBytes;   // per opener: its offset in m_utf8
    std::vector<qsizetype> m_closers;       // position of every '}' and ']' in the text
    std::vector<qsizetype> m_closerBytes;   // per closer: its offset in m_utf8
};
