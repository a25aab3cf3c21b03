/*
 * Checks what maintenance learns by asking the runtime or looking at files, and when it may repair
 * a package that several services share. The RuntimeProbes fixture builds a package, a Node and a
 * linked command in a temporary home. Each maintenance() call makes a new object over that home,
 * so a test first sets `answer` or changes files and then asks. The last two suites need no
 * runner: one feeds text to the diagnostic's matchers, the other installs services in a temporary
 * home and compares them with the selected one.
 */
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawRecoveryDiagnostic.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "support/GatewayServiceFixture.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gmock/gmock.h>

#include <functional>
#include <mutex>

using testing::EndsWith;
using testing::StartsWith;

namespace {

// A runtime found on the search path (no service installed); the runner answers the two look-ups
// itself and every other command from `answer`, recording what it was given.
class RuntimeProbes : public testing::Test
{
protected:
    RuntimeProbes()
        : fixture(home)
    {
        install(QStringLiteral("2026.9.6"));
        node = fixture.writeNode();
        QDir().mkpath(home.filePath(QStringLiteral(".npm-global/bin")));
        QFile::link(QStringLiteral("../lib/node_modules/openclaw/openclaw.mjs"),
                    home.filePath(QStringLiteral(".npm-global/bin/openclaw")));
        // The state folder must exist before a test can put a link in it, since QFile::link()
        // creates no parent folders.
        QDir().mkpath(home.filePath(QStringLiteral(".openclaw")));
    }

    // Writing the package again under the same prefix changes the version that later maintenance()
    // calls see, which is how a test moves between releases.
    void install(const QString &version) const { fixture.writePackage(QStringLiteral(".npm-global"), version); }

    // The runner captures this fixture, so the returned object must not be used after the test
    // that made it.
    OpenClawRuntimeMaintenance maintenance(const platform::Environment &environment = {})
    {
        return OpenClawRuntimeMaintenance(home.path(), environment, [this](const QString &command) {
            if (command == QLatin1String("command -v openclaw"))
                return ShellResult{0, home.filePath(QStringLiteral(".npm-global/bin/openclaw"))};
            if (command == QLatin1String("command -v node"))
                return ShellResult{0, node};
            // The look-ups have returned by now, so `commands` holds just what was run beyond
            // them.
            commands.append(command);
            return answer;
        });
    }

    TemporaryHome home;
    GatewayServiceFixture fixture;
    QString node;
    // Starts as a failed command without output, so a test that sets nothing gets no usable reply
    // from the runtime.
    ShellResult answer{1, QString()};
    QStringList commands;
};

// The leading dash makes the profile unacceptable, so locating the runtime fails before any probe
// can run.
const platform::Environment badProfile{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("-bad")}};

} // namespace

