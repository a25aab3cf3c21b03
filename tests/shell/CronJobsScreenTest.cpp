// The Cron Jobs screen: each state loads in both appearances without a warning; the count, the
// empty messages and the filter follow the state; Refresh waits only for the job inventory; a run
// in flight shows "Running..." on its own Run button only.
#include "agents/AgentsFixture.h"
#include "automation/views/CronJobsScreenModel.h"
#include "platform/ToolPaths.h"
#include "shell/harness/CronJobsGalleryStates.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

namespace {

using viewtest::findItem;

class CronJobsScreenTest : public ::testing::Test
{
protected:
    InstallerViewModel &state() { return harness.state(); }

    // Loads the whole screen afresh on each call. It returns a pointer, and ASSERT macros work
    // only in functions returning void, so it merely expects a view and callers must assert the
    // result before using it.
    QQuickItem *show()
    {
        // The size is fixed and loadsWhenShown is off, so the screen shows just what the test put
        // into the state and does not start a listing of its own.
        QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Automation\n"
                                                   "CronJobsCenter { width: 1180; height: 1000; loadsWhenShown: false }"));
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    // A missing item gives "<missing>" instead of a null dereference, so a renamed item shows up
    // in the failure message. The third parameter reads another property, such as the label of a
    // badge.
    static QString text(QQuickItem *view, const char *name, const char *property = "text")
    {
        QQuickItem *item = findItem(view, QString::fromLatin1(name));
        return item ? item->property(property).toString() : QStringLiteral("<missing>");
    }
    // A missing item counts as not enabled, so true means found and enabled. QQuickItem also takes
    // its parents into account: an item inside a disabled one is not enabled.
    static bool enabled(QQuickItem *view, const QString &name)
    {
        QQuickItem *item = findItem(view, name);
        return item && item->isEnabled();
    }

    // Members are made from top to bottom and destroyed in reverse, so the temporary home and the
    // message log exist before the harness and outlive it.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    viewtest::CronJobsGalleryStates states;
};

