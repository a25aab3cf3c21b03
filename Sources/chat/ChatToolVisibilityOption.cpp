/*
 * Sorts chat messages into a fixed set of tool categories by looking for keywords in them. The
 * table is built once, and categoryIndex walks it in order, falling back to a short list of
 * general words. Results are positions in that table, so its order is part of the meaning.
 */
#include "chat/ChatToolVisibilityOption.h"

#include "platform/UserCharacters.h"

const QList<ChatToolVisibilityOption> &ChatToolVisibilityOption::all()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. Moving an entry changes which category wins and what a stored index means; the first
    // must remain "shell" because the fallback below returns 0.
    static const QList<ChatToolVisibilityOption> options{
        {QStringLiteral("shell"), QStringLiteral("Shell"), QStringLiteral("Terminal commands and command output"),
         QStringLiteral("terminal"),
         {QStringLiteral("shell"), QStringLiteral("terminal"), QStringLiteral("command"), QStringLiteral("exec"),
          QStringLiteral("stdout"), QStringLiteral("stderr"), QStringLiteral("$ ")}},
        {QStringLiteral("files"), QStringLiteral("Files"), QStringLiteral("Read/write file activity"), QStringLiteral("doc.text"),
         {QStringLiteral("file"), QStringLiteral("read"), QStringLiteral("write"), QStringLiteral("patch"), QStringLiteral("diff"),
          QStringLiteral("workspace")}},
        {QStringLiteral("browser"), QStringLiteral("Browser"), QStringLiteral("Browser, web, and page inspection"),
         QStringLiteral("globe"),
         {QStringLiteral("browser"), QStringLiteral("web"), QStringLiteral("url"), QStringLiteral("http"), QStringLiteral("page"),
          QStringLiteral("screenshot")}},
        {QStringLiteral("channels"), QStringLiteral("Channels"), QStringLiteral("Telegram, Discord, and delivery actions"),
         QStringLiteral("bubble.left.and.bubble.right"),
         {QStringLiteral("telegram"), QStringLiteral("discord"), QStringLiteral("channel"), QStringLiteral("delivery"),
          QStringLiteral("send to channel")}},
        {QStringLiteral("memory"), QStringLiteral("Memory"), QStringLiteral("Context and memory notices"),
         QStringLiteral("memorychip"),
         {QStringLiteral("memory"), QStringLiteral("context"), QStringLiteral("saved to chat memory"),
          QStringLiteral("visible memory")}},
    };
    return options;
}

std::optional<qsizetype> ChatToolVisibilityOption::categoryIndex(const ChatMessage &message)
{
    static const QStringList genericMarkers{QStringLiteral("tool"),   QStringLiteral("stdout"),
                                            QStringLiteral("stderr"), QStringLiteral("command"),
                                            QStringLiteral("saved to chat memory"), QStringLiteral("send to channel")};
    // Lower-cased as a whole because the keywords are lower case. The blanks keep a word from
    // forming across the joins, and the cut bounds the search in very long messages.
    const QString searched = (message.role + QLatin1Char(' ') + message.metadata.value_or(QString()) + QLatin1Char(' ')
                              + platform::UserCharacters::first(message.text, 8000))
                                 .toLower();
    const QList<ChatToolVisibilityOption> &options = all();
    // Table order decides, not the position in the text: "Discord delivery of a file" gives 1 for
    // "file", although "discord" comes earlier. Keywords match inside longer words too, so
    // "profile" also counts as "file".
    for (qsizetype index = 0; index < options.size(); ++index)
        for (const QString &keyword : options[index].keywords)
            if (searched.contains(keyword))
                return index;
    // Reached only when no category matched; a message whose only hit is "tool" gets index 0.
    for (const QString &marker : genericMarkers)
        if (searched.contains(marker))
            return 0;
    return std::nullopt;
}
