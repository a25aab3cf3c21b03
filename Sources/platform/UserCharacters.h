#pragma once

#include <QtCore/QString>

namespace platform {

// Cuts texts by characters as the user sees them (grapheme clusters), so that a cut never splits
// an emoji, a flag or an accented letter.
class UserCharacters
{
public:
    // The first `count` characters; the whole text when it has no more.
    static QString first(const QString &text, int count);
    // The last `count` characters; the whole text when it has no more.
    static QString last(const QString &text, int count);

    // Whether `c` ends a line for a reader: LF, VT, FF, CR, NEL, LINE or PARAGRAPH SEPARATOR.
    static bool isLineBreak(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
    }
};

} // namespace platform
