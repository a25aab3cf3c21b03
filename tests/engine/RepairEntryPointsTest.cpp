// The engine's repair entry points on a managed runtime whose Node is a fake: which checks send a
// call to the verified transaction or the gateway preparation (the recorder stands in for both),
// with the maintenance lock held around the one and never around the other.
#include "RepairRuntimeFixture.h"

#include "engine/GatewayStatusService.h"
#include "maintenance/OpenClawActivationBlock.h"

#include <QtCore/QDir>

#include <functional>
#include <mutex>

using testing::HasSubstr;
using testing::StartsWith;

namespace {


// Each test is itself one managed runtime, so its body uses the fixture's `node`, `engine`,
// `handovers` and `pauses` directly. The table tests build a further RepairRuntime per row and
// work on that one instead.
class RepairEntryPoints : public testing::Test, public RepairRuntime
{
};

// The third field is the expected lock state: the recorder probes the lock at the moment of the
// call, so comparing with this value fails if the engine hands over an update without holding it.
RepairRuntime::Handover update(bool force)
{
    return {QStringLiteral("update"), force, true};
}
// Expects the lock to be free during a preparation; one started under the maintenance lock would
// compare unequal even with the right flag.
RepairRuntime::Handover prepare(bool allow)
{
    return {QStringLiteral("prepare"), allow, false};
}

} // namespace

TEST_F(RepairEntryPoints, DoctorRepairRoutesEachCheckAndReleaseToItsRepair)
{
    // The two last fields together choose between three expected endings: a hand-over, the
    // doctor's success (no hand-over, no result), or a fixed failure before either (no hand-over,
    // but a result).
    struct Case
    {
        const char *name;
        std::function<void(RepairRuntime &)> setUp;
        QList<Handover> handovers; // empty: OpenClaw's doctor instead
        std::optional<StepResult> result = std::nullopt; // none: the doctor's or the transaction's success
    };
    // The first three rows keep the fixture's 2026.9.6, which by release alone gives update(true),
    // as the fifth row shows. Their update(false) therefore proves that the block, schema and
    // configuration checks are decided before the release is looked at.
    const QList<Case> cases = {
        {"pending plugin repair",
         [](RepairRuntime &t) {
             OpenClawActivationBlock::save(t.home.path(), t.runtime(), QStringLiteral("plugin-repair-pending"));
         },
         {update(false)}},
        {"newer database schema",
         [](RepairRuntime &t) { t.statusAnswers(fixture(QStringLiteral("repair/gateway-status-newer-schema.txt")), 1); },
         {update(false)}},
        {"invalid configuration",
         [](RepairRuntime &t) {
             // Goes ahead of the fixture's standing `{"valid": true}` answer; a rule added behind
             // it would not be reached.
             t.node.replyFirst({.arguments = {QStringLiteral("config"), QStringLiteral("validate")}},
                               {.output = R"({"valid": false})", .exitCode = 1});
         },
         {update(false)}},
        {"legacy exec approvals on 2026.8.1",
         [](RepairRuntime &t) {
             t.installedVersion(QStringLiteral("2026.8.1"));
             t.home.write(QStringLiteral(".openclaw/exec-approvals.json"), "{}");
         },
         {update(false)}},
        {"2026.9.6 repaired in place", [](RepairRuntime &) {}, {update(true)}},
        {"2026.10.1 follows 2026.9.7 in numeric order",
         [](RepairRuntime &t) { t.installedVersion(QStringLiteral("2026.10.1")); }, {update(true)}},
        {"2026.7.30 predates in-place repair",
         [](RepairRuntime &t) { t.installedVersion(QStringLiteral("2026.7.30")); }, {}},
        // Selection needs a readable version: the doctor is asked for through a runtime that cannot
        // be used, and says so.
        {"unreadable version", [](RepairRuntime &t) { t.installedVersion(std::nullopt); }, {},
         StepResult::fail(QStringLiteral("Could not use the Gateway installation: The Gateway's Node or OpenClaw entry "
                                         "point is missing. Its launch configuration was left unchanged."))},
    };
    // A new runtime for each row keeps files, fake answers and recorded hand-overs from one case
    // out of the next. The set-up must come before the engine call, since that call reads the
    // files and asks the fake Node.
    for (const Case &c : cases) {
        RepairRuntime t;
        c.setUp(t);
        const StepResult result = t.engine.runDoctorRepair();
        EXPECT_EQ(t.handovers, c.handovers) << c.name;
        const bool doctorRan = t.nodeCommands().contains(kDoctor);
        // The list comparison matches a whole joined command, so the doctor's exact arguments are
        // checked too. For 2026.7.30 both conditions hold and the doctor must run; for the
        // unreadable version the row carries a result, so it must not.
        EXPECT_EQ(doctorRan, c.handovers.isEmpty() && !c.result) << c.name;
        EXPECT_EQ(result, c.result.value_or(c.handovers.isEmpty() ? StepResult::ok(QStringLiteral("Doctor repair completed"))
                                                                  : StepResult::ok(QStringLiteral("transaction ran"))))
            << c.name;
    }
}

