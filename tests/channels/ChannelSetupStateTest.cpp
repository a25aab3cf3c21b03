// The credential panel's save and check over a fake `openclaw`.
#include "ChannelsFixture.h"

#include "channels/ChannelCredentialFiles.h"
#include "channels/ChannelCredentialProfile.h"
#include "support/ProcessTable.h"
#include "platform/HostSystem.h"

#include <QtCore/QFileInfo>

#include <QtCore/QDir>

using namespace std::chrono_literals;

// Exercises saving and checking channel credentials through the real controller, with a scripted
// tool in place of `openclaw`. A test fills the panel, starts an action, waits for it to settle,
// then compares the recorded commands, the files in the state folder, and the panel's status and
// log. The controller, the temporary home and the list of calls are shared within one test, so
// later steps see the calls of earlier ones. Replies for an action have to be queued before it
// starts.
class ChannelSetupState : public ChannelsFixture
{
protected:
    // The catch-all answer: a command that no test scripted gets empty output, so a test scripts
    // only the calls whose output or exit code matters to it.
    ChannelSetupState() { openclaw().reply({.output = ""}); }

    // Lays the given values over those the panel starts with, so a field the test doesn't mention
    // keeps its starting value. The setter takes the whole map, which is why the current one is
    // read back first.
    void open(const char *id, const char *label, const ChannelsController::TextMap &values)
    {
        channels().beginChannelCredentialSetup(channel(id, label));
        ChannelsController::TextMap entered = channels().channelCredentialValues();
        for (auto it = values.begin(); it != values.end(); ++it)
            entered.insert(it.key(), it.value());
        channels().setChannelCredentialValues(entered);
    }
    // True means that the action ended, not that the save succeeded: refused and failed saves
    // return true as well, and the status tells them apart. The wait includes the inventory that
    // follows, so the list of calls is complete afterwards.
    bool saved()
    {
        channels().saveChannelCredentialSetup();
        return settled([this] { return !channels().channelCredentialIsRunning(); });
    }
    // The `channels add` call's arguments.
    QStringList addCall()
    {
        // Index 0 holds the global `--no-color`, so the subcommand sits at 1 and 2. A shorter call
        // such as `--version` gives a shorter slice and simply doesn't match.
        for (const QStringList &call : calls()) {
            if (call.mid(1, 2) == QStringList{QStringLiteral("channels"), QStringLiteral("add")})
                return call;
        }
        // Empty also means "not called yet", which lets a test poll this method while a save runs.
        return {};
    }
    // A folder that doesn't exist lists as empty too, so a test that means "the file was removed"
    // has to check the folder itself separately.
    QStringList secretFiles() const
    {
        return QDir(stateFolder() + QStringLiteral("/secrets")).entryList(QDir::Files);
    }
};

