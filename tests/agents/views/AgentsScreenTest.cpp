// The Agents screen, its setup panel and deletion alert: each state loads in both appearances
// without a warning; showing the screen loads what was never loaded, once; the buttons wait while
// their action runs; the alert's buttons; the setup panel's model picker and status colour.
#include "agents/AgentsFixture.h"
#include "agents/views/AgentsScreenModel.h"
#include "automation/AutomationWorld.h"
#include "platform/ToolPaths.h"
#include "shell/InstallerViewModel.h"
#include "shell/UI.h"
#include "shell/harness/ViewHarness.h"

#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

namespace {

using viewtest::findItem;

// Only "main" gets an identity name, so the other agents can be shown by nothing but their id.
// Each agent gets the same model, which is why a list of three still counts as one model in the
// tests below.
AgentInfo agentOf(const QString &id, bool isDefault, int bindings, std::optional<QString> emoji = {})
{
    AgentInfo agent;
    agent.id = id;
    agent.identityName = id == QLatin1String("main") ? QStringLiteral("Main assistant") : QString();
    agent.identityEmoji = std::move(emoji);
    agent.isDefault = isDefault;
    agent.bindings = bindings;
    agent.model = QStringLiteral("lmstudio/qwen/qwen3-8b");
    agent.workspace = QStringLiteral("~/.openclaw/workspaces/") + id;
    return agent;
}

// One agent of each kind the screen tells apart: the default one without bindings, a routed one
// with two, and one that is neither. Only the first has an emoji. The counts, the delete rule and
// the route labels below all rest on this mix, so a change here shifts their expected numbers.
QList<AgentInfo> threeAgents()
{
    return {agentOf(QStringLiteral("main"), true, 0, QStringLiteral("\u26A1")), agentOf(QStringLiteral("support"), false, 2),
            agentOf(QStringLiteral("writer"), false, 0)};
}

class AgentsScreenTest : public ::testing::Test
{
protected:
    InstallerViewModel &state() { return harness.state(); }
    AgentsController &agents() { return *harness.state().agents(); }

