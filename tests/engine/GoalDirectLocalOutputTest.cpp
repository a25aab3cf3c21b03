// A local model writing a small goal's output file itself, against the loopback LM Studio fake:
// what is sent, where it goes, and how the run goes on or pauses.
#include "FakeLMStudio.h"
#include "goals/GoalCenterFixture.h"
#include "goals/LocalGoalArtifactGenerator.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLocale>

namespace {

// Joins the goal-run fixture of the base class with a loopback LM Studio. A test primes the chat
// answer and the agent's replies, calls run(), and then compares three traces: the HTTP requests
// the fake received, the sends the host recorded, and the plan as stored afterwards.
class GoalDirectOutputTest : public GoalRunFixture
{
protected:
    // The workspace lies inside the temporary home, so files a run writes stay there. The model ID
    // carries the lmstudio/ prefix, which the request must lose: the fake is expected to see plain
    // qwen3-8b.
    GoalDirectOutputTest()
    {
        binding.workspacePath = home.filePath(QStringLiteral("workspace"));
        host->modelID = QStringLiteral("lmstudio/qwen3-8b");
        configure(lmStudio.address() + QStringLiteral("/v1"), QStringLiteral("lm-key"));
    }

    // Writes a configuration whose one provider is lmstudio. A test may call it again to change
    // the address or key, but must do so before the run that is to use them.
    void configure(const QString &baseUrl, const QString &key) const
    {
        const QJsonObject provider{{QStringLiteral("baseUrl"), baseUrl}, {QStringLiteral("apiKey"), key}};
        const QJsonObject config{{QStringLiteral("models"),
                                  QJsonObject{{QStringLiteral("providers"),
                                               QJsonObject{{QStringLiteral("lmstudio"), provider}}}}}};
        home.write(QStringLiteral(".openclaw/openclaw.json"), QJsonDocument(config).toJson());
    }
    QString output() const { return binding.workspacePath + QStringLiteral("/site/index.html"); }

    // A local goal whose approved plan writes `output()`, selected, with its run taken to its end.
    void run(std::initializer_list<Step> steps = {Step::inProgress, Step::pending},
             const std::function<void(GoalExecutionPlan &)> &change = {})
    {
        // The plan has to be stored and selected before the run starts. The change callback gets
        // the plan during preparation, which lets a test alter details such as the output
        // location.
        prepare(output(), steps, change);
        runToItsEnd();
    }
    QList<FakeLMStudio::Request> chatRequests() const
    {
        // Filters by path, so requests of other kinds to the same server do not disturb the
        // counts. Any path containing "chat" is kept, which also catches a generation sent to an
        // unexpected chat endpoint.
        QList<FakeLMStudio::Request> result;
        for (const FakeLMStudio::Request &request : lmStudio.requests()) {
            if (request.path.contains(QLatin1String("chat")))
                result.append(request);
        }
        return result;
    }

    FakeLMStudio lmStudio;
};

const QString stoppedAfterErrorText =
    QStringLiteral("Continuous run stopped after an error. Review the latest progress, then retry when ready.");

} // namespace

// Local generation is meant for the first of exactly two steps, with a supported file inside the
// workspace. Each case breaks one of these conditions and must lead to one agent send and no chat
// request.
TEST_F(GoalDirectOutputTest, PlansItDoesNotFitGoToTheAgent)
{
    struct Case
    {
        const char *name;
        std::initializer_list<Step> steps;
        std::function<void(GoalExecutionPlan &)> change;
    };
    // Measured against the default of run(), the first case adds a third step and the second has
    // its first step already done. The last two keep the default steps and move the output
    // instead.
    const Case cases[] = {
        {"three steps", {Step::inProgress, Step::pending, Step::pending}, {}},
        {"the second step", {Step::complete, Step::inProgress}, {}},
        {"outside the workspace", {Step::inProgress, Step::pending},
         [this](GoalExecutionPlan &plan) { plan.output.location = home.filePath(QStringLiteral("page.html")); }},
        {"an unsupported file", {Step::inProgress, Step::pending},
         [this](GoalExecutionPlan &plan) { plan.output.location = binding.workspacePath + QStringLiteral("/a.pdf"); }},
    };
    // A usable page is ready although none should be asked for, so a generation started by mistake
    // would be answered and then show up in chatRequests().
    lmStudio.answerChat(FakeLMStudio::Answer::fromFixture(200, "chat-page.json"));
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // The same host serves every case. Without clearing, the second case would count two sends
        // and fail.
        host->sessions.clear();
        host->sends.clear();
        // The error reply ends the run right after the first send, which keeps the count at one
        // and gives a known final status.
        host->replies = {std::pair(QStringLiteral("error"), QStringLiteral("Gateway closed."))};
        run(each.steps, each.change);
        EXPECT_EQ(host->sends.size(), 1);
        EXPECT_EQ(model().statusMessage(), stoppedAfterErrorText);
    }
    // Requests are not cleared between cases, so this one check after the loop covers all four.
    EXPECT_TRUE(chatRequests().isEmpty());
}