TEST_F(ChannelSetupState, SlackTokensGoToTheProfileEnvironmentAndNeverIntoAnArgumentList)
{
    // One unrelated line and one old Slack token, with no line break at the end: the save has to
    // replace a line in place and start a new one for the app token.
    home.write(QStringLiteral(".openclaw/.env"), "OPENROUTER_API_KEY=k1\nSLACK_BOT_TOKEN=old-token");
    // The blanks around the bot token must be trimmed, and its apostrophe rules out single quotes
    // in the environment file.
    open("slack", "Slack", {{QStringLiteral("botToken"), QStringLiteral(" xoxb-it's-a-token ")},
                            {QStringLiteral("appToken"), QStringLiteral("xapp-1-app-secret")}});
    // A blank account and an empty name must fall back to `default` and `Slack`, as the expected
    // `channels add` line shows.
    channels().setChannelCredentialAccount(QStringLiteral("  "));
    channels().setChannelCredentialDisplayName(QString());
    // The delay keeps the processes up long enough to be sampled. The output repeats the token on
    // purpose, to show that it is hidden in the status and the log.
    openclaw().reply({.arguments = words("channels add")}, {.output = "Added Slack account with xoxb-it's-a-token", .delay = 3s});
    // Not `saved()`, which would return only after the processes to be inspected are gone.
    channels().saveChannelCredentialSetup();

    // While the add runs (the login shell, the time-limit wrapper and the tool itself are all up),
    // no process shows either token to anyone who lists them.
    ASSERT_TRUE(waitUntil([this] { return !addCall().isEmpty(); }));
    int samples = 0;
    // Stops when the save ends or after 20 samples. With pauses of 50 ms that is about one second
    // of waiting, well inside the 3 s delay.
    while (channels().channelCredentialIsRunning() && samples < 20) {
        for (const QByteArray &line : process_table::commandLines()) {
            EXPECT_FALSE(line.contains("xoxb-it's-a-token")) << line.toStdString();
            EXPECT_FALSE(line.contains("xapp-1-app-secret")) << line.toStdString();
        }
        ++samples;
        // The condition never holds, so this is just a pause between two samples.
        waitUntil([] { return false; }, 50);
    }
    ASSERT_TRUE(settled([this] { return !channels().channelCredentialIsRunning(); }));
    // Without a sample the checks in the loop would never have run and the test would pass without
    // proving anything.
    EXPECT_GT(samples, 0);

    // The whole sequence in order: the plugin is enabled before the add, and the gateway restarts
    // only after it, so that it starts with the new environment. The last two commands are the
    // inventory that follows an action. `--use-env` stands where a token would otherwise be.
    EXPECT_EQ(commands(), (QStringList{
        QStringLiteral("--no-color plugins enable slack"),
        QStringLiteral("--no-color channels add --channel slack --account default --name Slack --use-env"),
        QStringLiteral("--no-color gateway restart"),
        QStringLiteral("--no-color channels status --channel slack --probe --timeout 5000"),
        QStringLiteral("--no-color channels list --all --json"),
        QStringLiteral("--no-color channels status --json --probe --timeout 5000")}));
    // The tool's own variables, where it and the gateway read them; the user's lines stay.
    const QString env = stateFolder() + QStringLiteral("/.env");
    // The quote depends on the value: the app token has no apostrophe and gets single quotes,
    // while the bot token contains one and gets backticks. The old bot token's line keeps its
    // place and the app token's line is appended.
    EXPECT_EQ(platform::FileSystem::readRegularFile(env, 1000),
              QByteArray("OPENROUTER_API_KEY=k1\nSLACK_BOT_TOKEN=`xoxb-it's-a-token`\nSLACK_APP_TOKEN='xapp-1-app-secret'"));
    EXPECT_EQ(platform::FileSystem::linkStatus(env)->mode, mode_t(0600));
    EXPECT_EQ(channels().channelCredentialStatus(), QStringLiteral("Slack saved.\nAdded Slack account with <hidden>"));
    EXPECT_TRUE(channels().channelSetupLogs().startsWith(QStringLiteral("Saving Slack...\nSlack saved.\nAdded Slack account with <hidden>\n")));
    // A successful save empties the secrets but keeps their keys. A failed one keeps the text,
    // which another test checks.
    EXPECT_EQ(channels().channelCredentialValues(),
              (ChannelsController::TextMap{{QStringLiteral("botToken"), QString()}, {QStringLiteral("appToken"), QString()}}));
}

