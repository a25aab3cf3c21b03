/*
 * Checks the rules of a plan by themselves, without the model or a controller: what stands in the
 * way of approval, which step is current, what a progress report does to it, when a finished plan
 * is opened again and which JSON can be read. Tests start from sampleGoalPlan, often through a
 * table of cases that change one thing each. A counting clock makes the dates exact. The rules on
 * finishing and reopening look at the output on disk, so the location given to a plan is part of
 * the test.
 */
#include "GoalPlanSamples.h"

#include "support/JsonText.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using Status = GoalPlanStepStatus;
using Progress = GoalStepProgressStatus;

namespace {

// The default summary has spaces around it, so a report whose summary is taken over also checks
// the trimming to "did a thing".
GoalStepProgressReport report(Progress status, QStringList evidence = {}, std::optional<QString> key = std::nullopt,
                              const QString &summary = QStringLiteral("  did a thing  "))
{
    return {status, summary, std::move(evidence), std::move(key)};
}

} // namespace

TEST(GoalPlan, approvalIssueNamesTheFirstRuleThatFails)
{
    const GoalExecutionPlan defined = sampleGoalPlan({Status::pending, Status::pending});
    struct Case
    {
        const char *name;
        // Works on a fresh copy of the defined plan, so no case sees the changes of another.
        std::function<void(GoalExecutionPlan &)> change;
        std::optional<QString> issue;
    };
    const QList<Case> cases{
        {"defined", [](GoalExecutionPlan &) {}, std::nullopt},
        {"blank objective before everything else",
         [](GoalExecutionPlan &plan) {
             // Objective, output and steps all break their rules here, and the message names the
             // objective because it is checked first. Tabs and line breaks count as blank too.
             plan.objective = QStringLiteral(" \n\t ");
             plan.output = {};
             plan.steps.clear();
         },
         QStringLiteral("Describe the Goal before approval.")},
        {"contract criteria only blank",
         [](GoalExecutionPlan &plan) { plan.output.completionCriteria = {QStringLiteral("  "), QString()}; },
         QStringLiteral("Complete every expected output field before approval.")},
        {"contract without launch", [](GoalExecutionPlan &plan) { plan.output.launch = QStringLiteral("\n"); },
         QStringLiteral("Complete every expected output field before approval.")},
        {"one step", [](GoalExecutionPlan &plan) { plan.steps.removeLast(); },
         QStringLiteral("Add at least two concrete plan steps before approval.")},
        {"nine steps",
         [](GoalExecutionPlan &plan) {
             // Numbers 3 to 9 add seven steps to the two already there, one more than the eight
             // allowed.
             for (int number = 3; number <= 9; ++number)
                 plan.steps.append(sampleGoalStep(number));
         },
         QStringLiteral("Keep the plan to eight steps or fewer.")},
        {"a step with blank criteria",
         [](GoalExecutionPlan &plan) {
             // The third step keeps the number of steps within its limits, so the blank criterion
             // is the one rule left to fail.
             plan.steps.append(sampleGoalStep(3));
             plan.steps[2].completionCriteria = {QStringLiteral(" ")};
         },
         QStringLiteral("Complete the outcome and definition of done for every step.")},
    };
    for (const Case &testCase : cases) {
        GoalExecutionPlan plan = defined;
        testCase.change(plan);
        EXPECT_EQ(plan.approvalIssue(), testCase.issue) << testCase.name;
    }
}

TEST(GoalPlan, currentStepPrefersInProgressThenBlockedThenPending)
{
    struct Case
    {
        std::initializer_list<Status> statuses;
        std::optional<qsizetype> current;
        qsizetype completed;
    };
    // The kind of status outweighs the position, and indexes count from zero: complete, blocked,
    // in progress gives 2, and complete, pending, blocked gives 2 as well. A finished plan and one
    // without steps have no current step.
    const Case cases[] = {
        {{Status::complete, Status::blocked, Status::inProgress}, 2, 1},
        {{Status::complete, Status::blocked, Status::pending}, 1, 1},
        {{Status::complete, Status::pending, Status::blocked}, 2, 1},
        {{Status::complete, Status::complete}, std::nullopt, 2},
        {{}, std::nullopt, 0},
    };
    for (const Case &testCase : cases) {
        const GoalExecutionPlan plan = sampleGoalPlan(testCase.statuses);
        EXPECT_EQ(plan.currentStepIndex(), testCase.current);
        EXPECT_EQ(plan.completedStepCount(), testCase.completed);
    }
}

