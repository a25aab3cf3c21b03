// The job inventory, the run histories and the gateway readiness of the scheduled jobs, built alone,
// over a fake `openclaw`; a restart of the whole application for the histories it reads back.
#include "CronJobsFixture.h"

using namespace std::chrono_literals;

namespace {

// Builds an inventory in which each job has a last run, and so a history to ask for. The number in
// the name is padded to two digits, so that sorting by name keeps the order of the numbers: "Job
// 02" stands before "Job 10", where "Job 2" would stand after it. The extra text goes behind the
// closing bracket of the array, so it has to begin with a comma if it adds a key. A count of 0
// gives an empty array.
QByteArray jobsJSON(int count, const char *extra = "")
{
    QByteArray json = "{\"jobs\":[";
    for (int index = 0; index < count; ++index)
        json += (index ? "," : "")
            + QStringLiteral(R"({"id":"job-%1","name":"Job %2","state":{"lastRunAtMs":1764576000000}})")
                  .arg(index)
                  .arg(index, 2, 10, QLatin1Char('0'))
                  .toUtf8();
    return json + "]" + extra + "}";
}

} // namespace

class CronInventoryState : public CronJobsFixture
{
protected:
    // The names come in the order of the controller's list, so a comparison checks the sorting as
    // well as the content.
    QStringList listedNames(const CronController &cron)
    {
        QStringList names;
        for (const CronJobInfo &job : cron.cronJobs())
            names << job.name;
        return names;
    }
};

TEST_F(CronInventoryState, InventoryListsSortedJobsAndTheirHistories)
{
    // Two lines of plain text stand ahead of the JSON, which has to be found behind them. The jobs
    // are sent unsorted, and the delay keeps the first refresh under way while the second one is
    // made.
    openclaw().reply({.arguments = words("cron list")},
                     {.output = "[plugins] memory-core ready\nWarning: slow disk\n"
                                R"({"jobs":[{"id":"b","name":"beta","enabled":false,"lastRunAt":"2026-12-01T08:00:00Z"},)"
                                R"({"id":"a","name":"Alpha","state":{"lastRunAtMs":1764576000000}},)"
                                R"({"id":"g","name":"gamma","lastRunAt":"2026-12-01T09:00:00Z"}],"total":3})",
                      .delay = 300ms});
    // This answer is a bare run object on a line of its own, without an enclosing "entries" array,
    // and has to be read as one run.
    openclaw().reply({.arguments = words("cron runs")}, {.output = "{\"runId\":\"r1\",\"status\":\"ok\"}\n"});
    std::unique_ptr<AutomationWorld> world = makeWorld();

    world->cron.refreshCronJobs(false);
    // The loading flag and the status are set within the call itself, before the tool has
    // answered.
    EXPECT_TRUE(world->cron.cronJobsIsLoading());
    EXPECT_EQ(world->cron.cronJobsStatus(), QStringLiteral("Checking cron jobs..."));
    world->cron.refreshCronJobs(false); // dropped: no second command, no second line
    ASSERT_TRUE(idle(world->cron));

    EXPECT_EQ(callsWith(words("cron list --all --json")), 1);
    // By name alone beta would stand before gamma. It comes last because the enabled jobs go ahead
    // of the disabled one, and a job that does not say whether it is enabled counts as enabled,
    // which also gives the "2 active" below.
    EXPECT_EQ(listedNames(world->cron), (QStringList{QStringLiteral("Alpha"), QStringLiteral("gamma"), QStringLiteral("beta")}));
    EXPECT_EQ(world->cron.cronJobsStatus(), QStringLiteral("2 active \u00B7 3 jobs"));
    EXPECT_EQ(world->cron.cronJobLogs(), QStringLiteral("Running cron inventory...\nCron inventory refreshed."));
    // The disabled job's history is read as well, since it too has a last run.
    EXPECT_EQ(callsWith(words("cron runs --id")), 3);
    EXPECT_EQ(callsWith(words("cron runs --id b --limit 3")), 1);
    ASSERT_EQ(world->cron.cronRunHistory().value(QStringLiteral("g")).size(), 1);
    EXPECT_EQ(world->cron.cronRunHistory().value(QStringLiteral("g")).first().id, QStringLiteral("r1"));
}

