// The chat runner against a fake openclaw on PATH: the command line it builds, budgets, a child
// that ignores the polite signal, a grandchild that holds the pipe, the refusal of older tools,
// the prompt file and the session ids.
#include "chat/ChatAgentRunner.h"

#include "support/FakeToolFolder.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <csignal>
#include <sys/stat.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Puts the fake tool first on PATH before each test body runs. The members are initialised in the
// order they are declared, and the later ones depend on it: openclaw refers into bin, and prompt
// is a path inside home.
struct RunnerFixture : ::testing::Test
{
    TemporaryHome home;
    FakeToolFolder bin;
    FakeTool &openclaw = bin.tool(QStringLiteral("openclaw"));
    // Only a path; no file exists there until writePrompt is called. Most tests run without one,
    // as the fake merely records the argument.
    QString prompt = home.filePath(QStringLiteral("prompt.txt"));

    RunnerFixture() { bin.putFirstOnPath(); }

    // The fixed 60 is the tool's own --timeout argument, while budget is the time after which the
    // runner itself ends the child.
    ChatAgentRunner::Result run(const QString &model = {}, const QString &thinking = {},
                                std::optional<QString> agent = QStringLiteral("main"), std::optional<int> budget = 30)
    {
        return ChatAgentRunner::openClawAgentCancellable(QStringLiteral("s-1"), prompt, model, thinking, 60,
                                                         std::nullopt, budget, agent, {});
    }

    void writePrompt(qsizetype bytes)
    {
        // writePromptParts refuses an existing path, so an earlier prompt has to go first.
        QFile::remove(prompt);
        ASSERT_TRUE(ChatAgentRunner::writePromptParts({QString(bytes, QLatin1Char('x'))}, prompt));
    }
};

} // namespace

TEST_F(RunnerFixture, BuildsTheAgentCommandInItsOrder)
{
    openclaw.reply({.output = "{\"ok\":true}\n"});
    struct Case
    {
        QString model, thinking;
        std::optional<QString> agent;
        // The arguments expected after the fixed ones, which are the same for every case.
        QStringList tail;
    };
    // An empty model or thinking level leaves out its flag together with the value, so the second
    // case ends after the agent.
    const QList<Case> cases = {
        {QStringLiteral("lmstudio/x"), QStringLiteral("off"), QStringLiteral("main"),
         {u"--agent"_s, u"main"_s, u"--model"_s, u"lmstudio/x"_s, u"--thinking"_s, u"off"_s}},
        {{}, {}, QStringLiteral("main"), {u"--agent"_s, u"main"_s}},
        // An empty override is passed as it is, never replaced by the resolved agent.
        {{}, QStringLiteral("high"), QString(), {u"--agent"_s, u""_s, u"--thinking"_s, u"high"_s}},
    };
    for (const Case &c : cases) {
        const auto result = run(c.model, c.thinking, c.agent);
        // The fake prints a final newline that the result no longer has.
        EXPECT_EQ(result, (ChatAgentRunner::Result{0, QStringLiteral("{\"ok\":true}")}));
        const QStringList expected = QStringList{u"agent"_s, u"--session-id"_s, u"s-1"_s, u"--message-file"_s, prompt, u"--json"_s,
                                                 u"--timeout"_s, u"60"_s}
                                   + c.tail;
        // The lists are compared whole, so order matters as much as content. The prompt appears
        // only as a file path, never as text.
        EXPECT_EQ(openclaw.calls().last().arguments, expected);
    }
}

TEST_F(RunnerFixture, WithoutAnAgentNothingStarts)
{
    // No agent is passed, and the callable at the end yields none either, which leaves nobody to
    // own the turn.
    const auto result = ChatAgentRunner::openClawAgentCancellable(QStringLiteral("s"), prompt, {}, {}, 60, std::nullopt,
                                                                  30, std::nullopt, {}, [] { return std::nullopt; });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, QStringLiteral("Quillmere cannot determine the owning OpenClaw agent. Select or configure "
                                            "an agent in Agents; no request was sent."));
    // The status of 1 is therefore the runner's own, not that of a child.
    EXPECT_TRUE(openclaw.calls().isEmpty());
}

