#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// A message too long to lay out on the window's thread at once. The transcript shows its
// beginning; the whole reads in a viewer that lays out only the pages on view, each a few
// thousand characters, and copying takes the message whole.
class ChatLongText
{
public:
    ChatLongText() = delete;

    // A message of more characters than this shows its beginning in the transcript.
    static constexpr int shownCharacters = 10000;
    // About this many characters make a page of the viewer.
    static constexpr qsizetype pageCharacters = 6000;

    static bool isLong(const QString &text) { return text.size() > shownCharacters; }
    // The text a transcript shows: the whole when it is short, else its beginning, ended at its
    // last line break in the final quarter when there is one, never inside a character.
    static QString beginning(const QString &text);
    // Where each page of the text starts: the first at 0, each next at most a page further, at
    // the start of a line when one starts in the page's final quarter, never inside a character.
    static QList<qsizetype> pageStarts(const QString &text);
};
