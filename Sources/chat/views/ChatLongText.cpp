#include "chat/views/ChatLongText.h"

#include "platform/UserCharacters.h"

#include <algorithm>

namespace {

// Where a piece that may run to `limit` ends best: after the last line break in its final quarter,
// else at the limit, moved back off the second half of a surrogate pair.
qsizetype chatLongTextCut(const QString &text, qsizetype from, qsizetype limit)
{
    const qsizetype end = std::min(text.size(), from + limit);
    if (end == text.size())
        return end;
    for (qsizetype at = end; at > from + limit * 3 / 4; --at)
        if (platform::UserCharacters::isLineBreak(text.at(at - 1)))
            return at;
    return text.at(end).isLowSurrogate() && end - 1 > from ? end - 1 : end;
}

} // namespace

QString ChatLongText::beginning(const QString &text)
{
    if (!isLong(text))
        return text;
    // As many code units as the first characters take, so that no character is split.
    const qsizetype limit = platform::UserCharacters::first(text, shownCharacters).size();
    return text.left(chatLongTextCut(text, 0, limit));
}

QList<qsizetype> ChatLongText::pageStarts(const QString &text)
{
    QList<qsizetype> starts{0};
    for (qsizetype at = chatLongTextCut(text, 0, pageCharacters); at < text.size();
         at = chatLongTextCut(text, at, pageCharacters))
        starts.append(at);
    return starts;
}
