// Repair, test message and Telegram's token and pairing over a fake `openclaw`.
#include "ChannelsFixture.h"

#include <QtCore/QDir>

using namespace std::chrono_literals;

// Runs the channel actions against scripted replies and checks the traces they leave: status and
// log texts, the order of the commands, and the files in the state folder. An action returns while
// its work is still going on, so a test reads the first status at once and then waits for
// actionEnded or telegramEnded before it looks at results. The constructor's reply matches any
// command; a reply added with replyFirst goes ahead of it and stays in force for the rest of the
// test unless a newer one matches too.
class ChannelActionsState : public ChannelsFixture
{
protected:
    ChannelActionsState() { openclaw().reply({.output = ""}); }

    // An empty marker means idle. While an action runs it holds the kind and the trimmed channel
    // id, such as "repair:telegram".
    bool actionEnded()
    {
        return settled([this] { return channels().channelActionInProgress().isEmpty(); });
    }
    // Token save, pairing and the Telegram restart report through this flag rather than through
    // the marker that actionEnded watches.
    bool telegramEnded()
    {
        return settled([this] { return !channels().telegramSetupIsRunning(); });
    }
    QString tokenFile() const { return stateFolder() + QStringLiteral("/secrets/telegram-default-token"); }
    // Stores two chats, one JSON object to a line. The one with id 7 comes second in the file yet
    // is the target the send test expects, so the position in the file does not decide.
    void knowChats()
    {
        home.write(QStringLiteral(".openclaw/agents/main/sessions/sessions.json.telegram-messages.json"),
                   "{\"node\":{\"sourceMessage\":{\"chat\":{\"id\":-200,\"title\":\"zoo\"}}}}\n"
                   "{\"node\":{\"sourceMessage\":{\"chat\":{\"id\":7,\"first_name\":\"Ann\",\"type\":\"private\"}}}}\n");
    }
};

TEST_F(ChannelActionsState, RepairNormalisesTelegramOnlyAndOneActionRunsAtATime)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"channels":{"telegram":{"botToken":"123456:ABCDEF"}}})");
    // The delay keeps the first repair running while the next calls are made, which is what lets
    // the test see them refused.
    openclaw().replyFirst({.arguments = words("gateway restart")}, {.output = "Restarted", .delay = 300ms});
    channels().repairChannelConnection(channel("  telegram ", "Telegram"));
    EXPECT_EQ(channels().channelActionInProgress(), QStringLiteral("repair:telegram"));
    EXPECT_EQ(channels().channelsStatus(), QStringLiteral("Repairing Telegram..."));
    channels().sendChannelTestMessage(channel("discord", "Discord")); // ignored, not even logged
    channels().repairChannelConnection(channel(" ", "Blank"));
    ASSERT_TRUE(actionEnded());

    // Just the first two commands are compared, because the inventory refresh that follows a
    // repair adds its own.
    EXPECT_EQ(commands().mid(0, 2), (QStringList{QStringLiteral("--no-color gateway restart"),
                                                 QStringLiteral("--no-color channels status --channel telegram --probe --timeout 8000")}));
    EXPECT_TRUE(channels().channelSetupLogs().startsWith(QStringLiteral("Repairing Telegram...\nTelegram repair finished.\nRestarted\n")));
    EXPECT_FALSE(channels().channelSetupLogs().contains(QLatin1String("Discord")));
    const QByteArray config = platform::FileSystem::readRegularFile(stateFolder() + QStringLiteral("/openclaw.json"), 1 << 20).value();
    // The file written above has no such key, so finding it proves that the repair rewrote the
    // configuration.
    EXPECT_TRUE(config.contains("\"defaultAccount\""));

    // Another channel: no normalisation before its restart (the inventory afterwards does it).
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"channels":{"telegram":{"botToken":"123456:ABCDEF"}}})");
    // The file has to be read as soon as the restart is recorded. Waiting for the whole action
    // would be too late, as the inventory would have added the key by then.
    const qsizetype before = calls().size();
    channels().repairChannelConnection(channel("slack", "Slack"));
    ASSERT_TRUE(waitUntil([&] { return calls().size() > before; }));
    EXPECT_FALSE(platform::FileSystem::readRegularFile(stateFolder() + QStringLiteral("/openclaw.json"), 1 << 20)
                     .value()
                     .contains("defaultAccount"));
    ASSERT_TRUE(actionEnded());
}

