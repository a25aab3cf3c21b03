// The Goals screen's rules as tables: the stage, the discussions that can be reopened, the latest
// answer, the status texts and colours, the enabled states, the run row, the execution plan's texts,
// the criteria forms and where revealing the deliverable looks.
#include "goals/GoalPlanSamples.h"
#include "goals/views/GoalScreenRules.h"

#include <QtCore/QSet>

#include <gtest/gtest.h>

using namespace GoalScreenRules;
using Step = GoalPlanStepStatus;
using Status = GoalLifecycleStatus;
using namespace Qt::StringLiterals;

namespace {

// Messages are appended in the order given, oldest first, which the search for the latest result
// depends on. Without messages the session serves the tests that look only at ids and titles.
ChatSession goalRulesSession(const QString &id, const QString &title, QList<std::pair<QString, QString>> messages = {})
{
    ChatSession session;
    session.id = id;
    session.title = title;
    for (const auto &[role, text] : messages) {
        ChatMessage message;
        message.role = role;
        message.text = text;
        session.messages.append(message);
    }
    return session;
}

// Setting approvedAt is what separates an approved plan from a draft: the bare sample plan is
// treated as a draft by both stage() and runRow().
GoalExecutionPlan goalRulesApproved(std::initializer_list<Step> steps)
{
    GoalExecutionPlan plan = sampleGoalPlan(steps);
    plan.approvedAt = platform::ReferenceDate{30};
    return plan;
}

} // namespace

// An unapproved plan gives the review stage whatever the second argument says. Otherwise that
// argument alone decides: an approved plan without a native goal leads to the new goal form, just
// as having no plan does.
TEST(GoalScreenRules, ADraftWinsOverTheNativeGoalAndTheFormShowsWithoutEither)
{
    GoalExecutionPlan draft = sampleGoalPlan({Step::pending, Step::pending});
    EXPECT_EQ(stage(draft, true), Stage::planReview);
    EXPECT_EQ(stage(draft, false), Stage::planReview);
    EXPECT_EQ(stage(goalRulesApproved({Step::pending}), true), Stage::activeGoal);
    EXPECT_EQ(stage(std::nullopt, true), Stage::activeGoal);
    EXPECT_EQ(stage(goalRulesApproved({Step::pending}), false), Stage::newGoal);
    EXPECT_EQ(stage(std::nullopt, false), Stage::newGoal);
}

// The result is the overlap of the two lists in the order of the ids. From {b, gone, a} come Beta
// and Alpha: "gone" has no session, and session "c" is left out because its id is not listed.
TEST(GoalScreenRules, ReopenableDiscussionsFollowThePlansOrderAndNeedBothASessionAndAPlan)
{
    const QList<ChatSession> sessions{goalRulesSession(u"a"_s, u"Alpha"_s), goalRulesSession(u"b"_s, u"Beta"_s),
                                      goalRulesSession(u"c"_s, u"No plan"_s)};
    auto titles = [](const QList<ChatSession> &found) {
        QStringList result;
        for (const ChatSession &session : found)
            result.append(session.title);
        return result;
    };
    EXPECT_EQ(titles(existingGoalSessions(sessions, {u"b"_s, u"gone"_s, u"a"_s})), (QStringList{u"Beta"_s, u"Alpha"_s}));
    EXPECT_TRUE(existingGoalSessions(sessions, {}).isEmpty());
    EXPECT_TRUE(existingGoalSessions(sessions, {u"gone"_s}).isEmpty());

    EXPECT_EQ(selectedSession(sessions, u"b"_s)->title, u"Beta"_s);
    // An empty id selects nothing, just like an id without a session, so callers must test the
    // result before using it.
    EXPECT_FALSE(selectedSession(sessions, QString()));
    EXPECT_FALSE(selectedSession(sessions, u"gone"_s));
}

// User messages at the end are passed over: behind "again" and "and again" the newest other
// message is the error "failed", which wins over the older answer "old". A session with only user
// messages gives no result, and neither does a missing session.
TEST(GoalScreenRules, TheLatestResultIsTheNewestAnswerOrErrorBeforeTrailingUserMessages)
{
    const auto latest = latestResult(goalRulesSession(
        u"a"_s, u"A"_s,
        {{u"assistant"_s, u"old"_s}, {u"error"_s, u"failed"_s}, {u"user"_s, u"again"_s}, {u"user"_s, u"and again"_s}}));
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->text, u"failed"_s);
    EXPECT_FALSE(latestResult(goalRulesSession(u"a"_s, u"A"_s, {{u"user"_s, u"hello"_s}})));
    EXPECT_FALSE(latestResult(std::nullopt));

    // Twelve lines are cut to the first eight, with nothing added to mark the cut. A shorter text
    // comes back unchanged.
    QStringList twelve;
    for (int line = 1; line <= 12; ++line)
        twelve.append(u"line %1"_s.arg(line));
    EXPECT_EQ(latestResultText(twelve.join(u'\n')), twelve.mid(0, 8).join(u'\n'));
    EXPECT_EQ(latestResultText(u"one\ntwo"_s), u"one\ntwo"_s);
}

