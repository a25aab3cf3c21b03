// The preview server of the developer workspace: the project's own dev script run through the login
// shell with the real npm and node, its address and status followed, a second run and Stop ending
// the group, the failures with their texts, the notes, copy and open, and the step after a reply.
#include "developer/DeveloperWorld.h"
#include "shell/ScriptedTurnActions.h"
#include "support/ControllerFixture.h"

#include "developer/DeveloperPreviewScaffold.h"
#include "support/FakeToolFolder.h"
#include "support/ProcessTable.h"
#include "support/ScopedEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

class RecordingPreviewClipboard : public TextClipboard
{
public:
    void setPlainText(const QString &text) override { copied.append(text); }
    QStringList copied;
};

bool previewPortAnswers(const QString &address)
{
    const QUrl url(address);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    return socket.waitForConnected(1000);
}

QString startRequest(const QString &folder)
{
    return u"Start or verify the local preview for "_s + folder
         + u". If a dev server is needed, use the existing project scripts and report the local URL."_s;
}

const QString scaffoldNote = u"Created a minimal web app scaffold so Preview can run."_s;

} // namespace

class DeveloperPreviewState : public ControllerFixture
{
protected:
    DeveloperPreviewState()
    {
        environment.set(u"npm_config_update_notifier"_s, u"false"_s);
        world->developer.developerWorkspaceRefreshers.gitStatus = [] {};
        world->core().clipboard = clipboard;
    }
    ~DeveloperPreviewState() override { world.reset(); } // its server ends with it

    // The fixture project: a dev script of node serving on the host it is given; its
    // node_modules is there, so nothing is installed.
    QString fixtureProject()
    {
        const QString folder = home.filePath(u"work/fixture"_s);
        for (const QString &name : {u"package.json"_s, u"serve.mjs"_s}) {
            QFile source(QStringLiteral(QUILLMERE_TEST_FIXTURES_DIR "/developer-preview-server/") + name);
            EXPECT_TRUE(source.open(QIODevice::ReadOnly));
            home.write(u"work/fixture/"_s + name, source.readAll());
        }
        QDir().mkpath(folder + u"/node_modules"_s);
        useProject(folder);
        return folder;
    }
    void useProject(const QString &folder)
    {
        QDir().mkpath(folder);
        world->developer.setDeveloperProjectPath(folder);
        world->developer.setDeveloperProjectName(QFileInfo(folder).fileName());
    }
    bool servesOnLoopback()
    {
        return waitUntil([this] { return world->developer.developerPreviewURL().startsWith(u"http://127.0.0.1:"_s); });
    }
    QList<ChatMessage> normalMessages() const
    {
        for (const ChatSession &session : world->chat().chatSessions())
            if (!session.id.startsWith(u"quillmere-developer-chat-"_s))
                return session.messages;
        return {};
    }
    qsizetype notesOf(const QString &text) const
    {
        return std::count_if(normalMessages().cbegin(), normalMessages().cend(),
                             [&text](const ChatMessage &m) { return m.text == text; });
    }

    ScopedEnvironment environment;
    std::shared_ptr<RecordingPreviewClipboard> clipboard = std::make_shared<RecordingPreviewClipboard>();
    std::unique_ptr<DeveloperWorld> world = std::make_unique<DeveloperWorld>();
};

