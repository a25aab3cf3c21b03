// The Goals screen's model over the goal model on the fake goal controller and a state object: the
// appear sequence, the refresh when a send ends, the model picker, the plan review's bindings and
// step limits, Discard, and Reveal through a recording opener.
#include "goals/GoalCenterFixture.h"
#include "goals/views/GoalCenterScreenModel.h"
#include "platform/ToolPaths.h"
#include "shell/InstallerViewModel.h"
#include "shell/StartupProbes.h"
#include "support/FakeToolFolder.h"

#include <QtCore/QDir>
#include <QtCore/QThreadPool>
#include <QtTest/QAbstractItemModelTester>

using namespace Qt::StringLiterals;

namespace {

// Puts the screen model over a real state object and the fixture's goal model, and counts the
// refreshes and model applies it asks for. The screen is declared after the state, so it is
// destroyed first, while the models it was handed still exist.
class GoalCenterScreen : public GoalCenterTest
{
protected:
    GoalCenterScreen()
    {
        // Must come before the state object is made, so that whatever it restores comes from an
        // empty in-memory store and not from the user's settings.
        platform::Preferences::replaceStandardForTesting(platform::Preferences::makeInMemory());
        state = std::make_unique<InstallerViewModel>(QStringList{u"Quillmere"_s});
        state->ensureRecordsRestored();
        // Both services point at a port on the local machine, so a fetch started by a test does
        // not go out to the network. The catalog keeps its existing cache path.
        state->localModels()->replaceLocalModelCatalogService(std::make_shared<LocalModelCatalogService>(
            LocalModelCatalogService::TrustedOrigin{u"http"_s, u"127.0.0.1"_s, 1},
            state->localModels()->localModelCatalogService().cachePath()));
        state->models()->replaceOpenRouterService(std::make_shared<OpenRouterService>(QUrl(u"http://127.0.0.1:1"_s)));
        // The first two actions only count their calls, so a test sees that the screen asked
        // without the real work running; the third is left empty.
        screen.setActions({[this] { ++snapshotRefreshes; }, [this] { ++modelApplies; }, {}});
    }
    ~GoalCenterScreen() override
    {
        // The body of a destructor runs before the members go, so work still queued in either pool
        // ends while the state and the screen exist.
        StartupProbes::pool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
    }

    // The screen over the goal model, with these discussions stored.
    void showWith(const QList<std::pair<QString, QString>> &sessions)
    {
        // Replaces the whole list of discussions, so a test can call this again to make one appear
        // or vanish.
        QList<ChatSession> stored;
        for (const auto &[id, title] : sessions) {
            ChatSession session;
            session.id = id;
            session.title = title;
            stored.append(session);
        }
        state->chat()->setChatSessions(stored);
        screen.setState(state->goals());
        screen.setChat(state->chat());
        screen.setModels(state->models());
        screen.setLocalModels(state->localModels());
        screen.setGoal(&model());
    }
    // A draft of discussion `id` with `steps` pending steps, stored and selected.
    void selectDraft(const QString &id, int steps)
    {
        GoalExecutionPlan plan = sampleGoalPlan({});
        plan.sessionID = id;
        // Numbers start at 1, which gives the step ids the tests use: with two steps, step-1 is at
        // index 0 and step-2 at index 1.
        for (int number = 1; number <= steps; ++number)
            plan.steps.append(sampleGoalStep(number));
        // The plan is stored and the discussion listed before the selection, which loads the plan
        // from the store.
        store(plan);
        showWith({{id, u"Coastal Speed Level"_s}});
        select(id, u"Coastal Speed Level"_s);
        ASSERT_TRUE(model().plan());
    }
    // Counts since the start of the test, including reads caused by selecting a discussion, so
    // tests compare it with an earlier value.
    int statusReads() const { return int(actions().count(u"status"_s)); }