// The second argument of goalStatusLabel() changes the text for the active status only. Both limit
// statuses share the colour and the symbol of blocked and differ from it in their label alone.
TEST(GoalScreenRules, StatusLabelsColoursAndSymbols)
{
    struct Case
    {
        Status status;
        QString label;
        QString continuing;
        QString color;
        QString symbol;
    };
    const QList<Case> cases{
        {Status::active, u"Waiting"_s, u"Continuing automatically"_s, u"green"_s, u"target"_s},
        {Status::paused, u"Paused"_s, u"Paused"_s, u"orange"_s, u"pause.circle.fill"_s},
        {Status::blocked, u"Blocked"_s, u"Blocked"_s, u"red"_s, u"exclamationmark.octagon.fill"_s},
        {Status::complete, u"Complete"_s, u"Complete"_s, u"blue"_s, u"checkmark.seal.fill"_s},
        {Status::usageLimited, u"Usage limited"_s, u"Usage limited"_s, u"red"_s, u"exclamationmark.octagon.fill"_s},
        {Status::budgetLimited, u"Budget limited"_s, u"Budget limited"_s, u"red"_s, u"exclamationmark.octagon.fill"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(goalRawValue(c.status).toStdString());
        EXPECT_EQ(goalStatusLabel(c.status, false), c.label);
        EXPECT_EQ(goalStatusLabel(c.status, true), c.continuing);
        EXPECT_EQ(statusColor(c.status), c.color);
        EXPECT_EQ(statusSymbol(c.status), c.symbol);
    }
    // The locale is fixed so that the thousands separator does not depend on the machine running
    // the test. Without a budget, the slash and the second figure are left out.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(tokenFigure(1234, std::nullopt, english), u"1,234 tokens"_s);
    EXPECT_EQ(tokenFigure(1234, 80000, english), u"1,234 / 80,000 tokens"_s);

    EXPECT_EQ(readinessSymbol(GoalReadinessLevel::ready), u"checkmark.seal.fill"_s);
    EXPECT_EQ(readinessColor(GoalReadinessLevel::caution), u"orange"_s);
    EXPECT_EQ(readinessSymbol(GoalReadinessLevel::blocked), u"xmark.octagon.fill"_s);
    // The blocked readiness names a model to recommend, so the offer hangs on the first argument
    // alone. The ready one below names none, and nothing is offered even when that argument is
    // true.
    const GoalRuntimeReadiness withRecommendation{GoalReadinessLevel::blocked, u"Choose a local model"_s, {},
                                                  u"Qwen3 14B"_s, false};
    EXPECT_TRUE(offersRecommendation(true, withRecommendation));
    EXPECT_FALSE(offersRecommendation(false, withRecommendation));
    EXPECT_FALSE(offersRecommendation(true, GoalRuntimeReadiness{GoalReadinessLevel::ready, {}, {}, {}, true}));
}

TEST(GoalScreenRules, EnabledStates)
{
    struct Case
    {
        const char *name;
        Flags flags;
        bool choice, refresh, generate, required, approve, run;
    };
    // The baseline has every button enabled. Each later row changes a single flag, so a false in
    // that row is the effect of that flag alone.
    const Flags ready{.canStart = true, .hasSelection = true};
    auto with = [&](auto change) {
        Flags flags = ready;
        change(flags);
        return flags;
    };
    // The flags do not simply switch everything off. A busy screen still allows choosing a session
    // and asking for the required plan, while generating a plan leaves approving and running
    // enabled. A continuous run locks only the session choice, and a missing selection stops only
    // the refresh. When starting is impossible, a draft can still be approved.
    const QList<Case> cases{
        {"ready", ready, true, true, true, true, true, true},
        {"sending", with([](Flags &f) { f.chatIsSending = true; }), false, true, false, false, false, false},
        {"busy", with([](Flags &f) { f.isBusy = true; }), true, false, false, true, false, false},
        {"generating", with([](Flags &f) { f.isGeneratingPlan = true; }), false, true, false, false, true, true},
        {"running", with([](Flags &f) { f.continuousRunEnabled = true; }), false, true, true, true, true, true},
        {"cannot start", with([](Flags &f) { f.canStart = false; }), true, true, false, false, true, false},
        {"nothing selected", with([](Flags &f) { f.hasSelection = false; }), true, false, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sessionChoiceEnabled(c.flags), c.choice);
        EXPECT_EQ(refreshEnabled(c.flags), c.refresh);
        EXPECT_EQ(generateEnabled(c.flags, u"Project"_s, u"Objective"_s), c.generate);
        EXPECT_EQ(generatePlanRequiredEnabled(c.flags), c.required);
        // No value here means the plan has no problem to report. A message, as in the last check
        // of this test, keeps approval off even when all the flags allow it.
        EXPECT_EQ(approveEnabled(c.flags, std::nullopt), c.approve);
        EXPECT_EQ(runEnabled(c.flags), c.run);
    }
    // Blank fields keep the form's button off; the expected output never does.
    EXPECT_FALSE(generateEnabled(ready, u"   "_s, u"Objective"_s));
    EXPECT_FALSE(generateEnabled(ready, u"Project"_s, u"\n\n"_s));
    EXPECT_FALSE(approveEnabled(ready, u"Describe the Goal before approval."_s));
}

// The group follows from status, plan and run together. Without an approved plan there is no group
// at all, even for an active goal. The texts and the complete button are then checked against that
// group.
TEST(GoalScreenRules, TheRunRowByStatusPlanAndRun)
{
    using Group = RunRow::Group;
    struct Case
    {
        const char *name;
        Status status;
        std::optional<GoalExecutionPlan> plan;
        bool continuous;
        bool sending;
        Group group;
        QString text; // the pill, the pause or the resume text
        bool complete;
    };
    // A plan with a step left, one with all steps complete and one with no steps. The empty plan
    // is there because "all steps are complete" is trivially true of it.
    const auto open = goalRulesApproved({Step::complete, Step::pending});
    const auto done = goalRulesApproved({Step::complete, Step::complete});
    const auto empty = goalRulesApproved({});
    // A complete status is believed only when the plan has steps and all are complete. With a step
    // left or no steps, the row offers "Repair missing output" instead. The complete button
    // appears in the opposite case, when the steps are done but the status is still active or
    // paused. For a running goal, sending changes only the text of the pill.
    const QList<Case> cases{
        {"running, sending", Status::active, open, true, true, Group::runningPill, u"Model working"_s, false},
        {"running between turns", Status::active, open, true, false, Group::runningPill, u"Continuing automatically"_s, false},
        {"active, not running", Status::active, open, false, false, Group::runAndPause, u"Pause"_s, false},
        {"paused", Status::paused, open, false, false, Group::resume, u"Resume continuously"_s, false},
        {"paused, all done", Status::paused, done, false, false, Group::resume, u"Resume continuously"_s, true},
        {"blocked", Status::blocked, open, false, false, Group::resume, u"Resume continuously"_s, false},
        {"budget limited", Status::budgetLimited, open, false, false, Group::resume, u"Resume continuously"_s, false},
        {"complete early", Status::complete, open, false, false, Group::resume, u"Repair missing output"_s, false},
        {"complete, no steps", Status::complete, empty, false, false, Group::resume, u"Repair missing output"_s, false},
        {"complete and done", Status::complete, done, false, false, Group::none, QString(), false},
        {"active, done", Status::active, done, false, false, Group::runAndPause, u"Pause"_s, true},
        {"no plan", Status::active, std::nullopt, false, false, Group::none, QString(), false},
        {"draft", Status::active, sampleGoalPlan({Step::pending}), false, false, Group::none, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RunRow row = runRow(c.status, c.plan, c.continuous, c.sending);
        EXPECT_EQ(row.group, c.group);
        // Only the text belonging to the group is compared. A row with no group falls through to
        // the pause text, which therefore has to be empty in that case.
        const QString text = row.group == Group::runningPill ? row.pillText
            : row.group == Group::resume                     ? row.resumeText
                                                             : row.pauseText;
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(row.showsComplete, c.complete);
    }
    // While the run continues, the table above reads only the pill text, so the changed wording of
    // the pause button is checked separately.
    EXPECT_EQ(runRow(Status::active, open, true, false).pauseText, u"Stop & Pause"_s);
}

// The match must ignore case and accept longer words: "failed", "Failure", "errors" and "ERROR"
// all count. An empty status line is not an error.
TEST(GoalScreenRules, TheStatusLineIsRedForFailuresAndErrorsInAnyForm)
{
    for (const QString &text : {u"The run failed."_s, u"Failure to attach"_s, u"3 errors"_s, u"ERROR"_s})
        EXPECT_TRUE(statusLineIsError(text)) << text.toStdString();
    for (const QString &text : {u"Pausing Goal..."_s, QString(), u"Plan approved. Creating the durable Goal..."_s})
        EXPECT_FALSE(statusLineIsError(text)) << text.toStdString();
}

TEST(GoalScreenRules, ExecutionPlanTexts)
{
    struct Case
    {
        const char *name;
        QList<Step> steps;
        QString kicker, title, detail, count;
        int value, total;
    };
    // The current step is not simply the first unfinished one. With blocked, in progress, pending,
    // the header shows step 2, so a step in progress wins over an earlier blocked one. With
    // complete, blocked, pending, the blocked step is current, ahead of the pending one. Only
    // complete steps count towards the progress, which gives 1 of 3 there.
    const QList<Case> cases{
        {"all complete", {Step::complete, Step::complete, Step::complete}, u"Plan complete"_s,
         u"All approved steps are complete"_s, QString(), u"3 / 3 complete"_s, 3, 3},
        {"blocked is current", {Step::complete, Step::blocked, Step::pending}, u"Step 2 of 3"_s, u"Step 2"_s,
         u"Outcome 2"_s, u"1 / 3 complete"_s, 1, 3},
        {"in progress after blocked", {Step::blocked, Step::inProgress, Step::pending}, u"Step 2 of 3"_s, u"Step 2"_s,
         u"Outcome 2"_s, u"0 / 3 complete"_s, 0, 3},
        {"no steps", {}, u"Plan complete"_s, u"All approved steps are complete"_s, QString(), u"0 / 0 complete"_s, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GoalExecutionPlan plan = sampleGoalPlan({});
        // The samples are numbered from 1, which is where the expected "Step 2" and "Outcome 2"
        // come from.
        for (int i = 0; i < c.steps.size(); ++i)
            plan.steps.append(sampleGoalStep(i + 1, c.steps.at(i)));
        const ExecutionHeader header = executionHeader(plan);
        EXPECT_EQ(header.kicker, c.kicker);
        EXPECT_EQ(header.title, c.title);
        EXPECT_EQ(header.detail, c.detail);
        EXPECT_EQ(header.count, c.count);
        EXPECT_EQ(header.progressValue, c.value);
        EXPECT_EQ(header.progressTotal, c.total);
    }
    // The index starts at zero and is shown plus one. The title is not trimmed: the space after
    // "1." and the two leading spaces make three.
    EXPECT_EQ(executionStepTitle(0, u"  Spaced"_s), u"1.   Spaced"_s);
    // Only the first two pieces of evidence are shown, and nothing hints at the third.
    EXPECT_EQ(executionEvidence({u"a"_s, u"b"_s, u"c"_s}), u"a · b"_s);
    EXPECT_EQ(executionEvidence({}), QString());
    // Zero turns gives an empty text instead of "0 turns", and one turn takes the singular.
    EXPECT_EQ(executionTurns(0), QString());
    EXPECT_EQ(executionTurns(1), u"1 turn"_s);
    EXPECT_EQ(executionTurns(2), u"2 turns"_s);
    EXPECT_EQ(stepStatusColor(Step::pending), u"muted"_s);
    EXPECT_EQ(stepStatusSymbol(Step::inProgress), u"arrow.right.circle.fill"_s);
    EXPECT_EQ(stepStatusColor(Step::blocked), u"red"_s);

    using Kind = GoalOutputVerification::Kind;
    // An output that is not a local path gets no badge text, which keeps it apart from a local
    // file that is missing.
    EXPECT_EQ(outputBadge(Kind::notLocal).text, QString());
    EXPECT_EQ(outputBadge(Kind::present).text, u"On disk"_s);
    EXPECT_EQ(outputBadge(Kind::missing).text, u"Missing"_s);
    EXPECT_EQ(outputBadge(Kind::empty).color, u"orange"_s);
}

TEST(GoalScreenRules, CriteriaAreStoredCleanedAndShownInTheirCanonicalForm)
{
    // Each line is one criterion: "  second word  " is trimmed, and the blank line between the two
    // is dropped instead of being stored as an empty entry.
    EXPECT_EQ(outputCriteriaFromText(u"word\n\n  second word  \n"_s), (QStringList{u"word"_s, u"second word"_s}));
    // Pasted text may break its lines with CR LF, a lone CR or the Unicode line separator U+2028.
    // Each of them ends a criterion.
    EXPECT_EQ(outputCriteriaFromText(u"a\r\nb\rc\u2028d"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_TRUE(outputCriteriaFromText(u"\n  \n\n"_s).isEmpty());
    EXPECT_EQ(outputCriteriaText({u"word"_s, u"second word"_s}), u"word\nsecond word"_s);
    // A step's criteria share a single line, so the bar separates them. The blank piece between
    // two bars is dropped, as blank lines are for the output.
    EXPECT_EQ(stepCriteriaFromText(u"first phrase |  | second phrase "_s),
              (QStringList{u"first phrase"_s, u"second phrase"_s}));
    // Writing the list back puts one space on each side of the bar, whatever spacing was typed.
    // This is the form a field takes once it is left.
    EXPECT_EQ(stepCriteriaText({u"first phrase"_s, u"second phrase"_s}), u"first phrase | second phrase"_s);
}

TEST(GoalScreenRules, RevealFindsTheOutputAsTheCheckDoesAndNeverOpensWhatItFinds)
{
    // A small file system: folders and files by path.
    const QSet<QString> folders{u"/out"_s, u"/out/site"_s, u"/out/empty"_s, u"/out/Game.app"_s, u"/"_s};
    const QSet<QString> files{u"/out/site/index.html"_s, u"/out/report.pdf"_s};
    // The first function answers whether anything exists at a path, the second whether it is a
    // folder. Both hold the sets by reference, so the sets must live as long as this object.
    const RevealFileSystem fileSystem{[&](const QString &path) { return folders.contains(path) || files.contains(path); },
                                      [&](const QString &path) { return folders.contains(path); }};
    const QString found = u"Opened the Goal output in Finder."_s;
    const QString parent = u"The final output is not present yet. Opened its destination folder."_s;
    struct Case
    {
        const char *name;
        QString location;
        // An empty command means that nothing is started, and only the status is left to tell the
        // user.
        QStringList finder;  // the Mac's command
        QStringList xdgOpen; // Linux's
        QString status;
    };
    // With -R the Finder selects an item without opening it, so it can be given a file or an app
    // bundle directly. The Linux command opens whatever it is given, so for /out/report.pdf it
    // gets the folder /out. The location is first stripped of blanks, backticks, quotes and a file
    // URL prefix.
    const QList<Case> cases{
        {"a folder with files", u"/out/site"_s, {u"open"_s, u"-R"_s, u"/out/site"_s}, {u"open"_s, u"/out/site"_s}, found},
        {"an empty folder", u" /out/empty \n"_s, {u"open"_s, u"-R"_s, u"/out/empty"_s}, {u"open"_s, u"/out/empty"_s}, found},
        {"a file", u"/out/report.pdf"_s, {u"open"_s, u"-R"_s, u"/out/report.pdf"_s}, {u"open"_s, u"/out"_s}, found},
        {"a missing file in a folder", u"/out/site/game.html"_s, {u"open"_s, u"-R"_s, u"/out/site"_s},
         {u"open"_s, u"/out/site"_s}, parent},
        {"no folder either", u"/nowhere/game.html"_s, {}, {}, u"Output location not found yet: /nowhere/game.html"_s},
        {"backticked", u"`/out/site`"_s, {u"open"_s, u"-R"_s, u"/out/site"_s}, {u"open"_s, u"/out/site"_s}, found},
        {"quoted file URL", u"\"file:///out/report.pdf\""_s, {u"open"_s, u"-R"_s, u"/out/report.pdf"_s},
         {u"open"_s, u"/out"_s}, found},
        {"an app bundle", u"/out/Game.app"_s, {u"open"_s, u"-R"_s, u"/out/Game.app"_s}, {u"open"_s, u"/out/Game.app"_s},
         found},
        {"a file where the folder should be", u"/out/report.pdf/final.pdf"_s, {}, {},
         u"Output location not found yet: /out/report.pdf/final.pdf"_s},
        {"not a local path", u"report.pdf"_s, {}, {}, u"Output location not found yet: report.pdf"_s},
        {"blank", u"   "_s, {}, {}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument becomes the first word of the command. Both platforms get the same
        // word here, so the Linux column starts with "open" too.
        const RevealPlan mac = revealGoalOutput(c.location, u"open"_s, RevealPlatform::finder, fileSystem);
        EXPECT_EQ(mac.command, c.finder);
        EXPECT_EQ(mac.status, c.status);
        const RevealPlan elsewhere = revealGoalOutput(c.location, u"open"_s, RevealPlatform::xdgOpen, fileSystem);
        EXPECT_EQ(elsewhere.command, c.xdgOpen);
        // Only the success message names the file manager, so it is the one status that differs
        // between the platforms.
        EXPECT_EQ(elsewhere.status, c.status == found ? u"Opened the Goal output in the file manager."_s : c.status);
    }
}
