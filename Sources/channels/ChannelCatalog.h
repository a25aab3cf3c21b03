#pragma once

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

// The messaging channel kinds the application knows before it asks OpenClaw anything. Their order
// is the order of channels on screen among channels in the same state.
struct ChannelCatalogEntry
{
    QString id; // OpenClaw's channel id
    QString label;
    QString detailLabel;
    QString systemImage;
    QString origin;
};

class ChannelCatalog
{
public:
    ChannelCatalog() = delete;

    static const QList<ChannelCatalogEntry> &defaultChannelCatalog();
    // The channel ids OpenClaw's `channels add` supports: listed without further evidence. A table
    // of its own, though it holds the catalogue's ids.
    static const QSet<QString> &openClawAddSupportedChannelIDs();

    // The catalogue position of the id (exact comparison); 23 for any other id, after every row.
    static int channelSortRank(const QString &id);
    static constexpr int rankOutsideCatalog = 23;
    // The description of a channel neither OpenClaw nor the catalogue describes, from its origin.
    static QString channelDetailLabel(const QString &id, const QString &origin);
    // Each word (between blanks, tabs and line ends) with its first letter upper case, the rest lower.
    static QString capitalizedWords(const QString &text);
};
