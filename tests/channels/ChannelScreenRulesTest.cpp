// What the Channels screen shows of its records: card state and buttons, health tiles, capsules,
// counters, the panels' status colours, the Telegram strip and the load on show.
#include "channels/ChannelScreenRules.h"

namespace {

using namespace ChannelScreenRules;

// "i" installed, "f" configured, "r" running, "c" connected.
ChannelInfo channelScreenRecord(const char *flags, const QString &id = QStringLiteral("discord"))
{
    // The letters may come in any order, and each one left out sets its flag to false.
    // Combinations a real channel would hardly have are possible, such as "c" for connected but
    // not installed, which the rules must still answer.
    ChannelInfo channel;
    channel.id = id;
    const QString set = QString::fromLatin1(flags);
    channel.installed = set.contains(QLatin1Char('i'));
    channel.configured = set.contains(QLatin1Char('f'));
    channel.running = set.contains(QLatin1Char('r'));
    channel.connected = set.contains(QLatin1Char('c'));
    return channel;
}

// The flags are tried from strongest to weakest: connected, running, configured, installed. A
// record with all four therefore shows as Connected only.
TEST(ChannelScreenRules, CardStateAndConnectButtonFollowTheFirstMatchingFlag)
{
    // The badge and the capsule word the same state differently: a running channel is "Active" on
    // one and "Running" on the other. The button depends on activity first, so "ir" offers Add
    // Account, and only an inactive, configured channel offers Reconnect.
    const struct
    {
        const char *flags;
        const char *state;
        const char *tint;
        bool active;
        const char *connect;
        const char *capsule;
        const char *capsuleTint;
    } cases[] = {
        {"ifrc", "Connected", "green", true, "Add Account", "Connected", "green"},
        {"c", "Connected", "green", true, "Add Account", "Connected", "green"},
        {"ifr", "Active", "green", true, "Add Account", "Running", "green"},
        // Active but not configured still adds an account.
        {"ir", "Active", "green", true, "Add Account", "Running", "green"},
        {"if", "Configured", "blue", false, "Reconnect", "Configured", "blue"},
        {"i", "Ready to connect", "accent", false, "Connect", "Installed", "accent"},
        {"", "Not connected", "muted", false, "Connect", "Not installed", "muted"},
    };
    for (const auto &c : cases) {
        const ChannelInfo channel = channelScreenRecord(c.flags);
        EXPECT_EQ(stateBadge(channel).label, QLatin1String(c.state)) << c.flags;
        EXPECT_EQ(stateBadge(channel).tint, QLatin1String(c.tint)) << c.flags;
        EXPECT_EQ(showsActive(channel), c.active) << c.flags;
        EXPECT_EQ(connectLabel(channel), QLatin1String(c.connect)) << c.flags;
        // value(0) gives a default badge when the list is empty, so a missing capsule fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(accountCapsules(channel).value(0).label, QLatin1String(c.capsule)) << c.flags;
        EXPECT_EQ(accountCapsules(channel).value(0).tint, QLatin1String(c.capsuleTint)) << c.flags;
    }
}

TEST(ChannelScreenRules, OnlyExactlyTelegramOpensItsPanelAndHoldsTheStrip)
{
    // The first entry spells out std::pair to give the list its element type; bare braces alone
    // could not be deduced. Neither another letter case nor a leading blank may pass as telegram.
    for (const auto &[id, telegram] : {std::pair{"telegram", true}, {"Telegram", false}, {" telegram", false}, {"discord", false}}) {
        const ChannelInfo channel = channelScreenRecord("i", QString::fromLatin1(id));
        EXPECT_EQ(connectOpensTelegram(channel), telegram) << id;
        EXPECT_EQ(showsTelegramSteps(channel), telegram) << id;
    }
}

TEST(ChannelScreenRules, TrashAndHintFollowConfigurationAndAccounts)
{
    // Installed but without configuration or accounts: both trash buttons are dimmed, each to its
    // own value, and a placeholder line stands in for the accounts.
    ChannelInfo channel = channelScreenRecord("i");
    EXPECT_DOUBLE_EQ(trashOpacity(channel), 0.30);
    EXPECT_EQ(trashTip(channel), QLatin1String("No account to remove"));
    EXPECT_EQ(actionHint(channel), QLatin1String("Connect this channel before running repair or delivery tests."));
    EXPECT_DOUBLE_EQ(accountTrashOpacity(channel), 0.25);
    EXPECT_EQ(accountLines(channel), QStringList{QStringLiteral("No account connected yet")});

    // Now configured and with accounts, both buttons rise to the same 0.85 and the placeholder
    // gives way to the account names in their own order.
    channel = channelScreenRecord("if");
    channel.accounts = {QStringLiteral("default"), QStringLiteral("work")};
    EXPECT_DOUBLE_EQ(trashOpacity(channel), 0.85);
    EXPECT_EQ(trashTip(channel), QLatin1String("Remove account from OpenClaw config"));
    EXPECT_EQ(actionHint(channel), QLatin1String("Use Repair first if receive works but outbound replies fail."));
    EXPECT_DOUBLE_EQ(accountTrashOpacity(channel), 0.85);
    EXPECT_EQ(accountLines(channel), channel.accounts);
}

TEST(ChannelScreenRules, OneRunningActionDisablesEveryCardAndLabelsOnlyItsOwn)
{
    const ChannelInfo discord = channelScreenRecord("if");
    const ChannelInfo slack = channelScreenRecord("if", QStringLiteral("slack"));
    // The running action is written as "action:channel id". Text of any kind there disables the
    // cards of all channels, but a label changes only when action and id both match in full.
    // "repair:disc" shows the difference: it is a mere prefix of the discord entry, so every label
    // stays as it was while the buttons are still off.
    const struct
    {
        const char *inProgress;
        bool enabled;
        const char *discordRepair;
        const char *discordTest;
        const char *slackRepair;
    } cases[] = {
        {"", true, "Repair connection", "Send test message", "Repair connection"},
        {"repair:discord", false, "Repairing", "Send test message", "Repair connection"},
        {"test:discord", false, "Repair connection", "Sending", "Repair connection"},
        {"repair:slack", false, "Repair connection", "Send test message", "Repairing"},
        {"repair:disc", false, "Repair connection", "Send test message", "Repair connection"},
    };
    for (const auto &c : cases) {
        const QString inProgress = QString::fromLatin1(c.inProgress);
        EXPECT_EQ(actionsEnabled(discord, inProgress), c.enabled) << c.inProgress;
        EXPECT_EQ(actionsEnabled(slack, inProgress), c.enabled) << c.inProgress;
        EXPECT_EQ(repairLabel(discord, inProgress), QLatin1String(c.discordRepair)) << c.inProgress;
        EXPECT_EQ(testLabel(discord, inProgress), QLatin1String(c.discordTest)) << c.inProgress;
        EXPECT_EQ(repairLabel(slack, inProgress), QLatin1String(c.slackRepair)) << c.inProgress;
    }
    // With nothing in progress the configured flag alone decides, so even a running channel has
    // its actions disabled.
    EXPECT_FALSE(actionsEnabled(channelScreenRecord("ir"), QString())) << "not configured";
}

TEST(ChannelScreenRules, HealthTilesFollowProbeAndActivity)
{
    // The probe has three states. Unset reads "Unknown", is not ok and adds no capsule, yet keeps
    // the seal icon; only a definite false brings the triangle and "Probe failed". The activity
    // tile is ok as soon as there is a text to show, whatever it says.
    const struct
    {
        const char *flags;
        std::optional<bool> probe;
        const char *activity;
        const char *tiles; // value:ok for Config, Gateway, Probe and Activity
        const char *probeIcon;
        const char *capsules;
    } cases[] = {
        {"i", std::nullopt, nullptr, "Missing:0 Check needed:0 Unknown:0 No recent event:0", "checkmark.seal.fill",
         "Installed"},
        {"ifrc", true, nullptr, "Persistent:1 Running:1 OK:1 No recent event:1", "checkmark.seal.fill",
         "Connected Probe OK"},
        {"if", false, "2m ago", "Persistent:1 Check needed:0 Failed:0 2m ago:1", "exclamationmark.triangle.fill",
         "Configured Probe failed"},
    };
    for (const auto &c : cases) {
        ChannelInfo channel = channelScreenRecord(c.flags);
        channel.probeOK = c.probe;
        if (c.activity)
            channel.lastActivity = QString::fromUtf8(c.activity);
        const QList<HealthTile> tiles = healthTiles(channel);
        QStringList seen, titles;
        for (const HealthTile &tile : tiles) {
            // The bool is printed as 1 or 0, which gives the "value:ok" form of the table, such as
            // "OK:1".
            seen << tile.value + QLatin1Char(':') + QString::number(tile.ok);
            titles << tile.title;
        }
        EXPECT_EQ(titles.join(QLatin1Char(' ')), QLatin1String("Config Gateway Probe Activity"));
        EXPECT_EQ(seen.join(QLatin1Char(' ')), QLatin1String(c.tiles)) << c.flags;
        // Index 2 is the Probe tile, an order the check of the titles above has just confirmed.
        EXPECT_EQ(tiles.value(2).icon, QLatin1String(c.probeIcon)) << c.flags;
        QStringList capsules;
        for (const ChannelBadge &capsule : accountCapsules(channel))
            capsules << capsule.label;
        EXPECT_EQ(capsules.join(QLatin1Char(' ')), QLatin1String(c.capsules)) << c.flags;
    }
}

TEST(ChannelScreenRules, ErrorLineOnlyForAnErrorWithText)
{
    ChannelInfo channel = channelScreenRecord("if");
    // QString compares null and empty as equal, so this asks only for no text, not for a null
    // string.
    EXPECT_EQ(errorLine(channel), QString());
    channel.lastError = QStringLiteral("  \n\t ");
    EXPECT_EQ(errorLine(channel), QString());
    // White space decides only whether there is an error to show; the text itself is passed on as
    // it came.
    channel.lastError = QStringLiteral(" token rejected\n");
    EXPECT_EQ(errorLine(channel), QLatin1String(" token rejected\n")) << "shown untrimmed";
}

TEST(ChannelScreenRules, CountersOverTheList)
{
    // The seeded list has 22 channels with no activity and no accounts, so the first and last
    // numbers agree.
    EXPECT_EQ(counts(ChannelInfo::seededChannels()), (Counts{22, 0, 0, 22})) << "after a run where every source failed";
    ChannelInfo connected = channelScreenRecord("ifc"), running = channelScreenRecord("ir"), configured = channelScreenRecord("if");
    connected.accounts = {QStringLiteral("a"), QStringLiteral("b")};
    configured.accounts = {QStringLiteral("c")};
    // Five records: the connected and the running one make 2 active. The third number adds up
    // accounts, 2 + 1 = 3, and not configured channels, of which there are only two.
    EXPECT_EQ(counts({connected, running, configured, channelScreenRecord("i"), channelScreenRecord("")}), (Counts{5, 2, 3, 3}));
}

TEST(ChannelScreenRules, PanelStatusColours)
{
    // The panels judge the text of a status, so its wording matters. "failed" counts for both in
    // any letter case, while "Missing Bot token." is a failure for the credential panel only. An
    // empty status is none, nor is a progress or success text.
    const struct
    {
        const char *status;
        bool credentialFailure;
        bool telegramFailure;
    } cases[] = {
        {"", false, false},
        {"Discord setup failed: token rejected", true, true},
        {"Missing Bot token.", true, false},
        {"Failed to reach the gateway", true, true},
        {"Telegram pairing failed: code expired", true, true},
        {"Telegram connection verified.", false, false},
        {"Saving Discord...", false, false},
    };
    for (const auto &c : cases) {
        const QString status = QString::fromUtf8(c.status);
        EXPECT_EQ(credentialStatusIsFailure(status), c.credentialFailure) << c.status;
        EXPECT_EQ(telegramStatusIsFailure(status), c.telegramFailure) << c.status;
    }
    // The fallback texts are notes, never errors.
    EXPECT_EQ(credentialStatusText(QString()),
              QLatin1String("Credentials are stored in OpenClaw config and preserved during Quillmere updates."));
    EXPECT_EQ(telegramStatusText(QString()), QLatin1String("Telegram stays in OpenClaw config during Quillmere updates."));
    // A status with text is shown as it is; the note about stored credentials appears only in
    // place of an empty one.
    EXPECT_EQ(credentialStatusText(QStringLiteral("Saved.")), QLatin1String("Saved."));
}

TEST(ChannelScreenRules, TelegramStripFollowsConfiguredAndConnected)
{
    // Step 1 follows the configured flag and changes label, icon and tint together. Step 2 follows
    // the connected flag and keeps its label throughout, so only the icon and tint tell whether it
    // is done.
    const struct
    {
        const char *flags;
        const char *steps; // label/icon/tint per step
    } cases[] = {
        {"i", "1 Add bot token/1.circle/muted|2 Pairing approve required/person.crop.circle.badge.checkmark/orange"},
        {"if", "1 Bot token OK/checkmark.circle.fill/green|2 Pairing approve required/person.crop.circle.badge.checkmark/orange"},
        {"ifc", "1 Bot token OK/checkmark.circle.fill/green|2 Pairing approve required/checkmark.circle.fill/green"},
    };
    for (const auto &c : cases) {
        QStringList steps;
        for (const ChannelBadge &step : telegramSteps(channelScreenRecord(c.flags, QStringLiteral("telegram"))))
            steps << step.label + QLatin1Char('/') + step.icon + QLatin1Char('/') + step.tint;
        EXPECT_EQ(steps.join(QLatin1Char('|')), QLatin1String(c.steps)) << c.flags;
    }
}

TEST(ChannelScreenRules, LoadsOnShowOnlyWhileNeverLoaded)
{
    // The comparison is exact, as the near misses below show: another letter case or a trailing
    // blank does not match. A status left by a running or finished load does not match either, so
    // showing the screen again starts no second load.
    EXPECT_TRUE(loadsOnShow(QStringLiteral("Not loaded")));
    for (const char *status : {"Checking channels...", "0 active · 0 configured · 22 available", "not loaded", "Not loaded "})
        EXPECT_FALSE(loadsOnShow(QString::fromUtf8(status))) << status;
}

} // namespace
