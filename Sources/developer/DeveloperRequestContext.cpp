/*
 * Builds short plain text from a git status and a transcript, both passed in by the caller, and
 * keeps nothing between calls.
 */
#include "developer/DeveloperRequestContext.h"

#include "platform/UserCharacters.h"

QString DeveloperRequestContext::developerGitContext(const DeveloperGitStatus &status)
{
    if (!status.isRepository)
        return QStringLiteral("GitHub: no git repository detected.");
    QStringList lines{
        QStringLiteral("GitHub repository: ") + (status.repoSlug.isEmpty() ? status.remoteURL : status.repoSlug),
        QStringLiteral("Git branch: ") + status.branch,
        QStringLiteral("Git status: ") + status.message,
    };
    // Left out when both counts are 0, so a branch level with its remote adds no line.
    if (status.ahead > 0 || status.behind > 0)
        lines << QStringLiteral("Git sync: ahead %1, behind %2").arg(status.ahead).arg(status.behind);
    if (!status.changedFiles.isEmpty()) {
        lines << QStringLiteral("Changed files:");
        for (const QString &entry : status.changedFiles.mid(0, 12))
            lines << QStringLiteral("- ") + entry;
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList DeveloperRequestContext::developerMemoryPreview(const QList<ChatMessage> &messages)
{
    // Filtered before the cut to four, so messages of other roles take none of the places. The
    // pointers refer into `messages`, which outlives them here.
    QList<const ChatMessage *> turns;
    for (const ChatMessage &message : messages)
        if (message.role == QLatin1String("user") || message.role == QLatin1String("assistant"))
            turns.append(&message);
    QStringList lines;
    // With 6 turns the slice starts at index 2; with 3 the difference is -1 and is raised to 0.
    for (const ChatMessage *message : turns.mid(std::max<qsizetype>(0, turns.size() - 4))) {
        QString text = message->text;
        // Newlines become spaces first, so the trim also removes leading ones and they don't count
        // towards the 140.
        text = platform::UserCharacters::first(text.replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed(), 140);
        lines << (message->role == QLatin1String("user") ? QStringLiteral("User: ") : QStringLiteral("OpenClaw: ")) + text;
    }
    return lines;
}