    std::unique_ptr<InstallerViewModel> state;
    GoalCenterScreenModel screen;
    int snapshotRefreshes = 0;
    int modelApplies = 0;
};

} // namespace

TEST_F(GoalCenterScreen, AppearingRestoresOnlyASelectionWhoseDiscussionAndPlanStillExist)
{
    struct Case
    {
        const char *name;
        QString selected;
        bool sessionExists;
        bool planStored;
        bool restored;
    };
    // The flags describe what exists when the screen appears. Only the last row has both the
    // discussion and its plan, and only that one is restored.
    const QList<Case> cases{
        {"nothing selected", QString(), false, false, false},
        {"a deleted discussion", u"s1"_s, false, true, false},
        {"a missing plan", u"s1"_s, true, false, false},
        {"a discussion with its plan", u"s1"_s, true, true, true},
    };
    showWith({});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case selected; the first row relies on an empty selection.
        model().beginNewGoal();
        GoalPlanStore::remove(u"s1"_s, *preferences);
        GoalExecutionPlan plan = sampleGoalPlan({Step::pending, Step::pending});
        plan.sessionID = u"s1"_s;
        // Stored even for the rows without a plan, so the selection is made on a complete goal.
        // The plan is taken away afterwards, and the screen has to notice that on appearing.
        store(plan);
        state->chat()->setChatSessions({});
        // Selected under an outdated name, so the restored title can only have come from the
        // stored discussion.
        if (!c.selected.isEmpty())
            select(c.selected, u"Old name"_s);
        if (!c.planStored)
            GoalPlanStore::remove(u"s1"_s, *preferences);
        showWith(c.sessionExists ? QList<std::pair<QString, QString>>{{u"s1"_s, u"Coastal Speed Level"_s}}
                                 : QList<std::pair<QString, QString>>{});
        // Selecting may still be talking to the controller. Without this wait a late request would
        // be counted as one made by appearing.
        ASSERT_TRUE(MainThreadWait::until([&] { return !model().isBusy(); }));
        const qsizetype asked = requests().size();
        const int refreshes = snapshotRefreshes;

        screen.shown();
        if (c.restored) {
            // Restoring finishes later, so the test waits until the old name has given way to the
            // discussion's title. The other rows are checked straight after the call.
            ASSERT_TRUE(MainThreadWait::until(
                [&] { return model().projectName() == u"Coastal Speed Level"_s && !model().isBusy(); }));
        }
        // Appearing asks for exactly one snapshot refresh, whether or not a selection is restored.
        EXPECT_EQ(snapshotRefreshes, refreshes + 1);
        if (c.restored) {
            EXPECT_EQ(model().selectedChatSessionID(), u"s1"_s);
            EXPECT_EQ(model().projectName(), u"Coastal Speed Level"_s); // the discussion's own title
            EXPECT_TRUE(model().plan());
            EXPECT_EQ(screen.stage(), u"planReview"_s);
        } else {
            // beginNewGoal: the selection cleared and nothing asked of the controller.
            EXPECT_EQ(model().selectedChatSessionID(), QString());
            EXPECT_EQ(model().statusMessage(), GoalCenterModel::welcomeMessage);
            EXPECT_EQ(requests().size(), asked);
            EXPECT_EQ(screen.stage(), u"newGoal"_s);
        }
    }
}

TEST_F(GoalCenterScreen, OnlyTheEndOfASendReadsTheGoalAgainOnce)
{
    selectDraft(u"s1"_s, 2);
    // Lets the reads caused by the selection finish, so they are part of the starting count.
    ASSERT_TRUE(MainThreadWait::until([&] { return !model().isBusy(); }));
    const int before = statusReads();
    // The state object announces every assignment, the unchanged ones too.
    for (const bool sending : {true, true, false, false, true})
        state->chat()->setChatIsSending(sending);
    ASSERT_TRUE(MainThreadWait::until([&] { return statusReads() == before + 1 && !model().isBusy(); }));
    // The wait above ends at the first extra read. Draining the pool and the event queue gives a
    // second, unwanted one time to show up before the count is checked again.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(statusReads(), before + 1);
}

