// The Cron Jobs screen: each state loads in both appearances without a warning; the count, the
// empty messages and the filter follow the state; Refresh waits only for the job inventory; a run
// in flight shows "Running..." on its own Run button only.
#include "agents/AgentsFixture.h"
#include "automation/AutomationWorld.h"
#include "automation/views/CronJobEditorModel.h"
#include "automation/views/CronJobsScreenModel.h"
#include "platform/ToolPaths.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/CronJobsGalleryStates.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtGui/QKeyEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using viewtest::findItem;

// Tests change the state through state() or cron(), call harness.render() so the items catch up,
// then read them back by object name. Each test gets a fresh harness, so no state carries over
// between tests.
class CronJobsScreenTest : public ::testing::Test
{
protected:
    InstallerViewModel &state() { return harness.state(); }
    CronController &cron() { return *harness.state().cron(); }

    QQuickItem *show()
    {
        // These tests set loading flags and jobs by hand, so the screen is asked not to load on
        // its own; a real listing would compete with the values under test.
        QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Automation\n"
                                                   "CronJobsCenter { width: 1180; height: 1000; loadsWhenShown: false }"));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns a pointer. Callers therefore check for null
        // themselves before reading items.
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    // An item that is not found reads as "<missing>", so a failed comparison prints that word
    // instead of dereferencing null. Badges carry their words in "label", which is why the
    // property can be named.
    static QString text(QQuickItem *view, const char *name, const char *property = "text")
    {
        QQuickItem *item = findItem(view, QString::fromLatin1(name));
        return item ? item->property(property).toString() : QStringLiteral("<missing>");
    }
    static bool enabled(QQuickItem *view, const QString &name) { return viewtest::itemEnabled(view, name); }

    // Members are built in this order and destroyed in reverse: the temporary home and the message
    // log exist before the harness starts and outlast it, so messages from its setup and teardown
    // fall within the log's lifetime.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    viewtest::CronJobsGalleryStates states;
};