TEST_F(RuntimeProbes, SchemaAndConfigurationProbesRunTheRuntimesBoundedCommandAndReadOnlyItsOutput)
{
    // The numbers are taken from the error text: version 10 was found and the build supports 9,
    // which gives {10, 9} in that order.
    answer = {1, QStringLiteral("Error: state.db uses newer schema version 10; this build supports 9")};
    EXPECT_EQ(maintenance().schemaMismatch(), (OpenClawSchemaMismatch{10, 9}));
    ASSERT_EQ(commands.size(), 1);
    // A pending alarm survives exec, so the command that replaces perl is ended by the signal
    // after 25 seconds; 127 is returned if it cannot be started. The command's own timeout of 5000
    // ms lies well inside that limit.
    EXPECT_THAT(commands.last().toStdString(), StartsWith("perl -e 'alarm 25; exec @ARGV or exit 127' env "));
    EXPECT_THAT(commands.last().toStdString(), EndsWith("openclaw.mjs' gateway status --json --require-rpc --timeout 5000"));

    // A healthy reply names no schema versions, so there is no mismatch to return.
    answer = {0, QStringLiteral("{\"rpc\":{\"ok\":true}}")};
    EXPECT_EQ(maintenance().schemaMismatch(), std::nullopt);

    // The command fails here, yet its output is still read: `valid` being false is what asks for
    // the repair.
    answer = {1, QStringLiteral("{\"valid\":false,\"issues\":[{\"path\":\"gateway.port\"}]}")};
    EXPECT_TRUE(maintenance().configurationNeedsRepair());
    EXPECT_THAT(commands.last().toStdString(), StartsWith("perl -e 'alarm 30; exec @ARGV or exit 127' env "));
    EXPECT_THAT(commands.last().toStdString(), EndsWith("openclaw.mjs' config validate --json"));
    answer = {0, QStringLiteral("{\"valid\":true}")};
    EXPECT_FALSE(maintenance().configurationNeedsRepair());

    // Without a runtime there is nothing to report, and nothing is run.
    commands.clear();
    // Locating the runtime throws for this profile, but the probes turn that into "nothing found"
    // and let no exception out.
    EXPECT_EQ(maintenance(badProfile).schemaMismatch(), std::nullopt);
    EXPECT_FALSE(maintenance(badProfile).configurationNeedsRepair());
    EXPECT_FALSE(maintenance(badProfile).hasPendingUpdate());
    EXPECT_FALSE(maintenance(badProfile).execApprovalsNeedMigration());
    // The look-ups are not recorded, so an empty list means that no probe got as far as running
    // the runtime.
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(RuntimeProbes, AnActivationBlockIsAPendingUpdate)
{
    // Asked before the block exists, so that the later answer can be put down to the block alone.
    EXPECT_FALSE(maintenance().hasPendingUpdate());
    const OpenClawRuntimeInstallation runtime = maintenance().installation();
    // The block is saved by home path and runtime, not through a maintenance object; the object
    // asked next is a new one and still reports it.
    OpenClawActivationBlock::save(home.path(), runtime, QStringLiteral("native-update-unverified"));
    EXPECT_TRUE(maintenance().hasPendingUpdate());
}

TEST_F(RuntimeProbes, LegacyExecApprovalsNeedTheMigrationOnlyOn2026_8_1)
{
    // A link pointing nowhere counts: something of the old layout is still there.
    QFile::link(home.filePath(QStringLiteral("gone.json")), home.filePath(QStringLiteral(".openclaw/exec-approvals.json")));
    // The leftover link is already there, so the release alone makes the difference between this
    // answer and the next one.
    EXPECT_FALSE(maintenance().execApprovalsNeedMigration()) << "2026.9.6";
    install(QStringLiteral("2026.8.1"));
    // QFile::exists() follows links and says no for this one, so the check has to look at the link
    // itself.
    EXPECT_TRUE(maintenance().execApprovalsNeedMigration());

    QFile::remove(home.filePath(QStringLiteral(".openclaw/exec-approvals.json")));
    EXPECT_FALSE(maintenance().execApprovalsNeedMigration());
    // This leftover counts on its own: exec-approvals.json was removed above and is not needed for
    // the answer to be yes.
    home.write(QStringLiteral(".openclaw/exec-approvals.json.doctor-importing"), "{}");
    EXPECT_TRUE(maintenance().execApprovalsNeedMigration());
}

TEST_F(RuntimeProbes, DefaultsMeasureTheVolumeAndLookForTheMigrationScriptBesideTheProgram)
{
    // Just a home, an environment and a runner are passed in, so measuring free space and finding
    // the script use the built-in behaviour.
    const OpenClawRuntimeMaintenance defaults = maintenance();
    // The amount depends on the machine, so the test can ask only for more than zero.
    EXPECT_GT(defaults.freeBytes(home.path()), 0u);
    // The test program is no application bundle and carries no script beside it, so a repair that
    // needs one stops before it starts (the application's bundle carries it).
    EXPECT_THROW(defaults.migrationHelper(), MaintenanceError);
}

TEST_F(RuntimeProbes, CacheCleanupIsRefusedAtOnceWhileMaintenanceRuns)
{
    {
        // The lock is held on the thread that asks for the cleanup, so a cleanup that waited for
        // it would never return. The end of this block releases it.
        std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock());
        EXPECT_EQ(maintenance().clearDownloadCache(true),
                  StepResult::fail(QStringLiteral("Wait for OpenClaw maintenance to finish before cleaning the cache.")));
    }
    // No cache: nothing to delete, and the lock is free again afterwards.
    EXPECT_EQ(maintenance().clearDownloadCache(true),
              StepResult::ok(QStringLiteral("npm download cache cleared. Models, projects, chats, credentials and backups "
                                            "were kept. Downloads may need to be fetched again.")));
    // The lock is free by now, so this refusal comes from the missing confirmation.
    EXPECT_EQ(maintenance().clearDownloadCache(false),
              StepResult::fail(QStringLiteral("Cache cleanup requires your confirmation.")));
    // A successful tryLock() takes the lock, so it must be given back: lock() is static, and other
    // tests in the program share what it returns.
    EXPECT_TRUE(OpenClawRuntimeMaintenance::lock().tryLock());
    OpenClawRuntimeMaintenance::lock().unlock();
}

