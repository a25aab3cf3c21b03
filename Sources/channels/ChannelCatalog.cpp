/*
 * Holds the built-in channels and derives a channel's sort rank and detail text. The catalog and
 * the set of supported ids are each built on first use and then handed out by reference. The
 * catalog's row order doubles as the sort order, so moving a row changes the rank of others.
 */
#include "channels/ChannelCatalog.h"

// Only blanks, tabs and line breaks start a new word, and they are kept as they are. "nextcloud
// TALK" becomes "Nextcloud Talk", but "synology-chat" becomes "Synology-chat".
QString ChannelCatalog::capitalizedWords(const QString &text)
{
    QString result = text;
    bool wordStart = true;
    for (QChar &c : result) {
        const bool separator = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
        if (!separator)
            c = wordStart ? c.toUpper() : c.toLower();
        // Set after the character is handled, so the flag describes the one before it on the next
        // turn.
        wordStart = separator;
    }
    return result;
}

const QList<ChannelCatalogEntry> &ChannelCatalog::defaultChannelCatalog()
{
    // The lambda runs once, at the first call. The static list lives until the program ends, so
    // callers may keep the reference.
    static const QList<ChannelCatalogEntry> catalog = [] {
        struct Row
        {
            const char *id;
            const char *label;
            const char *detailLabel;
            const char *systemImage;
        };
        static constexpr Row rows[] = {
            {"telegram", "Telegram", "Bot token + pairing approve", "paperplane.fill"},
            {"discord", "Discord", "Bot token from Developer Portal", "gamecontroller.fill"},
            {"whatsapp", "WhatsApp", "QR login with Linked Devices", "phone.bubble.left.fill"},
            {"signal", "Signal", "Signal bridge or account login", "message.badge.filled.fill"},
            {"slack", "Slack", "Workspace bot/app token", "number"},
            {"mattermost", "Mattermost", "Server URL and bot token", "bubble.left.and.bubble.right.fill"},
            {"matrix", "Matrix", "Homeserver and access token", "square.grid.3x3.fill"},
            {"imessage", "iMessage", "macOS Messages bridge", "message.fill"},
            {"googlechat", "Google Chat", "Google Chat bot credentials", "message.badge.fill"},
            {"msteams", "Microsoft Teams", "Microsoft Teams bot credentials", "person.3.fill"},
            {"feishu", "Feishu", "Feishu bot app credentials", "paperplane.circle.fill"},
            {"line", "LINE", "LINE channel token", "bubble.left.fill"},
            {"zalo", "Zalo", "Zalo app credentials", "bubble.right.fill"},
            {"zalouser", "Zalo User", "Zalo user credentials", "person.text.rectangle.fill"},
            {"nextcloud-talk", "Nextcloud Talk", "Nextcloud Talk bot config", "cloud.fill"},
            {"twitch", "Twitch", "Twitch chat token", "play.tv.fill"},
            {"nostr", "Nostr", "Nostr relay credentials", "network"},
            {"irc", "IRC", "Server, nick, and channel config", "terminal.fill"},
            {"qqbot", "QQ Bot", "QQ bot credentials", "q.circle.fill"},
            {"clickclack", "ClickClack", "ClickClack token or endpoint", "cursorarrow.click.2"},
            {"synology-chat", "Synology Chat", "Synology Chat token or webhook", "server.rack"},
            {"tlon", "Tlon", "Tlon token or endpoint", "network.badge.shield.half.filled"},
        };
        QList<ChannelCatalogEntry> entries;
        // fromLatin1 reads one byte per character, so the table's texts have to stay within ASCII
        // to survive whatever the source encoding. Each entry gets the same last text, the one
        // channelDetailLabel gives for an empty origin.
        for (const Row &row : rows) {
            entries.append({QString::fromLatin1(row.id), QString::fromLatin1(row.label),
                            QString::fromLatin1(row.detailLabel), QString::fromLatin1(row.systemImage),
                            QStringLiteral("OpenClaw channel")});
        }
        return entries;
    }();
    return catalog;
}

const QSet<QString> &ChannelCatalog::openClawAddSupportedChannelIDs()
{
    // Names the same ids as the catalog, in another order, but nothing ties the two together: a
    // channel added to one has to be added to the other by hand.
    static const QSet<QString> ids{
        QStringLiteral("telegram"),      QStringLiteral("whatsapp"),   QStringLiteral("discord"),
        QStringLiteral("irc"),           QStringLiteral("googlechat"), QStringLiteral("slack"),
        QStringLiteral("signal"),        QStringLiteral("imessage"),   QStringLiteral("feishu"),
        QStringLiteral("nostr"),         QStringLiteral("msteams"),    QStringLiteral("mattermost"),
        QStringLiteral("nextcloud-talk"), QStringLiteral("matrix"),    QStringLiteral("line"),
        QStringLiteral("zalo"),          QStringLiteral("clickclack"), QStringLiteral("zalouser"),
        QStringLiteral("synology-chat"), QStringLiteral("tlon"),       QStringLiteral("qqbot"),
        QStringLiteral("twitch"),
    };
    return ids;
}

int ChannelCatalog::channelSortRank(const QString &id)
{
    const QList<ChannelCatalogEntry> &catalog = defaultChannelCatalog();
    for (qsizetype rank = 0; rank < catalog.size(); ++rank) {
        // Exact match: "telegram" ranks 0 and "discord" 1, while "Telegram" is not found.
        if (catalog.at(rank).id == id)
            return int(rank);
    }
    // Ids outside the catalog all share this rank, so sorting by rank alone leaves their order
    // among themselves open.
    return rankOutsideCatalog;
}

// The first parameter is unnamed because the text depends on the origin alone.
QString ChannelCatalog::channelDetailLabel(const QString &, const QString &origin)
{
    if (origin == QLatin1String("configured"))
        return QStringLiteral("Configured in OpenClaw");
    if (origin == QLatin1String("available"))
        return QStringLiteral("Installed locally, ready to connect");
    if (origin == QLatin1String("installable"))
        return QStringLiteral("Available to install and connect");
    if (origin.isEmpty())
        return QStringLiteral("OpenClaw channel");
    // An origin not handled above is shown as its own words, "plugin" as "Plugin".
    return capitalizedWords(origin);
}