TEST(GoalPlan, prepareForApprovalResetsTheStepsAndTheBinding)
{
    GoalExecutionPlan plan = sampleGoalPlan({Status::complete, Status::blocked, Status::inProgress});
    plan.nativeGoalID = QStringLiteral("goal-1");
    plan.nativeAgentID = QStringLiteral("main");
    plan.nativeStatePath = QStringLiteral("/state");
    plan.nativeWorkspacePath = QStringLiteral("/state/workspace");
    // Fills the steps with leftovers of an earlier run, which the comparison at the end must no
    // longer find.
    for (GoalPlanStep &step : plan.steps) {
        step.summary = QStringLiteral("old");
        step.evidence = {QStringLiteral("old")};
        step.attempts = 4;
        step.noProgressTurns = 2;
        step.lastBlockerKey = QStringLiteral("key");
    }
    plan.prepareForApproval(countingGoalClock());

    EXPECT_EQ(plan.version, 2);
    // The clock is read twice, first for the approval and then for the update, hence 1000 and
    // 1001. Swapping the readings would break both checks.
    EXPECT_EQ(plan.approvedAt, platform::ReferenceDate{1000});
    EXPECT_EQ(plan.updatedAt, platform::ReferenceDate{1001});
    EXPECT_FALSE(plan.nativeGoalID || plan.nativeAgentID || plan.nativeStatePath || plan.nativeWorkspacePath);
    // The first step is put in progress although it was complete, and the others wait, whatever
    // they were before.
    const QList<Status> expected{Status::inProgress, Status::pending, Status::pending};
    for (qsizetype index = 0; index < plan.steps.size(); ++index) {
        // Comparing with a fresh sample step covers summary, evidence, counters and blocker key at
        // once.
        GoalPlanStep wanted = sampleGoalStep(int(index + 1), expected[index]);
        EXPECT_EQ(plan.steps[index], wanted) << index;
    }
}

