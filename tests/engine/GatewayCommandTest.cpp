#include "engine/InstallerEngine.h"
#include "support/ScopedServiceManager.h"
#include "support/SharedStatusProbe.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <gmock/gmock.h>

namespace {

// An npm global install of a stand-in OpenClaw under ~/.npm-global, which the shell prefix puts on
// the search path: bin/openclaw links to the package's openclaw.mjs, a real Node script.
class GatewayCommand : public testing::Test
{
protected:
    void installPackage(const QByteArray &script)
    {
        home.write(QStringLiteral(".npm-global/lib/node_modules/openclaw/package.json"),
                   R"({"name": "openclaw", "version": "2026.9.6"})");
        const QString entry = home.filePath(QStringLiteral(".npm-global/lib/node_modules/openclaw/openclaw.mjs"));
        home.write(QStringLiteral(".npm-global/lib/node_modules/openclaw/openclaw.mjs"), script);
        QFile::setPermissions(entry, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(home.filePath(QStringLiteral(".npm-global/bin")));
        QFile::link(QStringLiteral("../lib/node_modules/openclaw/openclaw.mjs"),
                    home.filePath(QStringLiteral(".npm-global/bin/openclaw")));
    }

    TemporaryHome home;
    InstallerEngine engine;
};

} // namespace

TEST_F(GatewayCommand, RunsTheRuntimeFoundOnTheSearchPathWithItsEnvironment)
{
    installPackage(R"(console.log(`OpenClaw 2026.9.6 (test) ${process.argv.slice(2).join(" ")} ${process.env.OPENCLAW_STATE_DIR}`);)");
    const ShellResult result = engine.gatewayCLI(QStringLiteral("--version"), 25);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    EXPECT_EQ(result.output, QStringLiteral("OpenClaw 2026.9.6 (test) --version ") + home.filePath(QStringLiteral(".openclaw")));
}

TEST_F(GatewayCommand, TheAlarmEndsACommandThatOutlivesItsLimit)
{
    installPackage("console.log('waiting'); setTimeout(() => {}, 60000);");
    QElapsedTimer timer;
    timer.start();
    const ShellResult result = engine.gatewayCLI(QStringLiteral("gateway status --json"), 2);
    EXPECT_LT(timer.elapsed(), 30000) << "rather than the minute the command would run";
    EXPECT_EQ(result.exitCode, 128 + 14) << "ended by SIGALRM; output: " << result.output.toStdString();
}

TEST_F(GatewayCommand, WithoutAnyRuntimeItSaysSoWithoutRunningOpenClaw)
{
    const ShellResult result = engine.gatewayCLI(QStringLiteral("--version"), 25);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.startsWith(QStringLiteral("Could not use the Gateway installation: Locate OpenClaw failed (")))
        << result.output.toStdString();
}

TEST_F(GatewayCommand, AfterACommandThatChangesTheGatewayNoScreenIsToldWhatItWasBefore)
{
    installPackage("console.log(process.argv.slice(2).join(' '));");
    using Kind = platform::GatewayServiceManagerKind;
    struct Row
    {
        Kind manager;
        const char *arguments;
        bool forgets;
    };
    const Row rows[] = {
        {Kind::Launchd, "gateway restart 2>&1", true},
        {Kind::Systemd, "gateway stop --force --json", true},
        {Kind::Supervised, "gateway stop --force", true}, // answered by the supervisor, not the tool
        {Kind::Launchd, "doctor --fix --yes --non-interactive 2>&1", true},
        {Kind::Launchd, "gateway status --json", false},
        {Kind::Launchd, "--version", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments);
        const ScopedServiceManager manager(row.manager);
        SharedStatusProbe::answerHealthy();
        const ShellResult result = engine.gatewayCLI(QString::fromUtf8(row.arguments), 25);
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        EXPECT_EQ(SharedStatusProbe::earlierAnswerServes(), !row.forgets);
    }
}
