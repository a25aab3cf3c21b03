/*
 * Checks which runtime maintenance settles on when no gateway service is installed, going by the
 * environment and two shell look-ups. The fixture lays out an npm prefix in a temporary home, with
 * a link in its bin folder leading to the package's entry script, and hands maintenance a runner
 * that answers from memory. Tests call locate() for the fields of a found runtime, or failure()
 * for the text of a refusal. Each call builds its own maintenance object, so a test moves to its
 * next case by changing the environment, the link, the files or openclawAnswer.
 */
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/FileSystem.h"
#include "support/GatewayServiceFixture.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gmock/gmock.h>

namespace {

// Without an installed service, maintenance finds the runtime through `command -v`; the runner
// here answers those two look-ups from the test's table instead of a shell.
class RuntimeLocation : public testing::Test
{
protected:
    RuntimeLocation()
        : fixture(home)
    {
        fixture.writePackage();
        node = fixture.writeNode();
        QDir().mkpath(home.filePath(QStringLiteral(".npm-global/bin")));
        // The target is relative to the link's own folder: from .npm-global/bin, `..` leads to
        // .npm-global and on into lib/node_modules/openclaw.
        QFile::link(QStringLiteral("../lib/node_modules/openclaw/openclaw.mjs"),
                    home.filePath(QStringLiteral(".npm-global/bin/openclaw")));
        openclaw = home.filePath(QStringLiteral(".npm-global/bin/openclaw"));
    }

    OpenClawRuntimeInstallation locate(const platform::Environment &environment = {}) const
    {
        OpenClawRuntimeMaintenance maintenance(home.path(), environment, [this](const QString &command) {
            // The default answer ends in a line break, as a shell prints it, while the Node answer
            // below has none, so both forms must be accepted.
            if (command == QLatin1String("command -v openclaw"))
                return openclawAnswer ? *openclawAnswer : ShellResult{0, openclaw + QLatin1Char('\n')};
            if (command == QLatin1String("command -v node"))
                return ShellResult{0, node};
            return ShellResult{127, QStringLiteral("unexpected: ") + command};
        });
        return maintenance.installation();
    }