TEST_F(DeveloperPreviewState, RunsTheProjectsDevServerAndFollowsItsAddress)
{
    const QString folder = fixtureProject();
    const QUuid before = world->developer.developerPreviewRefreshID();
    world->developer.setDeveloperActiveTab(u"files"_s);
    world->developer.developerRunPreview(true);
    EXPECT_EQ(world->developer.developerPreviewStatus(), u"Preview running in Quillmere"_s);
    EXPECT_EQ(world->developer.developerPreviewURL(), u"http://localhost:5173"_s);
    EXPECT_EQ(world->developer.developerActiveTab(), u"preview"_s);
    EXPECT_EQ(world->chat().developerInput(), startRequest(folder));
    EXPECT_TRUE(world->developer.developerPreviewIsRunning());
    EXPECT_EQ(notesOf(scaffoldNote), 0) << "the project had its package.json";

    ASSERT_TRUE(servesOnLoopback()) << world->developer.developerPreviewStatus().toStdString();
    const QString first = world->developer.developerPreviewURL();
    EXPECT_TRUE(first.endsWith(u'/'));
    EXPECT_NE(world->developer.developerPreviewRefreshID(), before);
    EXPECT_EQ(world->developer.developerPreviewStatus(), u"  \u279c  Local:   "_s + first + u"   \u279c  press h + enter to show help"_s);
    EXPECT_TRUE(previewPortAnswers(first));

    // A second run ends the first server's whole group before its own starts.
    const pid_t firstGroup = world->developer.developerPreviewProcess.server->pid();
    world->developer.setDeveloperPreviewURL(u"http://localhost:5173"_s);
    world->chat().setDeveloperInput(u"my own words"_s);
    world->developer.developerRunPreview(false);
    EXPECT_EQ(world->chat().developerInput(), u"my own words"_s) << "without the prompt the composer stays";
    ASSERT_TRUE(servesOnLoopback());
    const QString second = world->developer.developerPreviewURL();
    EXPECT_TRUE(waitUntil([firstGroup] { return process_table::groupMembers(firstGroup).isEmpty(); }, 30000));
    EXPECT_FALSE(previewPortAnswers(first));

    // Stop closes the port and leaves no process behind.
    const pid_t secondGroup = world->developer.developerPreviewProcess.server->pid();
    world->developer.developerStopPreview();
    EXPECT_EQ(world->developer.developerPreviewStatus(), u"Preview stopped"_s);
    EXPECT_TRUE(waitUntil([secondGroup] { return process_table::groupMembers(secondGroup).isEmpty(); }, 30000));
    EXPECT_FALSE(previewPortAnswers(second));
    EXPECT_EQ(world->developer.developerPreviewURL(), second) << "late output of a stopped server changes nothing";
}

TEST_F(DeveloperPreviewState, ShellGetsThePrefixAndTheScriptInTheProjectFolder)
{
    FakeToolFolder bin;
    FakeTool &zsh = bin.standIn(platform::Tool::Zsh, u"zsh"_s);
    zsh.reply({.output = "Preview up at http://localhost:4173/"});
    const QString folder = home.filePath(u"work/empty"_s);
    useProject(folder);
    QStringList statuses;
    QObject::connect(&world->developer, &DeveloperController::developerPreviewStatusChanged,
                     [&] { statuses.append(world->developer.developerPreviewStatus()); });

    world->developer.developerRunPreview(false);
    ASSERT_TRUE(waitUntil([this] { return world->developer.developerPreviewURL() == u"http://localhost:4173/"_s; }));
    const QList<FakeCall> calls = zsh.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].arguments, (QStringList{u"-lc"_s, InstallerEngine::shellPathPrefix() + DeveloperPreviewServer::script()}));
    EXPECT_EQ(QDir(calls[0].workingDirectory).canonicalPath(), QDir(folder).canonicalPath());
    EXPECT_EQ(DeveloperPreviewServer::script(),
              u"if ! command -v npm >/dev/null 2>&1; then echo 'npm is required to run preview'; exit 127; fi; if [ -d "
              "node_modules ]; then npm run dev -- --host 127.0.0.1; else npm install && npm run dev -- --host 127.0.0.1; fi"_s);
    // The empty folder was scaffolded first, and the normal chat heard of it once.
    EXPECT_TRUE(QFileInfo::exists(folder + u"/src/main.jsx"_s));
    EXPECT_EQ(statuses.mid(statuses.indexOf(u"Starting preview..."_s), 4),
              (QStringList{u"Starting preview..."_s, u"Created a runnable preview project..."_s,
                           u"Preview running in Quillmere"_s, u"Preview up at http://localhost:4173/"_s}));
    EXPECT_EQ(notesOf(scaffoldNote), 1);
    EXPECT_EQ(world->chat().developerInput(), QString());
    QFile::remove(folder + u"/package.json"_s);
    world->developer.developerRunPreview(false);
    EXPECT_EQ(notesOf(scaffoldNote), 1) << "not repeated while it is the last message";
}