TEST_F(ChannelSetupState, ASecretWithNoSafeWayToTheToolIsRefusedAndAFailedAddPutsTheEnvironmentBack)
{
    // The reasons to refuse a save: two channels whose secret fits only on the command line, an
    // account other than the default, a line break inside the value, and a value with all three
    // quote characters, which leaves none to enclose it.
    const struct
    {
        const char *id;
        const char *label;
        const char *account;
        ChannelsController::TextMap values;
        const char *status;
    } refusals[] = {
        {"msteams", "Microsoft Teams", "default",
         {{QStringLiteral("appToken"), QStringLiteral("teams-app-token")}, {QStringLiteral("secret"), QStringLiteral("teams-secret")}},
         "Failed to prepare Microsoft Teams credentials: this OpenClaw version takes the App token only as a command-line "
         "argument, where other users of this Mac could read it. Nothing was saved."},
        {"irc", "IRC", "default",
         {{QStringLiteral("url"), QStringLiteral("irc://irc.libera.chat:6697/#x")}, {QStringLiteral("password"), QStringLiteral("irc-pass")}},
         "Failed to prepare IRC credentials: this OpenClaw version takes the Password only as a command-line argument, "
         "where other users of this Mac could read it. Nothing was saved."},
        {"discord", "Discord", "work", {{QStringLiteral("botToken"), QStringLiteral("discord-token-123456")}},
         "Failed to prepare Discord credentials: OpenClaw reads the Bot token from its environment only for the default "
         "account. Nothing was saved."},
        {"discord", "Discord", "default", {{QStringLiteral("botToken"), QStringLiteral("discord\ntoken")}},
         "Failed to prepare Discord credentials: the Bot token holds a line break. Nothing was saved."},
        {"discord", "Discord", "default", {{QStringLiteral("botToken"), QStringLiteral("a'b\"c`d")}},
         "Failed to prepare Discord credentials: the Bot token holds all three kinds of quote, which OpenClaw's .env "
         "cannot hold. Nothing was saved."},
    };
    for (const auto &refusal : refusals) {
        open(refusal.id, refusal.label, refusal.values);
        // Set after `open`, so that the account under test is the one the save uses.
        channels().setChannelCredentialAccount(QString::fromUtf8(refusal.account));
        ASSERT_TRUE(saved()) << refusal.id;
        // The machine is named as this system names it.
        EXPECT_EQ(channels().channelCredentialStatus(),
                  QString::fromUtf8(refusal.status).replace(QLatin1String("this Mac"), platform::thisMachine()));
    }
    // Checked once after the loop, so it covers all the refusals: none of them got as far as
    // running the tool, not even to enable the plugin.
    EXPECT_TRUE(calls().isEmpty()) << commands().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(stateFolder() + QStringLiteral("/.env")));

    // The tool did not take the token: the earlier one is what the gateway keeps reading.
    home.write(QStringLiteral(".openclaw/.env"), "DISCORD_BOT_TOKEN=working-token\nOTHER=1\n");
    // Put ahead of the catch-all reply. Only the add fails, by which time the new token has to be
    // in the environment for the tool to read.
    openclaw().replyFirst({.arguments = words("channels add")}, {.output = "Invalid Discord token", .exitCode = 1});
    open("discord", "Discord", {{QStringLiteral("botToken"), QStringLiteral("mistyped-token")}});
    // The environment route works for the default account only, as the `work` refusal above shows.
    channels().setChannelCredentialAccount(QStringLiteral("default"));
    ASSERT_TRUE(saved());
    // Output with a failing exit code that matches no special case is shown as it is, under a
    // general heading.
    EXPECT_EQ(channels().channelCredentialStatus(), QStringLiteral("Discord setup failed:\nInvalid Discord token"));
    const QByteArray env = *platform::FileSystem::readRegularFile(stateFolder() + QStringLiteral("/.env"), 1000);
    // The earlier value is back, and the line that has nothing to do with Discord survived both
    // the change and its undoing.
    EXPECT_TRUE(env.contains("DISCORD_BOT_TOKEN=working-token")) << env.toStdString();
    EXPECT_TRUE(env.contains("OTHER=1"));
    EXPECT_FALSE(env.contains("mistyped-token"));
}

