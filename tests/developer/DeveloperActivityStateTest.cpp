// The live activity of a developer request in the workspace: the phases, the transcript file
// polled as it grows, the activity script started through a fake and ended with the request, and
// the continuation of a timed-out request.
#include "developer/DeveloperWorld.h"
#include "shell/ScriptedTurnActions.h"
#include "support/ControllerFixture.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "support/FakeToolFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace developer_activity_state_test {

using State = DeveloperActivityEvent::State;

// Makes one transcript line in which the assistant calls the read tool on a path. The ending line
// feed matters, as a line is applied only once its line feed has arrived. The two-argument arg()
// fills both places in one pass, so a "%1" inside an id would not be filled again. Nothing is
// escaped for JSON, so callers pass ids and paths without quotes or backslashes.
QByteArray callLine(const QString &id, const QString &path)
{
    return uR"({"type":"message","message":{"role":"assistant","content":[{"type":"toolCall","id":"%1","name":"read","arguments":{"path":"%2"}}]}})"_s
               .arg(id, path)
               .toUtf8()
           + '\n';
}

// The answer to callLine with the same id: it turns that step from running to succeeded. With no
// isError field, it stands for a call that went well.
QByteArray resultLine(const QString &id)
{
    return uR"({"type":"message","message":{"role":"toolResult","toolCallId":"%1"}})"_s.arg(id).toUtf8() + '\n';
}

// Adds to the file by default; with Truncate it replaces the contents, which is how a test makes
// the file shorter. The file is closed on return, so a later poll can see all the bytes. A failed
// ASSERT here leaves only this helper, not the calling test.
void append(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::Append)
{
    // The session folders do not exist at the first call, and opening a file does not create them.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | mode));
    file.write(bytes);
}

// Signal 0 sends nothing and only asks whether the process exists. The check for a positive pid
// comes first because kill() takes 0 and negative numbers as process groups; a pid not known yet
// therefore counts as "not gone" and a wait goes on. An ended child still exists until its parent
// has reaped it, so this also waits for the reaping.
bool processIsGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0;
}

class DeveloperActivityState : public ControllerFixture
{
protected:
    DeveloperActivityState()
    {
        // Step titles are relative to this folder: /Users/me/shop/src/App.jsx reads as
        // "src/App.jsx", while /elsewhere/b.css, outside it, reads as "b.css".
        world->developer.setDeveloperProjectPath(u"/Users/me/shop"_s);
    }

    // A running developer request, as the send pipeline begins it.
    QUuid begin(int timeout = 840)
    {
        const QUuid id = QUuid::createUuid();
        // Steps are applied only while their request is the running one, so the id has to be set
        // here as well as handed to the activity.
        world->chat().activeChatRequestID = id;
        world->developer.beginDeveloperActivity(id, u"QM Stub"_s, timeout);
        return id;
    }
    // Joins each step's title and state, as in "Reading a.js succeeded", so that one comparison
    // checks the order, the titles and the states together.
    QStringList titles() const
    {
        QStringList list;
        for (const DeveloperActivityEvent &event : world->developer.developerActivityEvents())
            list << event.title + u" "_s + DeveloperActivityEvent::rawValue(event.state);
        return list;
    }
    // Two polls' time: long enough for a line written now to have been read.
    void letPollsRun() { waitUntil([] { return false; }, 1600); }

    // Ended by a test as the application quits.
    std::unique_ptr<DeveloperWorld> world = std::make_unique<DeveloperWorld>();
};

// Goes through the phases without a monitor: the steps are set by hand, so only begin, update and
// finish can change what is checked.
TEST_F(DeveloperActivityState, BeginsUpdatesAndFinishes)
{
    const QUuid id = begin(180);
    EXPECT_TRUE(world->developer.developerActivityStartedAt());
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Preparing OpenClaw"_s);
    EXPECT_EQ(world->developer.developerActivityModel(), u"QM Stub"_s);
    EXPECT_EQ(world->developer.developerActivityTimeoutSeconds(), 180);

    world->developer.updateDeveloperActivityPhase(u"Checking model access"_s, id);
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Checking model access"_s);
    // An update carries the id of its request; one with another id must leave the phase as it is.
    world->developer.updateDeveloperActivityPhase(u"Late step of an older request"_s, QUuid::createUuid());
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Checking model access"_s);

    world->developer.setDeveloperActivityEvents({{u"a"_s, u"Reading a.js"_s, u"d"_s, {}, State::succeeded}});
    world->developer.finishDeveloperActivity();
    EXPECT_FALSE(world->developer.developerActivityStartedAt());
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Ready"_s);
    EXPECT_EQ(world->developer.developerActivityTimeoutSeconds(), 0);
    EXPECT_EQ(titles(), QStringList{u"Reading a.js succeeded"_s}) << "the last steps stay";
    // The steps outlive the finish but not the next begin, which starts with an empty list.
    begin();
    EXPECT_TRUE(world->developer.developerActivityEvents().isEmpty());
}

