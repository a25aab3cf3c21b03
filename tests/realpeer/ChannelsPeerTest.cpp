// The channels of the state object against the real tool, with no gateway running: the inventory,
// Telegram's token save and pairing, and a test message nobody can receive.
#include "realpeer/ForegroundGateway.h"
#include "realpeer/GatewayPeerTest.h"
#include "realpeer/StatePeerTest.h"

#include "channels/ChannelEnvironmentFile.h"
#include "engine/InstallerEngine.h"
#include "platform/FileSystem.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"
#include "support/ProcessTable.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <iostream>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

class ChannelsPeer : public StatePeerTest
{
protected:
    // A token save starts the tool four times, each loading its plugins: over three minutes on a
    // loaded two-core machine.
    static bool waitFor(const std::function<bool()> &done) { return MainThreadWait::until(done, 600000); }
    bool refreshed(InstallerViewModel &state)
    {
        state.channels()->refreshChannels();
        return waitFor([&state] { return !state.channels()->channelsIsLoading(); });
    }
    static const ChannelInfo *listed(const InstallerViewModel &state, const char *id)
    {
        for (const ChannelInfo &channel : state.channels()->channels())
            if (channel.id == QLatin1String(id))
                return &channel;
        return nullptr;
    }
};

TEST_F(ChannelsPeer, TheInventoryWithoutAGatewayListsTheCatalogueAndAnEnabledPlugin)
{
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    ASSERT_TRUE(refreshed(state));
    EXPECT_EQ(state.channels()->channelsStatus(), QStringLiteral("0 active \u00B7 0 configured \u00B7 22 available"))
        << state.channels()->channelSetupLogs().toStdString();
    EXPECT_EQ(state.channels()->channels().size(), 22);
    EXPECT_TRUE(state.channels()->cronDeliveryDestinations().isEmpty());

    const auto enabled = openclaw({QStringLiteral("--no-color"), QStringLiteral("plugins"), QStringLiteral("enable"),
                                   QStringLiteral("telegram")});
    ASSERT_EQ(enabled.exitStatus, 0) << RealPeer::printed(enabled).toStdString();
    ASSERT_TRUE(refreshed(state));
    const ChannelInfo *telegram = listed(state, "telegram");
    ASSERT_TRUE(telegram);
    EXPECT_TRUE(telegram->installed);
    EXPECT_FALSE(telegram->configured);
    EXPECT_EQ(telegram->origin, QStringLiteral("available"));
    EXPECT_EQ(state.channels()->channels().size(), 22); // the ids outside the catalogue stay out until configured
}

TEST_F(ChannelsPeer, TheTelegramTokenIsSavedToAFileOpenClawKeepsAndPairingFindsNoRequest)
{
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    state.channels()->setTelegramSetupToken(QStringLiteral("123456789:AAHmadeUpTokenForTheQuillmereSuite"));
    state.channels()->saveTelegramBotToken();
    ASSERT_TRUE(waitFor([&state] { return !state.channels()->telegramSetupIsRunning(); }));
    const QString status = state.channels()->telegramSetupStatus();
    const QStringList lines = status.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.value(0), QStringLiteral("Telegram token stored in a persistent private file.")) << status.toStdString();
    EXPECT_TRUE(status.contains(QLatin1String("Added Telegram account \"default\"."))) << status.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Telegram credentials were saved, but restart/probe did not verify the connection. "
                                           "Use Repair and review the diagnostic before retrying."))
        << status.toStdString();
    EXPECT_FALSE(state.channels()->channelSetupLogs().contains(QLatin1String("AAHmadeUpToken")));
    const QString tokenFile = home() + QStringLiteral("/.openclaw/secrets/telegram-default-token");
    EXPECT_EQ(platform::FileSystem::linkStatus(tokenFile)->mode, mode_t(0600));

    const auto validated = openclaw({QStringLiteral("config"), QStringLiteral("validate"), QStringLiteral("--json")});
    const std::optional<QJsonObject> report = InstallerEngine::firstJSONObject(RealPeer::printed(validated));
    ASSERT_TRUE(report) << RealPeer::printed(validated).toStdString();
    EXPECT_EQ(report->value(QStringLiteral("valid")), QJsonValue(true)) << RealPeer::printed(validated).toStdString();

    ASSERT_TRUE(waitFor([&state] { return !state.channels()->channelsIsLoading(); }));
    const ChannelInfo *telegram = listed(state, "telegram");
    ASSERT_TRUE(telegram);
    EXPECT_TRUE(telegram->configured) << state.channels()->channelSetupLogs().toStdString();
    EXPECT_EQ(telegram->accounts, QStringList{QStringLiteral("default")});
    EXPECT_EQ(telegram->tokenSource, QStringLiteral("tokenFile"));

    state.channels()->setTelegramSetupPairingCode(QStringLiteral("ABCD1234"));
    state.channels()->approveTelegramPairing();
    ASSERT_TRUE(waitFor([&state] { return !state.channels()->telegramSetupIsRunning(); }));
    EXPECT_EQ(state.channels()->telegramSetupStatus(),
              QStringLiteral("No pending Telegram request found for ABCD1234. Send /start to the bot again, wait for a new "
                             "code, then paste that exact fresh code in Step 2."))
        << state.channels()->channelSetupLogs().toStdString();
}