TEST_F(CronJobsScreenTest, EveryStateLoadsInBothAppearances)
{
    // The steps build on one another: each starts from what the one before left behind. That is
    // why the third first turns loading off and the fifth first clears the search. Reordering them
    // changes which states are drawn.
    const auto changes = std::vector<std::function<void()>>{
        [this] { states.showNothing(&state()); },
        [this] { cron().setCronJobsIsLoading(true); },
        [this] {
            cron().setCronJobsIsLoading(false);
            states.showRecordedJobs(&state());
        },
        [this] { cron().setCronSearchQuery(QStringLiteral("no such job")); },
        [this] {
            cron().setCronSearchQuery(QString());
            states.showReceipt(&state(), QStringLiteral("Running"));
            states.showLongActivityLog(&state());
            // Agents are left loading while the "Running" receipt and the long log are shown, so
            // this one step draws both conditions; the next step turns the flag off again.
            state().agents()->setAgentsIsLoading(true);
        },
        [this] {
            state().agents()->setAgentsIsLoading(false);
            states.showReceipt(&state(), QStringLiteral("Unknown"));
        },
    };
    // ASSERT stops at the first state that does not load, since the later ones would be drawn on
    // top of it.
    for (const auto &change : changes) {
        change();
        ASSERT_TRUE(harness.showsInEachAppearance([&] { return show(); }));
    }
    // Read once after all the steps, so a message logged by any state in either appearance fails
    // the test and is printed.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CronJobsScreenTest, ListCountEmptyMessagesAndRowButtonsFollowTheState)
{
    // Shown before any job is set, so the first text is the one for an empty inventory. The same
    // view is then kept, and each later change must reach it through its bindings.
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view, "cronEmptyText"), QStringLiteral("No cron jobs configured yet."));
    cron().setCronJobsIsLoading(true);
    harness.render();
    EXPECT_EQ(text(view, "cronEmptyText"), QStringLiteral("Checking cron jobs..."));
    EXPECT_FALSE(enabled(view, QStringLiteral("refreshJobsButton")));
    cron().setCronJobsIsLoading(false);
    // Only the agents are loading now. Refresh being enabled here shows that it follows the jobs
    // flag and does not wait for its neighbours.
    state().agents()->setAgentsIsLoading(true);
    harness.render();
    EXPECT_TRUE(enabled(view, QStringLiteral("refreshJobsButton")));
    state().agents()->setAgentsIsLoading(false);

    states.showRecordedJobs(&state());
    harness.render();
    // Row items are named "cronJobRow_" plus the job's id, so the ids are taken from the
    // controller rather than written into the test.
    const QList<CronJobInfo> jobs = cron().cronJobs();
    // Both at(0) and at(1) are read below; the test needs one job in flight and one that is not.
    ASSERT_GE(jobs.size(), 2);
    EXPECT_EQ(text(view, "shownCount"), QString::number(jobs.size()) + QStringLiteral(" shown"));
    // The first job's run is in flight: its Run waits, the next row's does not.
    QQuickItem *first = findItem(view, QStringLiteral("cronJobRow_") + jobs.at(0).id);
    QQuickItem *second = findItem(view, QStringLiteral("cronJobRow_") + jobs.at(1).id);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(text(first, "runButton"), QStringLiteral("Running..."));
    EXPECT_FALSE(enabled(first, QStringLiteral("runButton")));
    // A run in flight holds back the Run button alone; the same row can still be edited.
    EXPECT_TRUE(enabled(first, QStringLiteral("editButton")));
    EXPECT_EQ(text(second, "runButton"), QStringLiteral("Run"));
    // A recorded job's next run is parsed: never "Next run set".
    EXPECT_NE(text(first, "nextRunBadge", "label"), QStringLiteral("Next run set"));
    EXPECT_EQ(text(view, "receiptHeading"), QStringLiteral("Latest Cron Job run"));

    // Exactly one of the recorded jobs is paused, so the count falls from all of them to "1
    // shown".
    cron().setCronListFilter(QStringLiteral("Paused"));
    harness.render();
    EXPECT_EQ(text(view, "shownCount"), QStringLiteral("1 shown"));
    // The Paused filter is still set, so search and filter apply together. The jobs still exist,
    // and the empty text must say that nothing matches instead of that nothing is configured.
    cron().setCronSearchQuery(QStringLiteral("nothing like this"));
    harness.render();
    EXPECT_EQ(text(view, "cronEmptyText"), QStringLiteral("No jobs match the current search and filter."));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CronJobsScreenTest, TheLatestRunShowsEachStatusWithItsOutcome)
{
    states.showRecordedJobs(&state());
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    // Only a finished run has an outcome: the answer for "Succeeded", the error for "Failed".
    // "Running" and "Unknown" show an empty one.
    const struct
    {
        const char *status;
        const char *outcome;
    } cases[] = {
        {"Running", ""},
        {"Succeeded", "Three new messages; none needs an answer today."},
        {"Failed", "openclaw: gateway closed the connection"},
        {"Unknown", ""},
    };
    // One view serves all four cases, so the text must also go away again: "Unknown" follows
    // "Failed" and must not keep the gateway error as its outcome.
    for (const auto &row : cases) {
        states.showReceipt(&state(), QString::fromLatin1(row.status));
        harness.render();
        EXPECT_EQ(text(view, "receiptHeading"), QStringLiteral("Latest Cron Job run")) << row.status;
        EXPECT_EQ(text(view, "receiptStatus"), QString::fromLatin1(row.status)) << row.status;
        EXPECT_EQ(text(view, "receiptOutcome"), QString::fromLatin1(row.outcome)) << row.status;
        // The detail line is the job name, the agent and the model joined by middle dots. It stays
        // the same whatever the status is.
        EXPECT_EQ(text(view, "receiptDetail"), QStringLiteral("Morning inbox check \u00B7 main \u00B7 lmstudio/qwen/qwen3-8b")) << row.status;
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A job whose agent is not listed: while the agents load its runtime is being checked and nothing
// warns; once they are loaded without it, the row warns.
TEST_F(CronJobsScreenTest, ARowWithAMissingAgentWarnsOnlyOnceTheAgentsAreLoaded)
{
    states.showRecordedJobs(&state());
    // Set before the screen is shown, so the row is first drawn while its agent may still turn up.
    state().agents()->setAgentsIsLoading(true);
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    // The last row: brought into view.
    QMetaObject::invokeMethod(findItem(view, QStringLiteral("cronJobList")), "positionViewAtEnd");
    // A ListView builds delegates only around its viewport, so the last row can be found only once
    // the scroll has been laid out.
    harness.render();
    QQuickItem *orphan = findItem(view, QStringLiteral("cronJobRow_a1c9e0f2-5b1d-4d7e-9b8c-2f6f0e3c7d41"));
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(text(orphan, "rowBadge2", "label"), QStringLiteral("Checking runtime..."));
    // The warning line already exists as an item but is hidden, so its visibility is checked and
    // not its absence.
    EXPECT_FALSE(findItem(orphan, QStringLiteral("modelLine"))->isVisible());
    // Only the flag changes, not the jobs. The same row item is read again afterwards, which
    // relies on the list not rebuilding its rows for this change.
    state().agents()->setAgentsIsLoading(false);
    harness.render();
    EXPECT_EQ(text(orphan, "rowBadge2", "label"), QStringLiteral("Runtime unknown"));
    EXPECT_EQ(text(orphan, "modelLine"),
              QStringLiteral("Agent runtime not found. Refresh Agents to verify the model before relying on this job."));
}

TEST_F(CronJobsScreenTest, DeleteSheetWaitsForTheWordAndForTheRunningDelete)
{
    states.showRecordedJobs(&state());
    // Makes the first recorded job the one to delete; the sheet shows that job's name.
    states.holdForDeletion(&state());
    QQuickItem *sheet = harness.show(QByteArray("import QtQuick\nimport Quillmere.Automation\nCronJobDeleteSheet {}"));
    ASSERT_NE(sheet, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(text(sheet, "deleteJobName"), cron().cronJobs().first().name);
    EXPECT_FALSE(enabled(sheet, QStringLiteral("confirmDeleteButton")));
    // The space before and the line break after are ignored: " DELETE\n" counts as DELETE and
    // enables the button.
    cron().setCronDeleteConfirmText(QStringLiteral(" DELETE\n"));
    harness.render();
    EXPECT_TRUE(enabled(sheet, QStringLiteral("confirmDeleteButton")));
    // The confirm word is still in place, so it is the running delete alone that disables the
    // button now. Cancel is disabled too: a delete that has started cannot be called back from the
    // sheet.
    cron().setCronDeleteIsRunning(true);
    harness.render();
    EXPECT_EQ(text(sheet, "confirmDeleteButton"), QStringLiteral("Deleting..."));
    EXPECT_FALSE(enabled(sheet, QStringLiteral("confirmDeleteButton")));
    EXPECT_FALSE(enabled(sheet, QStringLiteral("cancelDeleteButton")));
    cron().setCronDeleteIsRunning(false);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Showing the screen over a fake `openclaw`: a loaded inventory is not listed again, an empty
// agent list is, each time; "Open docs" hands the jobs page to the opener and reports nothing.
class CronJobsScreenShown : public AgentsFixture
{
protected:
    // The world lives behind a unique_ptr and keeps its address when handed to the test, so the
    // agentsWorld given to watch() is the very one the test goes on using.
    std::unique_ptr<AutomationWorld> makeWatchedWorld()
    {
        auto world = std::make_unique<AutomationWorld>();
        watch(world->agentsWorld);
        return world;
    }
    // Counts the recorded calls that have both the given word and "list" as whole arguments. A
    // `cron list` call adds one for "cron" and nothing for "agents"; a `cron run` call adds
    // nothing.
    int listings(const char *command)
    {
        int count = 0;
        for (const QStringList &call : calls())
            count += call.contains(QString::fromLatin1(command)) && call.contains(QStringLiteral("list"));
        return count;
    }
};

TEST_F(CronJobsScreenShown, ShowingLoadsJobsOnceAndAnEmptyAgentOrChannelListEachTime)
{
    // Every command gets the same empty array, so the agent list is still empty after each load
    // and is asked for again on the next showing.
    openclaw().reply({.output = "[]"});
    std::unique_ptr<AutomationWorld> world = makeWatchedWorld();
    CronJobsScreenModel screen;
    screen.setState(&world->cron);
    screen.shown();
    // Read straight after shown(), before any waiting: the three flags go up within the call
    // itself, not when an answer arrives.
    EXPECT_TRUE(world->cron.cronJobsIsLoading());
    EXPECT_TRUE(world->agents().agentsIsLoading());
    EXPECT_TRUE(world->channels.channelsIsLoading());
    const auto loaded = [&] {
        return !world->agents().agentsIsLoading() && !world->cron.cronJobsIsLoading() && !world->channels.channelsIsLoading();
    };
    ASSERT_TRUE(waitUntil(loaded));
    // The listed channels stay; an emptied list is asked again.
    ASSERT_FALSE(world->channels.channels().isEmpty());
    // Second showing: jobs are loaded and channels are present, so only the agents are asked
    // again.
    screen.shown();
    ASSERT_TRUE(waitUntil(loaded));
    // Third showing: with the channels emptied by hand, both agents and channels are listed, while
    // the jobs still are not.
    world->channels.setChannels({});
    screen.shown();
    ASSERT_TRUE(waitUntil(loaded));
    // Lets any further command reach the fake before the calls are counted; a surplus listing
    // would otherwise be missed.
    settle();
    // Over three showings: jobs only on the first, agents on all three, channels on the first and
    // third. The jobs stay at 1 even though the reply held none, so an empty inventory still
    // counts as loaded.
    EXPECT_EQ(listings("cron"), 1);
    EXPECT_EQ(listings("agents"), 3);
    EXPECT_EQ(listings("channels"), 2);
}

TEST_F(CronJobsScreenShown, OpenDocsHandsTheJobsPageToTheOpener)
{
    FakeTool &opener = tools.tool(QStringLiteral("xdg-open"));
    // The opener fails with exit code 3, so the empty job log at the end shows that even a failure
    // to open the page is not reported there.
    opener.reply({.exitCode = 3});
    platform::ToolPaths::setOverride(platform::Tool::Open, opener.path());
    std::unique_ptr<AutomationWorld> world = makeWatchedWorld();
    CronJobsScreenModel screen;
    screen.setState(&world->cron);
    screen.openDocs();
    settle();
    // The override is static and outlives the test. It is taken back before ASSERT_EQ, which
    // leaves the function on failure and would let later tests inherit this path.
    platform::ToolPaths::setOverride(platform::Tool::Open, QString());
    ASSERT_EQ(opener.calls().size(), 1);
    EXPECT_EQ(opener.calls().first().arguments, QStringList{QStringLiteral("https://docs.openclaw.ai/cli/cron")});
    EXPECT_TRUE(world->cron.cronJobLogs().isEmpty());
}


// The screen's controls over a fake `openclaw`: each row button starts its own action, "Check
// again" its four refreshes, and Return in the delete sheet's field deletes nothing.
class CronJobsScreenControls : public AgentsFixture
{
protected:
    // showRecordedJobs leaves the first job's run in flight, which disables its Run button.
    // Emptying the set makes the button pressable again.
    CronJobsScreenControls()
    {
        openclaw().reply({.output = "{}"});
        states.showRecordedJobs(&harness.state());
        harness.state().cron()->setCronManualRunInFlightJobIDs({});
    }
    // The body runs before the members are destroyed, so background commands finish and their
    // results are delivered while the harness and the fake tool still exist.
    ~CronJobsScreenControls() override
    {
        waitUntil([this] { return QThreadPool::globalInstance()->activeThreadCount() == 0; });
        settle();
    }
    // Looked up anew for each use, because a press can change the list and an item kept from
    // before might be gone. The index counts the controller's whole job list, so it assumes no
    // filter is set.
    QQuickItem *row(QQuickItem *view, int index)
    {
        return findItem(view, QStringLiteral("cronJobRow_") + harness.state().cron()->cronJobs().at(index).id);
    }
    // The words must stand next to each other in the call: "cron run <id>" is searched for as one
    // piece of the joined arguments. Commands run in the background, so it polls for up to 5
    // seconds and returns false if none matches.
    bool called(const QStringList &words)
    {
        const QString line = words.join(QLatin1Char(' '));
        return waitUntil([&] {
            const QList<FakeCall> calls = openclaw().calls();
            return std::any_of(calls.cbegin(), calls.cend(),
                               [&](const FakeCall &call) { return call.arguments.join(QLatin1Char(' ')).contains(line); });
        }, 5000);
    }

    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    viewtest::CronJobsGalleryStates states;
};

TEST_F(CronJobsScreenControls, EachRowButtonStartsItsAction)
{
    InstallerViewModel &state = harness.state();
    QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Automation\n"
                                               "CronJobsCenter { width: 1180; height: 1000; loadsWhenShown: false }"));
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    // The toggle button sends "disable" only for a job that is enabled, hence the check that
    // follows.
    const CronJobInfo first = state.cron()->cronJobs().at(0);
    ASSERT_TRUE(first.enabled);

    ASSERT_TRUE(harness.press(row(view, 0), QStringLiteral("runButton")));
    // The id is in the set as soon as the press returns, before the command has been seen by the
    // fake.
    EXPECT_TRUE(state.cron()->cronManualRunInFlightJobIDs().contains(first.id));
    EXPECT_EQ(row(view, 0) ? findItem(row(view, 0), QStringLiteral("runButton"))->property("text").toString() : QString(),
              QStringLiteral("Running..."));
    EXPECT_TRUE(called({QStringLiteral("cron"), QStringLiteral("run"), first.id}));

    ASSERT_TRUE(harness.press(row(view, 0), QStringLiteral("toggleButton")));
    EXPECT_TRUE(called({QStringLiteral("cron"), QStringLiteral("disable"), first.id}));

    // Row 1 from here on, so the results cannot be mistaken for traces of the run and toggle on
    // row 0.
    ASSERT_TRUE(harness.press(row(view, 1), QStringLiteral("editButton")));
    EXPECT_TRUE(state.cron()->showCronJobCreator());
    EXPECT_EQ(state.cron()->cronEditingJobID(), state.cron()->cronJobs().at(1).id);

    // Pressing Delete only names the candidate; the delete itself waits for the sheet, so nothing
    // may be running yet.
    ASSERT_TRUE(harness.press(row(view, 1), QStringLiteral("deleteButton")));
    ASSERT_TRUE(state.cron()->cronDeleteCandidate().has_value());
    EXPECT_EQ(state.cron()->cronDeleteCandidate()->id, state.cron()->cronJobs().at(1).id);
    EXPECT_FALSE(state.cron()->cronDeleteIsRunning());
}

TEST_F(CronJobsScreenControls, CheckAgainRunsItsFourRefreshes)
{
    InstallerViewModel &state = harness.state();
    state.core()->setGatewayIsRunning(false); // an issue: the panel offers "Check again"
    QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Automation\n"
                                               "CronJobsCenter { width: 1180; height: 1000; loadsWhenShown: false }"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(harness.press(view, QStringLiteral("checkAgainButton")));
    // All four flags are read before waiting for any command, so each refresh must have been
    // started by the press itself.
    EXPECT_TRUE(state.cron()->automationReadinessIsLoading());
    EXPECT_TRUE(state.agents()->agentsIsLoading());
    EXPECT_TRUE(state.channels()->channelsIsLoading());
    EXPECT_TRUE(state.cron()->cronJobsIsLoading());
    EXPECT_TRUE(called({QStringLiteral("cron"), QStringLiteral("list")}));
    EXPECT_TRUE(called({QStringLiteral("agents"), QStringLiteral("list")}));
}

TEST_F(CronJobsScreenControls, ReturnInTheDeleteFieldDeletesNothing)
{
    InstallerViewModel &state = harness.state();
    states.holdForDeletion(&state);
    // With a candidate held and the word typed, the sheet is ready to delete. Without this, Return
    // would do nothing for the wrong reason and the test would prove nothing.
    state.cron()->setCronDeleteConfirmText(QStringLiteral("DELETE"));
    QQuickItem *sheet = harness.show(QByteArray("import QtQuick\nimport Quillmere.Automation\nCronJobDeleteSheet {}"));
    ASSERT_NE(sheet, nullptr);
    QQuickItem *field = findItem(sheet, QStringLiteral("deleteConfirmField"));
    ASSERT_NE(field, nullptr);
    // Key events sent to the window go to the item with active focus, so the field must hold it
    // for the keys to arrive there.
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    // Qt reports the main Return key and the keypad's Enter as two different keys; a handler may
    // catch one and not the other, so both are sent.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(sheet->window(), &press);
        QCoreApplication::sendEvent(sheet->window(), &release);
    }
    // Gives a delete started by mistake time to show up among the fake's calls before their
    // absence is checked.
    settle();
    EXPECT_FALSE(state.cron()->cronDeleteIsRunning());
    EXPECT_TRUE(state.cron()->cronDeleteCandidate().has_value());
    const QList<FakeCall> calls = openclaw().calls();
    EXPECT_FALSE(std::any_of(calls.cbegin(), calls.cend(),
                             [](const FakeCall &call) { return call.arguments.contains(QStringLiteral("rm")); }));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The agents, channels and core shown beside the jobs are not the jobs' children: the screen and
// the job editor, once they follow another jobs controller, hear nothing more from the first one's.
TEST_F(CronJobsScreenShown, ScreensThatFollowAnotherJobsControllerHearNoneOfTheFirstOnesNeighbours)
{
    std::unique_ptr<AutomationWorld> first = makeWatchedWorld();
    std::unique_ptr<AutomationWorld> second = makeWatchedWorld();
    CronJobsScreenModel screen;
    CronJobEditorModel editor;
    // Both models follow the first controller and then the second, so connections to the first
    // one's agents, channels and core have been made and must be dropped again.
    for (CronController *jobs : {&first->cron, &second->cron}) {
        screen.setState(jobs);
        editor.setState(jobs);
    }
    // The spies start after the switch; signals sent by setState itself would otherwise spoil the
    // expected zero.
    QSignalSpy screenChanged(&screen, &CronJobsScreenModel::changed);
    QSignalSpy editorChanged(&editor, &CronJobEditorModel::changed);

    first->core().setGatewayIsRunning(true);
    first->agents().setAgents({});
    first->agents().setAgentsIsLoading(true);
    first->channels.setChannelsIsLoading(true);
    first->channels.setChannels({});
    first->cron.setCronJobsIsLoading(true);
    EXPECT_EQ(screenChanged.count(), 0);
    EXPECT_EQ(editorChanged.count(), 0);
    // The same kind of change on the followed controller must be heard. This shows that the zeros
    // above come from dropped connections and not from models that never signal.
    second->channels.setChannelsIsLoading(true);
    second->agents().setAgentsIsLoading(true);
    EXPECT_GT(screenChanged.count(), 0);
    EXPECT_GT(editorChanged.count(), 0);
}

} // namespace