TEST_F(ChannelActionsState, TestMessagesGoToATypedRecipientOrTheFirstKnownChat)
{
    // No chat is stored yet and no recipient is typed, so the action ends with advice and without
    // a send.
    channels().sendChannelTestMessage(channel("telegram", "Telegram"));
    ASSERT_TRUE(actionEnded());
    EXPECT_TRUE(channels().channelSetupLogs().startsWith(QStringLiteral(
        "Sending test to Telegram...\nTelegram outbound test needs a known chat target. Send a message to the bot first, "
        "approve pairing if needed, refresh Channels, then retry.")));
    EXPECT_FALSE(commands().join(QLatin1Char('\n')).contains(QLatin1String("message send")));

    knowChats();
    // Emptied so that the startsWith check below sees the text of the next action and not that of
    // the last one.
    channels().setChannelSetupLogs(QString());
    // The apostrophe in the label has to come through unchanged in both the message argument and
    // the log.
    channels().sendChannelTestMessage(channel("telegram", "Tele'gram"));
    ASSERT_TRUE(actionEnded());
    EXPECT_TRUE(commands().contains(QStringLiteral(
        "--no-color message send --channel telegram --target 7 --message Quillmere channel test: Tele'gram is able to send "
        "outbound messages.")))
        << commands().join(QLatin1Char('\n')).toStdString();
    // The fake send prints nothing, so no line of tool output stands between the result and the
    // text that follows.
    EXPECT_TRUE(channels().channelSetupLogs().startsWith(
        QStringLiteral("Sending test to Tele'gram...\nTele'gram outbound test sent to Ann \u00B7 private.\nRunning")))
        << channels().channelSetupLogs().toStdString();

    // The real tool refuses a send without a target ("Missing required option"), for every channel:
    // with none known or typed nothing is sent, and the log says what to do.
    channels().setChannelSetupLogs(QString());
    // Marks where this action's commands begin; the successful Telegram send above is already in
    // the list and would spoil the check.
    const qsizetype before = commands().size();
    // A recipient made only of spaces counts as none typed.
    channels().sendChannelTestMessage(channel("discord", "Discord"), QStringLiteral("   "));
    ASSERT_TRUE(actionEnded());
    EXPECT_FALSE(commands().mid(before).join(QLatin1Char('\n')).contains(QLatin1String("message send")));
    EXPECT_TRUE(channels().channelSetupLogs().startsWith(QStringLiteral(
        "Sending test to Discord...\nDiscord outbound test needs a target: OpenClaw sends only to a named recipient. "
        "Type one beside Send test message (a channel, chat or user id as Discord names it), then retry.")))
        << channels().channelSetupLogs().toStdString();

    // A typed recipient is sent to, also where a chat is known; its failure is the tool's words.
    openclaw().replyFirst({.arguments = words("message send")}, {.output = "error: Unknown Discord channel.", .exitCode = 1});
    // The probe still runs after the failed send, and the log shows its answer below the tool's
    // error.
    openclaw().replyFirst({.arguments = words("--channel discord --probe")}, {.output = "discord: not configured"});
    channels().setChannelSetupLogs(QString());
    // The spaces around the recipient are trimmed: the command carries "channel:42".
    channels().sendChannelTestMessage(channel("discord", "Discord"), QStringLiteral(" channel:42 "));
    ASSERT_TRUE(actionEnded());
    EXPECT_TRUE(commands().contains(QStringLiteral(
        "--no-color message send --channel discord --target channel:42 --message Quillmere channel test: Discord is able "
        "to send outbound messages.")))
        << commands().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(channels().channelSetupLogs().startsWith(QStringLiteral(
        "Sending test to Discord...\nDiscord outbound test failed.\nerror: Unknown Discord channel.\n"
        "discord: not configured\nRunning")))
        << channels().channelSetupLogs().toStdString();
    // Needed although it prints nothing, because the failing "message send" reply above is still
    // in force and would answer this send too. The target also starts with a dash like an option,
    // and must still arrive as the value of --target.
    openclaw().replyFirst({.arguments = words("--target -100")}, {.output = ""});
    channels().setChannelSetupLogs(QString());
    // The chat with id 7 is still known, but the typed recipient wins, and the log names it as
    // typed because no chat title belongs to it.
    channels().sendChannelTestMessage(channel("telegram", "Telegram"), QStringLiteral("-100"));
    ASSERT_TRUE(actionEnded());
    EXPECT_TRUE(channels().channelSetupLogs().startsWith(QStringLiteral("Sending test to Telegram...\nTelegram outbound test sent to -100.")))
        << channels().channelSetupLogs().toStdString();
}

