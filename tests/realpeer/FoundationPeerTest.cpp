// The command engine's foundation against the real tool: the runtime found on the search path, the
// gateway command behind its time limit, the JSON finder on real output, and redaction of the token
// the real tool writes.
#include "realpeer/RealPeerTest.h"

#include "engine/InstallerEngine.h"
#include "engine/SecretRedactor.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <gmock/gmock.h>

using platform::ChildProcess;
using testing::HasSubstr;
using testing::Not;

namespace {

// The base fixture supplies the home and the openclaw() runner; this one adds an engine, built
// anew for each test.
class FoundationPeer : public RealPeerTest
{
protected:
    InstallerEngine engine;
};

} // namespace

TEST_F(FoundationPeer, MaintenanceFindsTheRealToolOnTheSearchPath)
{
    // The runner captures the fixture, whose engine outlives this local object, so the callback
    // stays valid for the whole test.
    OpenClawRuntimeMaintenance maintenance(home(), platform::currentEnvironment(),
                                           [this](const QString &line) { return engine.runShell(line, true, true); });
    const OpenClawRuntimeInstallation runtime = maintenance.installation();
    // Package and prefix are expected with links resolved, so the peer's own paths are resolved
    // before comparing, while the node path is compared as given.
    EXPECT_EQ(runtime.package, platform::FileSystem::realPath(RealPeer::openclawPackage()).value_or(QString()));
    EXPECT_EQ(runtime.prefix, platform::FileSystem::realPath(RealPeer::openclawPrefix()).value_or(QString()));
    EXPECT_EQ(runtime.node, RealPeer::nodeBinary());
    EXPECT_EQ(runtime.version(), QString::fromLatin1(RealPeer::openclawVersion));
    EXPECT_EQ(runtime.state, home() + QStringLiteral("/.openclaw"));
    EXPECT_FALSE(runtime.serviceLabel);
}

TEST_F(FoundationPeer, TheGatewayCommandRunsTheRealToolBehindItsTimeLimit)
{
    const ShellResult result = engine.gatewayCLI(QStringLiteral("--version"), 90);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    // The space and parenthesis end the version, so "OpenClaw 2026.9.60 (" would not match.
    EXPECT_TRUE(result.output.startsWith(QStringLiteral("OpenClaw 2026.9.6 ("))) << result.output.toStdString();
}

TEST_F(FoundationPeer, TheJsonFinderReadsTheRealStatusOutput)
{
    // Diagnostics are merged into the output, so the finder has to pick the JSON out of whatever
    // surrounds it. The exit code is not checked, since no gateway is started in this test.
    const ShellResult result = engine.gatewayCLI(QStringLiteral("gateway status --json 2>&1"), 90);
    const std::optional<QByteArray> data = InstallerEngine::firstJSONData(result.output);
    ASSERT_TRUE(data) << result.output.toStdString();
    const std::optional<QJsonObject> status = InstallerEngine::firstJSONObject(result.output);
    ASSERT_TRUE(status) << result.output.toStdString();
    // Both finders must settle on the same object: the raw bytes, parsed again, have to equal the
    // parsed result.
    EXPECT_EQ(QJsonDocument::fromJson(*data).object(), *status);
    EXPECT_TRUE(status->contains(QStringLiteral("service")) || status->contains(QStringLiteral("rpc")))
        << data->toStdString();
}

TEST_F(FoundationPeer, TheGatewayTokenTheRealToolWritesIsRedacted)
{
    const QString token = QStringLiteral("quillmere-peer-token-5f2c9a71e3b04d18");
    const auto set = openclaw({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("gateway.auth.token"), token});
    ASSERT_EQ(set.exitStatus, 0) << set.output.toStdString() << set.errors.toStdString();

    QFile file(home() + QStringLiteral("/.openclaw/openclaw.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    // Without this check, the redaction test below would also pass on a file that never held the
    // token.
    ASSERT_THAT(written.toStdString(), HasSubstr(token.toStdString()));

    const QString redacted = SecretRedactor::redactConfigText(written);
    EXPECT_THAT(redacted.toStdString(), Not(HasSubstr(token.toStdString())));
    // The redacted text must still be valid JSON. Broken text would parse to an empty object, the
    // lookup would give an empty string, and the comparison would fail.
    const QJsonObject document = QJsonDocument::fromJson(redacted.toUtf8()).object();
    EXPECT_EQ(document[QStringLiteral("gateway")][QStringLiteral("auth")][QStringLiteral("token")].toString(),
              QStringLiteral("<redacted>"));
}
