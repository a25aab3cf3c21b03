// The channel inventory's merge, order, counts and configuration snapshots.
#include "channels/ChannelInventory.h"

#include "support/JsonText.h"
#include "support/TemporaryHome.h"

namespace {

// Checks the rules of the inventory on literal JSON: how the channel list, the live status and the
// configuration snapshots merge into rows, how the rows are sorted and counted, and how a
// configuration becomes snapshots. No command is run, and only the last test reads files. The
// lookup below returns a pointer into the list it is given, or null when the id is absent, so a
// caller that reads the row has to keep the list alive.
const ChannelInfo *find(const QList<ChannelInfo> &channels, const char *id)
{
    for (const ChannelInfo &channel : channels) {
        if (channel.id == QLatin1String(id))
            return &channel;
    }
    return nullptr;
}

// Keeps the order of the list, so that a test can compare positions as well as presence.
QStringList ids(const QList<ChannelInfo> &channels)
{
    QStringList list;
    for (const ChannelInfo &channel : channels)
        list << channel.id;
    return list;
}

TEST(ChannelInventoryRules, AllSourcesFailingListsTheCatalogueInOrder)
{
    // The arguments are the channel list, the status and the snapshots. With all three empty, the
    // rows come from the built-in catalogue alone.
    const QList<ChannelInfo> channels = ChannelInventory::mergedChannels({}, {}, {});
    ASSERT_EQ(channels.size(), 22);
    EXPECT_EQ(channels.first().id, QStringLiteral("telegram"));
    EXPECT_EQ(channels.last().id, QStringLiteral("tlon"));
    for (const ChannelInfo &channel : channels)
        EXPECT_FALSE(channel.installed || channel.configured || channel.running || channel.connected) << channel.id.toStdString();
    // The last number counts the rows as a whole, not those left over: it is still 22 further
    // down, where one channel is active and another configured.
    EXPECT_EQ(ChannelInventory::inventoryStatus(channels), QStringLiteral("0 active \u00B7 0 configured \u00B7 22 available"));
    // Failed commands, prose and arrays report nothing.
    for (const auto &[code, output] : std::initializer_list<std::pair<int, const char *>>{
             {1, R"({"chat":{}})"}, {0, "Gateway not reachable"}, {0, "[1,2]"}, {78, "OpenClaw command blocked: x"}})
        EXPECT_TRUE(ChannelInventory::reportedObject(code, QString::fromUtf8(output)).isEmpty()) << output;
    // A line of text before the object is skipped, so a warning printed by the tool does not lose
    // the report.
    EXPECT_EQ(ChannelInventory::reportedObject(0, QStringLiteral("warn\n{\"a\":1}\n")), json(R"({"a":1})"));
}

TEST(ChannelInventoryRules, ChannelsOutsideTheCatalogueNeedEvidenceOfConfiguration)
{
    // Being listed, even as installed, is not enough for a channel that the catalogue does not
    // know.
    const QJsonObject list = json(R"({"chat":{"openclaw-weixin":{"installed":true},"my_custom-chat":{}}})");
    EXPECT_FALSE(find(ChannelInventory::mergedChannels(list, {}, {}), "openclaw-weixin"));

    // Each row supplies a single piece of evidence. An empty snapshot and an empty account list
    // are enough, because it is the presence of the channel's key that counts.
    const struct
    {
        const char *title;
        QJsonObject status;
        ChannelConfigSnapshots snapshots;
    } evidence[] = {
        {"the configuration", {}, {{QStringLiteral("openclaw-weixin"), {}}}},
        {"channelAccounts", json(R"({"channelAccounts":{"openclaw-weixin":[]}})"), {}},
        {"configured status", json(R"({"channels":{"openclaw-weixin":{"configured":true}}})"), {}},
    };
    for (const auto &source : evidence) {
        const QList<ChannelInfo> channels = ChannelInventory::mergedChannels(list, source.status, source.snapshots);
        const ChannelInfo *weixin = find(channels, "openclaw-weixin");
        ASSERT_TRUE(weixin) << source.title;
        // The label is made from the id: the "openclaw-" prefix goes and the rest is capitalised.
        EXPECT_EQ(weixin->label, QStringLiteral("Weixin")) << source.title;
        EXPECT_EQ(weixin->detailLabel, QStringLiteral("Openclaw Channel")) << source.title;
        EXPECT_EQ(weixin->origin, QStringLiteral("OpenClaw channel")) << source.title;
        EXPECT_EQ(weixin->systemImage, QStringLiteral("bubble.left.and.bubble.right")) << source.title;
        EXPECT_TRUE(weixin->installed) << source.title;
    }

    const QList<ChannelInfo> custom =
        ChannelInventory::mergedChannels(list, {}, {{QStringLiteral("my_custom-chat"), {}}, {QStringLiteral("openclaw-weixin"), {}}});
    ASSERT_TRUE(find(custom, "my_custom-chat"));
    // Underscore and hyphen both become spaces, and each word gets a capital.
    EXPECT_EQ(find(custom, "my_custom-chat")->label, QStringLiteral("My Custom Chat"));
    // Configured outsiders after the configured catalogue kinds, before the unconfigured ones.
    EXPECT_EQ(ids(custom).indexOf(QStringLiteral("openclaw-weixin")), 1);
    EXPECT_EQ(ids(custom).indexOf(QStringLiteral("my_custom-chat")), 0);
}

TEST(ChannelInventoryRules, FieldsTakeTheFirstSourceThatHasThem)
{
    // The sources contradict each other on purpose, so that each expected value shows which one
    // won. Slack's empty account list and numeric origin test what happens when a source has the
    // field but not a usable value.
    const QJsonObject list = json(R"({"chat":{
        "telegram":{"accounts":["bot"],"origin":"bundled","installed":false},
        "slack":{"accounts":[],"origin":7}}})");
    const QJsonObject status = json(R"({
        "channelLabels":{"telegram":"TG"},
        "channelDetailLabels":{"telegram":"Bots", "slack": 3},
        "channelSystemImages":{"discord":"gamecontroller"},
        "channels":{
            "telegram":{"running":true,"configured":false,"tokenSource":"env","lastError":"channel","probe":{"ok":true,"bot":{"username":"s"}}},
            "slack":{"probe":{"ok":true,"bot":{"username":"slackbot"}},"lastError":"channel error"},
            "discord":{"configured":true}},
        "channelAccounts":{
            "telegram":[{"configured":true,"connected":true,"tokenStatus":"ok","tokenSource":"tokenFile","lastError":"acct",
                         "probe":{"ok":false},"bot":{"username":"quill_bot"},"lastTransportActivityAt":0,"lastEventAt":5000},{"connected":false}],
            "slack":[{"configured":false,"lastEventAt":1700000000000}],
            "matrix":[]}})");
    const ChannelConfigSnapshots snapshots{
        {QStringLiteral("telegram"), {true, {QStringLiteral("default")}, QStringLiteral("config")}},
        {QStringLiteral("slack"), {true, {QStringLiteral("work")}, QStringLiteral("config")}},
    };
    const QList<ChannelInfo> channels = ChannelInventory::mergedChannels(list, status, snapshots);

    const ChannelInfo &telegram = *find(channels, "telegram");
    EXPECT_EQ(telegram.accounts, QStringList{QStringLiteral("bot")});
    EXPECT_EQ(telegram.origin, QStringLiteral("bundled"));
    EXPECT_FALSE(telegram.configured); // status over account and configuration
    EXPECT_FALSE(telegram.installed);
    // The running flag comes from the channel's status and the connection from its accounts, where
    // the second account's false does not outweigh the first one's true.
    EXPECT_TRUE(telegram.running && telegram.connected);
    EXPECT_EQ(telegram.tokenStatus, QStringLiteral("ok"));
    // Three sources name a value: "env" in the channel, "tokenFile" in the account and "config" in
    // the snapshot. The account wins.
    EXPECT_EQ(telegram.tokenSource, QStringLiteral("tokenFile"));
    EXPECT_EQ(telegram.lastError, QStringLiteral("acct"));
    EXPECT_EQ(telegram.probeOK, false); // the account's probe over the channel's
    EXPECT_EQ(telegram.botUsername, QStringLiteral("quill_bot"));
    EXPECT_FALSE(telegram.lastActivity); // a non-positive transport time does not fall back
    EXPECT_EQ(telegram.label, QStringLiteral("TG"));
    // One value not text makes the whole table count as empty: the catalogue's description.
    EXPECT_EQ(telegram.detailLabel, QStringLiteral("Bot token + pairing approve"));

    const ChannelInfo &slack = *find(channels, "slack");
    EXPECT_EQ(slack.accounts, QStringList{QStringLiteral("work")}); // an empty listed list falls through
    EXPECT_EQ(slack.origin, QStringLiteral("OpenClaw channel")); // mistyped origin: the catalogue's
    EXPECT_FALSE(slack.configured); // the account's, with no channel-level boolean
    // Neither the channel's status nor its account names a source, so the snapshot's value is
    // used.
    EXPECT_EQ(slack.tokenSource, QStringLiteral("config"));
    EXPECT_EQ(slack.lastError, QStringLiteral("channel error"));
    EXPECT_EQ(slack.probeOK, true);
    EXPECT_EQ(slack.botUsername, QStringLiteral("slackbot"));
    // The wording depends on the current time, so only its ending is compared.
    EXPECT_TRUE(slack.lastActivity && slack.lastActivity->endsWith(QLatin1String(" ago")));
    EXPECT_EQ(slack.label, QStringLiteral("Slack"));

    const ChannelInfo &discord = *find(channels, "discord");
    // No source says that it is installed; being configured implies it.
    EXPECT_TRUE(discord.configured && discord.installed);
    EXPECT_EQ(discord.systemImage, QStringLiteral("gamecontroller"));
    const ChannelInfo &matrix = *find(channels, "matrix");
    EXPECT_FALSE(matrix.configured); // an empty account list: nothing
    EXPECT_FALSE(matrix.probeOK);

    // Active first, then configured, then the rest in catalogue order.
    EXPECT_EQ(ids(channels).mid(0, 4), (QStringList{QStringLiteral("telegram"), QStringLiteral("discord"),
                                                    QStringLiteral("whatsapp"), QStringLiteral("signal")}));
    // Telegram counts as active but not as configured, because its status says false; Discord is
    // the one configured channel.
    EXPECT_EQ(ChannelInventory::inventoryStatus(channels), QStringLiteral("1 active \u00B7 1 configured \u00B7 22 available"));
}