TEST_F(ChannelSetupState, FileCredentialsArePrivateAndKeptOnlyWhenTheConfigurationNamesThem)
{
    // The fake's add writes the configuration the way the real one does: the token file's path.
    open("matrix", "Matrix", {{QStringLiteral("baseUrl"), QStringLiteral("https://m.example.org")},
                              {QStringLiteral("token"), QStringLiteral("  syt_secret_token \n")}});
    // This reply only prints. No configuration comes to name the token file, which is why the file
    // is expected to be gone after the save.
    openclaw().reply({.arguments = words("channels add")}, {.output = "Added Matrix account"});
    ASSERT_TRUE(saved());
    const QStringList add = addCall();
    // -1 when the option is missing. The assertion on it also protects the read of the following
    // argument further down.
    const qsizetype at = add.indexOf(QStringLiteral("--token-file"));
    ASSERT_GT(at, 0) << add.join(QLatin1Char(' ')).toStdString();
    // Indexes 0 to 2 are `--no-color channels add`, so the common options fill 3 to 8 and the
    // channel's own start at 9.
    EXPECT_EQ(add.mid(3, 6), (QStringList{QStringLiteral("--channel"), QStringLiteral("matrix"), QStringLiteral("--account"),
                                          QStringLiteral("default"), QStringLiteral("--name"), QStringLiteral("Matrix")}));
    // The address is no secret and goes on the command line as plain text, unlike the token.
    EXPECT_EQ(add.mid(9, 2), (QStringList{QStringLiteral("--base-url"), QStringLiteral("https://m.example.org")}));
    const QString tokenFile = add[at + 1];
    // Only the beginning of the name is fixed. The file can't be opened here any more, so the path
    // is judged from the recorded argument.
    EXPECT_TRUE(tokenFile.startsWith(stateFolder() + QStringLiteral("/secrets/quillmere-matrix-token-"))) << tokenFile.toStdString();
    // Not named by the configuration: removed once the save ended.
    EXPECT_TRUE(secretFiles().isEmpty());
    // The folder outlives its files. This also shows that the empty listing above came from a
    // removal and not from a folder that was never made.
    EXPECT_EQ(platform::FileSystem::linkStatus(stateFolder() + QStringLiteral("/secrets"))->mode, mode_t(0700));

    // Only the token went to a file, and the status shows neither it nor its path's secret.
    EXPECT_FALSE(channels().channelSetupLogs().contains(QLatin1String("syt_secret_token")));
}