// A job that never ran has no history to ask for, and one read before is asked again only once it
// has run since: a returning user's inventory of jobs that never ran starts the tool once.
TEST_F(CronInventoryState, ALaterInventoryAsksOnlyForTheHistoriesOfJobsThatRanSince)
{
    // Four jobs, of which only Alpha's last run varies. "new" says nothing of any run and "made"
    // knows only its next one, so both count as jobs that never ran.
    const auto inventory = [](const char *alphaLastRun) {
        return QStringLiteral(R"({"jobs":[{"id":"a","name":"Alpha","lastRunAt":"%1"},)"
                              R"({"id":"b","name":"beta","lastRunAt":"2026-12-01T08:00:00Z"},{"id":"n","name":"new"},)"
                              R"({"id":"m","name":"made","state":{"nextRunAtMs":1764576000000}}],"total":4})")
            .arg(QLatin1String(alphaLastRun))
            .toUtf8();
    };
    openclaw().reply({.arguments = words("cron runs")}, {.output = "{\"runId\":\"r1\",\"status\":\"ok\"}\n"});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // An answer put first goes ahead of those set before it, which is how the inventory is
    // exchanged between the refreshes below.
    openclaw().replyFirst({.arguments = words("cron list")}, {.output = inventory("2026-12-01T09:00:00Z")});
    world->cron.refreshCronJobs(true);
    ASSERT_TRUE(idle(world->cron));
    EXPECT_EQ(callsWith(words("cron runs --id")), 2) << "each history is read once, none for jobs that never ran";
    // A job that never ran still gets an entry, an empty one, so that "nothing to show" can be
    // told from "not read yet" without starting the tool.
    for (const char *neverRan : {"n", "m"}) {
        EXPECT_TRUE(world->cron.cronRunHistory().contains(QLatin1String(neverRan))) << neverRan;
        EXPECT_TRUE(world->cron.cronRunHistory().value(QLatin1String(neverRan)).isEmpty()) << neverRan;
    }

    // Alpha ran again; nothing else did.
    openclaw().replyFirst({.arguments = words("cron list")}, {.output = inventory("2026-12-02T09:00:00Z")});
    world->cron.refreshCronJobs(true);
    ASSERT_TRUE(idle(world->cron));
    // Two reads came from the first inventory, and Alpha's new run adds the third; beta's last run
    // is unchanged and adds none.
    EXPECT_EQ(callsWith(words("cron runs --id")), 3);
    EXPECT_EQ(callsWith(words("cron runs --id a")), 2);

    // The user's own refresh always asks, and a failed read is asked for again by the next inventory.
    world->cron.refreshCronRunHistory(QStringLiteral("n"), false);
    ASSERT_TRUE(idle(world->cron));
    EXPECT_EQ(callsWith(words("cron runs --id n")), 1);
    EXPECT_EQ(world->cron.cronRunHistory().value(QStringLiteral("n")).size(), 1);
    // Beta's run is already known, so without this failure the next inventory would leave it
    // alone.
    openclaw().replyFirst({.arguments = words("cron runs --id b")}, {.output = "Error: busy\n", .exitCode = 1});
    world->cron.refreshCronRunHistory(QStringLiteral("b"), true);
    ASSERT_TRUE(idle(world->cron));
    world->cron.refreshCronJobs(true);
    ASSERT_TRUE(idle(world->cron));
    // Beta is asked once by the first inventory, once by the failing refresh and once more by the
    // inventory after it. With two reads for Alpha and one for "new" that makes the six below.
    EXPECT_EQ(callsWith(words("cron runs --id b")), 3);
    EXPECT_EQ(callsWith(words("cron runs --id")), 6);
    // The inventory still shows no run for "new", yet the run read on request is not replaced by
    // an empty list.
    EXPECT_EQ(world->cron.cronRunHistory().value(QStringLiteral("n")).size(), 1) << "what was read stays";
}

