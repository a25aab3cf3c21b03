// The active goal panel's controls pressed over an approved plan, on the goal model over the fake
// goal controller: Run continuously starts the run, Stop & Pause pauses the native goal, Resume
// continuously resumes it and runs again, Complete completes a goal whose steps are all done, and
// Clear asks first and then clears.
#include "goals/GoalCenterFixture.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"

#include <QtCore/QThreadPool>
#include <QtQuick/QQuickItem>

using namespace Qt::StringLiterals;

namespace {

class GoalActiveGoalPanel : public GoalCenterTest
{
protected:
    GoalActiveGoalPanel()
    {
        // Ready for goals: OpenClaw set up and a cloud model with its key.
        InstallerViewModel &state = harness.state();
        state.models()->setHasExistingOpenClawSetup(true);
        state.models()->setInferenceMode(InstallerViewModel::InferenceMode::Cloud);
        state.models()->setOpenRouterApiKey(u"sk-or-test"_s);
        state.models()->setSelectedOpenRouterModel(u"openrouter/anthropic/claude-sonnet-4"_s);
        state.models()->setSelectedChatModel(u"openrouter/anthropic/claude-sonnet-4"_s);
        // A run's work turns are recorded and stay under way, not sent.
        state.goals()->goalChatSendOverride = [this, &state](const GoalsController::GoalChatSend &) {
            ++sends;
            state.chat()->setChatIsSending(true);
        };
    }
    ~GoalActiveGoalPanel() override { QThreadPool::globalInstance()->waitForDone(); }

    // The screen over the goal model, with discussion `sessionID` and its stored approved plan
    // selected.
    QQuickItem *show(const QString &sessionID, std::initializer_list<Step> steps)
    {
        goalState("active 1234"); // kept across the controller's actions
        GoalExecutionPlan plan = approvedPlan(sessionID, u"goal-1"_s, steps);
        // The output a finished plan promised is on disk: it is not reopened.
        home.write(u"output.html"_s, "<p>done</p>");
        plan.output.location = home.filePath(u"output.html"_s);
        store(plan);
        ChatSession session;
        session.id = sessionID;
        session.title = u"Coastal Speed Level"_s;
        harness.state().chat()->setChatSessions({session});
        select(sessionID);
        EXPECT_TRUE(model().hasSnapshot() && model().plan() && model().plan()->approvedAt);
        QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.Goals\n"
                                        "Item { id: root; width: 1100; height: 1400\n"
                                        "  property GoalCenterModel goal: null\n"
                                        "  Loader { objectName: \"goalLoader\"; anchors.fill: parent; active: root.goal !== null\n"
                                        "    sourceComponent: GoalCenterView { loadsWhenShown: false; goal: root.goal } } }");
        EXPECT_NE(view, nullptr) << harness.errors().join(u'\n').toStdString();
        if (view) {
            view->setProperty("goal", QVariant::fromValue(&model()));
            harness.render();
        }
        return view;
    }
    // Presses the control named `name`, which must be on view and enabled, as a click does.
    void press(QQuickItem *view, const QString &name)
    {
        QQuickItem *button = viewtest::findShownItem(view, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isVisible()) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString() << ": " << model().statusMessage().toStdString()
                                         << (model().isBusy() ? " (busy)" : "");
        ASSERT_TRUE(harness.press(view, name));
    }
    bool settles()
    {
        const bool settled = MainThreadWait::until([this] { return !model().isBusy(); });
        harness.render();
        return settled;
    }

    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    int sends = 0;
};

TEST_F(GoalActiveGoalPanel, RunPauseResumeAndClearDriveTheNativeGoal)
{
    QQuickItem *view = show(u"chat-1"_s, {Step::inProgress, Step::pending});
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(viewtest::itemShown(view, u"completeButton"_s)) << "steps remain";

    press(view, u"runContinuouslyButton"_s);
    ASSERT_TRUE(MainThreadWait::until([this] { return sends == 1; })) << model().statusMessage().toStdString();
    EXPECT_TRUE(model().continuousRunEnabled());
    harness.render();
    EXPECT_TRUE(viewtest::itemShown(view, u"runningPill"_s));
    EXPECT_EQ(viewtest::itemText(view, u"pauseButton"_s), u"Stop & Pause"_s);

    press(view, u"pauseButton"_s);
    ASSERT_TRUE(settles());
    harness.state().chat()->setChatIsSending(false); // the turn under way ends
    ASSERT_TRUE(settles());
    EXPECT_TRUE(actions().contains(u"pause"_s)) << actions().join(u' ').toStdString();
    EXPECT_FALSE(model().continuousRunEnabled());
    EXPECT_EQ(model().snapshot()->status, GoalLifecycleStatus::paused);
    EXPECT_FALSE(viewtest::itemShown(view, u"runContinuouslyButton"_s));

    press(view, u"resumeButton"_s);
    ASSERT_TRUE(MainThreadWait::until([this] { return sends == 2; })) << model().statusMessage().toStdString();
    EXPECT_TRUE(actions().contains(u"resume"_s)) << actions().join(u' ').toStdString();
    EXPECT_EQ(model().snapshot()->status, GoalLifecycleStatus::active);
    EXPECT_TRUE(model().continuousRunEnabled());

    press(view, u"pauseButton"_s);
    ASSERT_TRUE(settles());
    harness.state().chat()->setChatIsSending(false);
    ASSERT_TRUE(settles());
    press(view, u"clearButton"_s);
    EXPECT_TRUE(model().showClearConfirmation());
    EXPECT_TRUE(model().hasPlan()) << "nothing cleared before the confirmation";
    harness.render();
    // The alert's "Clear Goal" asks the screen for it.
    QQuickItem *center = viewtest::findItem(view, u"goalLoader"_s)->property("item").value<QQuickItem *>();
    ASSERT_NE(center, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(center->property("screen").value<QObject *>(), "confirmClear"));
    ASSERT_TRUE(settles());
    EXPECT_EQ(lastAction(), u"clear"_s);
    EXPECT_FALSE(model().hasPlan());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u'\n').toStdString();
}

TEST_F(GoalActiveGoalPanel, CompleteCompletesAGoalWhoseStepsAreAllDone)
{
    QQuickItem *view = show(u"chat-2"_s, {Step::complete, Step::complete});
    ASSERT_NE(view, nullptr);
    press(view, u"completeButton"_s);
    ASSERT_TRUE(settles());
    EXPECT_EQ(lastAction(), u"complete"_s);
    EXPECT_EQ(model().snapshot()->status, GoalLifecycleStatus::complete);
    // Complete with nothing left to do: only Clear remains.
    for (const QString &name : {u"completeButton"_s, u"runContinuouslyButton"_s, u"resumeButton"_s, u"pauseButton"_s})
        EXPECT_FALSE(viewtest::itemShown(view, name)) << name.toStdString();
    EXPECT_TRUE(viewtest::itemShown(view, u"clearButton"_s));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u'\n').toStdString();
}

} // namespace