// A channel add samples the process list while it runs: no secret in any argument list (the login
// shell's, the time-limit wrapper's or the tool's). Offline the tool cannot fetch Discord's
// plugin, so the add ends there, after the tool has taken its options, and the profile's
// environment is put back.
TEST_F(ChannelsPeer, ChannelValuesComeBackFromTheProfileEnvironmentExactlyAsTheToolReadsThem)
{
    // Values the tool's reader would cut or change if written bare: a `#` (a comment to it), a
    // server address with a fragment, quotes of each kind, backslashes, `\n`, `$` and blanks.
    const QStringList values = {
        u"abc#def"_s,
        u"https://chat.example.org/#/room/!abc:example.org"_s,
        u"'single'"_s,
        u"\"double\""_s,
        u"it's `ticked`"_s,
        u"a\"b'c"_s,
        u"back\\slash \\n stays"_s,
        u"$HOME ${PATH} $(id)"_s,
        u"inner  blanks\tand tab"_s,
        u"=starts with equals"_s,
    };
    const QString state = home() + u"/.openclaw"_s;
    ASSERT_TRUE(QDir().mkpath(state));
    ASSERT_TRUE(platform::FileSystem::writeFileAtomically(state + u"/.env"_s, "OPENROUTER_API_KEY=k1\n", 0600));
    QList<std::pair<QString, QString>> assignments;
    QJsonObject vars;
    for (qsizetype index = 0; index < values.size(); ++index) {
        const QString variable = u"QM_CHANNEL_VALUE_%1"_s.arg(index);
        assignments.append({variable, values.at(index)});
        vars.insert(u"QMV_%1"_s.arg(index), u"${%1}"_s.arg(variable));
    }
    ChannelEnvironmentFile environment(state + u"/.env"_s);
    ASSERT_EQ(environment.assign(assignments), std::nullopt);
    // The tool substitutes its environment, .env included, into the configuration it prints.
    ASSERT_TRUE(platform::FileSystem::writeFileAtomically(
        state + u"/openclaw.json"_s, QJsonDocument(QJsonObject{{u"env"_s, QJsonObject{{u"vars"_s, vars}}}}).toJson(), 0600));
    const auto read = openclaw({u"config"_s, u"get"_s, u"env.vars"_s, u"--json"_s});
    ASSERT_EQ(read.exitStatus, 0) << RealPeer::printed(read).toStdString();
    const std::optional<QJsonObject> printed = InstallerEngine::firstJSONObject(QString::fromUtf8(read.output));
    ASSERT_TRUE(printed) << RealPeer::printed(read).toStdString();
    for (qsizetype index = 0; index < values.size(); ++index)
        EXPECT_EQ(printed->value(u"QMV_%1"_s.arg(index)).toString(), values.at(index)) << index;
}

