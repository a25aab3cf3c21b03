// Saving the job form, running a job now, pausing, resuming and deleting it, over a fake
// `openclaw`: the argv the tool receives, the texts, the receipts and the refreshes that follow.
#include "CronJobsFixture.h"

#include <QtCore/QJsonDocument>

using namespace std::chrono_literals;

namespace {

// A failure text that carries a token-like value. The tests expect its beginning to be shown and
// look for the tail "abcdefabcdef" to make sure that the value itself is not.
const char *const secretOutput = "failed: OPENROUTER_API_KEY=sk-or-v1-abcdefabcdefabcdefabcdef";

} // namespace

// Gives the tests a tool that already answers the listings and histories, so that each test adds
// only the answer of the command it is about.
class CronJobActionsState : public CronJobsFixture
{
protected:
    // The member "listed" can be used here although it is declared at the end of the class,
    // because members are initialised before the constructor's body runs. A test's own replyFirst
    // comes later and so goes ahead of these answers.
    CronJobActionsState()
    {
        openclaw().replyFirst({.arguments = words("cron list")}, {.output = listed});
        openclaw().replyFirst({.arguments = words("cron runs")}, {.output = "{\"entries\":[]}"});
        openclaw().replyFirst({.arguments = words("agents list")}, {.output = "[]"});
        openclaw().replyFirst({.arguments = words("channels")}, {.output = "{}"});
    }
    // For tests that need the job j1 in the list from the start; a world from makeWorld alone has
    // an empty one. The refresh is silent, so it adds no start and end lines to the log. EXPECT is
    // used because ASSERT returns without a value and cannot stand in a function that returns one.
    std::unique_ptr<AutomationWorld> listedWorld()
    {
        std::unique_ptr<AutomationWorld> world = makeWorld();
        world->cron.refreshCronJobs(true);
        EXPECT_TRUE(idle(world->cron));
        return world;
    }
    // The creator is prepared first and the fields are set on top of it. The blanks around the
    // name are deliberate: the tool and the log get "Bob's job", while the form keeps the text as
    // typed.
    void fillForm(CronController &cron)
    {
        cron.prepareCronJobCreator();
        cron.setCronCreateName(QStringLiteral(" Bob's job "));
        cron.setCronCreateMessage(QStringLiteral("Say hi"));
        cron.setCronCreateScheduleKind(QStringLiteral("every"));
        cron.setCronCreateScheduleValue(QStringLiteral("15m"));
        cron.setCronCreateDeliveryMode(QStringLiteral("none"));
    }
    // Searches from the newest call back, and skips the first argument, "--no-color", before
    // comparing. Whole words are compared, so "cron run" does not find a "cron runs" that came
    // after it. If nothing matches the result is empty, which then fails the comparison with the
    // expected arguments.
    QStringList lastCallWith(const char *subcommand)
    {
        const QStringList wanted = words(subcommand);
        const QList<QStringList> all = calls();
        for (qsizetype index = all.size() - 1; index >= 0; --index) {
            if (all.at(index).mid(1, wanted.size()) == wanted)
                return all.at(index);
        }
        return {};
    }

    // The delivery is what the receipt of a run later shows as "announce / telegram / 42".
    QByteArray listed = R"({"jobs":[{"id":"j1","name":"Digest","agentId":"main","delivery":{"mode":"announce","channel":"telegram","to":"42"}}],"total":1})";
};