TEST_F(CronJobsScreenTest, EveryStateLoadsInBothAppearances)
{
    // The steps build on each other and must run in this order: the third ends the loading begun
    // by the second before it shows jobs, and the fourth searches among those jobs for a name that
    // none has.
    const auto changes = std::vector<std::function<void()>>{
        [this] { states.showNothing(&state()); },
        [this] { state().setCronJobsIsLoading(true); },
        [this] {
            state().setCronJobsIsLoading(false);
            states.showRecordedJobs(&state());
        },
        [this] { state().setCronSearchQuery(QStringLiteral("no such job")); },
    };
    for (const auto &change : changes) {
        change();
        for (const char *appearance : {"dark", "light"}) {
            // The appearance is chosen before the view is loaded. Four states in two appearances
            // make eight loads, all checked by the single look at the log after the loop.
            harness.setAppearance(QString::fromLatin1(appearance));
            ASSERT_NE(show(), nullptr);
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CronJobsScreenTest, ListCountEmptyMessagesAndRowButtonsFollowTheState)
{
    // The view is loaded once and then follows the state through its bindings, so each change is
    // followed by a render before anything is read.
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view, "cronEmptyText"), QStringLiteral("No cron jobs configured yet."));
    state().setCronJobsIsLoading(true);
    harness.render();
    EXPECT_EQ(text(view, "cronEmptyText"), QStringLiteral("Checking cron jobs..."));
    EXPECT_FALSE(enabled(view, QStringLiteral("refreshJobsButton")));
    state().setCronJobsIsLoading(false);
    // Agents are loading while the job inventory is not, which must leave Refresh enabled.
    state().setAgentsIsLoading(true);
    harness.render();
    EXPECT_TRUE(enabled(view, QStringLiteral("refreshJobsButton")));
    state().setAgentsIsLoading(false);

    states.showRecordedJobs(&state());
    harness.render();
    const QList<CronJobInfo> jobs = state().cronJobs();
    // Two rows are indexed below, one with a run in flight and one without, so fewer jobs must
    // stop the test here.
    ASSERT_GE(jobs.size(), 2);
    EXPECT_EQ(text(view, "shownCount"), QString::number(jobs.size()) + QStringLiteral(" shown"));
    // The first job's run is in flight: its Run waits, the next row's does not.
    QQuickItem *first = findItem(view, QStringLiteral("cronJobRow_") + jobs.at(0).id);
    // Button names repeat in every row, so the row is found first, by its job id, and the button
    // is then looked up inside it.
    QQuickItem *second = findItem(view, QStringLiteral("cronJobRow_") + jobs.at(1).id);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(text(first, "runButton"), QStringLiteral("Running..."));
    EXPECT_FALSE(enabled(first, QStringLiteral("runButton")));
    EXPECT_TRUE(enabled(first, QStringLiteral("editButton")));
    EXPECT_EQ(text(second, "runButton"), QStringLiteral("Run"));
    // A recorded job's next run is parsed: never "Next run set".
    EXPECT_NE(text(first, "nextRunBadge", "label"), QStringLiteral("Next run set"));
    EXPECT_EQ(text(view, "receiptHeading"), QStringLiteral("Latest Cron Job run"));

    state().setCronListFilter(QStringLiteral("Paused"));
    harness.render();
    EXPECT_EQ(text(view, "shownCount"), QStringLiteral("1 shown"));
    // The Paused filter is still set, so search and filter apply together. With jobs present but
    // none matching, the message must differ from the one for an empty inventory.
    state().setCronSearchQuery(QStringLiteral("nothing like this"));
    harness.render();
    EXPECT_EQ(text(view, "cronEmptyText"), QStringLiteral("No jobs match the current search and filter."));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CronJobsScreenTest, DeleteSheetWaitsForTheWordAndForTheRunningDelete)
{
    // The jobs have to be in the state before one is held for deletion; the sheet is expected to
    // name the first of them.
    states.showRecordedJobs(&state());
    states.holdForDeletion(&state());
    QQuickItem *sheet = harness.show(QByteArray("import QtQuick\nimport Quillmere.Automation\nCronJobDeleteSheet {}"));
    ASSERT_NE(sheet, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(text(sheet, "deleteJobName"), state().cronJobs().first().name);
    EXPECT_FALSE(enabled(sheet, QStringLiteral("confirmDeleteButton")));
    // The blank before and the newline after the word are ignored, so a pasted word still unlocks
    // the button.
    state().setCronDeleteConfirmText(QStringLiteral(" DELETE\n"));
    harness.render();
    EXPECT_TRUE(enabled(sheet, QStringLiteral("confirmDeleteButton")));
    // The typed word is still valid here; it is the running delete alone that now blocks both
    // Delete and Cancel.
    state().setCronDeleteIsRunning(true);
    harness.render();
    EXPECT_EQ(text(sheet, "confirmDeleteButton"), QStringLiteral("Deleting..."));
    EXPECT_FALSE(enabled(sheet, QStringLiteral("confirmDeleteButton")));
    EXPECT_FALSE(enabled(sheet, QStringLiteral("cancelDeleteButton")));
    state().setCronDeleteIsRunning(false);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Showing the screen over a fake `openclaw`: a loaded inventory is not listed again, an empty
// agent list is, each time; "Open docs" hands the jobs page to the opener and reports nothing.
class CronJobsScreenShown : public AgentsFixture
{
protected:
    // Counts the recorded calls that have both words among their arguments, each as a whole
    // argument. Every matching call adds true, which is one, so "cron" here means listings of jobs
    // and not other cron commands.
    int listings(const char *command)
    {
        int count = 0;
        for (const QStringList &call : calls())
            count += call.contains(QString::fromLatin1(command)) && call.contains(QStringLiteral("list"));
        return count;
    }
};

TEST_F(CronJobsScreenShown, ShowingLoadsJobsOnceAndAnEmptyAgentListEachTime)
{
    // The same empty list answers both the job and the agent listing, so the two differ only in
    // how an empty result is treated.
    openclaw().reply({.output = "[]"});
    std::unique_ptr<InstallerViewModel> state = makeWatchedState();
    CronJobsScreenModel screen;
    screen.setState(state.get());
    screen.shown();
    // Both flags must be up as soon as shown() returns. Otherwise the wait below could end before
    // any loading had begun.
    EXPECT_TRUE(state->cronJobsIsLoading());
    EXPECT_TRUE(state->agentsIsLoading());
    ASSERT_TRUE(waitUntil([&] { return !state->agentsIsLoading() && !state->cronJobsIsLoading(); }));
    screen.shown();
    ASSERT_TRUE(waitUntil([&] { return !state->agentsIsLoading() && !state->cronJobsIsLoading(); }));
    // Gives an unwanted extra listing time to be recorded before the calls are counted.
    settle();
    EXPECT_EQ(listings("cron"), 1);
    EXPECT_EQ(listings("agents"), 2);
}

TEST_F(CronJobsScreenShown, OpenDocsHandsTheJobsPageToTheOpener)
{
    FakeTool &opener = tools.tool(QStringLiteral("xdg-open"));
    // The opener fails on purpose: even with exit code 3, nothing may appear in the job log.
    opener.reply({.exitCode = 3});
    platform::ToolPaths::setOverride(platform::Tool::Open, opener.path());
    std::unique_ptr<InstallerViewModel> state = makeWatchedState();
    CronJobsScreenModel screen;
    screen.setState(state.get());
    screen.openDocs();
    settle();
    // The override is set through a static call and would outlast this test, so it is taken back
    // before the first ASSERT, which could leave the function early.
    platform::ToolPaths::setOverride(platform::Tool::Open, QString());
    ASSERT_EQ(opener.calls().size(), 1);
    EXPECT_EQ(opener.calls().first().arguments, QStringList{QStringLiteral("https://docs.openclaw.ai/cli/cron")});
    EXPECT_TRUE(state->cronJobLogs().isEmpty());
}

} // namespace