TEST_F(DeveloperActivityState, FollowsTheTranscriptFileOfTheSelectedStateFolder)
{
    // A profile's own state folder: its transcripts are the ones OpenClaw writes.
    const QString stateFolder = home.filePath(u"profile-state"_s);
    // Set before the monitor starts, so that the transcript is looked for under this folder.
    environment.set(u"OPENCLAW_STATE_DIR"_s, stateFolder);
    const QString transcript = stateFolder + u"/agents/main/sessions/dev-session.jsonl"_s;
    append(transcript, callLine(u"old"_s, u"/Users/me/shop/old.js"_s) + resultLine(u"old"_s));

    // This text holds no version number, so the monitor follows the transcript file instead of
    // starting the script.
    world->core().setOpenclawInstalledVersion(u"Checking..."_s);
    const QUuid id = begin();
    world->developer.startDeveloperActivityMonitor(u"dev-session"_s, id);
    // Checking that nothing appears needs the full wait. It also gives the monitor time to pass
    // over the old lines before new ones are added.
    letPollsRun();
    EXPECT_TRUE(world->developer.developerActivityEvents().isEmpty()) << "earlier turns are not shown";

    // A line in two pieces is applied once, when its line feed arrives.
    const QByteArray line = callLine(u"a"_s, u"/Users/me/shop/src/App.jsx"_s);
    // The first 30 bytes end just after the quote that opens "role", so the piece is neither a
    // whole line nor valid JSON.
    append(transcript, line.left(30));
    letPollsRun();
    EXPECT_TRUE(world->developer.developerActivityEvents().isEmpty());
    append(transcript, line.mid(30));
    ASSERT_TRUE(waitUntil([this] { return !world->developer.developerActivityEvents().isEmpty(); }));
    EXPECT_EQ(titles(), QStringList{u"Reading src/App.jsx running"_s});
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Reading src/App.jsx"_s);

    // Two lines in one read, in file order: the phase follows the second.
    append(transcript, resultLine(u"a"_s) + callLine(u"b"_s, u"/elsewhere/b.css"_s));
    // The second step can only come from the later line, so once there are two steps the result
    // for "a" has been applied too.
    ASSERT_TRUE(waitUntil([this] { return world->developer.developerActivityEvents().size() == 2; }));
    EXPECT_EQ(titles(), (QStringList{u"Reading src/App.jsx succeeded"_s, u"Reading b.css running"_s}));
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Reading b.css"_s);

    // A file replaced by a shorter one is read from its start.
    append(transcript, resultLine(u"b"_s), QIODevice::Truncate);
    // Waits on the phase because the number of steps stays at two. The step "b" is known from
    // before the file was replaced, and its result in the new file still completes it.
    ASSERT_TRUE(waitUntil([this] { return world->developer.developerActivityPhase() == u"OpenClaw is reviewing the result"_s; }));
    EXPECT_EQ(titles(), (QStringList{u"Reading src/App.jsx succeeded"_s, u"Reading b.css succeeded"_s}));

    // Once another request runs, nothing of this one is applied.
    world->chat().activeChatRequestID = QUuid::createUuid();
    append(transcript, callLine(u"c"_s, u"c.js"_s));
    letPollsRun();
    EXPECT_EQ(world->developer.developerActivityEvents().size(), 2);

    // A step's result written just before the reply: the read after the finish shows it done, and
    // the phase stays the finish's. After that read the loop has ended.
    world->chat().activeChatRequestID = id;
    // The line for "c" is not made up for now that the first request runs again: the count goes
    // from two to three with "d" alone.
    append(transcript, callLine(u"d"_s, u"d.js"_s) + resultLine(u"d"_s));
    world->developer.finishDeveloperActivity();
    ASSERT_TRUE(waitUntil([this] { return world->developer.developerActivityEvents().size() == 3; }));
    EXPECT_EQ(titles().constLast(), u"Reading d.js succeeded"_s);
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Ready"_s);
    append(transcript, callLine(u"e"_s, u"e.js"_s));
    letPollsRun();
    EXPECT_EQ(world->developer.developerActivityEvents().size(), 3) << "the loop ends with the request";
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Ready"_s);
}

