// Gateway services that OpenClaw installed as systemd user units: read by the same rules as a
// LaunchAgent, so the same runtime is selected whichever manager holds it.
#include "engine/OpenClawRuntimeInstallation.h"

#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "support/GatewayServiceFixture.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

using platform::GatewayServiceManagerKind;

namespace {

// The trailing slash matters, because the tests append a unit's file name straight to this path,
// which is relative to the temporary home.
const QString unitFolder = QStringLiteral(".config/systemd/user/");

// The selection, or the message it was refused with.
struct Selected
{
    // Holds nullopt when managed() threw; in that case error carries the reason, otherwise error
    // stays empty.
    std::optional<OpenClawRuntimeInstallation> installation;
    QString error;
};

// With the default empty environment no OPENCLAW_PROFILE is passed, so the selection has to manage
// without a named profile. Only MaintenanceError becomes text here; an exception of another type
// escapes and fails the test.
Selected select(const QString &home, const platform::Environment &environment = {})
{
    try {
        return {OpenClawRuntimeInstallation::managed(home, environment), {}};
    } catch (const MaintenanceError &error) {
        return {std::nullopt, error.message()};
    }
}

// Each test writes units, or a LaunchAgent through fixture, into its own home, then makes systemd
// the manager with a ScopedServiceManager before selecting. The last test calls the unit parser
// directly and needs no manager.
class SystemdService : public testing::Test
{
protected:
    // A unit as OpenClaw writes it: fixed policy lines, ExecStart quoted where needed, variables in
    // Environment= lines and an optional generated environment file.
    void writeUnit(const QString &name, const QStringList &execStart, const QStringList &environment,
                   const QString &environmentFile = {})
    {
        QStringList words;
        // Only a space triggers quoting, and quotes inside an argument are not escaped, so tests
        // must pass arguments free of double quotes.
        for (const QString &argument : execStart)
            words.append(argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
        QByteArray unit = "[Unit]\nDescription=OpenClaw Gateway (v2026.9.6)\nAfter=network-online.target\n\n[Service]\n";
        unit += "ExecStart=" + words.join(QLatin1Char(' ')).toUtf8() + "\nRestart=always\nKillMode=mixed\n";
        // The dash before the path is systemd's mark for an optional file: when the file is
        // missing, the unit still loads.
        if (!environmentFile.isEmpty())
            unit += "EnvironmentFile=-" + environmentFile.toUtf8() + "\n";
        // Assignments go in verbatim, so a caller adds quotes itself where a value has spaces, and
        // may put several assignments into one string.
        for (const QString &assignment : environment)
            unit += "Environment=" + assignment.toUtf8() + "\n";
        unit += "\n[Install]\nWantedBy=default.target\n";
        home.write(unitFolder + name, unit);
    }

    // Must stay declared before fixture, which is built from it: members are initialised in
    // declaration order, so swapping the two would hand over a home that is not yet constructed.
    TemporaryHome home{QStringLiteral("systemd home")};
    GatewayServiceFixture fixture{home};
};

TEST_F(SystemdService, AUnitSelectsTheSameRuntimeAsTheEquivalentLaunchAgent)
{
    const QString state = home.filePath(QStringLiteral("state dir"));
    fixture.installService(QStringLiteral("ai.openclaw.gateway"),
                           {{QStringLiteral("OPENCLAW_STATE_DIR"), state},
                            {QStringLiteral("OPENCLAW_CONFIG_PATH"), state + QStringLiteral("/openclaw.json")}});
    // Taken before the systemd override below exists, so this is the LaunchAgent's result and
    // serves as the reference for the unit.
    const Selected launchd = select(home.path());
    ASSERT_TRUE(launchd.installation) << launchd.error.toStdString();

    // The same service as a unit: the port and state come from Environment= lines, the
    // configuration path from the generated environment file (which wins, as in systemd).
    home.write(QStringLiteral("state dir/gateway.systemd.env"),
               "# generated\nOPENCLAW_CONFIG_PATH=\"" + state.toUtf8() + "/openclaw.json\"\n");
    QStringList execStart = fixture.directArguments();
    // Goes in after the program and before its remaining arguments, where Node takes its own
    // options. The LaunchAgent has no such option, yet both selections must compare equal.
    execStart.insert(1, QStringLiteral("--max-old-space-size=4096"));
    // Each assignment covers a different form: %h stands for the user's home in systemd, the state
    // directory is quoted as a whole because its path has a space, and the last string holds two
    // assignments on one line. The /elsewhere path is a decoy that would surface in the comparison
    // if Environment= beat the environment file.
    writeUnit(QStringLiteral("openclaw-gateway.service"), execStart,
              {QStringLiteral("HOME=%h"), QStringLiteral("\"OPENCLAW_STATE_DIR=") + state + QLatin1Char('"'),
               QStringLiteral("OPENCLAW_CONFIG_PATH=/elsewhere/openclaw.json"),
               QStringLiteral("OPENCLAW_SERVICE_MARKER=openclaw OPENCLAW_SYSTEMD_UNIT=openclaw-gateway.service")},
              state + QStringLiteral("/gateway.systemd.env"));
    ScopedServiceManager systemd(GatewayServiceManagerKind::Systemd);
    const Selected fromUnit = select(home.path());
    ASSERT_TRUE(fromUnit.installation) << fromUnit.error.toStdString();
    EXPECT_EQ(*fromUnit.installation, *launchd.installation);
    // The label has the LaunchAgent form although the unit is called openclaw-gateway.service, so
    // code that uses the label sees one name under either manager.
    EXPECT_EQ(fromUnit.installation->serviceLabel, QStringLiteral("ai.openclaw.gateway"));
    EXPECT_EQ(fromUnit.installation->port, 18789);
    EXPECT_EQ(fromUnit.installation->state, state);

    // The launchd folder is not read while systemd is the manager, and the other way round.
    QDir(home.filePath(unitFolder)).removeRecursively();
    // The LaunchAgent from the start of the test is still in the home, so an empty result shows
    // that it is not used as a fallback.
    EXPECT_EQ(select(home.path()).installation, std::nullopt);
}

TEST_F(SystemdService, ProfilesAreUnitsNamedAfterThem)
{
    fixture.writePackage();
    fixture.writeNode();
    writeUnit(QStringLiteral("openclaw-gateway.service"), fixture.directArguments(), {});
    writeUnit(QStringLiteral("openclaw-gateway-work.service"), fixture.directArguments(QStringLiteral(".npm-global"),
                                                                                       QStringLiteral("19001")),
              {QStringLiteral("OPENCLAW_PROFILE=work")});
    // A decoy: its name starts with openclaw- but it is not a gateway unit, so it must not count
    // as a profile.
    writeUnit(QStringLiteral("openclaw-node.service"), fixture.directArguments(), {});
    ScopedServiceManager systemd(GatewayServiceManagerKind::Systemd);

    // With two gateways and no profile named, the selection is refused instead of falling back to
    // the default profile.
    EXPECT_EQ(select(home.path()).error,
              QStringLiteral("Multiple OpenClaw Gateway profiles are installed. Set OPENCLAW_PROFILE before using "
                             "Quillmere repair so it cannot target the wrong service."));
    const Selected work = select(home.path(), {{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work")}});
    ASSERT_TRUE(work.installation) << work.error.toStdString();
    EXPECT_EQ(work.installation->serviceLabel, QStringLiteral("ai.openclaw.work"));
    EXPECT_EQ(work.installation->profile(), QStringLiteral("work"));
    EXPECT_EQ(work.installation->port, 19001);
    // The unit sets no OPENCLAW_STATE_DIR, so the folder follows from the profile: work gives
    // .openclaw-work in the home.
    EXPECT_EQ(work.installation->state, home.filePath(QStringLiteral(".openclaw-work")));
    // Three units are on disk, but openclaw-node.service is left out, which leaves two.
    EXPECT_EQ(OpenClawRuntimeInstallation::installedGatewayServices(home.path()).size(), 2);
}

TEST_F(SystemdService, UnitsOutsideWhatOpenClawWritesAreRefused)
{
    fixture.writePackage();
    fixture.writeNode();
    const QString unit = home.filePath(unitFolder + QStringLiteral("openclaw-gateway.service"));
    // Returns an empty string when the unit is accepted and the refusal text otherwise. It reads
    // the file anew on each call, so a test rewrites the unit and simply calls it again.
    auto parse = [&] {
        try {
            OpenClawRuntimeInstallation::parseSystemdService(unit, home.path());
            return QString();
        } catch (const MaintenanceError &error) {
            return error.message();
        }
    };

    home.write(unitFolder + QStringLiteral("openclaw-gateway.service"), "[Unit]\nDescription=no command\n");
    EXPECT_EQ(parse(), QStringLiteral("The Gateway service has an unsupported launch command. Its files were left "
                                      "unchanged."));

    // ExecStart outside [Service] does not count; an empty ExecStart= resets an earlier one.
    home.write(unitFolder + QStringLiteral("openclaw-gateway.service"),
               "[Install]\nExecStart=" + fixture.directArguments().join(QLatin1Char(' ')).toUtf8()
                   + "\n[Service]\nExecStart=/bin/true\nExecStart=\n");
    EXPECT_EQ(parse(), QStringLiteral("The Gateway service has an unsupported launch command. Its files were left "
                                      "unchanged."));

    // A required environment file that is missing fails with its path; an optional one is skipped.
    writeUnit(QStringLiteral("openclaw-gateway.service"), fixture.directArguments(), {});
    // Appends a second [Service] section, which has to be read together with the first. The path
    // has no leading dash, so this file is required.
    home.write(unitFolder + QStringLiteral("openclaw-gateway.service"),
               *platform::FileSystem::readRegularFile(unit, 65536) + "[Service]\nEnvironmentFile=/nonexistent/env\n");
    EXPECT_TRUE(parse().startsWith(QStringLiteral("/nonexistent/env: "))) << parse().toStdString();
    // The same missing path, but writeUnit puts the dash before it, and now the unit has to be
    // accepted.
    writeUnit(QStringLiteral("openclaw-gateway.service"), fixture.directArguments(), {}, QStringLiteral("/nonexistent/env"));
    EXPECT_EQ(parse(), QString());
}

} // namespace
