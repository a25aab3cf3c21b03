/*
 * Tests the backup as a whole step around a running Gateway service: read the service state, stop
 * the service if loaded, wait until no process holds files of the state open, archive, and on
 * failure start the service again. The fixture scripts each command by a piece of its text and
 * passes archiving on to the real tar. Its backUp() returns the outcome as a string, while the
 * recorded commands, reports and waits show which steps were taken. Those records grow over
 * several backUp() calls in one test unless they are cleared.
 */
#include "engine/InstallerEngine.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "support/ScopedServiceManager.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gmock/gmock.h>

using platform::GatewayServiceManagerKind;
using testing::HasSubstr;

namespace {

// lsof's field output for `count` processes, each holding one file below `folder`.
QString openFiles(int count, const QString &folder)
{
    // Fields end in a null character and each set of them in a line feed. Process i gets PID 100 +
    // i, descriptor 20 + i and file db followed by i, so the eighth is PID 108 with FD 28 on db8.
    QString output;
    for (int i = 1; i <= count; ++i)
        output += QStringLiteral("p%1").arg(100 + i) + QChar(0) + QStringLiteral("cnode") + QChar(0) + QLatin1Char('\n')
            + QStringLiteral("f%1").arg(20 + i) + QChar(0) + QStringLiteral("tREG") + QChar(0) + QLatin1Char('n') + folder
            + QStringLiteral("/db%1").arg(i) + QChar(0) + QLatin1Char('\n');
    return output;
}

// A runtime with a launchd service label and its state in the home; every command is scripted by
// what it runs, except tar, which is the real one.
class OfflineBackupStep : public testing::Test
{
protected:
    OfflineBackupStep()
    {
        runtime.state = home.filePath(QStringLiteral(".openclaw"));
        // The config lies inside the state folder; a runtime with its config elsewhere is refused.
        runtime.config = runtime.state + QStringLiteral("/openclaw.json");
        runtime.package = home.filePath(QStringLiteral("pkg"));
        runtime.node = QStringLiteral("/usr/bin/node");
        runtime.serviceLabel = QStringLiteral("ai.openclaw.gateway");
        home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
        home.write(QStringLiteral("pkg/package.json"), R"({"name": "openclaw", "version": "2026.9.6"})");
        QDir().mkpath(home.filePath(QStringLiteral("backups")));
    }

    QString archive() const { return home.filePath(QStringLiteral("backups/state.tgz")); }

    // The step's result: "loaded", "not loaded" or the failure's message.
    QString backUp()
    {
        // Built anew for each call, so nothing carries over from one call to the next except what
        // the fixture's own members and the home hold.
        OpenClawRuntimeMaintenance maintenance(
            home.path(), {},
            [this](const QString &command) {
                commands.append(command);
                // The query for the service state, in its launchd or its systemd form. The
                // scripted answer stays the same after the service was stopped.
                if (command.contains(QLatin1String(" print ")) || command.contains(QLatin1String(" is-active ")))
                    return service;
                if (command.contains(QLatin1String("lsof"))) {
                    // Answers are used up one per call. Once they run out, the result is status 1
                    // without output, which the step takes as no open files.
                    const QString output = lsofAnswers.isEmpty() ? QString() : lsofAnswers.takeFirst();
                    return ShellResult{output.isEmpty() ? 1 : 0, output};
                }
                // Matches both creating and listing an archive, so with tarFails set neither
                // works.
                if (command.contains(QLatin1String("zf ")))
                    return tarFails ? ShellResult{2, QStringLiteral("tar: broken")} : engine.runShell(command);
                if (command.contains(QLatin1String("gateway start")))
                    return start;
                if (command.contains(QLatin1String("gateway status")))
                    return status;
                // Other commands, such as stopping the service, succeed without output.
                return ShellResult{0, QString()};
            },
            [this](const QString &line) { reports.append(line); }, [this](double) { ++waits; });
        maintenance.freeBytes = [](const QString &) { return quint64(1) << 50; };
        try {
            // The returned flag tells whether the service was loaded before the backup. After a
            // success the step leaves it stopped, and the flag lets the caller know.
            return maintenance.offlineBackup(runtime, archive()) ? QStringLiteral("loaded") : QStringLiteral("not loaded");
        } catch (const MaintenanceError &error) {
            return error.message();
        }
    }

    QStringList ran(const char *part) const { return commands.filter(QLatin1String(part)); }