TEST(ChannelInventoryRules, OrderRanksActivityConfigurationCatalogueInstallationAndLabel)
{
    const auto channel = [](const char *id, const char *label, bool running, bool configured, bool installed) {
        ChannelInfo info;
        info.id = QString::fromLatin1(id);
        info.label = QString::fromLatin1(label);
        info.running = running;
        info.configured = configured;
        info.installed = installed;
        return info;
    };
    // Zeta comes first on purpose, so that keeping the input order would fail the test.
    QList<ChannelInfo> channels{
        channel("zeta", "zeta", false, false, false), channel("alpha", "Alpha", false, false, true),
        channel("beta", "beta", false, false, true), channel("tlon", "Tlon", false, false, false),
        channel("telegram", "Telegram", false, true, true), channel("matrix", "Matrix", true, false, false),
        channel("discord", "Discord", false, false, false),
    };
    ChannelInventory::sortChannels(channels);
    // Matrix leads because it is running, although it is not configured, and Telegram follows as
    // configured. Discord and Tlon precede Alpha and Beta, which are installed, because belonging
    // to the catalogue outranks installation. Among the outsiders the installed ones come first,
    // ordered by label, and Zeta is last.
    EXPECT_EQ(ids(channels), (QStringList{QStringLiteral("matrix"), QStringLiteral("telegram"), QStringLiteral("discord"),
                                          QStringLiteral("tlon"), QStringLiteral("alpha"), QStringLiteral("beta"),
                                          QStringLiteral("zeta")}));
}