// The save runs the tool's channel commands (a Node start each, loading the channel's plugin)
// while every process line is read for the token; then three more kinds are added through the
// tool, one Node start each. No gateway is involved: the time is those starts.
TEST_F(ChannelsPeer, ADiscordAddShowsItsTokenInNoProcessListAndTheToolTakesItsForm)
{
    const QString token = QStringLiteral("MTA5ODc2NTQzMjEwOTg3NjU0.GxYz12.quillmere-suite-discord-token");
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    ChannelInfo discord;
    discord.id = QStringLiteral("discord");
    discord.label = QStringLiteral("Discord");
    state.channels()->beginChannelCredentialSetup(discord);
    state.channels()->setChannelCredentialValues({{QStringLiteral("botToken"), token}});
    state.channels()->saveChannelCredentialSetup();
    int samples = 0;
    while (state.channels()->channelCredentialIsRunning()) {
        for (const QByteArray &line : process_table::commandLines())
            EXPECT_FALSE(line.contains(token.toUtf8())) << line.toStdString();
        ++samples;
        MainThreadWait::until([] { return false; }, 100);
    }
    EXPECT_GT(samples, 0);
    const QString status = state.channels()->channelCredentialStatus();
    EXPECT_FALSE(status.contains(QLatin1String("unsupported by this OpenClaw version"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QLatin1String("does not recognize option"))) << status.toStdString();
    EXPECT_FALSE(state.channels()->channelSetupLogs().contains(token));
    const auto env = platform::FileSystem::readRegularFile(home() + QStringLiteral("/.openclaw/.env"), 4096);
    EXPECT_FALSE(env && env->contains(token.toUtf8())) << "a token the tool did not take stays out of the environment";
    ASSERT_TRUE(waitFor([&state] { return !state.channels()->channelsIsLoading(); }));

    // The other kinds that hand their secrets over by the tool's variables: the tool takes the form.
    for (const char *channel : {"slack", "mattermost", "nostr"}) {
        const auto added = openclaw({QStringLiteral("--no-color"), QStringLiteral("channels"), QStringLiteral("add"),
                                     QStringLiteral("--channel"), QString::fromUtf8(channel), QStringLiteral("--account"),
                                     QStringLiteral("default"), QStringLiteral("--name"), QStringLiteral("Suite"),
                                     QStringLiteral("--use-env")});
        const QString printed = RealPeer::printed(added);
        EXPECT_FALSE(printed.contains(QLatin1String("does not recognize option"))) << channel << ": " << printed.toStdString();
        EXPECT_FALSE(printed.toLower().contains(QLatin1String("unknown option"))) << channel << ": " << printed.toStdString();
    }
}

// The real tool refuses `message send` without `--target`: with no recipient known or typed the
// test sends nothing and says a target is needed; with one typed the tool takes the send, and what
// it says is about the channel, not a missing option.
TEST_F(ChannelsPeer, ADiscordTestNeedsATargetAndSendsWithATypedOne)
{
    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    ChannelInfo discord;
    discord.id = QStringLiteral("discord");
    discord.label = QStringLiteral("Discord");
    state.channels()->sendChannelTestMessage(discord);
    ASSERT_TRUE(waitFor([&state] { return state.channels()->channelActionInProgress().isEmpty(); }));
    EXPECT_TRUE(state.channels()->channelSetupLogs().contains(QLatin1String("Discord outbound test needs a target")))
        << state.channels()->channelSetupLogs().toStdString();
    ASSERT_TRUE(waitFor([&state] { return !state.channels()->channelsIsLoading(); }));

    state.channels()->setChannelSetupLogs(QString());
    state.channels()->sendChannelTestMessage(discord, QStringLiteral("channel:123456789012345678"));
    ASSERT_TRUE(waitFor([&state] { return state.channels()->channelActionInProgress().isEmpty(); }));
    const QString log = state.channels()->channelSetupLogs();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Sending test to Discord...\nDiscord outbound test "))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("Missing required option"))) << log.toStdString();
    EXPECT_FALSE(log.toLower().contains(QLatin1String("unknown option"))) << log.toStdString();
    ASSERT_TRUE(waitFor([&state] { return !state.channels()->channelsIsLoading(); }));
}

} // namespace