TEST_F(GoalCenterScreen, OnlyThePickAppliesAModel)
{
    showWith({});
    // What a finished switch, an LM Studio setup or a failed switch's restore assigns.
    state->models()->setSelectedChatModel(u"openrouter/openai/gpt-5.4-mini"_s);
    state->models()->setSelectedChatModel(u"openrouter/openai/gpt-5.4-mini"_s);
    EXPECT_EQ(modelApplies, 0);
    // Row 0 has to exist before it is chosen and its id is read.
    ASSERT_GT(screen.modelChoices()->rowCount(), 0);
    screen.chooseModel(0);
    EXPECT_EQ(modelApplies, 1);
    EXPECT_EQ(state->models()->selectedChatModel(), screen.modelChoices()->idAt(0));
}

TEST_F(GoalCenterScreen, TheBindingsWriteTheDraftAsTheReviewTypesIt)
{
    selectDraft(u"s1"_s, 2);
    // Reads the plan anew on each call, since a write may replace the one seen before.
    const auto output = [this] { return model().plan()->output; };

    // The text splits into four lines; the two blank ones are dropped and the others trimmed,
    // leaving "word" and "second word". Reading the binding joins them with line breaks, so it
    // returns the tidied text and not what was typed.
    screen.writeOutputCriteriaBinding(u"word\n\n  second word  \n"_s);
    EXPECT_EQ(output().completionCriteria, (QStringList{u"word"_s, u"second word"_s}));
    EXPECT_EQ(screen.outputCriteriaBinding(), u"word\nsecond word"_s);
    // Blank lines alone leave no criteria, and an output without criteria cannot be approved.
    screen.writeOutputCriteriaBinding(u"\n   \n"_s);
    EXPECT_TRUE(output().completionCriteria.isEmpty());
    EXPECT_EQ(screen.approvalIssue(), u"Complete every expected output field before approval."_s);
    EXPECT_FALSE(screen.approveEnabled());

    // Single-line fields are not trimmed: the spaces around the location and before the title come
    // back as typed.
    screen.writePlanOutputBinding(u"location"_s, u" ~/out/game "_s);
    EXPECT_EQ(screen.planOutputBinding(u"location"_s), u" ~/out/game "_s);
    screen.writePlanStepTextBinding(u"step-1"_s, u"title"_s, u"   Lead"_s);
    EXPECT_EQ(screen.planStepTextBinding(u"step-1"_s, u"title"_s), u"   Lead"_s);
    // Step criteria share one line, parted by bars. The middle part holds only spaces and is
    // dropped, which leaves two phrases.
    screen.writePlanStepCriteriaBinding(u"step-2"_s, u"first phrase |  | second phrase "_s);
    EXPECT_EQ(model().plan()->steps.at(1).completionCriteria, (QStringList{u"first phrase"_s, u"second phrase"_s}));
    EXPECT_EQ(screen.planStepCriteriaBinding(u"step-2"_s), u"first phrase | second phrase"_s);
    EXPECT_TRUE(stored(u"s1"_s)->steps.at(0).title == u"   Lead"_s); // saved at once

    // A copy, so the comparison below is with the values from before the two writes. An unknown
    // step id or field name must change nothing.
    const GoalExecutionPlan before = *model().plan();
    screen.writePlanStepTextBinding(u"no-such-step"_s, u"title"_s, u"x"_s);
    screen.writePlanOutputBinding(u"nonsense"_s, u"x"_s);
    EXPECT_EQ(model().plan()->steps, before.steps);
    EXPECT_EQ(model().plan()->output, before.output);
}