// Follows the whole good path: the local model produces step 1, the file is saved and recorded as
// evidence, and only then does the agent get step 2 and finish the goal.
TEST_F(GoalDirectOutputTest, TheLocalModelWritesTheFileAndTheAgentVerifiesIt)
{
    lmStudio.answerChat(FakeLMStudio::Answer::fromFixture(200, "chat-page.json"));
    // This reply belongs to the verification step, the only one the agent receives. Its progress
    // block, not the word "Checked.", reports the step as complete.
    host->replies = {std::pair(QStringLiteral("assistant"),
                               QStringLiteral("Checked.\n") + goalProgressBlock(QStringLiteral("complete")))};
    run();

    // One request with exactly these members, to the configured server with its key.
    const QList<FakeLMStudio::Request> sent = chatRequests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).method, QStringLiteral("POST"));
    // The configured address ends in /v1, yet the request goes to /api/v1/chat: the suffix is
    // replaced, not extended.
    EXPECT_EQ(sent.at(0).path, QStringLiteral("/api/v1/chat"));
    EXPECT_TRUE(sent.at(0).headers.contains("Authorization: Bearer lm-key"));
    const QJsonObject body = QJsonDocument::fromJson(sent.at(0).body).object();
    // The prompt is taken from the request itself, so the comparison below can cover the whole
    // body at once. Its own wording is checked separately by its beginning and its file section.
    const QString prompt = body.value(QLatin1String("input")).toString();
    // The token budget depends on the prompt and on the context, here 32768, so it is computed
    // with the same helper instead of being written as a number.
    const QJsonObject expected{
        {QStringLiteral("model"), QStringLiteral("qwen3-8b")},
        {QStringLiteral("input"), prompt},
        {QStringLiteral("system_prompt"), QStringLiteral("You generate complete standalone file contents. Output only "
                                                         "the requested file, with no explanation and no tool calls.")},
        {QStringLiteral("reasoning"), QStringLiteral("off")},
        {QStringLiteral("temperature"), 0.15},
        {QStringLiteral("max_output_tokens"), LocalGoalArtifactSupport::outputTokenBudget(prompt, 32768)},
        {QStringLiteral("stream"), false}};
    EXPECT_EQ(body, expected);
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("Create the complete approved file now.\n\nObjective:\nWrite the report")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("\nFilename: index.html\nCompletion criteria:\n- The timer counts down")));

    QFile written(output());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "<!DOCTYPE html>\n<html><body><p>Timer</p></body></html>\n");
    const GoalExecutionPlan plan = *stored(session);
    EXPECT_TRUE(plan.allStepsComplete());
    // The token count is formatted for the system's locale, so 1234 may appear with or without a
    // group separator. Building the expected text the same way keeps the test independent of the
    // machine.
    EXPECT_EQ(plan.steps.at(0).evidence,
              QStringList{output() + QStringLiteral(" exists and is not empty \u00B7 ")
                          + QLocale::system().toString(1234) + QStringLiteral(" output tokens")});
    ASSERT_EQ(host->replyLabels.size(), 1);
    EXPECT_EQ(host->replyLabels.at(0), std::pair(QStringLiteral("local artifact \u00B7 verified"), host->modelID));
    EXPECT_EQ(host->sessions[session].at(1).text,
              QStringLiteral("Generated and saved the approved output at `") + output()
                  + QStringLiteral("`. The separate verification step will still run through OpenClaw before the Goal "
                                   "can complete."));
    // Step 2 went to the agent as a continuation, and its completion completed the native goal.
    ASSERT_EQ(host->sends.size(), 1);
    // Steps count from zero, so 1 is the second step. Although this is the first message the agent
    // gets, it is no start, because step 1 is already done.
    EXPECT_EQ(host->sends.at(0).step, 1);
    EXPECT_FALSE(host->sends.at(0).starting);
    // There was one send but there are two turns: the local generation counts as an automatic turn
    // too.
    EXPECT_EQ(model().automaticTurns(), 2);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Checkpoint complete. Continuing with a fresh bounded step...")));
    EXPECT_EQ(lastAction(), QStringLiteral("complete"));
}