// What was read is kept with the run it was read at: the next start, whose inventory shows no new
// run, asks for no history and shows the runs read before; a job that ran since is asked again.
// Each start is the whole application's, whose start-up reads the stored histories back.
TEST_F(CronInventoryState, ALaterStartAsksOnlyForTheHistoriesOfJobsThatRanSince)
{
    // The second job never ran, so Alpha's is the only history that either start could ask for.
    const auto inventory = [](const char *alphaLastRun) {
        return QStringLiteral(R"({"jobs":[{"id":"a","name":"Alpha","lastRunAt":"%1"},{"id":"n","name":"new"}],"total":2})")
            .arg(QLatin1String(alphaLastRun))
            .toUtf8();
    };
    openclaw().reply({.arguments = words("cron runs")},
                     {.output = R"({"entries":[{"runId":"r1","status":"ok","runAtIso":"2026-12-01T09:00:00Z","durationMs":850}]})"});
    openclaw().replyFirst({.arguments = words("cron list")}, {.output = inventory("2026-12-01T09:00:00Z")});
    // The first turn reads the history from the tool, the second has to find it stored. The count
    // of calls stays at 1 in both, so the run seen in the second turn cannot have come from the
    // tool.
    for (int start = 0; start < 2; ++start) {
        // The application is destroyed at the end of each turn, so nothing but what it stored
        // reaches the next one.
        std::unique_ptr<InstallerViewModel> state = makeState();
        state->cron()->refreshCronJobs(true);
        ASSERT_TRUE(idle(*state->cron())) << start;
        EXPECT_EQ(callsWith(words("cron runs")), 1) << start;
        ASSERT_EQ(state->cron()->cronRunHistory().value(QStringLiteral("a")).size(), 1) << start;
        const CronRunInfo run = state->cron()->cronRunHistory().value(QStringLiteral("a")).first();
        EXPECT_EQ(run.id, QStringLiteral("r1"));
        EXPECT_EQ(run.status, QStringLiteral("ok"));
        // The tool sent 850 as a number of milliseconds; the text made from it has to survive the
        // storing and reading back.
        EXPECT_EQ(run.duration, QStringLiteral("850ms"));
        EXPECT_TRUE(state->cron()->cronRunHistory().contains(QStringLiteral("n"))) << start;
    }

    openclaw().replyFirst({.arguments = words("cron list")}, {.output = inventory("2026-12-02T09:00:00Z")});
    // Alpha's newer run costs one more read in the first turn. The second turn adds none, which
    // shows that the stored mark moved on to the new run together with the history.
    for (int start = 0; start < 2; ++start) {
        std::unique_ptr<InstallerViewModel> state = makeState();
        state->cron()->refreshCronJobs(true);
        ASSERT_TRUE(idle(*state->cron())) << start;
        EXPECT_EQ(callsWith(words("cron runs --id a")), 2) << start;
        EXPECT_EQ(callsWith(words("cron runs --id n")), 0) << start;
    }
}

TEST_F(CronInventoryState, PartialInventoriesSayHowManyCame)
{
    openclaw().reply({.arguments = words("cron runs")}, {.output = ""});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // A total above the number of jobs read, or "hasMore", makes the inventory partial, so the
    // second row is reported even as 2 of 2. In the third row the job without an id is dropped,
    // leaving 1 of 2. The last row gives no total and so has nothing to fall short of.
    const struct
    {
        QByteArray output;
        const char *logged;
    } cases[] = {
        {R"({"jobs":[{"id":"a"},{"id":"b"}],"total":3})", "Cron inventory refreshed, but OpenClaw returned 2 of 3 jobs."},
        {R"({"jobs":[{"id":"a"},{"id":"b"}],"total":2,"hasMore":true})", "Cron inventory refreshed, but OpenClaw returned 2 of 2 jobs."},
        {R"({"jobs":[{"id":"a"},{"name":"no id"}],"total":2})", "Cron inventory refreshed, but OpenClaw returned 1 of 2 jobs."},
        {R"({"jobs":[]})", "Cron inventory refreshed."},
    };
    for (const auto &row : cases) {
        openclaw().replyFirst({.arguments = words("cron list")}, {.output = row.output});
        // The refresh is a loud one, because a silent one writes no closing line to compare.
        world->cron.refreshCronJobs(false);
        ASSERT_TRUE(idle(world->cron)) << row.output.constData();
        EXPECT_EQ(lastLogLine(world->cron), QString::fromUtf8(row.logged)) << row.output.constData();
    }
    // The last row's empty array is a valid answer and empties the list, unlike the failures in
    // the next test, which leave it as it was.
    EXPECT_TRUE(world->cron.cronJobs().isEmpty());
}

