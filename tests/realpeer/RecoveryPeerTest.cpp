// Recovery points of a profile the real tool set up.
#include "realpeer/RealPeerTest.h"

#include "engine/InstallerEngine.h"
#include "engine/SecretRedactor.h"
#include "recovery/RecoveryService.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using platform::ChildProcess;

namespace {

class RecoveryPeer : public RealPeerTest
{
protected:
    std::optional<bool> validConfig()
    {
        const auto checked = openclaw({QStringLiteral("config"), QStringLiteral("validate"), QStringLiteral("--json")});
        const auto report = InstallerEngine::firstJSONObject(ChildProcess::decode(checked.output));
        if (checked.exitStatus != 0 || !report || !report->value(QLatin1String("valid")).isBool())
            return std::nullopt;
        return report->value(QLatin1String("valid")).toBool();
    }
};

TEST_F(RecoveryPeer, RestoredPointOfTheToolsProfileStillValidates)
{
    const auto added = openclaw({QStringLiteral("agents"), QStringLiteral("add"), QStringLiteral("reviewer"),
                                 QStringLiteral("--workspace"), home() + QStringLiteral("/reviewer-workspace"),
                                 QStringLiteral("--model"), QStringLiteral("lmstudio/qwen3-8b"),
                                 QStringLiteral("--non-interactive"), QStringLiteral("--json")});
    ASSERT_EQ(added.exitStatus, 0) << ChildProcess::decode(added.errors).toStdString();

    auto preferences = platform::Preferences::makeInMemory();
    RecoveryService service(home(), {}, preferences.get());
    const RecoveryPoint point = service.createSnapshot(QStringLiteral("Before quick repair"));
    // This release keeps the agent's credentials in its own database, not in auth-profiles.json.
    EXPECT_TRUE(point.files.contains(QStringLiteral("openclaw.json")));

    const QString config = home() + QStringLiteral("/.openclaw/openclaw.json");
    QFile broken(config);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("{\"agents\": {\"list\": 7}}\n");
    broken.close();
    EXPECT_NE(validConfig(), std::optional<bool>(true));

    EXPECT_TRUE(service.restore(service.listSnapshots().first()).files.contains(QStringLiteral("openclaw.json")));
    EXPECT_EQ(validConfig(), std::optional<bool>(true));
}

// Written by hand the way the tool's documentation shows it: the real tool takes it as it is, and
// the support report must not pass its secrets through.
TEST_F(RecoveryPeer, AHandWrittenJSON5ConfigurationIsLeftOutOfTheSupportReport)
{
    ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/.openclaw")));
    QFile file(home() + QStringLiteral("/.openclaw/openclaw.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"(// my gateway and my bots
{
  gateway: {
    mode: "local",
    auth: { mode: "token", token: "9f86d081884c7d65a5f4e3d2c1b0a9f8e7d6c5b4" },
  },
  channels: {
    discord: { token: "MTA5ODc2NTQzMjEwOTg3NjU0.GxYz12.discord-bot-secret-value" },
    mattermost: { botToken: 'mattermost-secret-token-value', baseUrl: "https://chat.example" },
  },
}
)");
    file.close();
    ASSERT_EQ(validConfig(), std::optional<bool>(true)) << "the real tool takes the JSON5 form";

    RecoveryService service(home());
    QFile report(service.createSupportReport({}, QStringLiteral("1.0"), QStringLiteral("1"), {},
                                             platform::currentEnvironment(), QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    for (const char *secret : {"9f86d081884c7d65a5f4e3d2c1b0a9f8e7d6c5b4", "discord-bot-secret-value",
                               "mattermost-secret-token-value"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
    EXPECT_TRUE(text.endsWith(SecretRedactor::configLeftOutText())) << text.toStdString();
}

} // namespace
