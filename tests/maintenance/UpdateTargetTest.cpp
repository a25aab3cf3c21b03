/*
 * Checks how an OpenClaw update settles what to install and what to back up first. Two tables feed
 * plain rule functions with flags and version pairs, so no home folder or command is needed there.
 * The query tests build on the transaction fixture: a scripted command output goes in, the
 * maintenance object turns it into a release name or throws, and the helpers flatten both outcomes
 * into one string to compare. The command line is checked as well, because an update query has to
 * stay a dry run with a time limit.
 */
#include "UpdateTransactionFixture.h"

#include "maintenance/MaintenanceError.h"

using testing::EndsWith;
using testing::StartsWith;
using Action = OpenClawRuntimeMaintenance::UpdateTargetAction;

namespace {

// The rows fit one reading order: a shared runtime goes first and is refused unless repair is set
// and legacy is not, which gives SharedPath. Otherwise force gives ForcePath, then repair or
// legacy gives Registry, and what is left is Latest. So shared, force and repair without legacy
// end in SharedPath, not ForcePath, because sharing is decided before force.
TEST(UpdateTargetRules, TheFirstMatchingRowOfTheTargetTableDecides)
{
    struct Row
    {
        bool newer, shared, force, repair, legacy;
        Action action;
    };
    // Legacy approvals are only looked for up to 2026.8.1; above it they are always false.
    const Row rows[] = {
        {true, false, true, true, false, Action::ForcePath},   {true, false, true, false, false, Action::ForcePath},
        {true, false, false, true, false, Action::Registry},   {true, false, false, false, false, Action::Latest},
        {true, true, true, false, false, Action::Refuse},      {true, true, false, false, false, Action::Refuse},
        {true, true, true, true, false, Action::SharedPath},   {true, true, false, true, false, Action::SharedPath},
        {false, false, true, false, true, Action::ForcePath},  {false, false, true, true, false, Action::ForcePath},
        {false, false, false, true, false, Action::Registry},  {false, false, false, true, true, Action::Registry},
        {false, false, false, false, true, Action::Registry},  {false, false, false, false, false, Action::Latest},
        {false, true, true, false, true, Action::Refuse},      {false, true, false, false, false, Action::Refuse},
        {false, true, false, true, true, Action::Refuse},      {false, true, true, true, true, Action::Refuse},
        {false, true, false, true, false, Action::SharedPath}, {false, true, true, true, false, Action::SharedPath},
    };
    for (const Row &row : rows) {
        // Names the flags of the row at hand, since a failure in the loop would otherwise show
        // just the two actions.
        SCOPED_TRACE(testing::Message() << "newer " << row.newer << ", shared " << row.shared << ", force " << row.force
                                        << ", repair " << row.repair << ", legacy " << row.legacy);
        EXPECT_EQ(OpenClawRuntimeMaintenance::updateTargetAction(row.newer, row.shared, row.force, row.repair, row.legacy),
                  row.action);
    }
}

// The plan's first value says whether a backup is needed, the second whether it must be the
// offline one. A boundary counts when it lies above the installed release and at or below the
// target, so 2026.8.0 to 2026.8.1 needs a backup and 2026.8.1 to 2026.9.5 does not. Being blocked
// asks for no backup by itself: 2026.10.1 to 2026.10.2 stays false, false.
TEST(UpdateTargetRules, ABackupIsNeededForRiskOrACrossedBoundaryReleaseAndOfflineOnlyWhenTheNativeOneIsDoubtful)
{
    using Plan = OpenClawRuntimeMaintenance::RecoveryBackupPlan;
    struct Row
    {
        bool risk;
        const char *installed, *target;
        bool blocked;
        Plan plan;
    };
    // Compared as text, 2026.10.1 would sort before 2026.9.7 because 1 comes before 9, and the
    // second row would look like a downgrade that crosses nothing. Risk alone is enough for both
    // values, even when the version does not change.
    const Row rows[] = {
        {false, "2026.9.6", "2026.9.7", false, {true, false}},   // 2026.9.7 is a boundary
        {false, "2026.9.7", "2026.10.1", true, {true, true}},    // numeric, not text order; blocked: offline
        {false, "2026.9.7", "2026.9.7", false, {false, false}},  // same-version repair
        {false, "2026.10.1", "2026.10.2", true, {false, false}}, // past every boundary
        {true, "2026.10.1", "2026.10.1", false, {true, true}},   // an invalid configuration, say
        {false, "2026.8.0", "2026.8.1", false, {true, false}},   // the boundary itself counts
        {false, "2026.8.1", "2026.9.5", false, {false, false}},  // installed at a boundary crosses none
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.installed << " -> " << row.target << (row.risk ? " with risk" : "")
                                        << (row.blocked ? " blocked" : ""));
        EXPECT_EQ(OpenClawRuntimeMaintenance::recoveryBackupPlan(row.risk, QString::fromLatin1(row.installed),
                                                                 QString::fromLatin1(row.target), row.blocked),
                  row.plan);
    }
}