// First checks the settings alone, then lets a real run show that the key and the loaded context
// reach the request.
TEST_F(GoalDirectOutputTest, TheEndpointKeyAndContextComeFromTheConfiguration)
{
    const QString address = lmStudio.address();
    // The bare address, one with /v1 and one with /v1/ must all give the same endpoint, without a
    // doubled version part or slash.
    for (const QString &base : {address, address + QStringLiteral("/v1"), address + QStringLiteral("/v1/")}) {
        configure(base, QString());
        const LocalGoalArtifactGenerator::Settings settings =
            LocalGoalArtifactGenerator::lmStudioSettings(home.path(), platform::currentEnvironment());
        EXPECT_EQ(settings.endpoint.toString(), address + QStringLiteral("/api/v1/chat")) << base.toStdString();
    }
    // An address that cannot be used falls back to the loopback server on port 1234 instead of
    // leaving the endpoint empty.
    configure(QStringLiteral("not an address"), QString());
    EXPECT_EQ(LocalGoalArtifactGenerator::lmStudioSettings(home.path(), platform::currentEnvironment()).endpoint,
              QUrl(QStringLiteral("http://127.0.0.1:1234/api/v1/chat")));

    // An empty key sends no Authorization; a loaded context sizes the budget.
    configure(address, QString());
    host->loadedContext = 8192;
    // This answer has the choices/message shape and reports no usage. The run must still find the
    // text in it and must manage without a token count.
    lmStudio.answerChat(FakeLMStudio::Answer{200, R"({"choices":[{"message":{"content":"<html>x</html>"}}]})"});
    run();
    const QList<FakeLMStudio::Request> sent = chatRequests();
    ASSERT_EQ(sent.size(), 1);
    // Header names are case-insensitive in HTTP, so the line is lowered before the comparison.
    EXPECT_FALSE(std::any_of(sent.at(0).headers.cbegin(), sent.at(0).headers.cend(),
                             [](const QByteArray &header) { return header.toLower().startsWith("authorization"); }));
    const QJsonObject body = QJsonDocument::fromJson(sent.at(0).body).object();
    EXPECT_EQ(body.value(QLatin1String("max_output_tokens")).toInteger(),
              LocalGoalArtifactSupport::outputTokenBudget(body.value(QLatin1String("input")).toString(), 8192));
    // No output tokens reported: no token part.
    EXPECT_EQ(stored(session)->steps.at(0).evidence, QStringList{output() + QStringLiteral(" exists and is not empty")});
}

// A refused generation must not fall through to the agent. The goal is paused, and the server's
// own words appear in the status, in the discussion and in the note of the pause request.
TEST_F(GoalDirectOutputTest, AFailedGenerationPausesTheGoal)
{
    lmStudio.answerChat(FakeLMStudio::Answer{400, "model crashed: out of memory"});
    run();
    const QString error = QStringLiteral("LM Studio could not generate the approved file: model crashed: out of memory");
    const QString pause = QStringLiteral("Local Goal paused because LM Studio could not produce a complete approved "
                                         "file. ")
        + error;
    EXPECT_EQ(model().statusMessage(), pause);
    EXPECT_EQ(host->sessions[session].constLast().text, QStringLiteral("Local file generation stopped safely: ") + error);
    EXPECT_EQ(host->replyLabels.constLast().first, QStringLiteral("local artifact \u00B7 stopped"));
    EXPECT_EQ(lastAction(), QStringLiteral("pause"));
    EXPECT_EQ(requests().constLast().value(QLatin1String("note")).toString(), pause);
    EXPECT_TRUE(host->sends.isEmpty());
    // The step stays in progress, neither complete nor reset, so a later retry takes up the same
    // step.
    EXPECT_EQ(stored(session)->steps.at(0).status, Step::inProgress);
}

TEST_F(GoalDirectOutputTest, AFileWrittenForADiscussionLeftMeanwhileIsAppliedNowhere)
{
    lmStudio.answerChat(FakeLMStudio::Answer::fromFixture(200, "chat-page.json"));
    const QString other = QStringLiteral("quillmere-ui-chat-other");
    const GoalExecutionPlan otherPlan = approvedPlan(other, QStringLiteral("goal-1"));
    // The other discussion gets a stored plan of its own, so a result applied to the wrong
    // discussion would show up as a difference from otherPlan at the end.
    store(otherPlan);
    host->sessions.insert(other, {});
    // The status text announces the generation, so switching from inside this signal changes the
    // selection while the run is working on the file.
    QObject::connect(&model(), &GoalCenterModel::statusMessageChanged, &model(), [&] {
        if (model().statusMessage().startsWith(QStringLiteral("Generating the approved file")))
            model().selectSession(other);
    });
    run();
    // The run was stopped by the switch at once; the request still ends by itself.
    EXPECT_TRUE(MainThreadWait::until([&] {
        return statuses.contains(QStringLiteral("Continuous run stopped because the selected discussion changed."));
    }));
    EXPECT_TRUE(QFile::exists(output())); // the file it wrote stays
    EXPECT_EQ(stored(session)->steps.at(0).status, Step::inProgress);
    // Comparing the whole plan shows that neither a step, its evidence nor the output changed in
    // the discussion that is now selected.
    EXPECT_EQ(stored(other), otherPlan);
    EXPECT_TRUE(host->replyLabels.isEmpty());
    EXPECT_TRUE(host->sends.isEmpty());
}