TEST_F(RepairEntryPoints, DoctorRepairReportsTheDoctorsOwnFailure)
{
    // This release has no in-place repair, so with no other finding the call reaches the doctor
    // itself rather than the transaction.
    installedVersion(QStringLiteral("2026.7.30"));
    node.replyFirst({.arguments = {QStringLiteral("doctor")}},
                    {.output = "Gateway is running; stop it first. token=abcdef0123456789abcdef\n", .exitCode = 1});
    const StepResult result = engine.runDoctorRepair();
    EXPECT_EQ(result.state, InstallState::Fail);
    EXPECT_THAT(result.message.toStdString(), StartsWith("Gateway is running; stop it first."));
    // The doctor's text is passed on to the user, but the token printed on the same line must not
    // come with it.
    EXPECT_THAT(result.message.toStdString(), testing::Not(HasSubstr("abcdef0123456789abcdef")));
}

TEST_F(RepairEntryPoints, AHeldLockRefusesAtOnceAndRunsNoRepair)
{
    OpenClawActivationBlock::save(home.path(), runtime(), QStringLiteral("plugin-repair-pending"));
    // Taken on the test's own thread, which then calls the engine: a repair that waited for the
    // lock instead of trying it would never return.
    std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock());
    EXPECT_EQ(engine.runDoctorRepair(), StepResult::fail(kBusy));
    held.unlock();
    EXPECT_TRUE(handovers.isEmpty());
    EXPECT_FALSE(nodeCommands().contains(kDoctor));

    // The same refusal where the release alone would send it to the transaction.
    installedVersion(QStringLiteral("2026.9.6"));
    // With the pending block gone, only the release is left to choose the route, and 2026.9.6
    // would lead to update(true). The refusal thus covers both ways into the transaction.
    OpenClawActivationBlock::remove(home.path(), runtime());
    held.lock();
    EXPECT_EQ(engine.runDoctorRepair(), StepResult::fail(kBusy));
    held.unlock();
    EXPECT_TRUE(handovers.isEmpty());
    // A refused repair must not leave the lock taken behind it.
    EXPECT_FALSE(lockHeld());
}

TEST_F(RepairEntryPoints, UpdateStopsAtAFailedNodeSetupBeforeTheLock)
{
    // `exactly` limits this answer to Node's own `--version`. OpenClaw's version call carries the
    // script path before that argument and still gets the fixture's recorded line.
    node.replyFirst({.arguments = {QStringLiteral("--version")}, .exactly = true}, {.output = "v20.1.0\n"});
    // The lock is held elsewhere: a Node failure is still what the user is told.
    std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock());
    const StepResult result = engine.updateOpenClawIfInstalled({});
    EXPECT_EQ(result.state, InstallState::Fail);
    // With the lock held, a message other than the busy one shows that Node is checked before the
    // lock is tried.
    EXPECT_THAT(result.message.toStdString(), StartsWith("Node setup failed before OpenClaw update.\n"));
    EXPECT_TRUE(handovers.isEmpty());
}