TEST(RecoveryDiagnostic, ReadsOnlyThePrimarySection)
{
    // A plain phrase counts, and so does a JSON object in which `valid` is the boolean false at
    // the top, in `config.cli` or in `config.daemon`, even after a log line. The string "false"
    // does not count, nor does an object wrapped in an array. Text below a startup log heading is
    // not read, so the phrase in that row changes nothing.
    const struct
    {
        const char *text;
        bool invalid;
    } configurationCases[] = {
        {"Error: Config is invalid: gateway.port must be a number", true},
        {"Configuration validation failed", true},
        {"{\"valid\":false}", true},
        {"log line\n{\"valid\":true,\"config\":{\"cli\":{\"valid\":true},\"daemon\":{\"valid\":false}}}", true},
        {"{\"valid\":true,\"config\":{\"cli\":{\"valid\":false}}}", true},
        {"{\"valid\":\"false\"}", false},
        {"{\"valid\":true}", false},
        {"[{\"valid\":false}]", false},
        {"gateway failed\nRecent startup log (last 20 lines):\nconfig is invalid", false},
        {"", false},
    };
    for (const auto &c : configurationCases)
        EXPECT_EQ(OpenClawRecoveryDiagnostic::hasInvalidConfiguration(QString::fromUtf8(c.text)), c.invalid) << c.text;

    EXPECT_TRUE(OpenClawRecoveryDiagnostic::hasLegacyExecApprovals(QStringLiteral("ExecApprovalsMigrationRequiredError")));
    // The phrase stands below a log heading, outside the primary section, so it does not count.
    EXPECT_FALSE(OpenClawRecoveryDiagnostic::hasLegacyExecApprovals(
        QStringLiteral("x\nHistorical startup log (old):\nLegacy exec approvals exist")));
    EXPECT_TRUE(OpenClawRecoveryDiagnostic::needsAmbientAgentOwner(
        QStringLiteral("Multiple agents are configured, but session agent resolution found no owner")));
    // The diagnostic line ends the primary section just as a log heading does, so the error name
    // on it is ignored.
    EXPECT_FALSE(OpenClawRecoveryDiagnostic::needsAmbientAgentOwner(
        QStringLiteral("x\nQuillmere Gateway diagnostic: AgentSelectionRequiredError")));
}

