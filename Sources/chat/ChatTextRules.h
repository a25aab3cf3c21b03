#pragma once

#include <QtCore/QString>

// How the chat turns message texts into the short lines its titles, memory and project context
// show. Lengths count characters as the user sees them (grapheme clusters).
class ChatTextRules
{
public:
    // The first `take` characters, line feeds as blanks, trimmed, then the first `keep` characters.
    static QString oneLineClip(const QString &text, int take, int keep);
    // "You" for the user's messages, "OpenClaw" for every other role.
    static QString speakerLabel(const QString &role);
    // A title the automatic titling may replace: any "Discussion…", "New discussion", "Main setup".
    static bool isPlaceholderTitle(const QString &title);
    // A discussion's title from its first message: 34 characters of one line, with "…" when the
    // whole text passed in is longer than 34 bytes in UTF-8.
    static QString automaticTitle(const QString &text);
};