TEST_F(CronInventoryState, FailuresKeepTheListAndAreLoggedEvenWhenSilent)
{
    openclaw().reply({.arguments = words("cron list")}, {.output = R"({"jobs":[{"id":"a","name":"Alpha"}],"total":1})"});
    openclaw().reply({.arguments = words("cron runs")}, {.output = ""});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    world->cron.refreshCronJobs(true);
    ASSERT_TRUE(idle(world->cron));
    // The failures below are judged by whether this one job is still listed, so the test cannot go
    // on without it.
    ASSERT_EQ(world->cron.cronJobs().size(), 1);
    EXPECT_EQ(world->cron.cronJobLogs(), QString()); // silent: no start and end lines

    // A null text leaves the row's last log line uncompared, while an empty one expects the prefix
    // with nothing after it. Two rows fail although the tool ends with 0: an answer is an
    // inventory only if it holds a jobs array. Exit code 127 is reported in a fixed sentence in
    // place of the shell's own words.
    const struct
    {
        const char *title;
        FakeReply reply;
        bool silent;
        const char *logged;
    } failures[] = {
        {"exit 1", {.output = "Error: gateway closed (1006)\n", .exitCode = 1}, false, "Error: gateway closed (1006)"},
        {"exit 1, silent", {.output = "Error: gateway closed", .exitCode = 1}, true, "Error: gateway closed"},
        {"exit 78", {.output = "OpenClaw command blocked: pick one", .exitCode = 78}, true, "OpenClaw command blocked: pick one"},
        {"exit 1 without output", {.exitCode = 1}, false, ""},
        {"no jobs array", {.output = R"({"ok":false,"error":"scheduler unavailable"})"}, false, nullptr},
        {"no JSON", {.output = "nothing"}, false, "nothing"},
        {"no OpenClaw", {.output = "zsh:1: command not found: openclaw\n", .exitCode = 127}, false,
         "OpenClaw CLI was not found in PATH"},
        {"a token", {.output = "bad OPENROUTER_API_KEY=sk-or-v1-abcdefabcdefabcdefabcdef", .exitCode = 1}, false, nullptr},
    };
    for (const auto &failure : failures) {
        openclaw().replyFirst({.arguments = words("cron list")}, failure.reply);
        world->cron.refreshCronJobs(failure.silent);
        ASSERT_TRUE(idle(world->cron)) << failure.title;
        EXPECT_EQ(world->cron.cronJobsStatus(), QStringLiteral("Could not load cron jobs")) << failure.title;
        EXPECT_EQ(world->cron.cronJobs().size(), 1) << failure.title;
        if (failure.logged) {
            EXPECT_EQ(lastLogLine(world->cron), QStringLiteral("Failed to load cron jobs: ") + QString::fromUtf8(failure.logged)) << failure.title;
        }
    }
    // The row with the token is checked here: the tail of its value must appear nowhere in the
    // log.
    EXPECT_FALSE(world->cron.cronJobLogs().contains(QLatin1String("abcdefabcdef")));
    // The answer was sent without a blank after the colon, so the one found here shows that the
    // JSON was laid out anew for the log.
    EXPECT_TRUE(world->cron.cronJobLogs().contains(QLatin1String("\"error\": \"scheduler unavailable\"")));
}

TEST_F(CronInventoryState, AHungListingIsStoppedAtItsLimit)
{
    // The limit is shared by the command lines, not held by the controller, and has to be lowered
    // before the refresh starts.
    CronCommandLines::limits().listing = 1;
    // The fake would take 30 seconds and does not give way to a request to terminate, so the
    // refresh ends in time only if the process is stopped by force.
    openclaw().reply({.arguments = words("cron list")}, {.output = "{", .delay = 30s, .ignoreTerm = true});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    world->cron.refreshCronJobs(false);
    ASSERT_TRUE(idle(world->cron));
    EXPECT_EQ(world->cron.cronJobsStatus(), QStringLiteral("Could not load cron jobs"));
    // The time-out is reported in place of the unfinished "{" that the tool had written.
    EXPECT_EQ(lastLogLine(world->cron), QStringLiteral("Failed to load cron jobs: OpenClaw did not answer within 1s."));
}