    // In force for the whole test; the systemd test puts a second one over it.
    ScopedServiceManager launchd{GatewayServiceManagerKind::Launchd};
    TemporaryHome home;
    InstallerEngine engine;
    OpenClawRuntimeInstallation runtime;
    ShellResult service{0, QStringLiteral("state = running")};
    QStringList lsofAnswers;
    bool tarFails = false;
    ShellResult start{0, QStringLiteral("{\"ok\": true}")};
    ShellResult status{0, QStringLiteral(R"({"service":{"runtime":{"status":"running"}},"rpc":{"ok":true}})")};
    QStringList commands;
    QStringList reports;
    int waits = 0;
};

TEST_F(OfflineBackupStep, StopsALoadedServiceAndWaitsForOpenFilesToClose)
{
    // One holder at the first look and none at the second: two lsof calls with a single wait
    // between them.
    lsofAnswers = {openFiles(1, runtime.state), QString()};
    EXPECT_EQ(backUp(), QStringLiteral("loaded"));
    EXPECT_EQ(ran(" bootout ").size(), 1);
    EXPECT_EQ(ran("lsof").size(), 2);
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(QFile::exists(archive()));
    EXPECT_TRUE(ran("gateway start").isEmpty());
}

TEST_F(OfflineBackupStep, AServiceThatIsNotLoadedIsNeitherStoppedNorStarted)
{
    // This answer means the service is known not to be loaded. The backup goes ahead, and its
    // failure starts nothing, since nothing was stopped.
    service = {113, QStringLiteral("Bad request.\nCould not find service \"ai.openclaw.gateway\" in domain for user gui: 501")};
    tarFails = true;
    EXPECT_THAT(backUp().toStdString(), testing::StartsWith("Back up migrated state failed (2)."));
    EXPECT_TRUE(ran(" bootout ").isEmpty());
    EXPECT_TRUE(ran("gateway start").isEmpty());

    // Another failure of the same query leaves the state unknown, and the step ends before
    // stopping anything. The commands of both runs are still recorded, so the last check covers
    // them together.
    service = {5, QStringLiteral("launchctl: something else")};
    EXPECT_EQ(backUp(), QStringLiteral("Could not confirm the Gateway service state.\nlaunchctl: something else"));
    EXPECT_TRUE(ran(" bootout ").isEmpty());
}

TEST_F(OfflineBackupStep, ASystemdStateThatCannotBeReadStopsNothing)
{
    ScopedServiceManager systemd(GatewayServiceManagerKind::Systemd);
    // Status 3 with "inactive" is an answer; status 1 without a bus is not, and must not be read
    // as stopped.
    service = {3, QStringLiteral("inactive")};
    EXPECT_EQ(backUp(), QStringLiteral("not loaded"));
    service = {1, QStringLiteral("Failed to connect to bus: No medium found")};
    EXPECT_EQ(backUp(), QStringLiteral("Could not confirm the Gateway service state.\nFailed to connect to bus: No medium found"));
    service = {0, QStringLiteral("active")};
    // The first run left its archive here, and an existing destination would be refused.
    QFile::remove(archive());
    EXPECT_EQ(backUp(), QStringLiteral("loaded"));
    EXPECT_EQ(ran("systemctl --user stop 'openclaw-gateway.service'").size(), 1);
}

TEST_F(OfflineBackupStep, NineHoldersAreShownAsEight)
{
    // The files stay open for all five looks, after which the step gives up. Eight of the nine
    // holders are listed and the ninth is only counted.
    lsofAnswers = QStringList(5, openFiles(9, runtime.state));
    start = {1, QStringLiteral("start failed")};
    const QString message = backUp();
    EXPECT_EQ(ran("lsof").size(), 5);
    EXPECT_THAT(message.toStdString(), testing::StartsWith("OpenClaw data files are still open."));
    EXPECT_THAT(message.toStdString(), HasSubstr("node (PID 108), FD 28: " + runtime.state.toStdString() + "/db8\nAnd 1 more open file handles.\n"));
    // The scripted status is healthy, yet its text is absent: after a failed start a fixed
    // sentence takes its place.
    EXPECT_THAT(message.toStdString(), testing::EndsWith("\nStart: start failed\nStatus: Gateway start failed before RPC verification."));
}

TEST_F(OfflineBackupStep, CompensationRestartsTheServiceUnlessBlocked)
{
    // As tar fails, no archive is left behind and backUp() can be repeated with the same
    // destination.
    tarFails = true;
    // Verified: the backup's own failure, and the restoration in the progress.
    EXPECT_THAT(backUp().toStdString(), testing::EndsWith("Existing backups and source data were kept."));
    EXPECT_TRUE(reports.contains(QStringLiteral("The previous Gateway service was restored and RPC health was verified.")));

    // Not verified: the failure says so, with what start and status said.
    status = {1, QStringLiteral("rpc down")};
    EXPECT_THAT(backUp().toStdString(), testing::EndsWith("could not be restored with verified RPC health.\nStart: {\"ok\": true}\nStatus: rpc down"));

    // An activation block forbids starting the runtime again.
    commands.clear();
    // The status is still scripted as failing, so a message that ends with the backup's own text
    // shows that no restoration was tried. The commands were cleared first because the earlier
    // runs did start the service.
    OpenClawActivationBlock::save(home.path(), runtime, QStringLiteral("verification failed"));
    EXPECT_THAT(backUp().toStdString(), testing::EndsWith("Existing backups and source data were kept."));
    EXPECT_TRUE(ran("gateway start").isEmpty());
}

TEST_F(OfflineBackupStep, RefusesWhatItCannotBackUpSafely)
{
    runtime.serviceLabel.reset();
    EXPECT_EQ(backUp(), QStringLiteral("Offline database recovery requires an identified Gateway service. No data was changed."));
    runtime.serviceLabel = QStringLiteral("ai.openclaw.gateway");
    runtime.config = home.filePath(QStringLiteral("elsewhere/openclaw.json"));
    EXPECT_EQ(backUp(), QStringLiteral("The custom state/config paths need a separate verified backup. Automatic recovery stopped."));
    // Both refusals come before any command, even the query for the service state.
    EXPECT_TRUE(commands.isEmpty());
}

} // namespace