TEST(ChannelInventoryRules, SnapshotsReadTheChannelsSection)
{
    // Several entries must yield nothing: Matrix is only switched off, Line has just a disabled
    // account and a mistyped flag, and the value for irc is not an object. Slack is disabled as a
    // whole, yet its accounts still count.
    const ChannelConfigSnapshots snapshots = ChannelInventory::configuredChannelSnapshots(json(R"({"channels":{
        "telegram":{"botToken":" 123:abc "},
        "discord":{"token":"x","tokenFile":" /t "},
        "slack":{"enabled":false,"accounts":{"off":{"enabled":false},"session":{"enabled":false,"session":"x"},"plain":{},"bad":3}},
        "matrix":{"enabled":false},
        "line":{"enabled":"yes","accounts":{"off":{"enabled":false}}},
        "signal":{"enabled":true,"accounts":{"b":{},"a":{"enabled":true}}},
        "irc":"on"}})"));
    // A credential directly on the channel gives the account "default", and a token file wins over
    // a token when both are set. Of Slack's accounts, "off" is dropped as disabled and empty,
    // "bad" as no object, while "session" stays because it holds a session. Account names come out
    // sorted, so Signal's "b" and "a" change places.
    const ChannelConfigSnapshots expected{
        {QStringLiteral("telegram"), {true, {QStringLiteral("default")}, QStringLiteral("config")}},
        {QStringLiteral("discord"), {true, {QStringLiteral("default")}, QStringLiteral("tokenFile")}},
        {QStringLiteral("slack"), {true, {QStringLiteral("plain"), QStringLiteral("session")}, std::nullopt}},
        {QStringLiteral("signal"), {true, {QStringLiteral("a"), QStringLiteral("b")}, std::nullopt}},
    };
    EXPECT_EQ(snapshots, expected);
    // A section of the wrong type gives no snapshots instead of an error.
    EXPECT_TRUE(ChannelInventory::configuredChannelSnapshots(json(R"({"channels":[]})")).isEmpty());
}

TEST(ChannelInventoryRules, SnapshotsOfAFileAreEmptyWhenItCannotBeRead)
{
    TemporaryHome home;
    home.write(QStringLiteral("good.json"), R"({"channels":{"telegram":{"tokenFile":"/t"}}})");
    home.write(QStringLiteral("array.json"), "[]");
    home.write(QStringLiteral("broken.json"), "{\"channels\":");
    // The readable file goes first, to show that the empty results below come from the contents
    // and not from the way the path is built.
    EXPECT_EQ(ChannelInventory::configuredChannelSnapshots(home.path() + QStringLiteral("/good.json")).size(), 1);
    // Three different failures: valid JSON that is not an object, JSON cut off in the middle, and
    // a file that was never written.
    for (const char *name : {"array.json", "broken.json", "missing.json"})
        EXPECT_TRUE(ChannelInventory::configuredChannelSnapshots(home.path() + QLatin1Char('/') + QLatin1String(name)).isEmpty()) << name;
}

} // namespace
