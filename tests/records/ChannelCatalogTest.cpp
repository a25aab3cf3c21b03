/*
 * Pins the fixed channel catalogue and what is derived from it: sort ranks, fallback descriptions
 * and the channel list shown before any real status is known. The tests only call static
 * functions, so they need no set-up or order. The last one walks the catalogue and the seeded
 * channels side by side, tying both to the same 22 entries in the same order.
 */
#include "channels/ChannelCatalog.h"
#include "channels/ChannelInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(ChannelCatalog, RanksFollowTheCatalogueExactly)
{
    // Ranks are positions from 0 to 21. An id that is not listed gets 23, behind all of them, and
    // the match is case-sensitive, so "Telegram" counts as unlisted.
    const std::pair<const char *, int> cases[] = {
        {"telegram", 0}, {"discord", 1}, {"tlon", 21}, {"Telegram", 23}, {"", 23}, {"openclaw-weixin", 23},
    };
    for (const auto &[id, rank] : cases)
        EXPECT_EQ(ChannelCatalog::channelSortRank(QString::fromLatin1(id)), rank) << id;
}

TEST(ChannelCatalog, FallbackDescriptionsComeFromTheOrigin)
{
    // The first four origins have fixed texts, matched exactly. Any other is capitalised word by
    // word with the remaining letters lowered, which turns "OpenClaw" into "Openclaw"; tabs and
    // double spaces stay as they are.
    const std::pair<const char *, const char *> cases[] = {
        {"configured", "Configured in OpenClaw"},
        {"available", "Installed locally, ready to connect"},
        {"installable", "Available to install and connect"},
        {"", "OpenClaw channel"},
        {"workspace", "Workspace"},
        {"global plugin", "Global Plugin"},
        {"OpenClaw channel", "Openclaw Channel"},
        {"Configured", "Configured"},
        {"bundled\tEXTRA  words", "Bundled\tExtra  Words"},
    };
    for (const auto &[origin, label] : cases) {
        EXPECT_EQ(ChannelCatalog::channelDetailLabel(QStringLiteral("any"), QString::fromLatin1(origin)),
                  QString::fromLatin1(label))
            << origin;
    }
}

TEST(ChannelCatalog, TheSeededListIsEveryKindInstalledAndNothingMore)
{
    const QList<ChannelCatalogEntry> &catalog = ChannelCatalog::defaultChannelCatalog();
    ASSERT_EQ(catalog.size(), 22);
    QSet<QString> ids;
    for (const ChannelCatalogEntry &entry : catalog) {
        ids.insert(entry.id);
        EXPECT_EQ(entry.origin, QStringLiteral("OpenClaw channel"));
    }
    EXPECT_EQ(ids, ChannelCatalog::openClawAddSupportedChannelIDs());
    EXPECT_EQ(catalog.at(0).detailLabel, QStringLiteral("Bot token + pairing approve"));
    EXPECT_EQ(catalog.at(21).systemImage, QStringLiteral("network.badge.shield.half.filled"));

    const QList<ChannelInfo> seeded = ChannelInfo::seededChannels();
    ASSERT_EQ(seeded.size(), 22);
    for (qsizetype index = 0; index < seeded.size(); ++index) {
        const ChannelInfo &channel = seeded.at(index);
        EXPECT_EQ(channel.id, catalog.at(index).id);
        EXPECT_EQ(channel.label, catalog.at(index).label);
        EXPECT_TRUE(channel.installed);
        EXPECT_FALSE(channel.configured || channel.running || channel.connected);
        EXPECT_TRUE(channel.accounts.isEmpty());
        // These test for presence, so even an empty text stored in one of them would fail.
        EXPECT_FALSE(channel.tokenStatus || channel.tokenSource || channel.lastError || channel.probeOK
                     || channel.botUsername || channel.lastActivity);
    }
}

} // namespace