TEST_F(DeveloperPreviewState, FailuresSayWhatWentWrong)
{
    {
        SCOPED_TRACE("npm missing");
        fixtureProject();
        ScopedEnvironment path;
        path.set(u"PATH"_s, home.filePath(u"nothing-here"_s));
        world->developer.developerRunPreview(false);
        EXPECT_TRUE(waitUntil([this] { return world->developer.developerPreviewStatus() == u"npm is required to run preview"_s; }))
            << world->developer.developerPreviewStatus().toStdString();
        EXPECT_TRUE(waitUntil([this] { return !world->developer.developerPreviewIsRunning(); }));
        EXPECT_TRUE(world->developer.developerPreviewProcess.server) << "the handle stays until the next run or stop";
    }
    {
        SCOPED_TRACE("a shell that cannot start");
        platform::ToolPaths::setOverride(platform::Tool::Zsh, home.filePath(u"no-such-zsh"_s));
        world->developer.developerRunPreview(true);
        platform::ToolPaths::setOverride(platform::Tool::Zsh, {});
        EXPECT_TRUE(world->developer.developerPreviewStatus().startsWith(u"Preview failed: "_s));
        EXPECT_GT(world->developer.developerPreviewStatus().size(), 16);
        EXPECT_FALSE(world->developer.developerPreviewProcess.server);
        EXPECT_EQ(world->chat().developerInput(), startRequest(world->developer.developerProjectPath()));
    }
    {
        SCOPED_TRACE("a file where the sources go");
        const QString folder = home.filePath(u"work/blocked"_s);
        useProject(folder);
        home.write(u"work/blocked/src"_s, "a file");
        world->developer.developerRunPreview(true);
        EXPECT_TRUE(world->developer.developerPreviewStatus().startsWith(u"Could not prepare preview project: Not a directory"_s))
            << world->developer.developerPreviewStatus().toStdString();
        EXPECT_EQ(world->chat().developerInput(), u"Create or fix a runnable web preview for "_s + folder
                                                      + u". Add package.json scripts if needed, then report the preview URL."_s);
        EXPECT_FALSE(world->developer.developerPreviewProcess.server);
    }
}

TEST_F(DeveloperPreviewState, LateOutputOfAReplacedServerChangesNothing)
{
    QString error;
    const auto old = DeveloperPreviewServer::launch(
        {.program = u"/bin/sh"_s,
         .arguments = {u"-c"_s, u"while true; do echo 'old at http://localhost:1111/'; sleep 0.05; done"_s}},
        error);
    ASSERT_TRUE(old) << error.toStdString();
    world->developer.followDeveloperPreviewServer(old);
    ASSERT_TRUE(waitUntil([this] { return world->developer.developerPreviewURL() == u"http://localhost:1111/"_s; }));
    world->developer.followDeveloperPreviewServer(DeveloperPreviewServer::launch(
        {.program = u"/bin/sh"_s, .arguments = {u"-c"_s, u"echo 'new at http://localhost:2222/'; sleep 60"_s}}, error));
    ASSERT_TRUE(waitUntil([this] { return world->developer.developerPreviewURL() == u"http://localhost:2222/"_s; }));
    world->developer.setDeveloperActiveTab(u"files"_s);
    const QUuid refresh = world->developer.developerPreviewRefreshID();
    EXPECT_FALSE(waitUntil([this] { return world->developer.developerPreviewURL() != u"http://localhost:2222/"_s; }, 400));
    EXPECT_EQ(world->developer.developerPreviewStatus(), u"new at http://localhost:2222/"_s);
    EXPECT_EQ(world->developer.developerActiveTab(), u"files"_s);
    EXPECT_EQ(world->developer.developerPreviewRefreshID(), refresh);
    old->stop();
}

