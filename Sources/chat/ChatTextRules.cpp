/*
 * Cuts message text down to short single lines and decides how speakers and placeholder titles are
 * recognised. The functions keep no state, and automaticTitle builds on oneLineClip.
 */
#include "chat/ChatTextRules.h"

#include "platform/UserCharacters.h"

using platform::UserCharacters;

QString ChatTextRules::oneLineClip(const QString &text, int take, int keep)
{
    // The first cut bounds the work on a long text; the second comes after trimming, so leading
    // blanks do not use up the result.
    QString line = UserCharacters::first(text, take);
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return UserCharacters::first(line.trimmed(), keep);
}

QString ChatTextRules::speakerLabel(const QString &role)
{
    return role == QLatin1String("user") ? QStringLiteral("You") : QStringLiteral("OpenClaw");
}

bool ChatTextRules::isPlaceholderTitle(const QString &title)
{
    return title.startsWith(QLatin1String("Discussion")) || title == QLatin1String("New discussion")
        || title == QLatin1String("Main setup");
}

QString ChatTextRules::automaticTitle(const QString &text)
{
    constexpr int titleCharacters = 34;
    // Taking twice the length leaves room for trimming: with 10 leading blanks and 60 letters, 68
    // characters hold 58 letters, enough for the full 34.
    QString title = oneLineClip(text, 2 * titleCharacters, titleCharacters);
    // The byte count of the whole text decides, so trailing blanks that the cut drops still count.
    if (text.toUtf8().size() > titleCharacters)
        title += QChar(0x2026);
    return title;
}