TEST_F(ChannelActionsState, AnActionPastItsLimitClearsItsMarker)
{
    // Has to be set before the repair starts. The value is in seconds, as the "after 1s" in the
    // log shows.
    OpenClawAction::limits().listing = 1;
    openclaw().replyFirst({.arguments = words("gateway restart")}, {.output = "slow", .delay = 60s});
    QElapsedTimer clock;
    clock.start();
    channels().repairChannelConnection(channel("slack", "Slack"));
    ASSERT_TRUE(actionEnded());
    // The bound lies well above the one-second limit, to allow for a slow machine, and well below
    // the 60 seconds of the fake restart, so it tells the two outcomes apart.
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the minute the restart would take";
    EXPECT_TRUE(channels().channelSetupLogs().contains(QLatin1String("after 1s"))) << channels().channelSetupLogs().toStdString();
}

TEST_F(ChannelActionsState, TheTokenSaveWritesAPrivateFileAndVerifiesOnlyALiveProbe)
{
    // A token of spaces is refused on the spot: the status changes and nothing is started, so
    // there is nothing to wait for.
    channels().setTelegramSetupToken(QStringLiteral("   "));
    channels().saveTelegramBotToken();
    EXPECT_EQ(channels().telegramSetupStatus(), QStringLiteral("Paste the Telegram bot token first."));
    EXPECT_FALSE(channels().telegramSetupIsRunning());

    // The real tool with no reachable gateway: the probe exits 0 on the configuration alone.
    openclaw().replyFirst({.arguments = words("channels add")}, {.output = "Added Telegram account \"default\"."});
    // The exit code is 0 here, so success of the command alone must not count as a verified
    // connection; the text of the answer decides.
    openclaw().replyFirst({.arguments = words("--channel telegram --probe")},
                          {.output = "Gateway not reachable: unknown channel: telegram"});
    // The surrounding spaces and the newline must not reach the file, which is compared byte for
    // byte below.
    channels().setTelegramSetupToken(QStringLiteral("  123456:ABC-secret \n"));
    channels().saveTelegramBotToken();
    EXPECT_EQ(channels().telegramSetupStatus(), QStringLiteral("Saving Telegram token..."));
    ASSERT_TRUE(telegramEnded());
    EXPECT_EQ(platform::FileSystem::readRegularFile(tokenFile(), 100), QByteArray("123456:ABC-secret"));
    // Owner-only access, for the file as well as for the folder that holds it.
    EXPECT_EQ(platform::FileSystem::linkStatus(tokenFile())->mode, mode_t(0600));
    EXPECT_EQ(platform::FileSystem::linkStatus(stateFolder() + QStringLiteral("/secrets"))->mode, mode_t(0700));
    // The order matters: the plugin is enabled before the account is added, and the gateway
    // restarts before the probe asks it. The command line carries the path of the token file, not
    // the token itself.
    EXPECT_EQ(commands().mid(0, 4), (QStringList{
        QStringLiteral("--no-color plugins enable telegram"),
        QStringLiteral("--no-color channels add --channel telegram --account default --token-file ") + tokenFile()
            + QStringLiteral(" --name Telegram"),
        QStringLiteral("--no-color gateway restart"),
        QStringLiteral("--no-color channels status --channel telegram --probe --timeout 5000")}));
    const QString unverified = QStringLiteral("Telegram credentials were saved, but restart/probe did not verify the connection. "
                                              "Use Repair and review the diagnostic before retrying.");
    // The status is built from the storing step, the output of the add, the output of the probe
    // and the verdict. Enabling and restarting print nothing here and so add no line.
    EXPECT_EQ(channels().telegramSetupStatus(), QStringLiteral("Telegram token stored in a persistent private file.\nAdded Telegram "
                                                            "account \"default\".\nGateway not reachable: unknown channel: "
                                                            "telegram\n") + unverified);
    // The field is cleared even though the connection was not verified, because the token has been
    // stored by then.
    EXPECT_TRUE(channels().telegramSetupToken().isEmpty());
    EXPECT_FALSE(channels().channelSetupLogs().contains(QLatin1String("ABC-secret")));

    // A live probe verifies; a failed restart skips the probe.
    openclaw().replyFirst({.arguments = words("--channel telegram --probe")}, {.output = "telegram default: connected"});
    channels().setTelegramSetupToken(QStringLiteral("123456:ABC-secret"));
    channels().saveTelegramBotToken();
    ASSERT_TRUE(telegramEnded());
    EXPECT_TRUE(channels().telegramSetupStatus().endsWith(QLatin1String("\nTelegram connection verified.")));

    openclaw().replyFirst({.arguments = words("gateway restart")}, {.output = "restart failed", .exitCode = 1});
    // Remembers where the third save begins. Its first four commands are searched, which covers
    // the place after enable, add and restart where the probe would stand.
    const qsizetype before = calls().size();
    channels().setTelegramSetupToken(QStringLiteral("123456:ABC-secret"));
    channels().saveTelegramBotToken();
    ASSERT_TRUE(telegramEnded());
    EXPECT_FALSE(commands().mid(before, 4).contains(QStringLiteral("--no-color channels status --channel telegram --probe --timeout 5000")));
    EXPECT_TRUE(channels().telegramSetupStatus().endsWith(QStringLiteral("restart failed\n") + unverified));
}