TEST_F(RunnerFixture, BudgetsBelowOneSecondArmNothing)
{
    // The answer takes longer than a second on purpose: if 0 or -5 were raised to a one-second
    // budget, the run would be cut short and the text lost.
    openclaw.reply({.output = "late answer", .delay = 1200ms});
    for (const std::optional<int> budget : {std::optional<int>(0), std::optional<int>(-5), std::optional<int>()})
        EXPECT_EQ(run({}, {}, QStringLiteral("main"), budget), (ChatAgentRunner::Result{0, QStringLiteral("late answer")}));
}

TEST_F(RunnerFixture, BudgetEndsAChildThatIgnoresTerminationWithTheSentence)
{
    openclaw.reply({.output = "partial", .delay = 60s, .ignoreTerm = true});
    // A budget is whole seconds, and a loaded machine can take more than one to start the login
    // shell and the fake: the budget doubles until the fake has written its output within it.
    ChatAgentRunner::Result result;
    int budget = 1;
    // Tries 1, 2, 4, 8 and at most 16 seconds. If the fake never gets its output out, the
    // comparison after the loop fails.
    for (;; budget *= 2) {
        QElapsedTimer clock;
        clock.start();
        result = run({}, {}, QStringLiteral("main"), budget);
        // Even the largest budget leaves the check meaningful: 16 s plus the 30 s allowance is 46
        // s, still below the child's 60.
        EXPECT_LT(clock.elapsed(), budget * 1000 + 30000) << "rather than the minute the child would take";
        // The same status the timeout command reports when it ends a program.
        EXPECT_EQ(result.status, 124);
        // Signal 0 delivers nothing and only asks whether the process exists. A child that had
        // ended but was not yet reaped would still be found, so this covers reaping as well.
        EXPECT_NE(::kill(pid_t(openclaw.calls().last().pid), 0), 0) << "the child is gone";
        if (result.output.startsWith(QLatin1String("partial")) || budget >= 16)
            break;
    }
    // The break skips the doubling, so budget is still the value the last run was given.
    EXPECT_EQ(result.output, QStringLiteral("partial\n\nQuillmere stopped this chat request after %1s because it exceeded "
                                            "the time budget. OpenClaw itself may still be running; check Gateway "
                                            "status before restarting.")
                                 .arg(budget));
}

TEST_F(RunnerFixture, AGrandchildHoldingThePipeDoesNotHoldTheTurn)
{
    // The grandchild keeps the write end of the pipe open after the child exits. A runner that
    // read until end of file would wait the full 60 seconds.
    openclaw.reply({.output = "{\"ok\":true}", .grandchildHolds = 60s});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run().status, 0);
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the grandchild's minute";
}

TEST_F(RunnerFixture, OutputThatIsNotUtf8KeepsItsText)
{
    // 0xE9 alone is not valid UTF-8, so it becomes U+FFFD while the text around it survives. The
    // child's exit code 3 is passed on unchanged.
    openclaw.reply({.output = QByteArray("caf\xe9 done"), .exitCode = 3});
    EXPECT_EQ(run(), (ChatAgentRunner::Result{3, QStringLiteral("caf\uFFFD done")}));
}

TEST_F(RunnerFixture, StopEndsTheRunAndAStoppedHandleEndsAChildAtOnce)
{
    openclaw.reply({.delay = 60s});
    std::shared_ptr<ChatProcessHandle> seen;
    QElapsedTimer clock;
    clock.start();
    // The callback receives the handle while the run is under way and stops it at once. Keeping
    // the shared pointer lets the test use the handle after the run has returned.
    auto result = ChatAgentRunner::openClawAgentCancellable(
        QStringLiteral("s"), prompt, {}, {}, 60, std::nullopt, 60, QStringLiteral("main"),
        [&](const std::shared_ptr<ChatProcessHandle> &handle) { handle->terminate(); seen = handle; });
    // Death by a signal is reported the way a shell does it: 128 + 15 = 143.
    EXPECT_EQ(result.status, 128 + SIGTERM);
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the minute the child would take";
    // The child has been reaped: terminating again signals nothing.
    seen->terminate();
}