TEST_F(CronJobActionsState, ValidationComesFirstInItsOrder)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // The rows fix the order of the checks as well as the texts. The first lacks both a name and a
    // channel and is told of the name; the fourth lacks a channel and a destination and is told of
    // the channel. Blanks and line breaks alone count as empty, and an account, as in the last
    // row, does not stand in for a destination.
    const struct
    {
        const char *name, *value, *message, *mode, *channel, *account, *to, *error;
    } cases[] = {
        {" ", "30m", "m", "channel", "", "", "", "Name, schedule and message are required."},
        {"n", "\n", "m", "none", "", "", "", "Name, schedule and message are required."},
        {"n", "30m", "", "none", "", "", "", "Name, schedule and message are required."},
        {"n", "30m", "m", "channel", " ", "", "", "Pick a delivery channel, or choose Last channel / No delivery."},
        {"n", "30m", "m", "channel", "telegram", "work", " ", "Enter a destination for this channel, or choose Last used channel."},
    };
    for (const auto &row : cases) {
        world->cron.setCronCreateName(QString::fromLatin1(row.name));
        world->cron.setCronCreateScheduleValue(QString::fromLatin1(row.value));
        world->cron.setCronCreateMessage(QString::fromLatin1(row.message));
        world->cron.setCronCreateDeliveryMode(QString::fromLatin1(row.mode));
        world->cron.setCronCreateDeliveryChannel(QString::fromLatin1(row.channel));
        world->cron.setCronCreateDeliveryAccount(QString::fromLatin1(row.account));
        world->cron.setCronCreateDeliveryTo(QString::fromLatin1(row.to));
        world->cron.createCronJobFromForm();
        EXPECT_EQ(world->cron.cronCreateError(), QString::fromLatin1(row.error)) << row.error;
        EXPECT_FALSE(world->cron.cronCreateIsRunning());
    }
    // A refused form starts no command of any kind, and below, writes nothing to the log: the
    // error is shown in the form only.
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_EQ(world->cron.cronJobLogs(), QString());
}

