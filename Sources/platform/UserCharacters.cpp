#include "platform/UserCharacters.h"

#include <QtCore/QTextBoundaryFinder>

namespace platform {

QString UserCharacters::first(const QString &text, int count)
{
    // The finder reads the characters of all the text it is given before its first step: a
    // megabyte message would cost megabytes to cut a line off. It reads a slice first, a few code
    // units a character; the whole text only when the slice ends inside the characters wanted.
    const qsizetype slice = qsizetype(count) * 4 + 16;
    if (text.size() > slice) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), slice);
        qsizetype cut = 0;
        int seen = 0;
        for (; seen < count; ++seen) {
            const qsizetype next = finder.toNextBoundary();
            if (next < 0 || next >= slice)
                break;
            cut = next;
        }
        if (seen == count)
            return text.left(cut);
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    for (int seen = 0; seen < count; ++seen) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        cut = next;
    }
    return text.left(cut);
}

QString UserCharacters::last(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    int seen = 0;
    while (seen < count && finder.toPreviousBoundary() > 0)
        ++seen;
    return seen < count ? text : text.mid(finder.position());
}

} // namespace platform