TEST_F(RepairEntryPoints, UpdateHandsEveryProgressAndDiagnosticLineToTheCaller)
{
    node.reply({.arguments = {QStringLiteral("diagnose")}},
               {.output = "{}", .errors = "npm notice fetching\nOPENAI_API_KEY=sk-secret-0123456789\n"});
    // Runs inside the recorded transaction, on the maintenance object the engine built for it, so
    // both sources of lines are exercised: a direct report, and the error output of a command run
    // through `checked`.
    duringUpdate = [](OpenClawRuntimeMaintenance &maintenance) {
        maintenance.report(QStringLiteral("Checking free disk space before contacting npm..."));
        maintenance.checked(maintenance.installation().command(QStringLiteral("diagnose")), QStringLiteral("Diagnose"));
    };
    QStringList lines;
    QMutex linesLock;
    const StepResult result = engine.updateOpenClawIfInstalled([&](const QString &line) {
        const std::lock_guard<QMutex> guard(linesLock); // called from the runner's reader thread too
        lines.append(line);
    });
    EXPECT_EQ(result, StepResult::ok(QStringLiteral("transaction ran")));
    EXPECT_EQ(handovers, QList<Handover>{update(false)});
    // The report comes first, then the command's two error lines in order. The `{}` on standard
    // output is not passed on, and the key keeps its name while its value is replaced.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Checking free disk space before contacting npm..."),
                                  QStringLiteral("npm notice fetching"), QStringLiteral("OPENAI_API_KEY=<redacted>")}));
    EXPECT_FALSE(lockHeld());
}