TEST_F(ChannelActionsState, TheTokenSaveFallsBackToTheScopedPluginAndStopsWhenBothFail)
{
    // Only the unscoped name fails. The scoped one falls to the constructor's reply and succeeds,
    // so the save goes on to add the account.
    openclaw().replyFirst({.arguments = words("plugins enable telegram")}, {.output = "not found: telegram", .exitCode = 1});
    channels().setTelegramSetupToken(QStringLiteral("123456:ABC-secret"));
    channels().saveTelegramBotToken();
    ASSERT_TRUE(telegramEnded());
    EXPECT_EQ(commands().mid(0, 3), (QStringList{QStringLiteral("--no-color plugins enable telegram"),
                                                 QStringLiteral("--no-color plugins enable @openclaw/telegram"),
                                                 QStringLiteral("--no-color channels add --channel telegram --account default "
                                                                "--token-file ") + tokenFile() + QStringLiteral(" --name Telegram")}));

    // The failing reply for the unscoped name is still in force, so now both attempts fail. This
    // one prints nothing, which is why the status ends with the first attempt's text alone.
    openclaw().replyFirst({.arguments = words("plugins enable @openclaw/telegram")}, {.exitCode = 1});
    channels().setTelegramSetupToken(QStringLiteral("123456:ABC-secret"));
    channels().saveTelegramBotToken();
    ASSERT_TRUE(telegramEnded());
    EXPECT_EQ(channels().telegramSetupStatus(), QStringLiteral("Telegram setup stopped before channel configuration. Review and "
                                                            "approve any requested plugin capabilities, then retry.\nnot found: telegram"));
    // Stopping early clears the field as well, so a retry needs the token pasted again.
    EXPECT_TRUE(channels().telegramSetupToken().isEmpty());
}

TEST_F(ChannelActionsState, AMistypedTokenNeverReplacesTheWorkingOne)
{
    home.write(QStringLiteral(".openclaw/secrets/telegram-default-token"), "111111:WORKING-token");
    // Returns the result of the wait, so that callers can assert it and do not read the files
    // while the save is still running.
    const auto saveWith = [this](const char *token) {
        channels().setTelegramSetupToken(QString::fromUtf8(token));
        channels().saveTelegramBotToken();
        return telegramEnded();
    };
    // The whole listing is compared rather than just the token's name, so that a second file left
    // in the folder is noticed.
    const auto secrets = [this] { return QDir(stateFolder() + QStringLiteral("/secrets")).entryList(QDir::Files); };

    // The plugin cannot be enabled, or the tool refuses the token: the working one stays.
    openclaw().replyFirst({.arguments = words("plugins enable telegram")}, {.exitCode = 1});
    openclaw().replyFirst({.arguments = words("plugins enable @openclaw/telegram")}, {.exitCode = 1});
    ASSERT_TRUE(saveWith("222222:MISTYPED-one"));
    EXPECT_EQ(platform::FileSystem::readRegularFile(tokenFile(), 100), QByteArray("111111:WORKING-token"));
    openclaw().replyFirst({.arguments = words("plugins enable telegram")}, {.output = ""}); // later replies win
    // The save now gets past the plugin and fails one step later, when the tool has already been
    // given a token file. The working token must survive this as well.
    openclaw().replyFirst({.arguments = words("channels add")}, {.output = "Invalid token", .exitCode = 1});
    ASSERT_TRUE(saveWith("333333:MISTYPED-two"));
    EXPECT_EQ(platform::FileSystem::readRegularFile(tokenFile(), 100), QByteArray("111111:WORKING-token"));
    EXPECT_EQ(secrets(), QStringList{QStringLiteral("telegram-default-token")});
    // Overrides the refusal above, which would otherwise answer the next save too.
    openclaw().replyFirst({.arguments = words("channels add")}, {.output = "Added Telegram account \"default\"."});

    // Taken: the new one is in place, private, and nothing is left beside it.
    ASSERT_TRUE(saveWith("444444:NEW-token"));
    EXPECT_EQ(platform::FileSystem::readRegularFile(tokenFile(), 100), QByteArray("444444:NEW-token"));
    EXPECT_EQ(platform::FileSystem::linkStatus(tokenFile())->mode, mode_t(0600));
    EXPECT_EQ(secrets(), QStringList{QStringLiteral("telegram-default-token")});

    // With no token before, a refused one leaves none.
    QFile::remove(tokenFile());
    openclaw().replyFirst({.arguments = words("channels add")}, {.output = "Invalid token", .exitCode = 1});
    ASSERT_TRUE(saveWith("555555:MISTYPED-three"));
    // Neither a token nor a trial copy may remain, since there was no earlier token to keep.
    EXPECT_TRUE(secrets().isEmpty());
}

