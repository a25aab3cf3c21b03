// Maintenance's probes and the update-result reader against what the real tool prints.
#include "realpeer/RealPeerTest.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/OpenClawUpdateResult.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using platform::ChildProcess;

namespace {

class MaintenancePeer : public RealPeerTest
{
protected:
    // Built the way the engine's repair builds it: the login-shell runner with separate
    // diagnostics and the profile guard.
    OpenClawRuntimeMaintenance maintenance() const
    {
        return OpenClawRuntimeMaintenance(home(), platform::currentEnvironment(), [this](const QString &command) {
            return engine.runShell(command, true, true);
        });
    }

    void writeConfig(const QByteArray &json) const
    {
        QDir().mkpath(home() + QStringLiteral("/.openclaw"));
        QFile file(home() + QStringLiteral("/.openclaw/openclaw.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    InstallerEngine engine;
};

TEST_F(MaintenancePeer, ConfigurationNeedsRepairFollowsTheToolsValidation)
{
    // Without a configuration the tool answers {"valid": false, … "file not found"} and exits 1:
    // its verdict stands, so a fresh machine counts as needing repair.
    EXPECT_TRUE(maintenance().configurationNeedsRepair());

    ASSERT_NO_FATAL_FAILURE(writeConfig(R"({"gateway": {"mode": "local", "port": 18789}})"));
    EXPECT_FALSE(maintenance().configurationNeedsRepair());

    ASSERT_NO_FATAL_FAILURE(writeConfig(R"({"gateway": {"port": "not a number"}})"));
    EXPECT_TRUE(maintenance().configurationNeedsRepair());
}

TEST_F(MaintenancePeer, NoGatewayReportsNoSchemaMismatch)
{
    ASSERT_NO_FATAL_FAILURE(writeConfig(R"({"gateway": {"mode": "local", "port": 18789}})"));
    EXPECT_EQ(maintenance().schemaMismatch(), std::nullopt);
}

TEST_F(MaintenancePeer, TheEnvelopeOfAnOfflineUpdateCheckIsFoundAndAcceptedByNeitherRule)
{
    // On the global layout without a network the tool stops at its registry preflight. It prints
    // the envelope, then a second object ({"ok": false, "error": …}) that is no envelope.
    const auto update = openclaw({QStringLiteral("update"), QStringLiteral("--tag"), QStringLiteral("2026.9.6"),
                                  QStringLiteral("--dry-run"), QStringLiteral("--json")});
    const QString output = ChildProcess::decode(update.output) + ChildProcess::decode(update.errors);
    EXPECT_EQ(update.exitStatus, 1) << output.toStdString();

    const auto envelope = OpenClawUpdateResult::envelope(output);
    ASSERT_TRUE(envelope) << output.toStdString();
    EXPECT_EQ(envelope->value(QLatin1String("status")).toString(), QStringLiteral("error"));
    EXPECT_EQ(envelope->value(QLatin1String("mode")).toString(), QStringLiteral("npm"));
    EXPECT_EQ(envelope->value(QLatin1String("reason")).toString(), QStringLiteral("target-metadata-preflight"));
    EXPECT_FALSE(OpenClawUpdateResult::isStructurallyAdvisoryFinalization(*envelope, update.exitStatus));
    EXPECT_FALSE(OpenClawUpdateResult::isStructurallyAdvisoryFinalization(*envelope, 0));
    EXPECT_FALSE(OpenClawUpdateResult::isStructurallyCompletedPackageUpgrade(*envelope, true));
    EXPECT_FALSE(OpenClawUpdateResult::isStructurallyCompletedPackageUpgrade(*envelope, false));
}

} // namespace