TEST_F(DeveloperPreviewState, CopyAndOpenTheAddress)
{
    FakeToolFolder bin;
    FakeTool &open = bin.standIn(platform::Tool::Open, u"open"_s);
    open.reply({});
    world->developer.setDeveloperPreviewURL(u"http://127.0.0.1:5173/?q=a b"_s);
    world->developer.developerOpenExternalPreview(); // does not parse: nothing opens
    world->developer.setDeveloperPreviewURL(u"http://127.0.0.1:5173/app;$(touch%20x)"_s);
    world->developer.developerOpenExternalPreview();
    ASSERT_TRUE(waitUntil([&open] { return !open.calls().isEmpty(); }));
    settle();
    ASSERT_EQ(open.calls().size(), 1);
    EXPECT_EQ(open.calls()[0].arguments, QStringList{u"http://127.0.0.1:5173/app;$(touch%20x)"_s});

    world->developer.developerCopyPreviewURL();
    world->developer.developerCopyPreviewURL();
    EXPECT_EQ(clipboard->copied, (QStringList{world->developer.developerPreviewURL(), world->developer.developerPreviewURL()}));
    EXPECT_EQ(notesOf(u"Preview URL copied."_s), 1);
    EXPECT_EQ(normalMessages().constLast().role, u"assistant"_s);
}

TEST_F(DeveloperPreviewState, AReplyRefreshesARunningPreviewAndRestartsOneThatExited)
{
    FakeToolFolder bin;
    bin.putFirstOnPath();
    bin.tool(u"openclaw"_s).reply({.output = R"({"result":{"payloads":[{"text":"Done"}]}})"});
    auto actions = std::make_shared<ScriptedTurnActions>();
    world->chat().chatTurnActions = [actions] { return actions; };
    world->models().setSelectedChatModel(u"openrouter/openai/gpt-5.4-mini"_s);
    world->core().setOpenclawInstalledVersion(u"2026.9.6"_s);
    home.write(u"shop/package.json"_s, R"({"name":"shop","scripts":{"dev":"vite"}})");
    world->developer.setDeveloperProjectPath(home.filePath(u"shop"_s));
    world->developer.ensureDeveloperChatSession();
    int runs = 0;
    world->chat().chatNeighbourHooks.developerRunPreview = [&runs] { ++runs; };
    QString error;

    for (const bool serverRuns : {true, false}) {
        SCOPED_TRACE(serverRuns ? "a running server" : "a server that exited");
        world->developer.developerStopPreview();
        world->developer.followDeveloperPreviewServer(DeveloperPreviewServer::launch(
            {.program = u"/bin/sh"_s, .arguments = {u"-c"_s, serverRuns ? u"sleep 60"_s : u"exit 0"_s}}, error));
        ASSERT_TRUE(waitUntil([&] { return world->developer.developerPreviewIsRunning() == serverRuns; }));
        world->developer.setDeveloperPreviewStatus(u"before"_s);
        world->chat().setDeveloperInput(u"Add a cart page to the shop"_s);
        world->chat().sendChatMessage(world->developer.activeDeveloperChatSessionID(), true);
        ASSERT_TRUE(waitUntil([this] { return !world->chat().chatIsSending(); }));
        EXPECT_EQ(world->developer.developerChatMessages().constLast().text, u"Done"_s);
        EXPECT_EQ(runs, serverRuns ? 0 : 1);
        EXPECT_EQ(world->developer.developerPreviewStatus(), serverRuns ? u"Preview refreshed after code changes"_s : u"before"_s);
    }
}

TEST_F(DeveloperPreviewState, TheServerEndsWithTheApplication)
{
    QString error;
    world->developer.followDeveloperPreviewServer(DeveloperPreviewServer::launch(
        {.program = u"/bin/sh"_s, .arguments = {u"-c"_s, u"sleep 60 & sleep 60 & wait"_s}}, error));
    const pid_t group = world->developer.developerPreviewProcess.server->pid();
    ASSERT_TRUE(waitUntil([group] { return process_table::groupMembers(group).size() == 3; }));
    world.reset();
    // The group is signalled on the way out; its members end as soon as the machine runs them, long
    // before the minute they would otherwise sleep.
    EXPECT_TRUE(waitUntil([group] { return process_table::groupMembers(group).isEmpty(); }, 30000));
}