    // Turns a refusal into its text. The marker returned when nothing is thrown makes an
    // unexpected success show up in the comparison.
    QString failure(const platform::Environment &environment = {}) const
    {
        try {
            locate(environment);
        } catch (const MaintenanceError &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    }

    // Must stay ahead of `fixture`, which is constructed from it: members are initialised in the
    // order they are declared.
    TemporaryHome home;
    GatewayServiceFixture fixture;
    QString node;
    QString openclaw;
    // Unset means the working link is found; a value replaces that answer until reset() is called.
    std::optional<ShellResult> openclawAnswer;
};

} // namespace

TEST_F(RuntimeLocation, TheCommandOnTheSearchPathGivesTheRuntimeAndItsDefaults)
{
    const OpenClawRuntimeInstallation runtime = locate();
    // Package and prefix are compared with the home as realHome() gives it, state and
    // configuration with the home as it was handed in.
    const QString realHome = fixture.realHome();
    EXPECT_EQ(runtime.package, realHome + QStringLiteral("/.npm-global/lib/node_modules/openclaw"));
    EXPECT_EQ(runtime.prefix, realHome + QStringLiteral("/.npm-global"));
    EXPECT_EQ(runtime.node, node);
    EXPECT_EQ(runtime.state, home.filePath(QStringLiteral(".openclaw")));
    EXPECT_EQ(runtime.config, home.filePath(QStringLiteral(".openclaw/openclaw.json")));
    // Nothing here names a service, a profile or a port, so all three stay empty instead of taking
    // a default value.
    EXPECT_FALSE(runtime.serviceLabel);
    EXPECT_FALSE(runtime.selectedProfile);
    EXPECT_FALSE(runtime.port);

    // The blanks around the profile are trimmed before it becomes part of the folder name, so "
    // work " gives `.openclaw-work`.
    const OpenClawRuntimeInstallation work = locate({{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral(" work ")},
                                                     {QStringLiteral("OPENCLAW_GATEWAY_PORT"), QStringLiteral("19001")}});
    EXPECT_EQ(work.state, home.filePath(QStringLiteral(".openclaw-work")));
    EXPECT_EQ(work.selectedProfile, QStringLiteral("work"));
    EXPECT_EQ(work.port, 19001);

    const OpenClawRuntimeInstallation explicitPaths =
        locate({{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("default")},
                {QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral("/srv/state")},
                {QStringLiteral("OPENCLAW_CONFIG_PATH"), QStringLiteral("/srv/openclaw.json")}});
    EXPECT_EQ(explicitPaths.state, QStringLiteral("/srv/state"));
    EXPECT_EQ(explicitPaths.config, QStringLiteral("/srv/openclaw.json"));

    // A state folder written with "~" is the one in the home folder, never "./~/…" of whatever
    // folder the application runs in.
    const OpenClawRuntimeInstallation tilde = locate({{QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral(" ~/.openclaw-work")}});
    EXPECT_EQ(tilde.state, home.filePath(QStringLiteral(".openclaw-work")));
    // No configuration path is given, so it follows the chosen state folder.
    EXPECT_EQ(tilde.config, home.filePath(QStringLiteral(".openclaw-work/openclaw.json")));
}

TEST_F(RuntimeLocation, AnEntryInTheDistFolderGivesThePackageTwoLevelsUp)
{
    // QFile::link() does not replace an existing file, so the old link has to go first.
    QFile::remove(openclaw);
    QFile::link(QStringLiteral("../lib/node_modules/openclaw/dist/index.js"), openclaw);
    EXPECT_EQ(locate().package, fixture.realHome() + QStringLiteral("/.npm-global/lib/node_modules/openclaw"));
}

TEST_F(RuntimeLocation, EveryRefusalSaysWhatWasLeftAlone)
{
    const QString notExecutables = QStringLiteral("OpenClaw and Node must resolve to installed executables.");
    const QString npmLayout =
        QStringLiteral("Cannot identify the Gateway's npm installation safely. No package was replaced.");
    const QString entryPoint = QStringLiteral(
        "The Gateway's Node or OpenClaw entry point is missing. Its launch configuration was left unchanged.");

    openclawAnswer = ShellResult{1, QString()};
    EXPECT_EQ(failure(), QStringLiteral("Locate OpenClaw failed (1).\n"));
    // Status 0 is not enough: the answer must be a path, and an alias description is not one.
    openclawAnswer = ShellResult{0, QStringLiteral("openclaw: aliased to npx openclaw")};
    EXPECT_EQ(failure(), notExecutables);
    // Two lines are refused even though the first alone would be accepted.
    openclawAnswer = ShellResult{0, openclaw + QStringLiteral("\n/usr/bin/openclaw")};
    EXPECT_EQ(failure(), notExecutables);
    // Back to the working answer, so that the next refusals can come only from the environment.
    openclawAnswer.reset();

    // Service selection reads the profile first, and its refusal is the one the user sees.
    EXPECT_EQ(failure({{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("-work")}}),
              QStringLiteral("OPENCLAW_PROFILE contains unsupported characters. No OpenClaw service was selected."));
    // 70000 is above 65535, the highest port number.
    EXPECT_EQ(failure({{QStringLiteral("OPENCLAW_GATEWAY_PORT"), QStringLiteral("70000")}}),
              QStringLiteral("OPENCLAW_GATEWAY_PORT is invalid. No Gateway configuration was changed."));

    // A script outside a lib/node_modules/openclaw tree.
    home.write(QStringLiteral("tools/openclaw.mjs"), "");
    openclawAnswer = ShellResult{0, home.filePath(QStringLiteral("tools/openclaw.mjs"))};
    EXPECT_EQ(failure(), npmLayout);
    openclawAnswer.reset();

    // Comes last because the cases above need a complete package. The link and the script it leads
    // to are left in place.
    QFile::remove(home.filePath(QStringLiteral(".npm-global/lib/node_modules/openclaw/package.json")));
    EXPECT_EQ(failure(), entryPoint);
}