// False means that the transcript file is followed instead. The version may stand inside a longer
// text, and a text without one gives false. 2026.7.9 is below 2026.8.1 because the second number
// decides before the third.
TEST_F(DeveloperActivityState, ChoosesTheScriptFromOpenClaw2026_8_1On)
{
    const struct
    {
        QString version;
        bool script;
    } cases[] = {
        {u"2026.8.1"_s, true},  {u"OpenClaw 2026.9.6 (eb377ac)"_s, true}, {u"Checking..."_s, false},
        {u"Not installed"_s, false}, {u"2026.7.9"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeveloperActivityScript::readsDatabase(c.version), c.script) << c.version.toStdString();
    // Whole milliseconds, never rounded up.
    EXPECT_EQ(DeveloperActivityScript::startArgument(QDateTime::fromMSecsSinceEpoch(1797096919999, Qt::UTC)),
              u"1797096919999"_s);
}

TEST_F(DeveloperActivityState, RunsTheScriptAndEndsItWithTheRequest)
{
    FakeToolFolder bin;
    FakeTool &env = bin.standIn(platform::Tool::Env, u"env"_s);
    FakeTool &node = bin.tool(u"node"_s);
    // The script prints a step and then keeps running, as the real one does while the agent works.
    const FakeReply script{.output = callLine(u"s1"_s, u"/Users/me/shop/src/main.jsx"_s), .delay = 60s};
    env.reply(script);
    node.reply(script);
    // The services below capture these locals by reference, so assigning to one changes what the
    // next monitor start finds.
    std::optional<OpenClawRuntimeInstallation> managed;
    // Counts the agent lookups, which gives the test something to wait for when no process is
    // meant to start.
    int lookups = 0;
    std::optional<QString> agent = u"main"_s;
    std::optional<QString> scriptPath = u"/Applications/Quillmere.app/Contents/Resources/developer-activity.mjs"_s;
    world->developer.developerActivityServices = {
        .resolveAgentID = [&] { ++lookups; return agent; },
        .locateScript = [&] { return scriptPath; },
        .managedRuntime = [&] { return managed; },
    };
    world->core().setOpenclawInstalledVersion(u"2026.9.6"_s);

    // Without a managed installation: through env, "node" first.
    QUuid id = begin();
    const QString start = DeveloperActivityScript::startArgument(*world->developer.developerActivityStartedAt());
    world->developer.startDeveloperActivityMonitor(u"dev-session"_s, id);
    ASSERT_TRUE(waitUntil([this] { return !world->developer.developerActivityEvents().isEmpty(); }));
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Reading src/main.jsx"_s);
    ASSERT_EQ(env.calls().size(), 1);
    // Through env the program to run is itself an argument, so there are five: node, the script,
    // the agent, the session and the start time in milliseconds.
    EXPECT_EQ(env.calls()[0].arguments, (QStringList{u"node"_s, *scriptPath, u"main"_s, u"dev-session"_s, start}));
    world->developer.finishDeveloperActivity();
    EXPECT_TRUE(waitUntil([&] { return processIsGone(env.calls()[0].pid); }, 60000)) << "finish ends the script";

    // What the script prints after the finish (its last read) still completes the steps; the
    // phase stays the finish's.
    env.reply({.output = callLine(u"s2"_s, u"/Users/me/shop/a.js"_s) + resultLine(u"s2"_s),
               .linePause = 1s,
               .ignoreTerm = true});
    id = begin();
    world->developer.startDeveloperActivityMonitor(u"dev-session"_s, id);
    ASSERT_TRUE(waitUntil([this] { return !world->developer.developerActivityEvents().isEmpty(); }));
    // The one-second pause between lines puts this finish after the call was shown and before its
    // result is printed. The fake ignores the request to terminate, so the result still comes and
    // must be applied.
    world->developer.finishDeveloperActivity();
    EXPECT_TRUE(waitUntil([this] { return titles() == QStringList{u"Reading a.js succeeded"_s}; })) << titles().join(u", "_s).toStdString();
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Ready"_s);
    EXPECT_TRUE(waitUntil([&] { return processIsGone(env.calls()[1].pid); }, 60000));

    // Under the managed installation's own Node: four arguments.
    managed = OpenClawRuntimeInstallation{};
    // From here on the fake node is started directly, so its own calls are counted and env stays
    // at two.
    managed->node = node.path();
    id = begin();
    world->developer.startDeveloperActivityMonitor(u"dev-session"_s, id);
    ASSERT_TRUE(waitUntil([&] { return node.calls().size() == 1; }));
    EXPECT_EQ(node.calls()[0].arguments.size(), 4);
    EXPECT_EQ(node.calls()[0].arguments.mid(1, 2), (QStringList{u"main"_s, u"dev-session"_s}));
    ASSERT_TRUE(waitUntil([this] { return !world->developer.developerActivityEvents().isEmpty(); }));
    begin(); // a new request ends the old script at once
    EXPECT_TRUE(waitUntil([&] { return processIsGone(node.calls()[0].pid); }, 60000));

    // A stop clears the running request first: the script stops reading and ends.
    id = begin();
    world->developer.startDeveloperActivityMonitor(u"dev-session"_s, id);
    // Waits for the pid as well as the call, so that the stop meets a process that has really
    // started.
    ASSERT_TRUE(waitUntil([&] { return node.calls().size() == 2 && node.calls()[1].pid > 0; }));
    world->chat().activeChatRequestID.reset();
    world->developer.finishDeveloperActivity();
    EXPECT_TRUE(waitUntil([&] { return processIsGone(node.calls()[1].pid); }, 60000));

    // No agent id, or no script: nothing starts and the phase stays the pipeline's.
    for (const bool noAgent : {true, false}) {
        agent = noAgent ? std::nullopt : std::optional(u"main"_s);
        // The first pass has a script but no agent, the second an agent but no script. The path is
        // therefore empty after the loop and is set again below.
        scriptPath = noAgent ? scriptPath : std::nullopt;
        const int before = lookups;
        id = begin();
        world->developer.updateDeveloperActivityPhase(u"OpenClaw is working in shop"_s, id);
        world->developer.startDeveloperActivityMonitor(u"dev-session"_s, id);
        // The lookup shows that the start got as far as deciding; without this wait the checks
        // below could pass before anything had been tried.
        ASSERT_TRUE(waitUntil([&] { return lookups == before + 1; }));
        settle();
        EXPECT_EQ(world->developer.developerActivityPhase(), u"OpenClaw is working in shop"_s);
        // Two calls through env and two to node were made above; a fifth would mean that a script
        // was started after all.
        EXPECT_EQ(node.calls().size() + env.calls().size(), 4);
        world->developer.finishDeveloperActivity();
    }

    // The application quitting mid-request takes the script with it.
    scriptPath = u"/x/developer-activity.mjs"_s;
    id = begin();
    world->developer.startDeveloperActivityMonitor(u"dev-session"_s, id);
    ASSERT_TRUE(waitUntil([&] { return node.calls().size() == 3 && node.calls()[2].pid > 0; }));
    // No finish comes first: destroying the world must end the process by itself. Nothing after
    // this line may use the world.
    world.reset();
    EXPECT_TRUE(waitUntil([&] { return processIsGone(node.calls()[2].pid); }, 60000));
}

// A launch that fails, a lookup that throws and a state folder that cannot be selected must all
// end in the same phase text, with no exception getting out.
TEST_F(DeveloperActivityState, AScriptThatCannotRunLeavesTheRequestGoing)
{
    bool throws = false;
    world->developer.developerActivityServices = {
        .resolveAgentID = [] { return std::optional(u"main"_s); },
        .locateScript = [] { return std::optional(u"/x/developer-activity.mjs"_s); },
        .managedRuntime = [&]() -> std::optional<OpenClawRuntimeInstallation> {
            if (throws)
                throw std::runtime_error("two gateway services are selected");
            // A runtime is found, but its node does not exist, so the failure comes at the launch
            // and not at the lookup.
            OpenClawRuntimeInstallation missing;
            missing.node = home.filePath(u"no-such/node"_s);
            return missing;
        },
    };
    world->core().setOpenclawInstalledVersion(u"2026.9.6"_s);
    for (const bool lookupThrows : {false, true}) {
        throws = lookupThrows;
        const QUuid id = begin();
        world->developer.startDeveloperActivityMonitor(u"dev-session"_s, id);
        EXPECT_TRUE(waitUntil([this] {
            return world->developer.developerActivityPhase() == u"Live activity unavailable; the request is still running"_s;
        })) << lookupThrows;
        world->developer.finishDeveloperActivity();
    }
    // Older versions without a state folder that can be selected (a profile name OpenClaw refuses).
    environment.set(u"OPENCLAW_PROFILE"_s, u"../elsewhere"_s);
    world->core().setOpenclawInstalledVersion(u"2026.7.9"_s);
    const QUuid legacy = begin();
    world->developer.startDeveloperActivityMonitor(u"dev-session"_s, legacy);
    EXPECT_TRUE(waitUntil([this] {
        return world->developer.developerActivityPhase() == u"Live activity unavailable; the request is still running"_s;
    }));
    world->developer.finishDeveloperActivity();
    // Back to the script for the last case. The flag is still true from the loop's second pass, so
    // the lookup throws again.
    world->core().setOpenclawInstalledVersion(u"2026.9.6"_s);

    // Stopped before the launch failed: the phase stays "Ready".
    const QUuid id = begin();
    world->developer.startDeveloperActivityMonitor(u"dev-session"_s, id);
    world->chat().activeChatRequestID.reset();
    world->developer.finishDeveloperActivity();
    // Gives the failure time to arrive; a check made at once would pass even if a late failure
    // replaced the phase.
    settle();
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Ready"_s);
}

TEST_F(DeveloperActivityState, ContinuesATimedOutRequestOnlyOnceThePipelineTakesIt)
{
    FakeToolFolder bin;
    bin.putFirstOnPath();
    FakeTool &openclaw = bin.tool(u"openclaw"_s);
    // The delay keeps the request running while the checks below look at the sending state, try a
    // second continuation and read the prompt file.
    openclaw.reply({.output = R"({"result":{"payloads":[{"text":"Carried on"}]}})", .delay = 1500ms});
    auto actions = std::make_shared<ScriptedTurnActions>();
    world->chat().chatTurnActions = [actions] { return actions; };
    world->core().setOpenclawInstalledVersion(u"Checking..."_s);
    world->developer.setDeveloperProjectPath(home.path());
    world->developer.ensureDeveloperChatSession();
    const ChatMessage timedOut = ChatMessage::make(u"error"_s, u"The agent ran out of time."_s);
    world->developer.setDeveloperChatMessages({ChatMessage::make(u"user"_s, u"Build the shop"_s), timedOut});
    world->chat().setDeveloperImagePath(u"/tmp/old.png"_s);

    // Refused (the maintenance lock is held): the card stays, the only way on.
    OpenClawRuntimeMaintenance::lock().lock();
    // This same thread holds the lock, so the call has to refuse and return; waiting for the lock
    // would never end.
    world->developer.continueDeveloperAfterTimeout(timedOut);
    OpenClawRuntimeMaintenance::lock().unlock();
    EXPECT_EQ(world->developer.developerChatMessages().size(), 2);
    EXPECT_FALSE(world->chat().chatIsSending());

    world->developer.continueDeveloperAfterTimeout(timedOut);
    EXPECT_TRUE(world->chat().chatIsSending());
    ASSERT_EQ(world->developer.developerChatMessages().size(), 1) << "the card goes, and no user message is shown";
    EXPECT_EQ(world->developer.developerChatMessages()[0].text, u"Build the shop"_s);
    // The image chosen earlier must not go along with the continuation.
    EXPECT_EQ(world->chat().developerImagePath(), QString());
    world->developer.continueDeveloperAfterTimeout(world->developer.developerChatMessages()[0]); // while it runs: ignored
    EXPECT_EQ(world->developer.developerChatMessages().size(), 1);

    ASSERT_TRUE(waitUntil([&] { return !openclaw.calls().isEmpty() && openclaw.calls().last().pid > 0; }));
    const QStringList arguments = openclaw.calls().last().arguments;
    // The prompt travels in a file whose path follows the flag. value() gives an empty string when
    // nothing follows it, so the open below fails instead of reading past the list.
    QFile prompt(arguments.value(arguments.indexOf(u"--message-file"_s) + 1));
    ASSERT_TRUE(prompt.open(QIODevice::ReadOnly));
    // Only the ending is compared, so other text may stand before the instruction.
    EXPECT_TRUE(prompt.readAll().endsWith(
        "Continue the previous Developer task from the current workspace state. Inspect the files and generated assets "
        "that already exist before changing anything. Preserve completed work, finish only what remains, and do not "
        "repeat successful external API calls or recreate existing paid assets."));
    ASSERT_TRUE(waitUntil([this] { return !world->chat().chatIsSending(); }));
    EXPECT_EQ(world->developer.developerChatMessages().constLast().text, u"Carried on"_s);
    EXPECT_EQ(world->developer.developerActivityPhase(), u"Ready"_s);
}

} // namespace developer_activity_state_test