TEST_F(CronJobActionsState, AddAndEditSendTheFormOnceAndRefresh)
{
    openclaw().replyFirst({.arguments = words("cron add")}, {.output = "Created job new\n"});
    openclaw().replyFirst({.arguments = words("cron edit")}, {.output = ""});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    fillForm(world->cron);
    world->cron.setCronCreateScheduleKind(QStringLiteral("at"));
    // The blank and the plus sign are dropped on the way: the tool gets "15m" after "--at".
    world->cron.setCronCreateScheduleValue(QStringLiteral(" +15m"));
    world->cron.setCronCreateDeliveryMode(QStringLiteral("channel"));
    world->cron.setCronCreateDeliveryChannel(QStringLiteral("msteams"));
    world->cron.setCronCreateDeliveryTo(QStringLiteral("O'Brien"));
    world->cron.createCronJobFromForm();
    // Set within the call, before the tool has answered.
    EXPECT_TRUE(world->cron.cronCreateIsRunning());
    ASSERT_TRUE(idle(world->cron));

    // The name arrives trimmed, the delivery mode "channel" becomes "--announce" with its channel
    // and destination, and the apostrophes need no quoting, as each value is an argument of its
    // own.
    EXPECT_EQ(lastCallWith("cron add"),
              argv({"--no-color", "cron", "add", "--name", "Bob's job", "--agent", "main", "--message", "Say hi", "--session",
                           "isolated", "--at", "15m", "--announce", "--channel", "msteams", "--to", "O'Brien", "--json"}));
    // Success closes the sheet and clears the form; the failures in the next test do neither.
    EXPECT_FALSE(world->cron.showCronJobCreator());
    EXPECT_EQ(world->cron.cronCreateName(), QString());
    EXPECT_TRUE(world->cron.cronJobLogs().startsWith(
        QStringLiteral("Creating cron job Bob's job...\nCreated cron job Bob's job.\nCreated job new\nRunning cron inventory...")));
    // Nothing was listed before the save, so this job comes from the refresh that followed it.
    EXPECT_EQ(world->cron.cronJobs().size(), 1);

    // An edit of the heartbeat: its session and empty message are not the form's to change.
    world->cron.prepareCronJobEditor(*CronJobInfo::parseCronJob(QJsonDocument::fromJson(
        R"({"id":"h'1","name":"heartbeat-main","sessionTarget":"main","schedule":{"kind":"cron","expr":"0 * * * *","tz":"UTC"},"payload":{"kind":"agentTurn","message":"Beat"}})").object()));
    world->cron.createCronJobFromForm();
    ASSERT_TRUE(idle(world->cron));
    // An edit names the job right after the subcommand and sends no "--session". The job had no
    // delivery, which is sent as an explicit "--no-deliver".
    EXPECT_EQ(lastCallWith("cron edit"),
              argv({"--no-color", "cron", "edit", "h'1", "--name", "heartbeat-main", "--agent", "main", "--message", "Beat",
                           "--cron", "0 * * * *", "--tz", "UTC", "--no-deliver"}));
    EXPECT_EQ(lastLogLine(world->cron), QStringLiteral("Cron inventory refreshed."));
    EXPECT_TRUE(world->cron.cronJobLogs().contains(QStringLiteral("Updating cron job heartbeat-main...\nUpdated cron job heartbeat-main.\nRunning")));
}

TEST_F(CronJobActionsState, FailuresAndTimeOutsKeepTheSheetOpen)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // A null error stands for the time-out text, which is worked out in the loop. Only the
    // time-out is followed by a refresh: after a plain failure the tool has said that nothing was
    // saved, but after a time-out the job may exist all the same, and the inventory is the way to
    // find out.
    const struct
    {
        const char *title;
        FakeReply reply;
        bool editing;
        const char *error;
        const char *logged;
        bool refreshed;
    } cases[] = {
        {"empty failure of an add", {.exitCode = 1}, false, "Cron job creation failed.",
         "Failed to create cron job Bob's job: Cron job creation failed.", false},
        {"empty failure of an edit", {.exitCode = 1}, true, "Cron job update failed.", "Failed to update cron job Bob's job: Cron job update failed.", false},
        {"a blocked profile", {.output = "OpenClaw command blocked: pick one\n", .exitCode = 78}, false, "OpenClaw command blocked: pick one",
         "Failed to create cron job Bob's job: OpenClaw command blocked: pick one", false},
        {"a time-out", {.delay = 20s, .ignoreTerm = true}, false, nullptr, "Cron job creation state is unknown for Bob's job. No retry was started.", true},
    };
    // Kept so that the rows which answer get the usual limit back; only the row with a delay runs
    // under the short one.
    const int answerLimit = CronCommandLines::limits().change;
    CronCommandLines::limits().toolStart = 0; // the fake starts at once: the time-out is the change's own
    for (const auto &row : cases) {
        CronCommandLines::limits().change = row.reply.delay > 0s ? countedTimeOutSeconds : answerLimit;
        openclaw().replyFirst({.arguments = words(row.editing ? "cron edit" : "cron add")}, row.reply);
        fillForm(world->cron);
        // A set id is what turns the same filled form into an edit, sent as "cron edit" and worded
        // as an update.
        if (row.editing)
            world->cron.setCronEditingJobID(QStringLiteral("j1"));
        // All rows share one world and one record of calls, so each compares with the counts taken
        // just before its own save.
        const qsizetype saves = callsWith(words("cron add")) + callsWith(words("cron edit"));
        const qsizetype lists = callsWith(words("cron list"));
        world->cron.createCronJobFromForm();
        ASSERT_TRUE(idle(world->cron)) << row.title;
        EXPECT_TRUE(world->cron.showCronJobCreator()) << row.title;
        // The name still has its blanks: the form is left as typed, ready for another try.
        EXPECT_EQ(world->cron.cronCreateName(), QStringLiteral(" Bob's job ")) << row.title;
        const QString error = row.error ? QString::fromUtf8(row.error) : CronCommandLines::timeoutText(countedTimeOutSeconds);
        EXPECT_EQ(world->cron.cronCreateError(), error) << row.title;
        // Exactly one more call, in the time-out row as well: a change whose outcome is unknown
        // must not be sent a second time, or the job could be made twice.
        EXPECT_EQ(callsWith(words("cron add")) + callsWith(words("cron edit")), saves + 1) << row.title;
        EXPECT_EQ(callsWith(words("cron list")), lists + (row.refreshed ? 1 : 0)) << row.title;
        const QString logged = QString::fromUtf8(row.logged);
        // The line break in front makes sure that the text begins a line of the log.
        EXPECT_TRUE(world->cron.cronJobLogs().contains(QLatin1Char('\n') + logged)) << row.title << '\n' << world->cron.cronJobLogs().toStdString();
        // Leaves no edit behind for the next row.
        world->cron.setCronEditingJobID(QString());
    }
    EXPECT_TRUE(CronCommandLines::timeoutText(45).startsWith(QStringLiteral("OpenClaw Cron command timed out after 45s. Its remote state is unknown")));
}

TEST_F(CronJobActionsState, AnAnswerAfterTheFormMovedOnOnlyLogsAndRefreshes)
{
    // The delay holds the answer back until the form has been cancelled and opened again for
    // another job.
    openclaw().replyFirst({.arguments = words("cron add")}, {.output = secretOutput, .exitCode = 1, .delay = 400ms});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    fillForm(world->cron);
    world->cron.createCronJobFromForm();
    world->cron.setShowCronJobCreator(false); // the sheet's Cancel
    world->cron.resetCronJobCreator();
    world->cron.prepareCronJobCreator();
    world->cron.setCronCreateName(QStringLiteral("Another"));
    ASSERT_TRUE(idle(world->cron));

    EXPECT_TRUE(world->cron.showCronJobCreator());
    EXPECT_EQ(world->cron.cronCreateName(), QStringLiteral("Another"));
    // The failure belongs to a form that is gone, so it must not show up as the error of the new
    // one.
    EXPECT_EQ(world->cron.cronCreateError(), QString());
    // The log names the job as it was when the save began, not "Another", which the form holds by
    // now.
    EXPECT_TRUE(world->cron.cronJobLogs().contains(QStringLiteral("\nFailed to create cron job Bob's job: failed: OPENROUTER_API_KEY=")));
    EXPECT_FALSE(world->cron.cronJobLogs().contains(QLatin1String("abcdefabcdef")));
    // With the form gone this failure does refresh the inventory, unlike a plain failure while the
    // sheet is still open.
    EXPECT_EQ(callsWith(words("cron list")), 1);
}

TEST_F(CronJobActionsState, RunNowLeavesAReceiptOfHowTheRunEnded)
{
    std::unique_ptr<AutomationWorld> world = listedWorld();
    // The status follows what the answer says of the run, not the exit code alone: a run that was
    // only queued ends with 0, but nothing tells how it went, so its receipt is unknown rather
    // than succeeded.
    const struct
    {
        const char *title;
        const char *jobID;
        FakeReply reply;
        AutomationReceipt::Status status;
    } cases[] = {
        {"completed", "j1", {.output = R"({"ok":true,"enqueued":true,"runId":"r","completed":true,"status":"ok"})"}, AutomationReceipt::Status::succeeded},
        {"completed with an error", "j1", {.output = R"({"ok":true,"completed":true,"status":"error"})", .exitCode = 1}, AutomationReceipt::Status::failed},
        {"only queued", "j1", {.output = "{\n  \"ok\": true,\n  \"enqueued\": true\n}\n"}, AutomationReceipt::Status::unknown},
        {"no such job", "gone", {.output = "Error: unknown cron job id: gone", .exitCode = 1}, AutomationReceipt::Status::failed},
    };
    for (const auto &row : cases) {
        openclaw().replyFirst({.arguments = words("cron run")}, row.reply);
        const qsizetype histories = callsWith(words("cron runs"));
        world->cron.runCronJobNow(QString::fromLatin1(row.jobID));
        // The mark and the running receipt are there as soon as the call returns, which is what a
        // second click on the same job is checked against.
        EXPECT_TRUE(world->cron.cronManualRunInFlightJobIDs().contains(QString::fromLatin1(row.jobID)));
        ASSERT_EQ(world->cron.automationReceipts().first().status, AutomationReceipt::Status::running);
        ASSERT_TRUE(idle(world->cron)) << row.title;
        const AutomationReceipt receipt = world->cron.automationReceipts().first();
        EXPECT_EQ(receipt.status, row.status) << row.title;
        EXPECT_EQ(lastCallWith("cron run"), argv({"--no-color", "cron", "run", row.jobID, "--wait", "--wait-timeout", "120s"}));
        // A history read follows each outcome, for the job outside the list as well.
        EXPECT_GE(callsWith(words("cron runs")), histories + 1) << row.title;
    }
    // The newest receipt stands first, so this is the last row's. For a job that is not listed the
    // id serves as the title, the agent is "main" and there is no destination.
    const AutomationReceipt unlisted = world->cron.automationReceipts().first();
    EXPECT_EQ(unlisted.title, QStringLiteral("gone"));
    EXPECT_EQ(unlisted.agentID, QStringLiteral("main"));
    EXPECT_EQ(unlisted.destination, std::nullopt);
    EXPECT_EQ(unlisted.error, QStringLiteral("Error: unknown cron job id: gone"));
    // Four runs were made, so index 3 is the oldest receipt, that of the first row.
    const AutomationReceipt listedRun = world->cron.automationReceipts().at(3);
    EXPECT_EQ(listedRun.title, QStringLiteral("Digest"));
    EXPECT_EQ(listedRun.destination, QStringLiteral("announce / telegram / 42"));
    // The latest run of j1 is the queued one, at index 1, because the run of "gone" came after it.
    EXPECT_EQ(world->cron.latestAutomationReceipt(AutomationReceipt::Source::cron, QStringLiteral("j1"))->id, world->cron.automationReceipts().at(1).id);
}

TEST_F(CronJobActionsState, ASecondRunOfOneJobIsRefusedAndATimeOutEndsUnknown)
{
    // The runner's limit is the tool's own wait and its start allowance together.
    CronCommandLines::limits().run = countedTimeOutSeconds - 2;
    // The tool is told to wait 3 seconds, as its arguments below show; with these 2 for its start
    // the runner stops it after 5, so a tool that keeps to its own wait has time to answer first.
    CronCommandLines::limits().toolStart = 2;
    openclaw().replyFirst({.arguments = words("cron run")}, {.delay = 20s, .ignoreTerm = true});
    std::unique_ptr<AutomationWorld> world = listedWorld();
    world->cron.runCronJobNow(QStringLiteral("j1"));
    // Made before the event loop has run again, so the first run is certainly still under way.
    world->cron.runCronJobNow(QStringLiteral("j1"));
    EXPECT_EQ(lastLogLine(world->cron), QStringLiteral("Cron job j1 is already running manually. No duplicate run was started."));
    // The refused run leaves a line in the log but no receipt, as nothing was started for it.
    EXPECT_EQ(world->cron.automationReceipts().size(), 1);
    ASSERT_TRUE(idle(world->cron));

    EXPECT_EQ(callsWith(words("cron run")), 1);
    EXPECT_EQ(lastCallWith("cron run").mid(3), argv({"j1", "--wait", "--wait-timeout", "3s"}));
    const AutomationReceipt receipt = world->cron.automationReceipts().first();
    // A time-out says only that no answer came; the job may still be running, so the receipt does
    // not call it failed.
    EXPECT_EQ(receipt.status, AutomationReceipt::Status::unknown);
    EXPECT_EQ(receipt.summary, CronCommandLines::timeoutText(countedTimeOutSeconds));
    EXPECT_TRUE(world->cron.cronJobLogs().contains(QLatin1Char('\n') + CronCommandLines::timeoutText(countedTimeOutSeconds)
                                              + QStringLiteral("\nCron run completion is unknown. No retry was started; check run history first.")));
    // The mark is cleared after a time-out too, otherwise the job could not be run by hand again.
    EXPECT_TRUE(world->cron.cronManualRunInFlightJobIDs().isEmpty());
}

TEST_F(CronJobActionsState, PauseAndResumeSayWhatHappened)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // Where the tool prints nothing a fixed sentence is logged, and where it prints something its
    // own words take that place, as "Enabled j'1" does. The row without a text holds the token and
    // is checked after the loop.
    const struct
    {
        bool enabled;
        FakeReply reply;
        const char *logged;
    } cases[] = {
        {false, {}, "Cron job stopped."},
        {true, {}, "Cron job started."},
        {true, {.output = "Enabled j'1\n"}, "Enabled j'1"},
        {false, {.output = secretOutput, .exitCode = 1}, nullptr},
        {false, {.delay = 20s, .ignoreTerm = true}, "Cron disable state is unknown. No retry was started; refreshing the authoritative inventory."},
    };
    const int answerLimit = CronCommandLines::limits().change;
    CronCommandLines::limits().toolStart = 0; // the fake starts at once: the time-out is the change's own
    for (const auto &row : cases) {
        // Only the row with a delay gets the short limit; the others are set back to the usual
        // one.
        CronCommandLines::limits().change = row.reply.delay > 0s ? countedTimeOutSeconds : answerLimit;
        openclaw().replyFirst({.arguments = words(row.enabled ? "cron enable" : "cron disable")}, row.reply);
        const qsizetype lists = callsWith(words("cron list"));
        world->cron.setCronJob(QStringLiteral("j'1"), row.enabled);
        ASSERT_TRUE(idle(world->cron));
        EXPECT_EQ(lastCallWith(row.enabled ? "cron enable" : "cron disable").mid(3), argv({"j'1"}));
        // The inventory is read again after each outcome, failures included, so the list shows the
        // state the tool reports and not the one asked for.
        EXPECT_EQ(callsWith(words("cron list")), lists + 1);
        if (row.logged) {
            // The dots before the text and "Running cron" after it place it between the start line
            // and the refresh, with nothing else in between.
            EXPECT_TRUE(world->cron.cronJobLogs().contains(QStringLiteral("...\n") + QString::fromUtf8(row.logged) + QStringLiteral("\nRunning cron")))
                << world->cron.cronJobLogs().toStdString();
        }
    }
    EXPECT_TRUE(world->cron.cronJobLogs().startsWith(QStringLiteral("Stopping cron job j'1...")));
    EXPECT_FALSE(world->cron.cronJobLogs().contains(QLatin1String("abcdefabcdef")));
    // The time-out of a pause has a sentence of its own, so the general time-out text must not be
    // in the log as well.
    EXPECT_FALSE(world->cron.cronJobLogs().contains(QLatin1String("timed out")));
}

TEST_F(CronJobActionsState, DeleteNeedsTheTypedWordAndKeepsTheSheetOnFailure)
{
    std::unique_ptr<AutomationWorld> world = listedWorld();
    // A copy, because the job is used once more at the end, after the list has been refreshed.
    const CronJobInfo job = world->cron.cronJobs().first();
    world->cron.requestDeleteCronJob(job);
    // The word must be in capitals and stand alone; a wrong text starts nothing and leaves the
    // request open for the next try.
    for (const char *typed : {"delete", "Delete", "DELETE it", ""}) {
        world->cron.setCronDeleteConfirmText(QString::fromLatin1(typed));
        world->cron.deletePendingCronJob();
        EXPECT_FALSE(world->cron.cronDeleteIsRunning()) << typed;
    }
    EXPECT_EQ(callsWith(words("cron rm")), 0);

    openclaw().replyFirst({.arguments = words("cron rm")}, {.exitCode = 1});
    // Blanks and line breaks around the word are ignored, so this text confirms the deletion
    // although it is not exactly "DELETE".
    world->cron.setCronDeleteConfirmText(QStringLiteral("  DELETE\n"));
    world->cron.deletePendingCronJob();
    ASSERT_TRUE(idle(world->cron));
    EXPECT_EQ(world->cron.cronDeleteError(), QStringLiteral("Cron job deletion failed."));
    EXPECT_TRUE(world->cron.cronDeleteCandidate().has_value());
    // The confirmation stays as typed, which is why the two further tries below need no new one.
    EXPECT_EQ(world->cron.cronDeleteConfirmText(), QStringLiteral("  DELETE\n"));
    // As this is the last line of the log, no inventory refresh was logged after the failed
    // deletion.
    EXPECT_EQ(lastLogLine(world->cron), QStringLiteral("Failed to delete cron job Digest: Cron job deletion failed."));

    openclaw().replyFirst({.arguments = words("cron rm")}, {.output = secretOutput, .exitCode = 1});
    world->cron.deletePendingCronJob();
    ASSERT_TRUE(idle(world->cron));
    EXPECT_TRUE(world->cron.cronDeleteError().startsWith(QStringLiteral("failed: OPENROUTER_API_KEY=")));
    // The error shown in the sheet is masked in the same way as the log.
    EXPECT_FALSE(world->cron.cronDeleteError().contains(QLatin1String("abcdefabcdef")));

    openclaw().replyFirst({.arguments = words("cron rm")}, {.output = "Removed j1\n"});
    // Counted after the failed tries, so that the difference below belongs to the successful
    // deletion alone.
    const qsizetype lists = callsWith(words("cron list"));
    world->cron.deletePendingCronJob();
    ASSERT_TRUE(idle(world->cron));
    EXPECT_EQ(lastCallWith("cron rm"), argv({"--no-color", "cron", "rm", "j1", "--json"}));
    // Only success drops the candidate and clears the typed word, so the next deletion has to be
    // confirmed afresh.
    EXPECT_FALSE(world->cron.cronDeleteCandidate().has_value());
    EXPECT_EQ(world->cron.cronDeleteConfirmText(), QString());
    EXPECT_TRUE(world->cron.cronJobLogs().contains(QStringLiteral("\nDeleted cron job Digest.\nRemoved j1")));
    EXPECT_EQ(callsWith(words("cron list")), lists + 1);

    // Cancelling ends a request without any confirmation having been typed.
    world->cron.requestDeleteCronJob(job);
    world->cron.cancelCronDelete();
    EXPECT_FALSE(world->cron.cronDeleteCandidate().has_value());
}