TEST_F(GoalCenterScreen, AnEditAfterApprovalIsDropped)
{
    GoalExecutionPlan plan = approvedPlan(u"s1"_s);
    store(plan);
    showWith({{u"s1"_s, u"Coastal"_s}});
    select(u"s1"_s);
    ASSERT_TRUE(model().plan() && model().plan()->approvedAt);
    const GoalExecutionPlan before = *model().plan();
    // Uses the id of a step that exists, so the edit is dropped because the plan is approved and
    // not because the step is unknown.
    screen.writePlanStepTextBinding(before.steps.at(0).id, u"title"_s, u"Changed"_s);
    screen.writeOutputCriteriaBinding(u"other"_s);
    // Discard is for drafts only: on an approved plan it leaves everything in place, as the
    // comparison of the whole plan shows.
    screen.discardDraft();
    EXPECT_EQ(*model().plan(), before);
}

TEST_F(GoalCenterScreen, StepButtonsStopAtTheLimitsAndDiscardAsksNothing)
{
    selectDraft(u"s1"_s, 2);
    GoalDraftStepListModel *rows = screen.draftSteps();
    // Watches the list through all the changes below and aborts the test if its signals and its
    // rows stop agreeing.
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto role = [rows](int row, int role) { return rows->data(rows->index(row), role).toBool(); };
    using R = GoalDraftStepListModel;
    ASSERT_EQ(rows->rowCount(), 2);
    // The first row cannot go up and the last cannot go down. With two steps the plan is at its
    // minimum, so removal is off.
    EXPECT_FALSE(role(0, R::CanMoveUpRole));
    EXPECT_TRUE(role(0, R::CanMoveDownRole));
    EXPECT_TRUE(role(1, R::CanMoveUpRole));
    EXPECT_FALSE(role(1, R::CanMoveDownRole));
    EXPECT_FALSE(role(0, R::CanRemoveRole));
    EXPECT_TRUE(screen.addStepEnabled());

    // A move keeps the fields with the step; only the order and the numbers change.
    screen.moveStep(u"step-1"_s, 1);
    EXPECT_EQ(rows->data(rows->index(0), R::StepIDRole).toString(), u"step-2"_s);
    EXPECT_EQ(rows->data(rows->index(1), R::TitleRole).toString(), u"Step 1"_s);
    EXPECT_EQ(rows->data(rows->index(1), R::NumberRole).toInt(), 2);

    // Six additions take the list from two rows to eight, the upper limit, where adding is off and
    // removing is allowed.
    while (rows->rowCount() < 8)
        screen.addStep();
    EXPECT_FALSE(screen.addStepEnabled());
    EXPECT_EQ(screen.stepCountText(), u"8 steps"_s);
    EXPECT_TRUE(role(7, R::CanRemoveRole));
    EXPECT_EQ(rows->data(rows->index(7), R::TitleRole).toString(), u"New step"_s);
    screen.addStep(); // refused at eight
    EXPECT_EQ(rows->rowCount(), 8);

    // One call is enough: the plan is gone from the model and from the store with no confirmation
    // in between.
    screen.discardDraft();
    EXPECT_FALSE(model().plan());
    EXPECT_FALSE(stored(u"s1"_s));
    EXPECT_EQ(model().statusMessage(), u"Describe the Goal or generate another plan."_s);
    EXPECT_EQ(rows->rowCount(), 0);
    // The discussion's native goal, when it has one, now asks for a plan.
    EXPECT_EQ(screen.stage(), model().hasSnapshot() ? u"activeGoal"_s : u"newGoal"_s);
    EXPECT_EQ(screen.planRequired(), model().hasSnapshot());
}