TEST_F(RunnerFixture, OlderToolsWithoutAPromptFileAreRefusedAndThePromptNeverGoesOnACommandLine)
{
    // The first reply answers only calls with --message-file. The second is there to catch a retry
    // without it, which would succeed with "inline ok" and give itself away.
    openclaw.reply({.arguments = {u"--message-file"_s}}, {.output = "error: unknown option '--message-file'", .exitCode = 1});
    openclaw.reply({.output = "inline ok"});
    // Ten characters would easily fit on a command line, so the refusal is not a matter of length.
    writePrompt(10);
    const auto refused = run();
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.output.startsWith(u"This OpenClaw version cannot receive prompts safely"_s)) << refused.output.toStdString();
    EXPECT_TRUE(refused.output.endsWith(u"No request was sent."_s));
    // The count must hold before the first call is inspected below.
    ASSERT_EQ(openclaw.calls().size(), 1) << "only the first run";
    EXPECT_FALSE(openclaw.calls().first().arguments.contains(u"-m"_s));
    EXPECT_TRUE(QFileInfo::exists(prompt)) << "the prompt is kept";
}

TEST(ChatPromptFile, PartsAreJoinedByAnEmptyLineInAPrivateNewFile)
{
    TemporaryHome home;
    const QString path = home.filePath(QStringLiteral("p.txt"));
    ASSERT_TRUE(ChatAgentRunner::writePromptParts({QStringLiteral("a"), QStringLiteral("b\u00e9")}, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Two newlines make the empty line, none follows the last part, and the accented letter is
    // stored as the UTF-8 bytes C3 A9.
    EXPECT_EQ(file.readAll(), QByteArray("a\n\nb\xc3\xa9"));
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    QString error;
    // The path from the first write is used again, so the call must fail and give a reason.
    EXPECT_FALSE(ChatAgentRunner::writePromptParts({QStringLiteral("x")}, path, &error)) << "never over another file";
    EXPECT_FALSE(error.isEmpty());

    const QString made = ChatAgentRunner::newPromptPath();
    // An upper-case UUID without braces makes each name distinct, which matters because an
    // existing file is never overwritten.
    EXPECT_TRUE(QFileInfo(made).fileName().contains(QRegularExpression(
        u"^quillmere-chat-message-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.txt$"_s)));
}

TEST(ChatRuntimeSessionID, FormsByKindAndKeyVersion)
{
    struct Case
    {
        QString model;
        bool developer;
        std::optional<QString> fresh;
        int version;
        QString expected;
    };
    // Outside developer chats the model is ignored, and a non-empty fresh token adds "-turn-" and
    // itself. A developer id adds the model in lower case with slash, dot and space turned into
    // dashes: "OpenAI/GPT-4.1 mini" becomes openai-gpt-4-1-mini. "/.-" leaves nothing, so no dash
    // is added either.
    const QList<Case> cases = {
        {u"m"_s, false, QStringLiteral("ABCD1234"), 1, u"base-turn-ABCD1234"_s},
        {u"m"_s, false, QString(), 1, u"base"_s},
        {u"m"_s, false, std::nullopt, 2, u"base"_s},
        {u"OpenAI/GPT-4.1 mini"_s, true, std::nullopt, 1, u"base-openai-gpt-4-1-mini"_s},
        {u"OpenAI/GPT-4.1 mini"_s, true, QStringLiteral("T1"), 0, u"base-openai-gpt-4-1-mini-turn-T1"_s},
        {u"/.-"_s, true, std::nullopt, 1, u"base"_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChatAgentRunner::runtimeSessionID(u"base"_s, c.model, c.developer, c.fresh, c.version), c.expected)
            << c.model.toStdString();

    // From version 2 a developer id is a fixed-length hash in place of the readable form, and
    // version 3 still yields the same id.
    const QString v2 = ChatAgentRunner::runtimeSessionID(u"base"_s, u"m"_s, true, std::nullopt, 2);
    EXPECT_TRUE(v2.contains(QRegularExpression(u"^qmd2-[0-9a-f]{32}$"_s)));
    EXPECT_EQ(v2, ChatAgentRunner::runtimeSessionID(u"base"_s, u"m"_s, true, QString(), 3)) << "absent hashes like empty";
    // Letter case counts in the hash, unlike in the lower-cased older form. The base and the fresh
    // token must change the id too.
    EXPECT_NE(v2, ChatAgentRunner::runtimeSessionID(u"base"_s, u"M"_s, true, std::nullopt, 2));
    EXPECT_NE(v2, ChatAgentRunner::runtimeSessionID(u"base2"_s, u"m"_s, true, std::nullopt, 2));
    EXPECT_NE(v2, ChatAgentRunner::runtimeSessionID(u"base"_s, u"m"_s, true, QStringLiteral("t"), 2));
}