TEST(GoalPlan, applyFollowsTheProgressRules)
{
    QTemporaryDir folder;
    const QString emptyFile = folder.filePath(QStringLiteral("empty.html"));
    // Opening the file for writing creates it, and the temporary QFile closes it at the end of the
    // statement, which leaves zero bytes.
    QFile(emptyFile).open(QIODevice::WriteOnly);

    // The statuses cover the whole plan in order, since completing one step also opens the next
    // unfinished one, even a blocked one: in progress, blocked, pending becomes complete, in
    // progress, pending.
    struct Expected
    {
        QList<Status> statuses;
        QString summary;
        QStringList evidence;
        // Grows by one with each report, whether the report is accepted or rejected.
        qint64 attempts;
        // Goes back to 0 when a report brings evidence that is accepted, and grows by one when a
        // completion claim is rejected or work is reported without evidence.
        qint64 noProgressTurns;
        // The key is trimmed and put in lower case, so "Missing-Key", "  missing-key " and
        // "MISSING-KEY" are one blocker. A claim without evidence clears the key, while a claim
        // rejected because of the output leaves it.
        std::optional<QString> key;
    };
    struct Case
    {
        const char *name;
        std::initializer_list<Status> statuses;
        // Counts when the last open step claims completion. The zero-byte file makes the claim
        // fail, while "output/site" is not local and cannot be looked up, so the evidence alone
        // decides.
        QString location;
        // Key and turn count are set on the current step before the first report, to show what a
        // report keeps, clears or counts on from.
        std::optional<QString> keyBefore;
        qint64 turnsBefore;
        QList<GoalStepProgressReport> reports;
        Expected expected; // of the step that was current first
    };
    const QString noEvidence =
        QStringLiteral("Quillmere rejected the completion claim because it did not include concrete evidence.");
    // The cases with this location leave a step open, so their results do not rest on whether such
    // a file exists.
    const QString defaultLocation = QStringLiteral("/tmp/quillmere-goal-output.html");
    // A worked example of the counting: three blocked reports with one key go 1, 2, 3, and the
    // third blocks the step. With the key "first" at 2 turns, a report naming "second" starts
    // again at 1. A blank or absent key adds turns but does not block: 5 and two reports make 7,
    // and the step stays in progress. A rejected completion that starts at 1 ends at 2 and keeps
    // no evidence.
    const QList<Case> cases{
        {"complete with only blank evidence",
         {Status::inProgress, Status::pending},
         defaultLocation,
         QStringLiteral("key"),
         1,
         {report(Progress::complete, {QStringLiteral("  "), QString()})},
         {{Status::inProgress, Status::pending}, noEvidence, {}, 1, 2, std::nullopt}},
        {"complete on the last open step with a zero-byte output",
         {Status::complete, Status::inProgress},
         emptyFile,
         QStringLiteral("key"),
         0,
         {report(Progress::complete, {QStringLiteral("wrote it")})},
         {{Status::complete, Status::inProgress},
          QStringLiteral("Quillmere rejected the completion claim. The expected output exists but is empty at ") + emptyFile
              + u'.',
          {},
          1,
          1,
          QStringLiteral("key")}},
        {"complete on the last open step with a non-local output",
         {Status::complete, Status::inProgress},
         QStringLiteral("output/site"),
         std::nullopt,
         3,
         {report(Progress::complete, {QStringLiteral(" index.html written ")})},
         {{Status::complete, Status::complete}, QStringLiteral("did a thing"), {QStringLiteral("index.html written")}, 1, 0,
          std::nullopt}},
        {"three blocked reports whose keys differ in case and blanks",
         {Status::inProgress, Status::pending},
         defaultLocation,
         std::nullopt,
         0,
         {report(Progress::blocked, {}, QStringLiteral("Missing-Key")),
          report(Progress::blocked, {}, QStringLiteral("  missing-key ")),
          report(Progress::blocked, {}, QStringLiteral("MISSING-KEY"))},
         {{Status::blocked, Status::pending}, QStringLiteral("did a thing"), {}, 3, 3, QStringLiteral("missing-key")}},
        {"a key change restarts the count",
         {Status::inProgress, Status::pending},
         defaultLocation,
         QStringLiteral("first"),
         2,
         {report(Progress::blocked, {}, QStringLiteral("second"))},
         {{Status::inProgress, Status::pending}, QStringLiteral("did a thing"), {}, 1, 1, QStringLiteral("second")}},
        {"working with evidence",
         {Status::inProgress, Status::pending},
         defaultLocation,
         QStringLiteral("key"),
         2,
         {report(Progress::working, {QStringLiteral("test passed")})},
         {{Status::inProgress, Status::pending}, QStringLiteral("did a thing"), {QStringLiteral("test passed")}, 1, 0,
          std::nullopt}},
        {"working without evidence",
         {Status::blocked, Status::pending},
         defaultLocation,
         QStringLiteral("key"),
         2,
         {report(Progress::working)},
         {{Status::inProgress, Status::pending}, QStringLiteral("did a thing"), {}, 1, 3, std::nullopt}},
        {"an empty key never blocks",
         {Status::inProgress, Status::pending},
         defaultLocation,
         QStringLiteral("key"),
         5,
         {report(Progress::blocked, {}, QStringLiteral("  ")), report(Progress::blocked)},
         {{Status::inProgress, Status::pending}, QStringLiteral("did a thing"), {}, 2, 7, std::nullopt}},
        {"completion opens the next unfinished step",
         {Status::inProgress, Status::blocked, Status::pending},
         defaultLocation,
         std::nullopt,
         0,
         {report(Progress::complete, {QStringLiteral("done")})},
         {{Status::complete, Status::inProgress, Status::pending}, QStringLiteral("did a thing"),
          {QStringLiteral("done")}, 1, 0, std::nullopt}},
    };
    for (const Case &testCase : cases) {
        GoalExecutionPlan plan = sampleGoalPlan(testCase.statuses, testCase.location);
        // Taken before the reports are applied, because a completion makes another step current.
        // Reading the optional without a check needs a plan with an open step, which each case
        // has.
        const qsizetype index = *plan.currentStepIndex();
        plan.steps[index].lastBlockerKey = testCase.keyBefore;
        plan.steps[index].noProgressTurns = testCase.turnsBefore;
        // Each report gets a new clock, so updatedAt is 1000 however many reports the case
        // applies.
        for (const GoalStepProgressReport &each : testCase.reports)
            plan.apply(each, countingGoalClock());
        const GoalPlanStep &step = plan.steps[index];
        QList<Status> statuses;
        // as_const keeps the loop from asking the Qt list for write access, which could detach it.
        for (const GoalPlanStep &each : std::as_const(plan.steps))
            statuses.append(each.status);
        EXPECT_EQ(statuses, testCase.expected.statuses) << testCase.name;
        EXPECT_EQ(step.summary, testCase.expected.summary) << testCase.name;
        EXPECT_EQ(step.evidence, testCase.expected.evidence) << testCase.name;
        EXPECT_EQ(step.attempts, testCase.expected.attempts) << testCase.name;
        EXPECT_EQ(step.noProgressTurns, testCase.expected.noProgressTurns) << testCase.name;
        EXPECT_EQ(step.lastBlockerKey, testCase.expected.key) << testCase.name;
        EXPECT_EQ(plan.updatedAt, platform::ReferenceDate{1000}) << testCase.name;
    }
}