TEST_F(GoalCenterScreen, RevealOpensWhatTheOutputCheckFindsAndSaysWhat)
{
    FakeToolFolder bin;
    // Stands in for the system's open command and records its arguments, so nothing is really
    // opened.
    FakeTool &opener = bin.standIn(platform::Tool::Open, u"open"_s);
    opener.reply({});
    const QString root = home.filePath(u"out"_s);
    QDir().mkpath(root + u"/site"_s);
    QDir().mkpath(root + u"/Game.app/Contents"_s);
    QFile page(root + u"/site/index.html"_s);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();

    struct Case
    {
        const char *name;
        QString location;
        QStringList opened; // empty: nothing opened
        QString status;
        QString badge; // what the output check, on a worker, makes of the location
    };
    const QString found = u"Opened the Goal output in the file manager."_s;
    // The locations also cover the ways a path may be written: plain, in backticks and with a file
    // prefix. A file is shown by opening its folder, and a missing file still opens the folder if
    // that exists. With neither there, nothing is opened and the status names the full path.
    const QList<Case> cases{
        {"a folder with files", root + u"/site"_s, {root + u"/site"_s}, found, u"On disk"_s},
        {"a file, by its folder", u"`"_s + root + u"/site/index.html`"_s, {root + u"/site"_s}, found, u"On disk"_s},
        {"a missing file in a folder", u"file://"_s + root + u"/site/game.html"_s, {root + u"/site"_s},
         u"The final output is not present yet. Opened its destination folder."_s, u"Missing"_s},
        {"no folder", root + u"/none/game.html"_s, {}, u"Output location not found yet: "_s + root + u"/none/game.html"_s,
         u"Missing"_s},
    };
    int calls = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GoalExecutionPlan plan = approvedPlan(u"s1"_s);
        plan.output.location = c.location;
        store(plan);
        showWith({{u"s1"_s, u"Coastal"_s}});
        select(u"s1"_s);
        // The badge comes from a check on a worker, so it may still show the previous case's
        // result for a moment.
        EXPECT_TRUE(MainThreadWait::until([&] { return screen.outputBadgeText() == c.badge; }));
        // Emptied so that the next text to appear must come from this reveal; a message left by
        // the selection would end the wait too early.
        model().setStatusMessage(QString());
        screen.revealOutput();
        ASSERT_TRUE(MainThreadWait::until([&] { return !model().statusMessage().isEmpty(); }));
        EXPECT_EQ(model().statusMessage(), c.status);
        // The opener's record grows over all cases: 1, 2, 3, and still 3 after the last, which
        // opens nothing.
        if (!c.opened.isEmpty())
            ++calls;
        ASSERT_EQ(opener.calls().size(), calls);
        if (!c.opened.isEmpty()) {
            // Compares the arguments of the latest call only; the count checked above makes sure
            // that it belongs to this case.
            EXPECT_EQ(opener.calls().constLast().arguments, c.opened);
        }
    }
}

TEST_F(GoalCenterScreen, ThePickerListsTheStoredGoalsNewestFirstAndFollowsTheStore)
{
    // Asks the screen again on each call, so the same helper shows the list before and after a
    // change.
    const auto titles = [this] {
        QStringList result;
        for (const QVariant &session : screen.existingGoalSessions())
            result.append(session.toMap().value(u"title"_s).toString());
        return result;
    };
    GoalExecutionPlan older = sampleGoalPlan({Step::pending, Step::pending});
    older.sessionID = u"a"_s;
    older.updatedAt = platform::ReferenceDate{100};
    // Copied from the older plan, so only the discussion and the time differ. The older one is
    // stored first, so the expected order cannot come from the order of storing.
    GoalExecutionPlan newer = older;
    newer.sessionID = u"b"_s;
    newer.updatedAt = platform::ReferenceDate{200};
    store(older);
    store(newer);
    // The third discussion has no stored plan and therefore must not be listed.
    showWith({{u"a"_s, u"Alpha"_s}, {u"b"_s, u"Beta"_s}, {u"c"_s, u"No plan"_s}});
    EXPECT_EQ(titles(), (QStringList{u"Beta"_s, u"Alpha"_s}));

    // Choosing an entry, the selected one too, loads that discussion again.
    screen.openExistingGoal(1);
    ASSERT_TRUE(MainThreadWait::until([&] { return model().selectedChatSessionID() == u"a"_s && !model().isBusy(); }));
    EXPECT_EQ(model().projectName(), u"Alpha"_s);
    EXPECT_FALSE(screen.newGoalPrimary());

    // A plan discarded or a discussion deleted leaves the list at once.
    screen.discardDraft();
    EXPECT_TRUE(MainThreadWait::until([&] { return titles() == QStringList{u"Beta"_s}; }));
    // Nothing here removes Beta's plan, yet the entry goes: it needs its discussion as well.
    state->chat()->setChatSessions({});
    EXPECT_TRUE(screen.existingGoalSessions().isEmpty());
}