class UpdateTargetQueries : public UpdateTransactionFixture
{
protected:
    OpenClawRuntimeInstallation runtime() { return maintenance().installation(); }

    // Returns the release or the error's message, so one table can hold successes and refusals.
    // Another exception type is not caught here and fails the test.
    QString planned(const QString &cli)
    {
        try {
            return maintenance().updateTarget(runtime(), cli, QStringLiteral("latest"));
        } catch (const MaintenanceError &error) {
            return error.message();
        }
    }

    // The registry's counterpart of planned(), which asks for the release without going through
    // the installed script.
    QString registry()
    {
        try {
            return maintenance().registryTarget(runtime());
        } catch (const MaintenanceError &error) {
            return error.message();
        }
    }
};

TEST_F(UpdateTargetQueries, OnlyAReadOnlyPlanForTheSelectedPackageWithASupportedTargetNamesTheRelease)
{
    const QString installed = package + QStringLiteral("/openclaw.mjs");
    EXPECT_EQ(planned(installed), QStringLiteral("2026.9.7"));
    // If no matching command ran, value(0) yields an empty string and the checks below fail
    // instead of reading past the list's end.
    const QString line = script.linesFor(kLatest).value(0);
    // The alarm survives exec, so the system ends the updater itself after 90 seconds; status 127
    // is left for a command that could not be started.
    EXPECT_THAT(line.toStdString(), StartsWith("perl -e 'alarm 90; exec @ARGV or exit 127' env "));
    EXPECT_THAT(line.toStdString(), EndsWith("'" + installed.toStdString() + "' update --tag 'latest' --dry-run --json"));

    // The two refusals split by how far the answer got. Without a JSON object whose dryRun is the
    // boolean true, the plan is not confirmed; with one, a missing root or an unusable target
    // version makes it not proven.
    const QString notConfirmed = QStringLiteral("The updater did not confirm a read-only update plan. No package was replaced.\n");
    const QString notProven = QStringLiteral(
        "The updater could not confirm the target version and Gateway package location. No package was replaced.\n");
    struct Case
    {
        const char *name;
        int exitCode;
        QString output;
        QString start;
    };
    // Fills the fixtures' root placeholder with this temporary home's package path, which differs
    // from run to run.
    const QMap<QString, QString> root{{QStringLiteral("root"), package}};
    const auto fixtureText = [&root](const char *name) {
        return ScriptedOpenClaw::fixtureText(QStringLiteral("update-target/") + QLatin1String(name), root);
    };
    const Case cases[] = {
        // The real tool offline, global layout, an exact tag: the registry preflight fails.
        {"offline preflight", 1, fixtureText("offline-target-preflight.txt"),
         QStringLiteral("Check update target failed (1).\n")},
        // The real tool offline, "latest": a plan that cannot name its release.
        {"offline latest", 0, fixtureText("offline-latest-unresolved.json"), notProven},
        // The real tool for a --prefix layout: skipped, no plan at all.
        {"prefix layout", 0, fixtureText("prefix-layout-skipped.txt"), notConfirmed},
        {"no JSON", 0, QStringLiteral("Update available: 2026.9.7"), notConfirmed},
        {"an array first", 0, QStringLiteral(R"([{"dryRun": true}])"), notConfirmed},
        {"dryRun as text", 0, QStringLiteral(R"({"dryRun": "true", "root": "%1", "targetVersion": "2026.9.7"})").arg(package),
         notConfirmed},
        {"no root", 0, QStringLiteral(R"({"dryRun": true, "targetVersion": "2026.9.7"})"), notProven},
        {"a pre-release", 0,
         QStringLiteral(R"({"dryRun": true, "root": "%1", "targetVersion": "2026.9.7-beta.1"})").arg(package), notProven},
        {"older than repairable", 0,
         QStringLiteral(R"({"dryRun": true, "root": "%1", "targetVersion": "2026.7.9"})").arg(package), notProven},
        {"another installation", 0,
         QStringLiteral(R"({"dryRun": true, "root": "/opt/homebrew/lib/node_modules/openclaw", "targetVersion": "2026.9.7"})"),
         QStringLiteral("OpenClaw's updater would change a different installation (/opt/homebrew/lib/node_modules/openclaw) "
                        "instead of the selected Gateway (")
             + package
             + QStringLiteral("). Automatic recovery stopped before any package or service change. This older installation "
                              "needs supervised package-manager recovery; keep the reported backup and send a support "
                              "diagnostic. No chat request was replayed.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's constructor already scripted a good plan for this command, so it has to go
        // before the case's own answer is set.
        script.clear(kLatest);
        script.on(kLatest, c.exitCode, c.output);
        const QString answer = planned(installed);
        EXPECT_THAT(answer.toStdString(), StartsWith(c.start.toStdString()));
        // A start that ends in a newline marks a message followed by the tool's raw output, and
        // then the whole text must match. The different installation message has no such ending
        // and is compared by its beginning alone.
        if (c.start.endsWith(QLatin1Char('\n'))) {
            EXPECT_EQ(answer, c.start + c.output);
        }
    }
}

TEST_F(UpdateTargetQueries, TheRegistryMustAnswerOneSupportedReleaseAsABareString)
{
    const QString refused = QStringLiteral("The package registry did not return a valid OpenClaw release. Nothing was replaced.");
    struct Case
    {
        int exitCode;
        QString output;
        QString answer;
    };
    // A valid answer is a single JSON string holding a plain release. The same version without
    // quotes, inside an array or object, or followed by a second string is refused, and a failing
    // npm shows its exit code and output instead.
    const Case cases[] = {
        {0, QStringLiteral("\"2026.9.7\"\n"), QStringLiteral("2026.9.7")},
        {0, QStringLiteral(R"({"version": "2026.9.7"})"), refused},
        {0, QString(), refused},
        {0, QStringLiteral(R"(["2026.9.7"])"), refused},
        {0, QStringLiteral("\"2026.10.0-beta.2\""), refused},
        {0, QStringLiteral("2026.9.7"), refused}, // not JSON
        {0, QStringLiteral("\"2026.9.7\" \"2026.9.8\""), refused},
        {1, QStringLiteral("npm error code E404"), QStringLiteral("Resolve recovery release failed (1).\nnpm error code E404")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        script.clear(kRegistry);
        script.on(kRegistry, c.exitCode, c.output);
        EXPECT_EQ(registry(), c.answer);
    }
    // Asked through npm with the runtime's own prefix, never through the installed OpenClaw.
    const QString line = script.linesFor(kRegistry).value(0);
    EXPECT_THAT(line.toStdString(), StartsWith("perl -e 'alarm 60; exec @ARGV or exit 127' env PATH="));
    EXPECT_THAT(line.toStdString(), EndsWith("npm view openclaw@latest version --json"));
    // A damaged installation must not be needed to find its own replacement, so the installed
    // script may not appear in the line.
    EXPECT_FALSE(line.contains(QLatin1String("openclaw.mjs")));
}

} // namespace