TEST_F(CronInventoryState, TwelveOfFifteenHistoriesLoadThreeAtATime)
{
    // All fifteen jobs have a last run, so only the limit of twelve keeps the last three from
    // being asked for.
    openclaw().reply({.arguments = words("cron list")}, {.output = jobsJSON(15)});
    // Every history load waits for the gate, so the first three are still running while the test looks.
    const QString gate = home.path() + QStringLiteral("/histories-may-answer");
    openclaw().reply({.arguments = words("cron runs")}, {.output = "", .holdUntil = gate});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    world->cron.refreshCronJobs(true);
    ASSERT_TRUE(waitUntil([&] { return callsWith(words("cron runs")) >= 3; }));
    // A loud request for a job already waiting joins it rather than starting a fourth load.
    world->cron.refreshCronRunHistory(QStringLiteral("job-11"), false);
    // The condition is never true, so this lets the event loop run for the full 200 ms. Counting
    // at once would miss a fourth load that was about to start.
    MainThreadWait::until([] { return false; }, 200);
    EXPECT_EQ(callsWith(words("cron runs")), 3);
    // Creating the file is enough to open the gate; the temporary object closes it again at the
    // end of the statement.
    QFile(gate).open(QIODevice::WriteOnly);
    ASSERT_TRUE(idle(world->cron));

    EXPECT_EQ(callsWith(words("cron runs")), 12);
    for (int index = 0; index < 15; ++index) {
        const QString id = QStringLiteral("job-%1").arg(index);
        // Jobs 0 to 11 are read once and 12 to 14 not at all. The single call for job-11 also
        // shows that the loud request joined the waiting load and did not add a second one.
        EXPECT_EQ(callsWith({QStringLiteral("--id"), id}), index < 12 ? 1 : 0) << id.toStdString();
        EXPECT_EQ(world->cron.cronRunHistory().contains(id), index < 12) << id.toStdString();
    }
}

TEST_F(CronInventoryState, HistoryFailuresAreLoggedOnlyWhenAskedForAndKeepEarlierRuns)
{
    openclaw().reply({.arguments = words("cron runs")}, {.output = "{\"entries\":[{\"status\":\"error\",\"runAtIso\":\"t\"}]}"});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // The apostrophe shows that the id reaches the tool as one argument, unchanged and without
    // quotes around it.
    const QString id = QStringLiteral("it's");
    world->cron.refreshCronRunHistory(id, false);
    ASSERT_TRUE(idle(world->cron));
    EXPECT_EQ(calls().last(), (QStringList{QStringLiteral("--no-color"), QStringLiteral("cron"), QStringLiteral("runs"),
                                           QStringLiteral("--id"), id, QStringLiteral("--limit"), QStringLiteral("3")}));
    ASSERT_EQ(world->cron.cronRunHistory().value(id).size(), 1);

    openclaw().replyFirst({.arguments = words("cron runs")}, {.output = "Error: unknown job\n", .exitCode = 1});
    world->cron.refreshCronRunHistory(id, true);
    ASSERT_TRUE(idle(world->cron));
    // The silent refresh failed too, but leaves no trace in the log; the same failure asked for
    // loudly is logged below.
    EXPECT_EQ(world->cron.cronJobLogs(), QString());
    world->cron.refreshCronRunHistory(id, false);
    ASSERT_TRUE(idle(world->cron));
    EXPECT_EQ(world->cron.cronJobLogs(), QStringLiteral("\nCould not load run history for it's: Error: unknown job"));
    // Neither failure touched the run read at the beginning.
    EXPECT_EQ(world->cron.cronRunHistory().value(id).size(), 1);
}

// The real gateway's answers are read against the real tool; here: no installation is no gateway.
TEST_F(CronInventoryState, ReadinessWithoutAnInstallationIsNoGateway)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // Set to true first, so that the false at the end can only be the result of the check.
    world->core().setGatewayIsRunning(true);
    world->cron.refreshAutomationReadiness();
    EXPECT_TRUE(world->cron.automationReadinessIsLoading());
    world->cron.refreshAutomationReadiness(); // dropped
    ASSERT_TRUE(waitUntil([&] { return !world->cron.automationReadinessIsLoading(); }));
    EXPECT_FALSE(world->core().gatewayIsRunning());
}