TEST_F(GoalCenterScreen, TheRecommendedLocalModelIsOfferedInLocalModeOnlyAndStrongestWhenBlocked)
{
    // The only candidate, with high scores throughout, so there is no doubt about which model the
    // screen recommends.
    LocalModelCandidate goalModel;
    goalModel.name = u"Goal Model 9B"_s;
    goalModel.providerId = u"acme/goal-model-9b"_s;
    goalModel.query = u"acme/goal-model-9b@q4_k_m"_s;
    goalModel.family = u"acme"_s;
    goalModel.fileSizeGB = 5;
    goalModel.maxContextK = 128;
    goalModel.qualityScore = goalModel.codingScore = goalModel.reasoningScore = goalModel.speedScore = 5;
    goalModel.toolUseScore = 4.6;
    // Hardware and candidates are set by hand, because the catalog service of this fixture has
    // nothing to fetch from.
    state->localModels()->setDetectedHardwareProfile({u"Apple M4 Pro"_s, 48, true});
    state->localModels()->setRemoteLocalModelCandidates({goalModel});
    state->models()->setHasExistingOpenClawSetup(true);
    showWith({});

    using Mode = InstallerViewModel::InferenceMode;
    // The candidate and the hardware are already in place, so the mode alone keeps the offer
    // hidden.
    state->models()->setInferenceMode(Mode::Cloud);
    EXPECT_FALSE(screen.showsRecommendation());

    // Local, nothing chosen: blocked, the offer in its primary style.
    state->models()->setInferenceMode(Mode::Local);
    // The choice is held in two places, and both have to be empty for the screen to count as
    // having no model.
    state->models()->setSelectedChatModel(QString());
    state->localModels()->setSelectedLocalLMStudioModel(QString());
    EXPECT_EQ(screen.readinessTitle(), u"Choose a local model"_s);
    EXPECT_EQ(screen.readinessColor(), u"red"_s);
    EXPECT_TRUE(screen.showsRecommendation());
    EXPECT_EQ(screen.recommendationLabel(), u"Use Goal Model 9B"_s);
    EXPECT_TRUE(screen.recommendationPrimary());
    EXPECT_TRUE(screen.recommendationEnabled());

    // An unrated model that is loaded and configured: a caution, the offer plain.
    state->localModels()->setSelectedLocalLMStudioModel(u"someone/custom-model"_s);
    state->models()->setSelectedChatModel(u"lmstudio/someone/custom-model"_s);
    state->localModels()->setActiveLocalLMStudioModel(u"someone/custom-model"_s);
    state->core()->setCurrentModel(u"lmstudio/someone/custom-model"_s);
    // With a usable model the goal is no longer blocked: the color drops from red to orange, and
    // the offer stays but loses its primary style.
    EXPECT_EQ(screen.readinessColor(), u"orange"_s);
    EXPECT_TRUE(screen.showsRecommendation());
    EXPECT_FALSE(screen.recommendationPrimary());

    // Visible but off while a model is being applied or set up.
    state->models()->setModelsApplyInProgress(true);
    EXPECT_TRUE(screen.showsRecommendation());
    EXPECT_FALSE(screen.recommendationEnabled());
}