TEST(GoalPlan, blockedReportsCountUpAndBlockAtTheThird)
{
    GoalExecutionPlan plan = sampleGoalPlan({Status::inProgress, Status::pending});
    // Looks at the step after each report, where the table above sees just the end: the count is
    // 1, 2 and 3, and the status changes at the third. The key is the same each time, since
    // another one would start the count again.
    const QList<std::pair<Status, qint64>> expected{{Status::inProgress, 1}, {Status::inProgress, 2}, {Status::blocked, 3}};
    for (const auto &[status, turns] : expected) {
        plan.apply(report(Progress::blocked, {}, QStringLiteral(" Port-Busy ")));
        EXPECT_EQ(plan.steps[0].status, status);
        EXPECT_EQ(plan.steps[0].noProgressTurns, turns);
    }
}

TEST(GoalPlan, applyOnAFinishedPlanChangesNothing)
{
    GoalExecutionPlan plan = sampleGoalPlan({Status::complete, Status::complete});
    const GoalExecutionPlan before = plan;
    // The clock would show in updatedAt, which is 20 in the sample, if either call touched a plan
    // that has no current step.
    plan.apply(report(Progress::complete, {QStringLiteral("done")}), countingGoalClock());
    plan.resetCurrentStepSafetyWindow(countingGoalClock());
    EXPECT_EQ(plan, before);
}

TEST(GoalPlan, resetOfTheSafetyWindowKeepsTheCheckpoint)
{
    GoalExecutionPlan plan = sampleGoalPlan({Status::complete, Status::blocked});
    // A reference into the plan, read again after the reset. It stays valid because the reset
    // changes the step in place and nothing adds or removes steps in between.
    GoalPlanStep &step = plan.steps[1];
    step.attempts = 3;
    step.noProgressTurns = 3;
    step.lastBlockerKey = QStringLiteral("key");
    step.summary = QStringLiteral("kept");
    plan.resetCurrentStepSafetyWindow(countingGoalClock());
    // The count and the key go together: with both cleared, a blocker has to be reported three
    // times again before it blocks the step.
    EXPECT_EQ(step.noProgressTurns, 0);
    EXPECT_FALSE(step.lastBlockerKey);
    EXPECT_EQ(step.attempts, 3);
    EXPECT_EQ(step.summary, QStringLiteral("kept"));
    // The reset does not open the step; a blocked one stays blocked until a report changes it.
    EXPECT_EQ(step.status, Status::blocked);
    EXPECT_EQ(plan.updatedAt, platform::ReferenceDate{1000});
}

