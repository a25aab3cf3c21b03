// The developer workspace's view state and preview stop, the developer session's in-place update,
// and a colour request answered locally through the chat send pipeline.
#include "developer/DeveloperWorld.h"
#include "shell/ScriptedTurnActions.h"
#include "shell/StateObjectFixture.h"

#include "developer/DeveloperProjectStore.h"
#include "support/FakeToolFolder.h"
#include "support/ProcessTable.h"
#include "support/StallWatch.h"

#include <QtCore/QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

// The workspace is made alone (DeveloperWorld); the chat's hooks into it are the root's own
// lambdas, so what they reach is checked on the root (makeState()).
using DeveloperWorkspaceState = StateObjectFixture;

std::shared_ptr<DeveloperPreviewServer> startShell(const QString &script)
{
    QString error;
    std::shared_ptr<DeveloperPreviewServer> server =
        DeveloperPreviewServer::launch({.program = u"/bin/sh"_s, .arguments = {u"-c"_s, script}}, error);
    EXPECT_TRUE(server) << error.toStdString();
    return server;
}

TEST_F(DeveloperWorkspaceState, StartsOnTheStoppedPreview)
{
    DeveloperWorld world;
    EXPECT_EQ(world.developer.developerActiveTab(), u"preview"_s);
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Preview not running"_s);
    EXPECT_EQ(world.developer.developerPreviewURL(), u"http://localhost:5173"_s);
    EXPECT_EQ(world.developer.developerPreviewDevice(), u"desktop"_s);
    EXPECT_FALSE(world.developer.developerPreviewIsRunning());
    // Fresh context is on until the user turns it off, and nothing is stored until then.
    EXPECT_TRUE(world.developer.developerFreshContextEnabled());
    const QString freshKey = QString::fromLatin1(DeveloperProjectStore::freshContextKey.name);
    EXPECT_FALSE(preferences().contains(freshKey));
    world.developer.setDeveloperFreshContextEnabled(false);
    EXPECT_EQ(preferences().value(freshKey), QVariant(false));

    // Stopping with no server only says so.
    world.developer.setDeveloperActiveTab(u"files"_s);
    world.developer.developerStopPreview();
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Preview stopped"_s);
    EXPECT_EQ(world.developer.developerActiveTab(), u"files"_s);
}

TEST_F(DeveloperWorkspaceState, StopEndsTheWholeServerGroupWithoutWaiting)
{
    DeveloperWorld world;
    // The shell and the servers it started all ignore the polite request, as a busy dev server can.
    world.developer.followDeveloperPreviewServer(startShell(u"trap '' TERM; sleep 60 & sleep 60 & wait"_s));
    const pid_t group = world.developer.developerPreviewProcess.server->pid();
    ASSERT_TRUE(waitUntil([group] { return process_table::groupMembers(group).size() == 3; }, 60000));
    EXPECT_TRUE(world.developer.developerPreviewIsRunning());

    // Own time: waiting for a core on a busy machine is not the window waiting. Ending a group
    // that ignores TERM takes two seconds of grace, which the window must not spend.
    QElapsedTimer clock;
    clock.start();
    OwnTimeClock own;
    world.developer.developerStopPreview();
    EXPECT_LT(own.elapsed(), 1000) << "the window does not wait for the group to end";
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Preview stopped"_s);
    EXPECT_FALSE(world.developer.developerPreviewProcess.server);
    EXPECT_FALSE(world.developer.developerPreviewIsRunning());
    EXPECT_TRUE(waitUntil([group] { return process_table::groupMembers(group).isEmpty(); }, 60000))
        << "still alive: " << process_table::groupMembers(group).size();
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the minute its members would sleep";
}

TEST_F(DeveloperWorkspaceState, AServerThatExitedIsNotRunningAndItsHandleStays)
{
    DeveloperWorld world;
    world.developer.followDeveloperPreviewServer(startShell(u"exit 0"_s));
    EXPECT_TRUE(waitUntil([&world] { return !world.developer.developerPreviewIsRunning(); }, 60000));
    EXPECT_TRUE(world.developer.developerPreviewProcess.server) << "nothing watches the end";
    world.developer.developerStopPreview();
    EXPECT_FALSE(world.developer.developerPreviewProcess.server);
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Preview stopped"_s);
}

TEST_F(DeveloperWorkspaceState, DeveloperSessionUpdatesAndAttachments)
{
    DeveloperWorld world;
    const qsizetype before = world.chat().chatSessions().size();
    const platform::ReferenceDate started = platform::ReferenceDate::now();
    world.developer.updateDeveloperChatSession([](ChatSession &session) { session.title = u"Shop redesign"_s; });
    ASSERT_EQ(world.chat().chatSessions().size(), before + 1) << "made on demand";
    const ChatSession &session = world.chat().chatSessions().constFirst();
    EXPECT_EQ(session.id, world.developer.selectedDeveloperChatSessionID());
    EXPECT_EQ(session.title, u"Shop redesign"_s);
    EXPECT_GE(session.updatedAt, started);

    // The request context reads the current git state and transcript.
    DeveloperGitStatus status;
    status.isRepository = true;
    status.repoSlug = u"me/shop"_s;
    status.branch = u"main"_s;
    status.message = u"Clean"_s;
    world.developer.setDeveloperGitStatus(status);
    EXPECT_EQ(world.developer.developerGitContext(), u"GitHub repository: me/shop\nGit branch: main\nGit status: Clean"_s);
    world.developer.setDeveloperChatMessages({ChatMessage::make(u"user"_s, u"Add a cart"_s)});
    EXPECT_EQ(world.developer.developerMemoryPreview(), QStringList{u"User: Add a cart"_s});

    world.developer.attachDeveloperImage(u"/tmp/shot.png"_s);
    world.developer.attachDeveloperImage({}); // the panel was cancelled
    EXPECT_EQ(world.chat().developerImagePath(), u"/tmp/shot.png"_s);
}

