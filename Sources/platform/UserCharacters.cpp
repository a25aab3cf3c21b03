#include "platform/UserCharacters.h"

#include <QtCore/QTextBoundaryFinder>

namespace platform {

QString UserCharacters::first(const QString &text, int count)
{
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
