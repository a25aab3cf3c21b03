// The credential panel's save and check over a fake `openclaw`.
#include "ChannelsFixture.h"

#include "engine/SecretRedactor.h"

#include <QtCore/QDir>

using namespace std::chrono_literals;

class ChannelSetupState : public ChannelsFixture
{
protected:
    ChannelSetupState() { openclaw().reply({.output = ""}); }

    void open(const char *id, const char *label, const InstallerViewModel::TextMap &values)
    {
        state().beginChannelCredentialSetup(channel(id, label));
        InstallerViewModel::TextMap entered = state().channelCredentialValues();
        for (auto it = values.begin(); it != values.end(); ++it)
            entered.insert(it.key(), it.value());
        state().setChannelCredentialValues(entered);
    }
    bool saved()
    {
        state().saveChannelCredentialSetup();
        return settled([this] { return !state().channelCredentialIsRunning(); });
    }
    // The `channels add` call's arguments.
    QStringList addCall()
    {
        for (const QStringList &call : calls()) {
            if (call.mid(1, 2) == QStringList{QStringLiteral("channels"), QStringLiteral("add")})
                return call;
        }
        return {};
    }
    QStringList secretFiles() const
    {
        return QDir(stateFolder() + QStringLiteral("/secrets")).entryList(QDir::Files);
    }
};

TEST_F(ChannelSetupState, SlackSendsItsBotTokenInlineAndLeavesOutEmptyFields)
{
    open("slack", "Slack", {{QStringLiteral("botToken"), QStringLiteral(" xoxb-it's-a-token ")}});
    state().setChannelCredentialAccount(QStringLiteral("  "));
    state().setChannelCredentialDisplayName(QString());
    openclaw().reply({.arguments = words("channels add")}, {.output = "Added Slack account with xoxb-it's-a-token"});
    ASSERT_TRUE(saved());

    EXPECT_EQ(commands(), (QStringList{
        QStringLiteral("--no-color plugins enable slack"),
        QStringLiteral("--no-color channels add --channel slack --account default --name Slack --bot-token xoxb-it's-a-token"),
        QStringLiteral("--no-color gateway restart"),
        QStringLiteral("--no-color channels status --channel slack --probe --timeout 5000"),
        QStringLiteral("--no-color channels list --all --json"),
        QStringLiteral("--no-color channels status --json --probe --timeout 5000")}));
    EXPECT_EQ(state().channelCredentialStatus(), QStringLiteral("Slack saved.\nAdded Slack account with <hidden>"));
    EXPECT_TRUE(state().channelSetupLogs().startsWith(QStringLiteral("Saving Slack...\nSlack saved.\nAdded Slack account with <hidden>\n")));
    EXPECT_EQ(state().channelCredentialValues(),
              (InstallerViewModel::TextMap{{QStringLiteral("botToken"), QString()}, {QStringLiteral("appToken"), QString()}}));
}
