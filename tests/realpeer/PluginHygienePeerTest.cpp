// Plugin hygiene against the real tool's own outputs: its gateway status (which reports plugin
// drift even with no gateway) and its plugin registry refresh (which nests the install records
// under "registry" and migrates a legacy index on its own).
#include "realpeer/RealPeerTest.h"

#include "engine/InstallerEngine.h"
#include "platform/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace plugin_hygiene_peer_test {

class PluginHygienePeer : public RealPeerTest
{
protected:
    QString index() const { return home() + QStringLiteral("/.openclaw/plugins/installs.json"); }
    void writeIndex(const QByteArray &contents) const
    {
        QDir().mkpath(home() + QStringLiteral("/.openclaw/plugins"));
        QFile file(index());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    static std::optional<QByteArray> bytes(const QString &path)
    {
        return platform::FileSystem::readRegularFile(path, 1 << 20);
    }
    ShellResult refreshRegistry() const
    {
        return engine.gatewayCLI(QStringLiteral("--no-color plugins registry --refresh --json 2>&1"), 90);
    }

    InstallerEngine engine;
};

TEST_F(PluginHygienePeer, NoGatewayStillReportsNoDriftSoNothingIsUpdated)
{
    EXPECT_EQ(engine.updateDriftedOfficialPlugins(),
              StepResult::skip(QStringLiteral("Official OpenClaw plugins already match the runtime")));
}

TEST_F(PluginHygienePeer, TheRefreshedRegistryDecidesWhetherALegacyIndexIsArchived)
{
    const ShellResult refreshed = refreshRegistry();
    ASSERT_EQ(refreshed.exitCode, 0) << refreshed.output.left(2000).toStdString();
    ASSERT_TRUE(InstallerEngine::firstJSONObject(refreshed.output)) << refreshed.output.left(2000).toStdString();

    // A plugin the registry has never seen: refused, and the index stays byte for byte.
    const QByteArray unknown = "{\n  \"installRecords\": {\"ghost\": {\"source\": \"npm\", \"spec\": \"@openclaw/ghost@1.0.0\"}}\n}\n";
    ASSERT_NO_FATAL_FAILURE(writeIndex(unknown));
    EXPECT_EQ(engine.archiveLegacyPluginInstallIndexIfSafe(refreshed.output),
              StepResult::fail(QStringLiteral(
                  "Legacy plugin metadata could not be reconciled safely. The original file was left untouched.")));
    EXPECT_EQ(bytes(index()), unknown);

    // An index without records is covered by any registry.
    ASSERT_NO_FATAL_FAILURE(writeIndex("{\"installRecords\": {}}\n"));
    EXPECT_EQ(engine.archiveLegacyPluginInstallIndexIfSafe(refreshed.output),
              StepResult::ok(QStringLiteral("Archived reconciled legacy plugin metadata as installs.json.migrated")));
    EXPECT_EQ(bytes(index() + QStringLiteral(".migrated")), QByteArray("{\"installRecords\": {}}\n"));
    EXPECT_FALSE(platform::FileSystem::linkStatus(index()));
}

TEST_F(PluginHygienePeer, ARefreshWithALegacyIndexImportsItsRecordsAndMovesItAside)
{
    // What the real tool does itself when it finds the legacy index: its records join the
    // registry's, and the file goes to the same ".migrated" name this application would give it.
    const QByteArray unknown = "{\"installRecords\": {\"ghost\": {\"source\": \"npm\", \"spec\": \"@openclaw/ghost@1.0.0\"}}}\n";
    ASSERT_NO_FATAL_FAILURE(writeIndex(unknown));
    const ShellResult refreshed = refreshRegistry();
    ASSERT_EQ(refreshed.exitCode, 0) << refreshed.output.left(2000).toStdString();

    EXPECT_TRUE(InstallerEngine::legacyInstallRecordsAreCovered(unknown, refreshed.output))
        << refreshed.output.left(2000).toStdString();
    EXPECT_EQ(bytes(index() + QStringLiteral(".migrated")), unknown);
    EXPECT_EQ(engine.archiveLegacyPluginInstallIndexIfSafe(refreshed.output),
              StepResult::skip(QStringLiteral("No legacy plugin install index found")));
}

} // namespace plugin_hygiene_peer_test