    // The given QML is put behind the two imports, so callers pass only the root element. The
    // default root turns loadsWhenShown off, since these tests set the controller's state by hand.
    // A failed load is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value; callers must check for null themselves.
    QQuickItem *show(const char *qml = "AgentsCenter { width: 1100; height: 900; loadsWhenShown: false }")
    {
        QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Agents\n") + qml);
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the lines after a
    // failed click still run.
    void click(QQuickItem *view, const QString &name) { ASSERT_TRUE(harness.press(view, name)) << name.toStdString(); }
    static bool enabled(QQuickItem *view, const QString &name) { return viewtest::itemEnabled(view, name); }
    // Rows carry the agent id in their object name, while the items inside them share names such
    // as "deleteButton". Looking first for the row and then within it keeps a lookup from hitting
    // another agent's item.
    QQuickItem *row(QQuickItem *view, const QString &id) { return findItem(view, QStringLiteral("agentRow_") + id); }

    // Members are built in this order and destroyed in reverse: the home and the message log exist
    // before the harness starts and outlive it, so messages from its whole life can be collected.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(AgentsScreenTest, EveryStateLoadsInBothAppearances)
{
    // The steps build on one another, as they all change the same controller. The second must end
    // the loading begun by the first, the third needs the list set by the second to have "support"
    // to edit, and the last adds a running save with a failure text to that edit.
    const auto states = std::vector<std::function<void()>>{
        [this] { agents().setAgentsIsLoading(true); },
        [this] {
            agents().setAgentsIsLoading(false);
            agents().setAgents(threeAgents());
            agents().setAgentLogs(QStringLiteral("Running agent inventory...\nAgent inventory refreshed."));
        },
        [this] { agents().beginEditAgentSetup(QStringLiteral("support")); },
        [this] {
            agents().setAgentSetupIsRunning(true);
            agents().setAgentSetupStatus(QStringLiteral("Failed to create agent: exit 1"));
        },
    };
    for (const auto &change : states) {
        change();
        ASSERT_TRUE(harness.showsInEachAppearance([&] { return show(); }));
    }
    // The alert is loaded once, outside the loop over the states, so its appearance is set
    // explicitly and does not depend on what the loop left behind.
    harness.setAppearance(QStringLiteral("light"));
    ASSERT_NE(show("AgentDeleteAlert {}"), nullptr);
    // The log spans the whole test, so this one check covers each state above and the alert.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AgentsScreenTest, CountsRowsAndTheEmptyList)
{
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(findItem(view, QStringLiteral("agentsEmptyText"))->property("text").toString(),
              QStringLiteral("No agent inventory loaded yet."));
    // The list is still empty here: loading changes the text shown for an empty list and also
    // blocks a second refresh.
    agents().setAgentsIsLoading(true);
    harness.render();
    EXPECT_EQ(findItem(view, QStringLiteral("agentsEmptyText"))->property("text").toString(), QStringLiteral("Checking agents..."));
    EXPECT_FALSE(enabled(view, QStringLiteral("refreshAgentsButton")));

    agents().setAgentsIsLoading(false);
    agents().setAgents(threeAgents());
    CronJobInfo job;
    // The blanks around the id are deliberate. The jobs must still be counted for "support", so
    // the match has to ignore them.
    job.agentID = QStringLiteral(" support ");
    // The same job is listed twice and each entry counts, which gives the "Cron Jobs 2" expected
    // below.
    state().cron()->setCronJobs({job, job});
    harness.render();
    EXPECT_TRUE(enabled(view, QStringLiteral("refreshAgentsButton")));
    auto *screen = view->property("screen").value<AgentsScreenModel *>();
    ASSERT_NE(screen, nullptr);
    // Three agents are listed. Two are active, as "writer" is neither the default nor bound to
    // anything. One is routed: the two bindings of "support" count as one agent, not as two. One
    // model is in use, because all three share it.
    EXPECT_EQ(QList<int>({screen->agentCount(), screen->activeCount(), screen->routedCount(), screen->modelCount()}),
              QList<int>({3, 2, 1, 1}));
    ASSERT_NE(row(view, QStringLiteral("writer")), nullptr);
    // The robot stands in for a missing emoji; the jobs reach the routed agent's "Used in".
    EXPECT_EQ(findItem(row(view, QStringLiteral("writer")), QStringLiteral("avatar"))->property("text").toString(),
              QStringLiteral("\U0001F916"));
    // The arguments repeat what the row knows of its agent: not the default, two bindings. Two
    // routes come back, with the jobs first.
    const QVariantList routes = screen->routes(QStringLiteral("support"), false, 2, screen->routesRevision());
    ASSERT_EQ(routes.size(), 2);
    EXPECT_EQ(routes.first().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Cron Jobs 2"));
    // The board's cards reach it the same way, through the root.
    QList<KanbanColumn> columns = KanbanColumn::defaults();
    KanbanCard card;
    card.agentID = QStringLiteral("support");
    columns.first().cards = {card};
    // Only a rise is checked, not an exact number, so a change that raises the revision more than
    // once still passes.
    const int before = screen->routesRevision();
    state().board()->setKanbanColumns(columns);
    EXPECT_GT(screen->routesRevision(), before);
    const QVariantList withCard = screen->routes(QStringLiteral("support"), false, 2, screen->routesRevision());
    // The card adds a third route at index 1, after the jobs and before the entry that used to be
    // second. The order of the labels is therefore part of what is tested.
    ASSERT_EQ(withCard.size(), 3);
    EXPECT_EQ(withCard.at(1).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Kanban 1"));
    // An agent that is not the default and has no bindings, jobs or cards gets one placeholder
    // entry, not an empty list. The revision passed here is simply 0, and the answer comes all the
    // same.
    EXPECT_EQ(screen->routes(QStringLiteral("writer"), false, 0, 0).first().toMap().value(QStringLiteral("label")).toString(),
              QStringLiteral("Not assigned yet"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AgentsScreenTest, DeleteWaitsForARunningDeletionAndNeverTakesTheDefault)
{
    agents().setAgents(threeAgents());
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    QQuickItem *mainDelete = findItem(row(view, QStringLiteral("main")), QStringLiteral("deleteButton"));
    QQuickItem *supportDelete = findItem(row(view, QStringLiteral("support")), QStringLiteral("deleteButton"));
    ASSERT_NE(mainDelete, nullptr);
    ASSERT_NE(supportDelete, nullptr);
    EXPECT_FALSE(mainDelete->isEnabled());
    EXPECT_TRUE(supportDelete->isEnabled());
    // The tips sit on a wrapper, which takes hover while the button is disabled.
    EXPECT_EQ(mainDelete->parentItem()->property("helpTip").toString(), QStringLiteral("The main agent cannot be deleted."));
    EXPECT_EQ(supportDelete->parentItem()->property("helpTip").toString(),
              QStringLiteral("Delete this agent and its OpenClaw state/workspace."));

    // The flag blocks the delete button of each row checked here, not just that of the agent being
    // deleted. The item pointers found earlier stay in use, which works because the agent list is
    // not set again in between.
    agents().setAgentDeleteIsRunning(true);
    harness.render();
    EXPECT_FALSE(mainDelete->isEnabled());
    EXPECT_FALSE(supportDelete->isEnabled());
    agents().setAgentDeleteIsRunning(false);
    harness.render();
    EXPECT_TRUE(supportDelete->isEnabled());
    // The end of a deletion must not free the default agent's button: it depends on two
    // conditions, and only one of them has changed.
    EXPECT_FALSE(mainDelete->isEnabled());
}

TEST_F(AgentsScreenTest, TheAlertsButtonsClearTheFlagAndOnlyDeleteAgentDeletes)
{
    agents().setAgents(threeAgents());
    // Asking for a deletion only records the candidate and raises the flag for the alert. Nothing
    // is deleted until the confirm button is pressed.
    agents().requestDeleteAgent(QStringLiteral("writer"));
    ASSERT_TRUE(agents().showAgentDeleteConfirmation());
    QQuickItem *alert = show("AgentDeleteAlert {}");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(findItem(alert, QStringLiteral("alertMessage"))->property("text").toString(),
              QStringLiteral("Deleting writer also removes its OpenClaw state/workspace and any routes that depend on it. "
                             "This cannot be undone."));
    click(alert, QStringLiteral("cancelDeleteButton"));
    EXPECT_FALSE(agents().showAgentDeleteConfirmation());
    EXPECT_FALSE(agents().agentDeleteIsRunning());
    // Cancel lowers the flag but keeps the candidate. That is why raising the flag again is enough
    // for the second half of the test, with no new request.
    EXPECT_EQ(agents().agentDeleteCandidateID(), QStringLiteral("writer"));

    agents().setShowAgentDeleteConfirmation(true);
    click(alert, QStringLiteral("confirmDeleteButton"));
    EXPECT_FALSE(agents().showAgentDeleteConfirmation());
    // The running flag and the log line are expected right after the click, without waiting, so
    // both must be set before the click's handler returns.
    EXPECT_TRUE(agents().agentDeleteIsRunning());
    EXPECT_TRUE(agents().agentLogs().contains(QStringLiteral("Deleting agent writer...")));
    // The deletion goes on in the background, so the test waits for its end before the fixture is
    // torn down. Whether it succeeded is not checked.
    ASSERT_TRUE(MainThreadWait::until([this] { return !agents().agentDeleteIsRunning(); }, 60000));
}

TEST_F(AgentsScreenTest, SetupPanelModelPickerTitlesAndStatusColour)
{
    agents().setAgents(threeAgents());
    // With "lmstudio/" in front, this is the very model that agentOf gives each agent, so the
    // picker has an entry to match it.
    state().localModels()->setLocalLMStudioModels({QStringLiteral("qwen/qwen3-8b")});
    agents().beginEditAgentSetup(QStringLiteral("support"));
    // The panel may open some time after the edit begins, so the view is built only once the
    // controller says it is showing.
    ASSERT_TRUE(MainThreadWait::until([this] { return agents().showAgentSetupPanel(); }, 60000));
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(findItem(view, QStringLiteral("setupTitle"))->property("text").toString(), QStringLiteral("Edit agent"));
    EXPECT_EQ(findItem(view, QStringLiteral("saveAgentButton"))->property("text").toString(), QStringLiteral("Save Agent"));
    // The id cannot be changed while an existing agent is edited. The check looks at the input
    // inside the field, as that is the item that takes the typing.
    EXPECT_FALSE(findItem(findItem(view, QStringLiteral("agentIDField")), QStringLiteral("input"))->isEnabled());

    QQuickItem *picker = findItem(view, QStringLiteral("modelPicker"));
    ASSERT_NE(picker, nullptr);
    // Entry 0 stands for an empty model, as the pick further down shows, so the first real choice
    // sits at index 1.
    EXPECT_EQ(picker->property("currentIndex").toInt(), 1);
    // The model choice, which the root holds, tells the picker of each change to what it offers.
    auto *screen = view->property("screen").value<AgentsScreenModel *>();
    ASSERT_NE(screen, nullptr);
    for (const std::function<void()> &change : std::vector<std::function<void()>>{
             [this] { state().models()->setSelectedChatModel(QStringLiteral("openrouter/auto")); },
             [this] { state().localModels()->setLocalLMStudioModels({QStringLiteral("qwen/qwen3-8b"), QStringLiteral("gemma")}); },
             [this] { state().models()->setSelectedOpenRouterModel(QStringLiteral("openrouter/other")); },
         }) {
        // The revision is read anew before each change, so each of the three sources must raise it
        // by itself; one working source cannot cover for another.
        const int before = screen->modelChoicesRevision();
        change();
        EXPECT_GT(screen->modelChoicesRevision(), before);
    }
    harness.render();
    // The new choices must not push the agent's model from its place or lose the selection.
    EXPECT_EQ(picker->property("currentIndex").toInt(), 1);
    // The pick is made by invoking "activated" with the index, without opening a list. It must
    // reach the controller as an empty model, and the index must then follow the controller to 0.
    ASSERT_TRUE(QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 0)));
    EXPECT_EQ(agents().agentSetupModel(), QString());
    harness.render();
    EXPECT_EQ(picker->property("currentIndex").toInt(), 0);
    // Typing one of the choices selects it; any other id selects no entry.
    agents().setAgentSetupModel(QStringLiteral("lmstudio/qwen/qwen3-8b"));
    harness.render();
    EXPECT_EQ(picker->property("currentIndex").toInt(), 1);
    // This id is only the beginning of an offered one, so the match has to be on the whole id; a
    // prefix match would wrongly give 1 instead of -1.
    agents().setAgentSetupModel(QStringLiteral("lmstudio/qwen/qwen3"));
    harness.render();
    EXPECT_EQ(picker->property("currentIndex").toInt(), -1);

    QQuickItem *status = findItem(view, QStringLiteral("setupStatus"));
    agents().setAgentSetupStatus(QStringLiteral("Identity update failed: exit 2"));
    harness.render();
    // Colours are compared through rgba(), eight bits a channel, because comparing QColor objects
    // also compares how each colour is specified.
    EXPECT_EQ(status->property("color").value<QColor>().rgba(), harness.palette().red().rgba());
    agents().setAgentSetupStatus(QStringLiteral("Agent saved."));
    harness.render();
    EXPECT_EQ(status->property("color").value<QColor>().rgba(), harness.palette().muted().rgba());

    agents().setAgentSetupIsRunning(true);
    harness.render();
    EXPECT_EQ(findItem(view, QStringLiteral("saveAgentButton"))->property("text").toString(), QStringLiteral("Saving..."));
    EXPECT_FALSE(enabled(view, QStringLiteral("saveAgentButton")));
    EXPECT_FALSE(enabled(view, QStringLiteral("cancelSetupButton")));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Showing the screen over a fake `openclaw`: the first show loads the agents and, silently, the
// scheduled jobs; a later one starts nothing.
class AgentsScreenShown : public AgentsFixture
{
};

TEST_F(AgentsScreenShown, TheFirstShowLoadsAgentsAndJobsOnce)
{
    using namespace std::chrono_literals;
    // The delay keeps the first load running while shown() is called again. The empty reply
    // matters as well: after loading, the list is still empty, so the third shown() must know that
    // a load took place and cannot go by the list.
    openclaw().reply({.output = "[]", .delay = 300ms});
    // The jobs sit above the agents, which load them through the table the world fills as the root does.
    auto world = std::make_unique<AutomationWorld>();
    watch(world->agentsWorld);
    AgentsScreenModel screen;
    screen.setState(&world->agents());
    screen.shown();
    EXPECT_TRUE(world->agents().agentsIsLoading());
    EXPECT_EQ(world->cron.cronJobsStatus(), QStringLiteral("Checking cron jobs..."));
    screen.shown();
    ASSERT_TRUE(waitUntil([&] { return !world->agents().agentsIsLoading() && !world->cron.cronJobsIsLoading(); }));
    screen.shown();
    // Time for an unwanted further call to turn up before the calls are counted.
    settle();
    int agentLists = 0, cronLists = 0;
    for (const QStringList &call : calls()) {
        // Each bool adds 0 or 1. A call must hold both words, so other commands for agents or jobs
        // are not counted as listings.
        agentLists += call.contains(QStringLiteral("agents")) && call.contains(QStringLiteral("list"));
        cronLists += call.contains(QStringLiteral("cron")) && call.contains(QStringLiteral("list"));
    }
    EXPECT_EQ(agentLists, 1);
    EXPECT_EQ(cronLists, 1);
    // This line in the log would mean that the jobs were loaded aloud, as on a user's request.
    EXPECT_FALSE(world->cron.cronJobLogs().contains(QStringLiteral("Running cron inventory...")));
}

// "Open docs" hands the agents page to the system's opener through the login shell and reports
// nothing, whatever the opener answers.
TEST_F(AgentsScreenShown, OpenDocsHandsTheAgentsPageToTheOpener)
{
    FakeTool &opener = tools.tool(QStringLiteral("xdg-open"));
    // A failing exit code is the harder case: even then the agents' log must stay empty.
    opener.reply({.exitCode = 3});
    platform::ToolPaths::setOverride(platform::Tool::Open, opener.path());
    std::unique_ptr<AgentsWorld> world = makeWatchedWorld();
    AgentsScreenModel screen;
    screen.setState(&world->agents);
    screen.openDocs();
    settle();
    // The override is static and outlives the test, so it is taken back before the first ASSERT,
    // which would leave the function early on failure.
    platform::ToolPaths::setOverride(platform::Tool::Open, QString());
    ASSERT_EQ(opener.calls().size(), 1);
    EXPECT_EQ(opener.calls().first().arguments, QStringList{QStringLiteral("https://docs.openclaw.ai/cli/agents")});
    EXPECT_TRUE(world->agents.agentLogs().isEmpty());
}

} // namespace