// The world fills the chat's hooks as the root does; these are the root's own.
TEST_F(DeveloperWorkspaceState, TheChatsHooksReachTheRootsWorkspace)
{
    const auto state = makeState();
    DeveloperGitStatus status;
    status.isRepository = true;
    status.repoSlug = u"me/shop"_s;
    status.branch = u"main"_s;
    status.message = u"Clean"_s;
    state->developer()->setDeveloperGitStatus(status);
    EXPECT_EQ(state->chat()->chatNeighbourHooks.developerGitContext(),
              u"GitHub repository: me/shop\nGit branch: main\nGit status: Clean"_s);
    state->developer()->setDeveloperChatMessages({ChatMessage::make(u"user"_s, u"Add a cart"_s)});
    EXPECT_EQ(state->chat()->chatNeighbourHooks.developerMemoryPreview(), QStringList{u"User: Add a cart"_s});

    // A request's live activity and its phases.
    ChatController::ChatNeighbourHooks &hooks = state->chat()->chatNeighbourHooks;
    const QUuid id = QUuid::createUuid();
    state->chat()->activeChatRequestID = id;
    hooks.beginDeveloperActivity(id, u"QM Stub"_s, 180);
    EXPECT_EQ(state->developer()->developerActivityModel(), u"QM Stub"_s);
    EXPECT_EQ(state->developer()->developerActivityTimeoutSeconds(), 180);
    hooks.updateDeveloperActivityPhase(u"Checking model access"_s, id);
    EXPECT_EQ(state->developer()->developerActivityPhase(), u"Checking model access"_s);
    hooks.finishDeveloperActivity();
    EXPECT_EQ(state->developer()->developerActivityPhase(), u"Ready"_s);
    EXPECT_FALSE(state->developer()->developerActivityStartedAt());

    // The transcripts' recovery cards follow the workspace's session.
    int sessionChanges = 0;
    QObject::connect(state->chat(), &ChatController::developerChatSessionChanged, [&sessionChanges] { ++sessionChanges; });
    state->developer()->setSelectedDeveloperChatSessionID(u"another"_s);
    EXPECT_EQ(sessionChanges, 1);
}

// The quick edit reaches the chat only through the root's hooks: the whole request runs on it.
TEST_F(DeveloperWorkspaceState, AColourRequestIsAnsweredWithoutTheModel)
{
    FakeToolFolder bin;
    bin.putFirstOnPath();
    FakeTool &openclaw = bin.tool(u"openclaw"_s);
    const auto state = makeState();
    auto actions = std::make_shared<ScriptedTurnActions>();
    state->chat()->chatTurnActions = [actions] { return actions; };
    int activities = 0;
    state->chat()->chatNeighbourHooks.beginDeveloperActivity = [&activities](const QUuid &, const QString &, int) { ++activities; };
    home.write(u"shop/src/styles.css"_s, "button { background: #ff0000; }");
    state->developer()->setDeveloperProjectPath(home.filePath(u"shop"_s));
    state->developer()->ensureDeveloperChatSession();

    for (const bool serverRuns : {false, true}) {
        SCOPED_TRACE(serverRuns ? "with a running preview" : "without a preview");
        if (serverRuns)
            state->developer()->followDeveloperPreviewServer(startShell(u"sleep 60"_s));
        state->developer()->setDeveloperActiveTab(u"files"_s);
        const QUuid refresh = state->developer()->developerPreviewRefreshID();
        state->chat()->setDeveloperInput(serverRuns ? u"Make the buttons blue"_s : u"Make the buttons green"_s);
        state->chat()->sendChatMessage(state->developer()->activeDeveloperChatSessionID(), true);
        ASSERT_TRUE(waitUntil([&state] { return !state->chat()->chatIsSending(); }));

        const ChatMessage reply = state->developer()->developerChatMessages().constLast();
        EXPECT_EQ(reply.role, u"assistant"_s);
        EXPECT_EQ(reply.text, serverRuns ? u"Applied the blue theme directly in 1 file: src/styles.css."_s
                                         : u"Applied the green theme directly in 1 file: src/styles.css."_s);
        EXPECT_EQ(reply.metadata, u"local quick edit \u2022 no model call"_s);
        EXPECT_EQ(reply.modelName, u"Quillmere"_s);
        EXPECT_NE(state->developer()->developerPreviewRefreshID(), refresh);
        EXPECT_EQ(state->developer()->developerActiveTab(), u"preview"_s);
        EXPECT_EQ(state->developer()->developerPreviewStatus(), serverRuns ? u"Preview refreshed after quick edit"_s
                                                              : u"Quick edit applied. Run preview to view it."_s);
        EXPECT_EQ(state->chat()->chatStatus(), u"Ready"_s);
        EXPECT_FALSE(state->chat()->chatIsSending());
    }
    EXPECT_EQ(activities, 0);
    EXPECT_TRUE(openclaw.calls().isEmpty());
    EXPECT_TRUE(actions->callList().isEmpty());
    state->developer()->developerStopPreview();
}

} // namespace