TEST_F(RepairEntryPoints, QuickRepairTakesTheLighterRepairItsFailureCallsFor)
{
    const QString missing = QStringLiteral("Gateway recovery stopped: The Gateway service is missing. Use Repair Gateway "
                                           "to install it.\n{}\nNo chat request was replayed.");
    // The schema words stand only below the "Recent startup log" heading, where they may stem from
    // an earlier start; they must not count as the reason for this failure.
    const QString schemaInLogOnly = QStringLiteral("Gateway recovery stopped: Gateway start failed (1).\n"
                                                   "\nRecent startup log (gateway.err.log):\nstate.db uses newer schema "
                                                   "version 12; this build supports 11");
    struct Case
    {
        const char *name;
        QString prepared;
        std::optional<QString> version; // the installed release; none: the fixture's 2026.9.6
        bool withoutService = false;
        QList<Handover> handovers;
        bool returnsPreparation; // the first preparation's result comes back unchanged
    };
    // The same "service is missing" text leads to prepare(true) without a service definition and
    // to update(true) with one. The log-only row uses 2026.7.30 because on 2026.9.6 the release
    // could bring a hand-over by itself and hide a wrong match on the log.
    const QList<Case> cases = {
        {"another gateway", QStringLiteral("Gateway recovery stopped: The CLI targets a different Gateway. Local "
                                           "service recovery was not attempted."),
         {}, false, {prepare(false)}, true},
        {"service missing, no service label", missing, {}, true, {prepare(false), prepare(true)}, false},
        {"service missing with a label", missing, {}, false, {prepare(false), update(true)}, false},
        {"schema report only in the appended log, old release", schemaInLogOnly, QStringLiteral("2026.7.30"), false,
         {prepare(false)}, true},
        {"schema report in the failure itself",
         QStringLiteral("Gateway recovery stopped: state.db uses newer schema version 12; this build supports 11"), {},
         false, {prepare(false), update(false)}, false},
    };
    for (const Case &c : cases) {
        RepairRuntime t;
        if (c.version)
            t.installedVersion(*c.version);
        // Declared inside the loop so that its lifetime ends with the case and not with the test.
        ScopedEnvironment path;
        if (c.withoutService) {
            // The runtime on the search path: the fake Node's folder first, no service definition.
            QFile::remove(t.home.filePath(QStringLiteral("Library/LaunchAgents/ai.openclaw.gateway.plist")));
            path.set(QStringLiteral("PATH"), t.bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        }
        // The recorder takes entries from the front while more than one is left, then keeps
        // repeating the last. The first preparation therefore fails with the row's text and a
        // second one, if asked for, succeeds with "installed".
        t.preparations = {StepResult::fail(c.prepared), StepResult::ok(QStringLiteral("installed"))};
        const StepResult result = t.engine.quickRepairOpenClawGateway();
        EXPECT_EQ(t.handovers, c.handovers) << c.name;
        if (c.returnsPreparation)
            EXPECT_EQ(result, StepResult::fail(c.prepared)) << c.name;
        else
            EXPECT_NE(result.state, InstallState::Fail) << c.name;
    }
}

TEST_F(RepairEntryPoints, QuickRepairUsesTheMaintenanceObjectItIsGiven)
{
    // A plain start failure, naming neither a missing service nor a schema, on a release that can
    // be repaired in place: the way on is update(true).
    preparations = {StepResult::fail(QStringLiteral("Gateway recovery stopped: Gateway start failed (1)."))};
    OpenClawRuntimeMaintenance given = engine.repairMaintenance();
    OpenClawRuntimeMaintenance *seen = nullptr;
    duringUpdate = [&seen](OpenClawRuntimeMaintenance &maintenance) { seen = &maintenance; };
    EXPECT_EQ(engine.quickRepairOpenClawGateway(&given), StepResult::ok(QStringLiteral("transaction ran")));
    // Compares addresses, so handing the transaction a copy of the caller's object would fail here
    // even if its contents were equal.
    EXPECT_EQ(seen, &given);
    EXPECT_EQ(handovers, (QList<Handover>{prepare(false), update(true)}));
}

TEST_F(RepairEntryPoints, VerificationPollsUntilHealthyAndReportsTheLastStatus)
{
    // Node's calls: OpenClaw's version first, then one per status check.
    node.replyFirst({.call = 4, .arguments = QStringList{QStringLiteral("gateway"), QStringLiteral("status")}},
                    {.output = fixture(QStringLiteral("repair/gateway-status-healthy.json"))});
    // Call 1 is the version and calls 2 and 3 get the standing "no gateway" status, so call 4, the
    // third check, is the first healthy one. That gives two pauses of one second and none after
    // the success.
    EXPECT_EQ(engine.verifyOpenClawSetup(),
              StepResult::ok(QStringLiteral("OpenClaw ready (OpenClaw 2026.9.6 (eb377ac)); gateway RPC healthy")));
    EXPECT_EQ(pauses, (QList<double>{1, 1}));
    EXPECT_EQ(nodeCommands().filter(kStatusWords).size(), 3);
}

TEST_F(RepairEntryPoints, VerificationThatNeverSucceedsSummarisesTheEighthCheck)
{
    const QString eighth = fixtureText(QStringLiteral("repair/gateway-status-rpc-timeout.json"));
    // Call 9 is the eighth status check, after the one version call. The seven before it get the
    // standing answer, so a result built from an earlier check would differ.
    node.replyFirst({.call = 9, .arguments = QStringList{QStringLiteral("gateway"), QStringLiteral("status")}},
                    {.output = eighth.toUtf8(), .exitCode = 1});
    EXPECT_EQ(engine.verifyOpenClawSetup(), StepResult::fail(engine.gatewayStatusSummary(eighth.trimmed())));
    // The expected value above comes from the same summary function, so it would also match if the
    // fixture could not be read and both sides were empty. This line ties the summary to the
    // recorded text.
    EXPECT_THAT(engine.gatewayStatusSummary(eighth.trimmed()).toStdString(), HasSubstr("eighth check"));
    // Eight checks have seven gaps; no pause follows the last one.
    EXPECT_EQ(pauses.size(), 7);
    EXPECT_EQ(nodeCommands().filter(kStatusWords).size(), 8);
}

TEST_F(RepairEntryPoints, VerificationStopsAtOnceOnANewerDatabaseOrASilentCLI)
{
    statusAnswers(fixture(QStringLiteral("repair/gateway-status-newer-schema.txt")), 1);
    EXPECT_EQ(engine.verifyOpenClawSetup(),
              StepResult::fail(QStringLiteral("OpenClaw's database uses newer schema version 12; this build supports "
                                              "11. Update the Gateway runtime; do not delete or downgrade the database.")));
    // Waiting cannot cure a schema mismatch, so the first such answer ends the polling.
    EXPECT_TRUE(pauses.isEmpty());
    EXPECT_EQ(nodeCommands().filter(kStatusWords).size(), 1);

    node.replyFirst({.arguments = {QStringLiteral("--version")}}, {.output = "SyntaxError: bad entry\n", .exitCode = 1});
    // The newer-schema status answer is still in place, so getting the CLI failure instead shows
    // that the version is checked before any status.
    EXPECT_EQ(engine.verifyOpenClawSetup(), StepResult::fail(QStringLiteral("OpenClaw CLI check failed: SyntaxError: bad entry")));
}

TEST_F(RepairEntryPoints, ChatPreparationAndDiagnosticAreThinFrontDoors)
{
    preparations = {StepResult::fail(QStringLiteral("Another OpenClaw maintenance operation is running. No request was sent."))};
    QStringList lines;
    // Takes the place of the fixture's recorder, so this hook has to note the hand-over itself. It
    // returns a failure, which the engine must pass back unchanged.
    engine.setRepairTransactions({
        .prepare = [&](OpenClawRuntimeMaintenance &maintenance, bool allow) {
            handovers.append({QStringLiteral("prepare"), allow, lockHeld()});
            maintenance.report(QStringLiteral("Checking the Gateway used by this chat..."));
            return preparations.first();
        },
    });
    EXPECT_EQ(engine.prepareChatGateway(true, [&lines](const QString &line) { lines.append(line); }),
              preparations.first());
    EXPECT_EQ(handovers, QList<Handover>{prepare(true)});
    EXPECT_EQ(lines, QStringList{QStringLiteral("Checking the Gateway used by this chat...")});

    statusAnswers(fixture(QStringLiteral("repair/gateway-status-healthy.json")));
    EXPECT_EQ(engine.gatewayConnectionDiagnostic(),
              QStringLiteral("The Gateway is reachable now. The previous request may still be running; it was not resent."));
}

TEST_F(RepairEntryPoints, AChatTurnSkipsItsStatusOnlyAfterARecentHealthyAnswer)
{
    GatewayStatusService &statuses = GatewayStatusService::shared();
    // The service is shared by the whole process; an answer noted by an earlier test would
    // otherwise make the first preparation here look recently healthy.
    statuses.clear();
    // Three outcomes are told apart: none when the engine supplied no callback, false when it did
    // but no recent healthy answer is known, and true when one is.
    std::optional<bool> leaned;
    engine.setRepairTransactions({
        .prepare = [&leaned](OpenClawRuntimeMaintenance &maintenance, bool) {
            leaned = maintenance.answeredHealthyRecently ? std::optional(maintenance.answeredHealthyRecently())
                                                         : std::nullopt;
            return StepResult::ok(QStringLiteral("checked"));
        },
    });
    // Nothing answered yet: the preparation checks, and what it found is an answer.
    engine.prepareChatGateway(false, {});
    EXPECT_EQ(leaned, false);
    engine.prepareChatGateway(false, {});
    // Nothing but the successful preparation before it has happened since the false answer, so
    // that success alone was noted as healthy.
    EXPECT_EQ(leaned, true);
    // A repair the user asked for always checks.
    engine.prepareChatGateway(true, {});
    EXPECT_EQ(leaned, std::nullopt);
    // A turn that then found the gateway down: the next one checks first.
    statuses.noteTurn(GatewayStatusService::currentKey(), GatewayStatusService::Clock::now(), false);
    engine.prepareChatGateway(false, {});
    EXPECT_EQ(leaned, false);
    // A failed preparation is no healthy answer.
    statuses.noteTurn(GatewayStatusService::currentKey(), GatewayStatusService::Clock::now(), false);
    engine.setRepairTransactions({
        .prepare = [](OpenClawRuntimeMaintenance &, bool) { return StepResult::fail(QStringLiteral("down")); },
    });
    engine.prepareChatGateway(false, {});
    // The preparation two steps earlier had succeeded and been noted, so the failed turn is
    // recorded first to clear that. Only then does a false here show that the failing preparation
    // added no healthy answer.
    EXPECT_FALSE(statuses.recentlyHealthy(GatewayStatusService::currentKey()));
}