TEST_F(ChannelActionsState, TheTokenReachesOpenClawThroughAStateFolderWithAQuote)
{
    // Set before the save, so that the token path is built from this folder. Its name holds both a
    // quote and a space, and the path must still arrive as one argument.
    environment.set(QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral("it's state")));
    channels().setTelegramSetupToken(QStringLiteral("123456:ABC-secret"));
    channels().saveTelegramBotToken();
    ASSERT_TRUE(telegramEnded());
    const QString file = home.filePath(QStringLiteral("it's state/secrets/telegram-default-token"));
    EXPECT_EQ(platform::FileSystem::readRegularFile(file, 100), QByteArray("123456:ABC-secret"));
    bool found = false;
    // Looks at the separate arguments instead of the joined command text, because joining would
    // hide a path that had been split at its space.
    for (const QStringList &call : calls())
        found = found || (call.contains(QStringLiteral("--token-file")) && call[call.indexOf(QStringLiteral("--token-file")) + 1] == file);
    EXPECT_TRUE(found) << commands().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChannelActionsState, PairingMessagesAndTheRestart)
{
    // No code has been entered yet, so the request is refused at once and there is no run to wait
    // for.
    channels().approveTelegramPairing();
    EXPECT_EQ(channels().telegramSetupStatus(), QStringLiteral("Paste the pairing code received in Telegram first."));

    // An approval clears the code, while a failure keeps it for correction. In the second row the
    // tool's text is in capitals and must still be recognised as a missing request; the third has
    // no output and gets the general advice.
    const struct
    {
        FakeReply reply;
        const char *status;
        bool keepsCode;
    } cases[] = {
        {{.output = "Approved"}, "Step 2 complete. Telegram pairing approved. Send another message to the bot to test replies.", false},
        {{.output = "Error: NO PENDING PAIRING REQUEST", .exitCode = 1},
         "No pending Telegram request found for ABCD1234. Send /start to the bot again, wait for a new code, then paste that exact fresh code in Step 2.", true},
        {{.exitCode = 1}, "Telegram pairing failed. Send /start to the bot again and retry with a fresh code.", true},
    };
    for (const auto &c : cases) {
        // Each round puts its reply ahead of the one from the round before, which matches the same
        // command.
        openclaw().replyFirst({.arguments = words("pairing approve")}, c.reply);
        // The spaces are trimmed before the code is used: both the command and the "no pending"
        // status show it bare.
        channels().setTelegramSetupPairingCode(QStringLiteral(" ABCD1234 "));
        channels().approveTelegramPairing();
        ASSERT_TRUE(telegramEnded());
        EXPECT_EQ(channels().telegramSetupStatus(), QString::fromUtf8(c.status));
        EXPECT_EQ(channels().telegramSetupPairingCode().isEmpty(), !c.keepsCode) << c.status;
        EXPECT_TRUE(commands().contains(QStringLiteral("--no-color pairing approve --channel telegram ABCD1234 --notify")));
    }

    channels().restartTelegramAndRefresh();
    EXPECT_EQ(channels().telegramSetupStatus(), QStringLiteral("Restarting Telegram channel..."));
    channels().cancelTelegramSetup(); // refused while it runs
    ASSERT_TRUE(telegramEnded());
    // The cancel request left no trace: the restart ran through to its normal final status.
    EXPECT_EQ(channels().telegramSetupStatus(), QStringLiteral("Telegram restarted. Status refreshed."));
    EXPECT_TRUE(channels().channelSetupLogs().contains(QLatin1String("\nTelegram restart/check finished.")));
}