TEST(GoalPlan, aFinishedPlanReopensItsLastStepOnlyWhenTheOutputFolderIsEmpty)
{
    QTemporaryDir folder;
    // The folder was just made and holds nothing, so the output exists but is empty, which counts
    // as absent here.
    GoalExecutionPlan plan = sampleGoalPlan({Status::complete, Status::complete}, folder.path());
    // Set to tell the two apart: the attempts are kept when the step is opened again, the blocker
    // key is dropped.
    plan.steps[1].attempts = 2;
    plan.steps[1].lastBlockerKey = QStringLiteral("key");
    const std::optional<GoalOutputVerification> reopened = plan.reopenFinalStepWhenOutputIsMissing(countingGoalClock());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->kind, GoalOutputVerification::Kind::empty);
    EXPECT_EQ(plan.steps[1].status, Status::inProgress);
    EXPECT_EQ(plan.steps[1].summary,
              QStringLiteral("Quillmere reopened this step because the approved output is not present on disk."));
    EXPECT_EQ(plan.steps[1].attempts, 2);
    EXPECT_FALSE(plan.steps[1].lastBlockerKey);
    EXPECT_EQ(plan.version, 2);
    EXPECT_EQ(plan.updatedAt, platform::ReferenceDate{1000});

    GoalExecutionPlan present = sampleGoalPlan({Status::complete, Status::complete}, folder.path());
    // This must come after the first half, which needs the folder empty. One hidden file of zero
    // bytes is enough for the output to count as present.
    QFile(folder.filePath(QStringLiteral(".hidden"))).open(QIODevice::WriteOnly);
    const GoalExecutionPlan before = present;
    EXPECT_FALSE(present.reopenFinalStepWhenOutputIsMissing());
    // The comparison covers the dates too, so a plan whose output is there is left entirely as it
    // was.
    EXPECT_EQ(present, before);

    // The output would be missing, but a plan with an open step has nothing to reopen.
    GoalExecutionPlan unfinished = sampleGoalPlan({Status::complete, Status::inProgress}, QStringLiteral("/nowhere"));
    EXPECT_FALSE(unfinished.reopenFinalStepWhenOutputIsMissing());
}

TEST(GoalPlanCoding, aPlanReadAndWrittenBackIsEqualWithExactIntegers)
{
    GoalExecutionPlan plan = sampleGoalPlan({Status::complete, Status::inProgress, Status::blocked, Status::pending});
    plan.nativeGoalID = QStringLiteral("goal-7");
    plan.nativeAgentID = QStringLiteral("writer");
    plan.nativeStatePath = QStringLiteral("/state");
    plan.nativeWorkspacePath = QStringLiteral("/state/workspace-writer");
    // The date is a floating-point number whose fraction must come back exactly, as the plans are
    // compared for equality.
    plan.approvedAt = platform::ReferenceDate{798765432.123456789};
    plan.version = 9007199254740993; // 2^53 + 1: a double would lose it
    plan.lastCheckpointMessageID = QUuid::createUuid();
    // The largest 64-bit value. It too would be lost if the count passed through a double.
    plan.steps[1].attempts = 9223372036854775807;
    plan.steps[2].lastBlockerKey = QStringLiteral("port-busy");

    const QJsonObject json = plan.toJson();
    // The id is written in upper case and without braces, while Qt's own text is in lower case.
    EXPECT_EQ(json.value(QLatin1String("lastCheckpointMessageID")).toString(),
              plan.lastCheckpointMessageID->toString(QUuid::WithoutBraces).toUpper());
    // A field without a value is left out of the JSON instead of being written as null.
    EXPECT_FALSE(json.value(QLatin1String("steps")).toArray().at(0).toObject().contains(QLatin1String("lastBlockerKey")));
    // The comparison goes through the text and not just the object, since writing and parsing are
    // where a large integer could be rounded.
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(bytes.contains("\"version\":9007199254740993")) << bytes.constData();
    EXPECT_EQ(GoalExecutionPlan::fromJson(QJsonDocument::fromJson(bytes).object()), plan);

    GoalExecutionPlan draft = sampleGoalPlan({Status::pending, Status::pending});
    const QJsonObject draftJson = draft.toJson();
    for (const char *absent : {"nativeGoalID", "nativeAgentID", "nativeStatePath", "nativeWorkspacePath", "approvedAt",
                               "lastCheckpointMessageID"})
        EXPECT_FALSE(draftJson.contains(QLatin1String(absent))) << absent;
    EXPECT_EQ(GoalExecutionPlan::fromJson(draftJson), draft);
}