namespace {

class ChannelsGatewayPeer : public GatewayPeerTest
{
protected:
    void SetUp() override
    {
        GatewayPeerTest::SetUp();
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
    }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        GatewayPeerTest::TearDown();
    }
};

TEST_F(ChannelsGatewayPeer, TheInventoryReadsTheStatusOfARunningGateway)
{
    const QString token = home() + QStringLiteral("/telegram-token");
    ASSERT_TRUE(platform::FileSystem::writeFileAtomically(token, "123456789:AAHmadeUpTokenForTheQuillmereSuite"));
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("plugins"), QStringLiteral("enable"), QStringLiteral("telegram")},
          QStringList{QStringLiteral("channels"), QStringLiteral("add"), QStringLiteral("--channel"), QStringLiteral("telegram"),
                      QStringLiteral("--account"), QStringLiteral("default"), QStringLiteral("--token-file"), token}}) {
        const auto ran = openclaw(arguments);
        ASSERT_EQ(ran.exitStatus, 0) << RealPeer::printed(ran).toStdString();
    }
    ForegroundGateway gateway(home(), port);
    ASSERT_TRUE(gateway.startError().isEmpty()) << gateway.startError().toStdString();
    ASSERT_TRUE(answeringStatus(gateway, 240s).has_value()) << "the gateway never answered:\n" << gateway.outputTail();
    // The bot's first try to reach Telegram has to have failed before its probe can say so; on a
    // busy machine that comes well after the gateway answers.
    EXPECT_TRUE(gateway.waitForOutput(QStringLiteral("ENETUNREACH"), 240s)) << "the bot never tried to reach Telegram";

    InstallerViewModel state(QStringList{QStringLiteral("Quillmere")});
    const auto refreshed = [&state] {
        state.channels()->refreshChannels();
        return MainThreadWait::until([&state] { return !state.channels()->channelsIsLoading(); }, 240000);
    };
    const auto failureShown = [&state] {
        const std::optional<QString> error = state.channels()->channels().isEmpty() ? std::nullopt : state.channels()->channels().first().lastError;
        return error && error->contains(QLatin1String("ENETUNREACH"));
    };
    ASSERT_TRUE(refreshed());
    // Between two tries the bot may have no error to report: a user looks again a moment later. A
    // busy machine may start the bot's first try late: looked for, every few seconds, for minutes.
    const auto lookedUntil = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!failureShown() && std::chrono::steady_clock::now() < lookedUntil) {
        MainThreadWait::until([] { return false; }, 5000);
        ASSERT_TRUE(refreshed());
    }
    gateway.stop(3s);

    // The closed network: the bot runs, cannot reach Telegram, and its probe says so.
    EXPECT_EQ(state.channels()->channelsStatus(), QStringLiteral("1 active \u00B7 1 configured \u00B7 22 available"));
    const ChannelInfo &telegram = state.channels()->channels().first();
    EXPECT_EQ(telegram.id, QStringLiteral("telegram"));
    EXPECT_TRUE(telegram.running && telegram.configured && telegram.installed);
    EXPECT_FALSE(telegram.connected);
    EXPECT_EQ(telegram.accounts, QStringList{QStringLiteral("default")});
    EXPECT_EQ(telegram.tokenSource, QStringLiteral("tokenFile"));
    EXPECT_EQ(telegram.tokenStatus, QStringLiteral("available"));
    EXPECT_EQ(telegram.probeOK, false);
    EXPECT_TRUE(telegram.lastError && telegram.lastError->contains(QLatin1String("ENETUNREACH")))
        << telegram.lastError.value_or(QStringLiteral("(no error)")).toStdString();
}

} // namespace
