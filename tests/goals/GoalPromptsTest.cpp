/*
 * Checks the texts exchanged with the model around a goal: the planning prompt and the work prompt
 * going out, the plan and progress replies coming back, and the failure messages that end a run.
 * Whole prompts are compared with stored fixture files, while narrower cases look for one fragment
 * inside the prompt. Work prompts start from a sample plan overlaid with fixed wording; parser
 * cases feed raw replies and compare the resulting values. Where an output location starts with a
 * tilde, a TemporaryHome must exist before the prompt is built, because the prompt reports what it
 * finds on disk.
 */
#include "GoalPlanSamples.h"

#include "goals/GoalPlanParser.h"
#include "goals/GoalPlanPrompt.h"
#include "goals/GoalProgressParser.h"
#include "goals/GoalSessionMaintenance.h"
#include "goals/GoalWorkPrompt.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

using Status = GoalPlanStepStatus;

namespace {

// The directory macro is joined to its neighbour at compile time, so it must expand to a string
// literal. A file that cannot be opened records a failure naming it and yields an empty string, so
// the caller's comparison still runs.
QString goalFixture(const char *name)
{
    QFile file(QStringLiteral(QUILLMERE_TEST_FIXTURES_DIR "/goals/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// The number of statuses decides the number of steps, and the wording is assigned by index. The
// tables hold three entries, so pass at most three statuses: {complete, complete} gives "Write the
// page" and "Verify the page".
GoalExecutionPlan timerPlan(const QString &location, std::initializer_list<Status> statuses)
{
    GoalExecutionPlan plan = sampleGoalPlan(statuses, location);
    plan.objective = QStringLiteral("Build a timer page");
    plan.output.completionCriteria = {QStringLiteral("The timer counts down")};
    const QStringList titles{QStringLiteral("Write the page"), QStringLiteral("Verify the page"), QStringLiteral("Hand over")};
    const QStringList outcomes{QStringLiteral("timer.html exists"), QStringLiteral("Checks pass"),
                               QStringLiteral("Instructions written")};
    for (qsizetype index = 0; index < plan.steps.size(); ++index) {
        plan.steps[index].title = titles[index];
        plan.steps[index].outcome = outcomes[index];
    }
    return plan;
}

// Deliberately untidy: padded strings, blank criteria, and a first step whose criterion is a bare
// string where the second has a list. The raw pieces are joined without line breaks between them.
const QString planReply = QStringLiteral(R"({"output":{"type":" Web page ","format":"HTML","location":"/Users/me/timer.html",)"
                                         R"("launch":"Open it","completionCriteria":["It counts"," ",""]},)"
                                         R"("steps":[{"title":" Write ","outcome":"File","completionCriteria":"  Exists  "},)"
                                         R"({"title":"Verify","outcome":"Checked","completionCriteria":["Test passes"]}]})");

} // namespace

TEST(GoalPlanPrompt, matchesTheFixtureByteForByte)
{
    EXPECT_EQ(GoalPlanPrompt::make(QStringLiteral("\n\n  Build a timer page \n\n"), QStringLiteral("  \n ")),
              goalFixture("plan-prompt-blank-hint.txt"));
    // Quotes and braces inside the goal must come through unescaped, while the hint loses its
    // outer spaces. The expected fragment also fixes the headings and the blank lines between the
    // sections.
    const QString withHint = GoalPlanPrompt::make(QStringLiteral("Goal \"quoted\" {x}"), QStringLiteral(" A zip file "));
    EXPECT_TRUE(withHint.contains(QStringLiteral("Goal:\nGoal \"quoted\" {x}\n\nUser output preference:\nA zip file\n\n")));
}

TEST(GoalWorkPrompt, matchesTheFixturesByteForByte)
{
    // The second step is the one in progress, so the extra criteria and the blank summary below
    // are set on index 1.
    GoalExecutionPlan first = timerPlan(QStringLiteral("output/timer.html"), {Status::complete, Status::inProgress, Status::pending});
    first.output.completionCriteria.append(QStringLiteral("It has a reset button"));
    first.steps[1].completionCriteria = {QStringLiteral("A smoke test runs"), QStringLiteral("The reset works")};
    first.steps[1].summary = QStringLiteral("   ");
    EXPECT_EQ(GoalWorkPrompt::make(first, true), goalFixture("work-prompt-first-turn.txt"));

    // Must come before the prompt is made: the tilde in the location resolves to this directory,
    // and the file written here is what lets the host check find the output.
    TemporaryHome home;
    home.write(QStringLiteral("timer.html"), "<html></html>");
    const GoalExecutionPlan finished = timerPlan(QStringLiteral("~/timer.html"), {Status::complete, Status::complete});
    // The temporary home's path is not known in advance, so the fixture carries a placeholder that
    // is filled in before comparing.
    EXPECT_EQ(GoalWorkPrompt::make(finished, false),
              goalFixture("work-prompt-final-verification.txt").replace(QStringLiteral("@HOME@"), home.path()));
}

TEST(GoalWorkPrompt, showsTheCheckpointAndEvidenceOfTheCurrentStep)
{
    TemporaryHome home;
    // A blocked step still counts as the current one, ahead of the pending step after it. Nothing
    // is written to the home, so the host check has to report the output as absent.
    GoalExecutionPlan plan = timerPlan(QStringLiteral("~/missing.html"), {Status::blocked, Status::pending});
    plan.steps[0].summary = QStringLiteral("  Wrote half  \n");
    plan.steps[0].evidence = {QStringLiteral("index.html"), QStringLiteral("npm test")};
    const QString prompt = GoalWorkPrompt::make(plan, true);
    EXPECT_TRUE(prompt.contains(QStringLiteral("1. [blocked] Write the page \u2014 timer.html exists\n2. [pending]")));
    // The summary is trimmed to "Wrote half" and each evidence entry becomes a dash line. The
    // tilde path appears expanded, so the model is given the full location.
    EXPECT_TRUE(prompt.contains(QStringLiteral("Previous checkpoint for this step:\nWrote half\n- index.html\n- npm test\n\n"
                                               "Quillmere host filesystem check: The expected output does not exist on disk at ")
                                + home.path() + QStringLiteral("/missing.html. You must create")));
}

TEST(GoalPlanParser, readsThePlanLeniently)
{
    const auto parse = [](const QString &reply) {
        return GoalPlanParser::parse(reply, QStringLiteral("session-1"), QStringLiteral("\n Objective \n"), countingGoalClock());
    };
    const std::optional<GoalExecutionPlan> plan = parse(planReply);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->sessionID, QStringLiteral("session-1"));
    EXPECT_EQ(plan->objective, QStringLiteral("Objective"));
    // Outer spaces go and blank criteria are dropped: "It counts", " " and "" leave a single
    // entry.
    EXPECT_EQ(plan->output, (GoalOutputContract{QStringLiteral("Web page"), QStringLiteral("HTML"),
                                                QStringLiteral("/Users/me/timer.html"), QStringLiteral("Open it"),
                                                {QStringLiteral("It counts")}}));
    ASSERT_EQ(plan->steps.size(), 2);
    // The bare string "  Exists  " becomes a one-entry list. Ids are not in the reply; they are
    // numbered from 1 by position. Fields not named here must keep their defaults.
    EXPECT_EQ(plan->steps[0], (GoalPlanStep{.id = QStringLiteral("step-1"), .title = QStringLiteral("Write"),
                                            .outcome = QStringLiteral("File"), .completionCriteria = {QStringLiteral("Exists")}}));
    EXPECT_EQ(plan->steps[1].id, QStringLiteral("step-2"));
    // The counting clock makes the times predictable: the creation time takes the reading 1000 and
    // the update time the next one, 1001.
    EXPECT_EQ(plan->createdAt, platform::ReferenceDate{1000});
    EXPECT_EQ(plan->updatedAt, platform::ReferenceDate{1001});
    EXPECT_EQ(plan->version, 1);
    EXPECT_FALSE(plan->approvedAt || plan->nativeGoalID || plan->lastCheckpointMessageID);

    // Prose and a markdown fence around the object change nothing.
    EXPECT_EQ(parse(QStringLiteral("Here is the plan:\n```json\n") + planReply + QStringLiteral("\n```\nGood luck.")), plan);
    // The contract may stand at the top level.
    const QString topLevel = QStringLiteral(R"({"type":" Web page ","format":"HTML","location":"/Users/me/timer.html",)"
                                            R"("launch":"Open it","completionCriteria":["It counts"],"steps":[]})");
    // Only the contract is compared, since this reply has an empty steps array, which still yields
    // a plan.
    EXPECT_EQ(parse(topLevel)->output, plan->output);
}

TEST(GoalPlanParser, refusesOrEmptiesWhatItCannotUse)
{
    const auto parse = [](const QString &reply) {
        return GoalPlanParser::parse(reply, QStringLiteral("s"), QStringLiteral("o"));
    };
    // The third reply is the valid one with braces in the prose ahead of it, and that alone spoils
    // it. Steps must be present and an array, and a single entry that is not an object refuses the
    // whole plan.
    for (const QString &reply : {QStringLiteral("no plan here"), QStringLiteral("} backwards {"),
                                 QStringLiteral("Plan {draft}: ") + planReply, QStringLiteral("{\"output\":{}}"),
                                 QStringLiteral("{\"steps\":[{\"title\":\"a\"},\"b\"]}"), QStringLiteral("{\"steps\":{}}")})
        EXPECT_FALSE(parse(reply)) << reply.toStdString();

    // Ten valid steps show that a long plan is cut to the first eight rather than refused. The
    // comma goes in front of each step but the first, which keeps the array valid JSON.
    QString tenSteps = QStringLiteral("{\"steps\":[");
    for (int number = 1; number <= 10; ++number)
        tenSteps += QStringLiteral("%1{\"title\":\"T%2\",\"outcome\":\"O\",\"completionCriteria\":[\"C\"]}")
                        .arg(number > 1 ? QStringLiteral(",") : QString())
                        .arg(number);
    tenSteps += QStringLiteral("]}");
    const std::optional<GoalExecutionPlan> eight = parse(tenSteps);
    ASSERT_TRUE(eight);
    ASSERT_EQ(eight->steps.size(), 8);
    EXPECT_EQ(eight->steps.last().id, QStringLiteral("step-8"));

    // One entry that is not a string empties the whole list, so "one" is lost beside the number 2.
    // Unlike a bad step, bad criteria do not refuse the plan.
    const std::pair<const char *, QStringList> criteria[] = {
        {R"("completionCriteria":"  one  ")", {QStringLiteral("one")}},
        {R"("completionCriteria":["  ",""])", {}},
        {R"("completionCriteria":["one",2])", {}},
        {R"("completionCriteria":3)", {}},
    };
    for (const auto &[member, expected] : criteria) {
        const QString reply = QStringLiteral("{\"steps\":[{\"title\":7,\"outcome\":\"O\",%1}]}").arg(QLatin1String(member));
        const std::optional<GoalExecutionPlan> plan = parse(reply);
        ASSERT_TRUE(plan) << member;
        EXPECT_EQ(plan->steps[0].completionCriteria, expected) << member;
        EXPECT_EQ(plan->steps[0].title, QString()) << member;
    }
    // The numeric title is read as an empty one and the plan is still returned; it is the approval
    // check that then objects. The other fields are filled in, so the title is the one thing left
    // to complain about.
    GoalExecutionPlan numericTitle = *parse(QStringLiteral(
        R"({"output":{"type":"t","format":"f","location":"/l","launch":"o","completionCriteria":["c"]},)"
        R"("steps":[{"title":5,"outcome":"O","completionCriteria":["C"]},{"title":"T","outcome":"O","completionCriteria":["C"]}]})"));
    EXPECT_EQ(numericTitle.approvalIssue(), QStringLiteral("Complete the outcome and definition of done for every step."));
}

TEST(GoalProgressParser, takesTheLastBlockOut)
{
    const QString block = QStringLiteral(
        "<quillmere_progress>\n{\"status\":\"complete\",\"summary\":\"s2\",\"evidence\":[\"e\"],\"blockerKey\":null}\n"
        "</quillmere_progress>");
    const QString first = QStringLiteral(
        "<quillmere_progress>{\"status\":\"working\",\"summary\":\"s1\",\"evidence\":[]}</quillmere_progress>");
    // An empty report means nothing usable was found; cleaned is the reply text that remains after
    // parsing.
    struct Case
    {
        const char *name;
        QString reply;
        std::optional<GoalStepProgressReport> report;
        QString cleaned;
    };
    // Only the last block is cut out, so an earlier one stays in the text. A dangling opening tag
    // at the end prevents falling back to the complete block before it. A closed block with
    // unusable content is removed all the same but gives no report. Tag names are case-sensitive.
    const Case cases[] = {
        {"two blocks", QStringLiteral("Intro ") + first + QStringLiteral(" middle\n") + block + QStringLiteral("\n"),
         GoalStepProgressReport{GoalStepProgressStatus::complete, QStringLiteral("s2"), {QStringLiteral("e")}, std::nullopt},
         QStringLiteral("Intro ") + first + QStringLiteral(" middle")},
        {"an opening tag alone at the end", QStringLiteral(" Text ") + first + QStringLiteral(" <quillmere_progress> "),
         std::nullopt, QStringLiteral("Text ") + first + QStringLiteral(" <quillmere_progress>")},
        {"no evidence",
         QStringLiteral("Done.\n<quillmere_progress>{\"status\":\"complete\",\"summary\":\"s\"}</quillmere_progress>"),
         std::nullopt, QStringLiteral("Done.")},
        {"a status outside the table",
         QStringLiteral("<quillmere_progress>{\"status\":\"done\",\"summary\":\"s\",\"evidence\":[]}</quillmere_progress> Bye"),
         std::nullopt, QStringLiteral("Bye")},
        {"a key in the block",
         QStringLiteral("<quillmere_progress>{\"status\":\"blocked\",\"summary\":\"s\",\"evidence\":[],\"blockerKey\":\"k\"}"
                        "</quillmere_progress>"),
         GoalStepProgressReport{GoalStepProgressStatus::blocked, QStringLiteral("s"), {}, QStringLiteral("k")}, QString()},
        {"tags in another case", QStringLiteral("<Quillmere_Progress>{}</Quillmere_Progress>"), std::nullopt,
         QStringLiteral("<Quillmere_Progress>{}</Quillmere_Progress>")},
    };
    for (const Case &testCase : cases) {
        const GoalProgressParser::Result result = GoalProgressParser::parse(testCase.reply);
        EXPECT_EQ(result.report, testCase.report) << testCase.name;
        EXPECT_EQ(result.cleanedText, testCase.cleaned) << testCase.name;
    }
}

TEST(GoalSessionMaintenance, classifiesFailureTexts)
{
    // The flags are the expected timeout and overflow verdicts. Case is ignored. Mentioning the
    // context length is not enough without "exceeded", and "Deadline Exceeded" counts as a timeout
    // without also counting as an overflow.
    const std::tuple<const char *, bool, bool> cases[] = {
        {"The agent REQUEST TIMED OUT after 840 s", true, false},
        {"Run timed out before the model answered", true, false},
        {"grpc: Deadline Exceeded", true, false},
        {"Context length of 8192 tokens exceeded", false, true},
        {"The context length is 8192 tokens", false, false},
        {"Context overflow in session", false, true},
        {"Prompt too large for the model", false, true},
        {"Connection refused", false, false},
    };
    for (const auto &[text, timeout, overflow] : cases) {
        EXPECT_EQ(GoalSessionMaintenance::isTimeoutMessage(QString::fromLatin1(text)), timeout) << text;
        EXPECT_EQ(GoalSessionMaintenance::isContextOverflowMessage(QString::fromLatin1(text)), overflow) << text;
    }
}