// Uses the file helper directly, without the controller, because the controller's saves above
// never leave a file that the configuration names.
TEST_F(ChannelSetupState, CredentialFilesAreWrittenPrivateAndRemovedUnlessTheChannelNamesThem)
{
    const QString secrets = stateFolder() + QStringLiteral("/secrets");
    QDir().mkpath(secrets);
    // Starts at 0750, so the 0700 expected below proves that writing a file tightens a folder that
    // was already there.
    QFile::setPermissions(secrets, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    ChannelCredentialFiles files(secrets);
    QString error;
    // The id contains a step to the parent folder. Taken literally, it would put the file beside
    // `secrets` instead of inside it.
    const std::optional<QString> token = files.write(QStringLiteral("../line"), QStringLiteral("token"), QStringLiteral("tok"), &error);
    const std::optional<QString> secret = files.write(QStringLiteral("line"), QStringLiteral("secret"), QStringLiteral("sec"), &error);
    ASSERT_TRUE(token && secret) << error.toStdString();
    EXPECT_EQ(platform::FileSystem::linkStatus(secrets)->mode, mode_t(0700)); // also an existing folder
    EXPECT_EQ(platform::FileSystem::linkStatus(*token)->mode, mode_t(0600));
    EXPECT_EQ(QFileInfo(*token).path(), secrets); // an id cannot lead out of the folder
    // Exactly the value, without a line break added at the end.
    EXPECT_EQ(platform::FileSystem::readRegularFile(*token, 100), QByteArray("tok"));
    EXPECT_TRUE(QFileInfo(*secret).fileName().startsWith(QLatin1String("quillmere-line-secret-")));

    // The token's path sits three levels below `line`, the secret's path under a different
    // channel. Both placeholders are filled in a single pass, so a percent sign in the first path
    // can't be mistaken for the second placeholder.
    home.write(QStringLiteral(".openclaw/openclaw.json"),
               QStringLiteral(R"({"channels":{"line":{"accounts":{"default":{"tokenFile":"%1"}}},"other":{"x":"%2"}}})")
                   .arg(*token, *secret).toUtf8());
    // Has to follow the write of the configuration, since that decides which files stay.
    files.removeUnnamed(QStringLiteral("line"), stateFolder() + QStringLiteral("/openclaw.json"));
    EXPECT_TRUE(QFileInfo::exists(*token));
    EXPECT_FALSE(QFileInfo::exists(*secret)); // named by another channel only
}

TEST_F(ChannelSetupState, LineWithoutItsSecretWritesOneFileAndWhatsAppLogsInUnderItsAlarm)
{
    // Gives the token but not the secret: the save still goes ahead and leaves out the secret's
    // option rather than passing an empty file.
    open("line", "LINE", {{QStringLiteral("token"), QStringLiteral("line-token-value")}});
    ASSERT_TRUE(saved());
    const QStringList add = addCall();
    EXPECT_TRUE(add.contains(QStringLiteral("--token-file")));
    EXPECT_FALSE(add.contains(QStringLiteral("--secret-file")));

    openclaw().replyFirst({.arguments = words("channels login")}, {.output = "Scan the QR code"});
    // WhatsApp has nothing to type; its credentials come from the login step that follows the add.
    open("whatsapp", "WhatsApp", {});
    ASSERT_TRUE(saved());
    // The list still holds the commands of the LINE save, so the comparison starts at WhatsApp's
    // own add.
    const QStringList whatsapp = commands().mid(commands().indexOf(QStringLiteral(
        "--no-color channels add --channel whatsapp --account default --name WhatsApp")));
    ASSERT_GE(whatsapp.size(), 4) << commands().join(QLatin1Char('\n')).toStdString();
    // The login needs the account that the add created, and the restart comes after it so that the
    // gateway starts with the linked account.
    EXPECT_EQ(whatsapp.mid(1, 3), (QStringList{QStringLiteral("--no-color channels login --channel whatsapp"),
                                               QStringLiteral("--no-color gateway restart"),
                                               QStringLiteral("--no-color channels status --channel whatsapp --probe --timeout 5000")}));
    EXPECT_EQ(channels().channelCredentialStatus(), QStringLiteral("WhatsApp saved.\nScan the QR code"));
}

TEST_F(ChannelSetupState, MissingFieldsAreNamedAndFailuresKeepWhatWasTyped)
{
    // A value of blanks only counts as missing.
    open("msteams", "Microsoft Teams", {{QStringLiteral("appToken"), QStringLiteral("  ")}});
    // Called without waiting: the missing field is reported before the call returns, and no action
    // starts.
    channels().saveChannelCredentialSetup();
    EXPECT_EQ(channels().channelCredentialStatus(), QStringLiteral("Missing App token. Fill it before saving Microsoft Teams."));
    EXPECT_FALSE(channels().channelCredentialIsRunning());
    EXPECT_TRUE(channels().channelSetupLogs().isEmpty());
    EXPECT_TRUE(calls().isEmpty());

    // Known texts in the output pick the message first: a failed plugin install is a failure even
    // with exit code 0, and an unknown option gets advice instead of the raw text. Other output is
    // quoted under the general heading, and no output at all gives the plain request to check the
    // credentials.
    const struct
    {
        const char *title;
        FakeReply reply;
        const char *status;
    } failures[] = {
        {"the plugin", {.output = "Error: Plugin not installed", .exitCode = 1},
         "Discord needs its OpenClaw plugin installed first. OpenClaw returned:\nError: Plugin not installed"},
        // The real tool exits 0 when it cannot install the plugin.
        {"an install that failed", {.output = "Plugin install failed: npm error 404 for discord-token-123456"},
         "Discord needs its OpenClaw plugin installed first. OpenClaw returned:\nPlugin install failed: npm error 404 for <hidden>"},
        {"an option", {.output = "error: unknown option '--bot-token'", .exitCode = 1},
         "Discord setup uses an option unsupported by this OpenClaw version. Update OpenClaw runtime, then retry."},
        {"silence", {.exitCode = 1}, "Discord setup failed. Check the credentials and retry."},
        {"the profile guard", {.output = "OpenClaw command blocked: two profiles", .exitCode = 78},
         "Discord setup failed:\nOpenClaw command blocked: two profiles"},
    };
    for (const auto &failure : failures) {
        // Goes ahead of the replies left by earlier rounds, so each round gets its own failure.
        openclaw().replyFirst({.arguments = words("channels add")}, failure.reply);
        open("discord", "Discord", {{QStringLiteral("botToken"), QStringLiteral("discord-token-123456")}});
        ASSERT_TRUE(saved()) << failure.title;
        EXPECT_EQ(channels().channelCredentialStatus(), QString::fromUtf8(failure.status)) << failure.title;
        EXPECT_TRUE(channels().channelSetupLogs().contains(QStringLiteral("\n") + QString::fromUtf8(failure.status))) << failure.title;
        EXPECT_EQ(channels().channelCredentialValues().value(QStringLiteral("botToken")), QStringLiteral("discord-token-123456"))
            << failure.title;
        // The calls add up over the rounds, so this also confirms that no earlier failure
        // restarted the gateway.
        EXPECT_FALSE(commands().contains(QStringLiteral("--no-color gateway restart"))) << failure.title;
    }
}

TEST_F(ChannelSetupState, AResultReachesOnlyThePanelOfItsChannelAndIsRedacted)
{
    // The delay leaves time to switch panels before the result arrives.
    openclaw().reply({.arguments = words("channels add")},
                     {.output = "added; OPENROUTER_API_KEY=sk-or-v1-abcdefabcdefabcdefabcdef", .delay = 400ms});
    open("discord", "Discord", {{QStringLiteral("botToken"), QStringLiteral("discord-token-123456")}});
    channels().saveChannelCredentialSetup();
    // Opens another channel while Discord's save is still running; its result must not overwrite
    // what is shown or typed here.
    open("slack", "Slack", {{QStringLiteral("botToken"), QStringLiteral("typed meanwhile")}});
    ASSERT_TRUE(settled([this] { return !channels().channelCredentialIsRunning(); }));
    // Still the text that Slack's panel opens with, not the result for Discord.
    EXPECT_EQ(channels().channelCredentialStatus(), ChannelCredentialProfile::forChannel(QStringLiteral("slack"), {}).subtitle);
    EXPECT_EQ(channels().channelCredentialValues().value(QStringLiteral("botToken")), QStringLiteral("typed meanwhile"));
    // The log is shared by the channels, so the result is reported there even though its panel is
    // gone.
    EXPECT_TRUE(channels().channelSetupLogs().contains(QLatin1String("Discord saved.")));
    // This key was never typed into the panel, so hiding the entered values alone would have let
    // it through.
    EXPECT_FALSE(channels().channelSetupLogs().contains(QLatin1String("abcdefabcdef"))) << channels().channelSetupLogs().toStdString();
}

TEST_F(ChannelSetupState, TheCheckRestartsProbesAndReports)
{
    channels().checkChannelCredentialStatus(); // no channel: nothing
    EXPECT_FALSE(channels().channelCredentialIsRunning());

    // Without a label the name is built from the id: `my-bot` becomes "My Bot".
    channels().beginChannelCredentialSetup(channel("my-bot", ""));
    channels().checkChannelCredentialStatus();
    EXPECT_EQ(channels().channelCredentialStatus(), QStringLiteral("Checking My Bot..."));
    channels().saveChannelCredentialSetup(); // refused while the check runs
    ASSERT_TRUE(settled([this] { return !channels().channelCredentialIsRunning(); }));
    EXPECT_EQ(channels().channelCredentialStatus(), QStringLiteral("My Bot checked."));
    // The restart comes first, so the probe asks the restarted gateway. No add appears between
    // them, which confirms that the save was turned away.
    EXPECT_EQ(commands().mid(0, 2), (QStringList{QStringLiteral("--no-color gateway restart"),
                                                 QStringLiteral("--no-color channels status --channel my-bot --probe --timeout 5000")}));
    // Neither command printed anything, so the result has no output lines and the inventory's
    // first line follows it directly.
    EXPECT_TRUE(channels().channelSetupLogs().startsWith(QStringLiteral("\nMy Bot check finished.\nRunning channel inventory...")))
        << channels().channelSetupLogs().toStdString();

    openclaw().replyFirst({.arguments = words("gateway restart")}, {.output = "Restarted"});
    // The words match in the middle of a call, so this picks the channel's probe and leaves the
    // inventory's status call alone, which names no channel.
    openclaw().replyFirst({.arguments = words("--channel my-bot")}, {.output = "my-bot: not configured", .exitCode = 1});
    channels().checkChannelCredentialStatus();
    ASSERT_TRUE(settled([this] { return !channels().channelCredentialIsRunning(); }));
    // Both outputs in the order the commands ran. The probe's exit code 1 doesn't turn the check
    // into a failure message: what the tool said is the result.
    EXPECT_EQ(channels().channelCredentialStatus(), QStringLiteral("Restarted\nmy-bot: not configured"));
    EXPECT_TRUE(channels().channelSetupLogs().contains(QStringLiteral("My Bot check finished.\nRestarted\nmy-bot: not configured")));
}
