// The system-agent owner repair and the gateway diagnostic against the real tool.
#include "realpeer/RealPeerTest.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "recovery/RecoveryService.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gmock/gmock.h>

using platform::ChildProcess;

namespace {

// Runs the maintenance code against the real tool while keeping a list of the shell commands it
// issues, so that a test can check both the resulting files and how they came about.
class AgentOwnerPeer : public RealPeerTest
{
protected:
    OpenClawRuntimeMaintenance maintenance()
    {
        // The callback notes each command before running it, so one that fails is listed too. It
        // captures the fixture, so the returned object must not outlive the test.
        return OpenClawRuntimeMaintenance(home(), platform::currentEnvironment(), [this](const QString &command) {
            commands.append(command);
            return engine.runShell(command, true, true);
        });
    }

    InstallerEngine engine;
    // Grows through the whole test and is not cleared between repairs; the checks filter it by
    // command text.
    QStringList commands;
};

TEST_F(AgentOwnerPeer, AssignsMainThroughTheToolsOwnConfigSet)
{
    const auto added = openclaw({QStringLiteral("agents"), QStringLiteral("add"), QStringLiteral("reviewer"),
                                 QStringLiteral("--workspace"), home() + QStringLiteral("/reviewer-workspace"),
                                 QStringLiteral("--model"), QStringLiteral("lmstudio/qwen3-8b"),
                                 QStringLiteral("--non-interactive"), QStringLiteral("--json")});
    ASSERT_EQ(added.exitStatus, 0) << ChildProcess::decode(added.errors).toStdString();
    const QString config = home() + QStringLiteral("/.openclaw/openclaw.json");
    // Reads the disk afresh on each call, as the tool rewrites the file between them. A file that
    // cannot be opened or parsed gives an empty object.
    auto readConfig = [&config] {
        QFile file(config);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    };

    // This release names "main" the system agent itself when it adds a second agent: nothing to do.
    const OpenClawRuntimeMaintenance repair = maintenance();
    const OpenClawRuntimeInstallation runtime = repair.installation();
    QJsonObject configuration = readConfig();
    EXPECT_EQ(OpenClawRuntimeMaintenance::missingAmbientAgentOwner(configuration), std::nullopt);
    // With an owner present the repair must issue no `config set` at all, so the two counted
    // further down belong to the second call alone.
    repair.ensureAmbientAgentOwner(runtime);
    EXPECT_TRUE(commands.filter(QStringLiteral("config set")).isEmpty());

    // A profile from before it did (explicit ownership, two agents, no owner) gets "main".
    QJsonObject agents = configuration.value(QLatin1String("agents")).toObject();
    // QJsonObject hands out copies, so the edit is put back from the inside out: defaults into
    // agents, then agents into the configuration.
    QJsonObject defaults = agents.value(QLatin1String("defaults")).toObject();
    defaults.remove(QStringLiteral("systemAgent"));
    agents.insert(QStringLiteral("defaults"), defaults);
    configuration.insert(QStringLiteral("agents"), agents);
    QFile older(config);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
    older.write(QJsonDocument(configuration).toJson());
    older.close();
    // Confirms that the edited file really lacks an owner and that "main" is the one proposed;
    // without this the repair below could pass by doing nothing.
    ASSERT_EQ(OpenClawRuntimeMaintenance::missingAmbientAgentOwner(readConfig()), std::optional<QString>(QStringLiteral("main")));

    repair.ensureAmbientAgentOwner(runtime);

    QStringList configSets = commands.filter(QStringLiteral("config set agents.defaults.systemAgent.agentId"));
    // The same assignment runs twice, first as a dry run and then for real, and the order matters.
    ASSERT_EQ(configSets.size(), 2) << commands.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(configSets.at(0).contains(QStringLiteral("--dry-run")));
    EXPECT_FALSE(configSets.at(1).contains(QStringLiteral("--dry-run")));
    const QJsonObject written = readConfig();
    EXPECT_EQ(written.value(QLatin1String("agents")).toObject().value(QLatin1String("defaults")).toObject()
                  .value(QLatin1String("systemAgent")).toObject().value(QLatin1String("agentId")).toString(),
              QStringLiteral("main"));
    const QList<RecoveryPoint> points = RecoveryService(home()).listSnapshots();
    // One recovery point for both repair calls: the one with nothing to do leaves none.
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points.first().reason, QStringLiteral("Before assigning OpenClaw system agent"));
}

TEST_F(AgentOwnerPeer, DiagnosticWithoutAGatewayNamesTheRuntime)
{
    // The configuration names a port that was just found free, so no gateway answers there.
    writeGatewayConfig(RealPeer::freeLoopbackPort());
    const OpenClawRuntimeMaintenance diagnostic = maintenance();
    const QString text = diagnostic.gatewayDiagnostic();
    EXPECT_THAT(text.toStdString(), testing::StartsWith("Gateway is not ready. Runtime: 2026.9.6 at "));
    EXPECT_THAT(text.toStdString(), testing::HasSubstr(diagnostic.installation().package.toStdString()));
}

} // namespace
