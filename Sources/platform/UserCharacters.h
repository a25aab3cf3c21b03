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
};

} // namespace platform