TEST(GoalPlanCoding, readingIsStrict)
{
    const QJsonObject good = sampleGoalPlan({Status::pending, Status::pending}).toJson();
    // Gives a copy of the good plan with one field of its first step replaced, or removed when the
    // value is undefined. The values read are copies, so step and array are put back in turn.
    const auto withStep = [&good](const char *key, const QJsonValue &value) {
        QJsonObject plan = good;
        QJsonArray steps = plan.value(QLatin1String("steps")).toArray();
        QJsonObject step = steps.at(0).toObject();
        if (value.isUndefined())
            step.remove(QLatin1String(key));
        else
            step.insert(QLatin1String(key), value);
        steps[0] = step;
        plan.insert(QLatin1String("steps"), steps);
        return plan;
    };
    // Does the same for a field of the plan itself.
    const auto with = [&good](const char *key, const QJsonValue &value) {
        QJsonObject plan = good;
        if (value.isUndefined())
            plan.remove(QLatin1String(key));
        else
            plan.insert(QLatin1String(key), value);
        return plan;
    };
    struct Case
    {
        const char *name;
        QJsonObject json;
        bool readable;
    };
    // Each case changes one field of a readable plan, so that field alone decides. A wrong type or
    // a missing required field makes the whole plan unreadable; 1.5 attempts are not rounded. For
    // the optional fields null reads like an absent one, and an unknown key is passed over.
    const Case cases[] = {
        {"status done", withStep("status", QStringLiteral("done")), false},
        {"status in another case", withStep("status", QStringLiteral("Pending")), false},
        {"attempts with a fraction", withStep("attempts", 1.5), false},
        {"attempts as text", withStep("attempts", QStringLiteral("1")), false},
        {"no evidence", withStep("evidence", QJsonValue::Undefined), false},
        {"evidence holding a number", withStep("evidence", QJsonArray{1}), false},
        {"blocker key null", withStep("lastBlockerKey", QJsonValue::Null), true},
        {"blocker key a number", withStep("lastBlockerKey", 3), false},
        {"no version", with("version", QJsonValue::Undefined), false},
        {"date as text", with("updatedAt", QStringLiteral("2026-01-01T00:00:00Z")), false},
        {"approvedAt null", with("approvedAt", QJsonValue::Null), true},
        {"native goal id null", with("nativeGoalID", QJsonValue::Null), true},
        {"message id not a UUID", with("lastCheckpointMessageID", QStringLiteral("message-1")), false},
        {"output as text", with("output", QStringLiteral("a page")), false},
        {"unknown key", with("colour", QStringLiteral("blue")), true},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(GoalExecutionPlan::fromJson(testCase.json).has_value(), testCase.readable) << testCase.name;
}

TEST(GoalPlanCoding, enumerationsUseTheirRawTextsOnly)
{
    const std::pair<GoalLifecycleStatus, const char *> lifecycle[] = {
        {GoalLifecycleStatus::active, "active"},         {GoalLifecycleStatus::paused, "paused"},
        {GoalLifecycleStatus::blocked, "blocked"},       {GoalLifecycleStatus::complete, "complete"},
        {GoalLifecycleStatus::usageLimited, "usage_limited"}, {GoalLifecycleStatus::budgetLimited, "budget_limited"},
    };
    // Checks both directions, so a text that is written can also be read back to the same status.
    for (const auto &[status, raw] : lifecycle) {
        EXPECT_EQ(goalRawValue(status), QLatin1String(raw));
        EXPECT_EQ(goalLifecycleStatus(QLatin1String(raw)), status);
    }
    EXPECT_EQ(goalRawValue(GoalPlanStepStatus::inProgress), QStringLiteral("in_progress"));
    EXPECT_EQ(goalPlanStepStatus(QStringLiteral("in_progress")), GoalPlanStepStatus::inProgress);
    // The enumerator's spelling in the code is not accepted; the stored text has an underscore.
    EXPECT_FALSE(goalPlanStepStatus(QStringLiteral("inProgress")));
    EXPECT_FALSE(goalLifecycleStatus(QStringLiteral("usageLimited")));
    EXPECT_EQ(goalStepProgressStatus(QStringLiteral("working")), GoalStepProgressStatus::working);
    // Upper and lower case count, so a capital letter is enough for the text to be refused.
    EXPECT_FALSE(goalStepProgressStatus(QStringLiteral("Working")));
}