TEST(SharedRuntime, OtherServicesOnTheSamePackageDecideWhatMayBeRepaired)
{
    // Each row installs services (label, state, configuration, npm prefix); the first is selected.
    struct Service
    {
        const char *label;
        const char *state;
        const char *config;
        const char *prefix;
    };
    const struct
    {
        const char *name;
        QList<Service> services;
        // True as soon as another service uses the selected one's package, wherever its state
        // lies.
        bool unsafe;
        // Covers one exception: a shared package whose other user keeps its state and
        // configuration apart. It is false in the first two rows too, where nothing is shared, so
        // it must not be read as a general permission.
        bool stateRepairSafe;
    } cases[] = {
        {"the selected service alone", {{"ai.openclaw.gateway", ".openclaw", ".openclaw/openclaw.json", ".npm-global"}},
         false, false},
        {"another profile on its own package",
         {{"ai.openclaw.gateway", ".openclaw", ".openclaw/openclaw.json", ".npm-global"},
          {"ai.openclaw.work", ".openclaw-work", ".openclaw-work/openclaw.json", ".npm-work"}},
         false, false},
        {"another profile sharing the package, its state apart",
         {{"ai.openclaw.gateway", ".openclaw", ".openclaw/openclaw.json", ".npm-global"},
          {"ai.openclaw.work", ".openclaw-work", ".openclaw-work/openclaw.json", ".npm-global"}},
         true, true},
        {"sharing, its state inside the selected state",
         {{"ai.openclaw.gateway", ".openclaw", ".openclaw/openclaw.json", ".npm-global"},
          {"ai.openclaw.work", ".openclaw/work", ".openclaw-work.json", ".npm-global"}},
         true, false},
        {"sharing, the selected state inside its state",
         {{"ai.openclaw.gateway", ".openclaw/inner", ".openclaw/inner/openclaw.json", ".npm-global"},
          {"ai.openclaw.work", ".openclaw", ".openclaw-work.json", ".npm-global"}},
         true, false},
        {"sharing, its configuration inside the selected state",
         {{"ai.openclaw.gateway", ".openclaw", ".openclaw/openclaw.json", ".npm-global"},
          {"ai.openclaw.work", ".openclaw-work", ".openclaw/work.json", ".npm-global"}},
         true, false},
        {"sharing, the same configuration file",
         {{"ai.openclaw.gateway", ".openclaw", ".openclaw/openclaw.json", ".npm-global"},
          {"ai.openclaw.work", ".openclaw-work", ".openclaw/openclaw.json", ".npm-global"}},
         true, false},
        {"sharing, the selected configuration outside its state",
         {{"ai.openclaw.gateway", ".openclaw", "openclaw.json", ".npm-global"},
          {"ai.openclaw.work", ".openclaw-work", ".openclaw-work/openclaw.json", ".npm-global"}},
         true, false},
    };
    for (const auto &c : cases) {
        // Each row gets a new home, or the services of earlier rows would be listed again.
        TemporaryHome home;
        GatewayServiceFixture fixture(home);
        for (const Service &service : c.services)
            fixture.installService(QString::fromUtf8(service.label),
                                   {{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QString::fromUtf8(service.state))},
                                    {QStringLiteral("OPENCLAW_CONFIG_PATH"), home.filePath(QString::fromUtf8(service.config))}},
                                   QString::fromUtf8(service.prefix));
        const QList<OpenClawRuntimeInstallation> consumers = OpenClawRuntimeInstallation::installedGatewayServices(home.path());
        ASSERT_EQ(consumers.size(), c.services.size()) << c.name;
        // The order of the listing is not relied on, so the selected service is found by its
        // label. The iterator points into `consumers`, which must stay unchanged while it is used.
        const auto selected = std::find_if(consumers.cbegin(), consumers.cend(), [&](const auto &consumer) {
            return consumer.serviceLabel == QString::fromUtf8(c.services.first().label);
        });
        // An assertion that stops the test, because the lines below dereference the iterator.
        ASSERT_NE(selected, consumers.cend()) << c.name;
        EXPECT_EQ(OpenClawRuntimeMaintenance::hasUnsafeSharedRuntimeConsumer(*selected, consumers), c.unsafe) << c.name;
        // Nesting is refused in both directions: `.openclaw/work` lies inside the selected
        // `.openclaw`, and the next row turns the two round. The last row fails because the
        // selected configuration lies directly in the home, outside its own state folder, although
        // the other service keeps everything apart.
        EXPECT_EQ(OpenClawRuntimeMaintenance::canSafelyRepairSelectedStateInSharedRuntime(*selected, consumers),
                  c.stateRepairSafe)
            << c.name;

        // A selection without a service label never matches a service, and cannot repair a state alone.
        OpenClawRuntimeInstallation unlabelled = *selected;
        // Without its label the selected service looks like another user of its own package, so
        // even the row with a single service becomes unsafe.
        unlabelled.serviceLabel.reset();
        EXPECT_TRUE(OpenClawRuntimeMaintenance::hasUnsafeSharedRuntimeConsumer(unlabelled, consumers)) << c.name;
        EXPECT_FALSE(OpenClawRuntimeMaintenance::canSafelyRepairSelectedStateInSharedRuntime(unlabelled, consumers))
            << c.name;
    }
}
