// Recovery points of a profile the real tool set up.
#include "realpeer/RealPeerTest.h"

#include "engine/InstallerEngine.h"
#include "recovery/RecoveryService.h"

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

} // namespace
