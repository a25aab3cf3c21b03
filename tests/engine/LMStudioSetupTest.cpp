// The automatic setup against a fake LM Studio: which candidates and context lengths it tries in
// which order, when it reuses what is loaded, how it repairs a broken runtime, what it reports,
// and that OpenClaw is configured only after readiness is proven and only when asked.
#include "FakeLMStudio.h"

#include "engine/InstallerEngine.h"
#include "platform/FixedLocations.h"
#include "support/GatewayServiceFixture.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

using Answer = FakeLMStudio::Answer;

// The endpoint's model list naming these ids.
FakeLMStudio::Answer modelList(const QStringList &ids)
{
    // The JSON is put together by hand, with a comma before each entry but the first. An empty
    // list gives a valid answer with no models. The ids are not escaped, so they must not contain
    // quotes.
    QByteArray body = "{\"object\":\"list\",\"data\":[";
    for (qsizetype i = 0; i < ids.size(); ++i)
        body += (i ? "," : "") + QByteArray("{\"id\":\"") + ids[i].toUtf8() + "\",\"object\":\"model\"}";
    return {200, body + "]}"};
}

// Provides a setup that succeeds by default: three models downloaded, an endpoint that lists them,
// an application to open and a model writer that only records. Each test then disturbs one part
// and reads the outcome from the result, the progress lines, the loads and the lms calls.
class AutoSetup : public testing::Test
{
protected:
    AutoSetup()
    {
        // No extra lines, so only the fixture's three models count as downloaded. The endpoint's
        // list below also names zeta/zed-7b, which a test can add to the downloads when it needs a
        // fourth candidate.
        downloaded(QByteArray());
        lmStudio.answerModels(modelList({QStringLiteral("qwen/qwen3-4b"), QStringLiteral("google/gemma-4-e2b"),
                                         QStringLiteral("nvidia/nemotron-3-nano-4b"), QStringLiteral("zeta/zed-7b")}));
        // Replaces the engine's own writer, so openclaw.json is not touched. A test can see from
        // `written` whether and with which model the engine got as far as configuring.
        engine.setModelConfigWriter([this](const QString &model) {
            written.append(model);
            return StepResult::ok(QStringLiteral("written"));
        });
        // LM Studio's application where Linux users keep it; it hands over to the running LM Studio
        // and ends, as a second start does.
        home.write(QStringLiteral("Applications/LM-Studio-0.3.30-x64.AppImage"), "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(home.filePath(QStringLiteral("Applications/LM-Studio-0.3.30-x64.AppImage")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // `lms ls` lists these models as downloaded (on top of the fixture's three).
    void downloaded(const QByteArray &extraLines)
    {
        // A later call takes precedence over the constructor's, because its reply is put in front.
        // Extra lines need the same columns as the fixture and a line break at the end.
        QFile file(fixturePath(QStringLiteral("lmstudio/ls.txt")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = file.readAll() + extraLines});
    }

    StepResult run(const QString &model, int context, bool configure = false)
    {
        // Progress lines pile up over several runs in one test, as the recorded loads do; only a
        // test's first run can be compared with the full list.
        return engine.autoSetupLMStudioModel(model, context, configure,
                                             [this](const QString &line) { progress.append(line); });
    }

    // The (model, context) of every HTTP load, in order.
    QStringList loads() const
    {
        QStringList attempts;
        // An attempt reads as "qwen/qwen3-4b@32768". The list covers all runs of the test, so a
        // test with several runs has to cut off the earlier part itself.
        for (const QByteArray &body : lmStudio.loadBodies()) {
            const QJsonObject load = QJsonDocument::fromJson(body).object();
            attempts.append(load.value(QStringLiteral("model")).toString() + QLatin1Char('@')
                            + QString::number(load.value(QStringLiteral("context_length")).toInt()));
        }
        return attempts;
    }

    // Members are built in this order and destroyed in reverse, so the temporary home is there
    // before the fake and the engine and goes last.
    TemporaryHome home;
    FakeLMStudio lmStudio;
    InstallerEngine engine;
    QStringList progress;
    QStringList written;
    // The line that follows "Opening LM Studio and starting local server" away from macOS.
    QString opened() const
    {
        return QStringLiteral("LM Studio opened from ") + home.filePath(QStringLiteral("Applications/LM-Studio-0.3.30-x64.AppImage"));
    }
};

TEST_F(AutoSetup, TheContextLadderStartsFromTheWishAndNeverGoesBelow16384)
{
    // The fixed steps are 24576, 20000 and 16384. A larger wish such as 32768 is put in front of
    // them, 8192 is dropped for being below the minimum, and a wish that is already a step moves
    // to the front without being tried twice.
    const std::pair<int, QStringList> ladders[] = {
        {32768, {QStringLiteral("32768"), QStringLiteral("24576"), QStringLiteral("20000"), QStringLiteral("16384")}},
        {8192, {QStringLiteral("24576"), QStringLiteral("20000"), QStringLiteral("16384")}},
        {20000, {QStringLiteral("20000"), QStringLiteral("24576"), QStringLiteral("16384")}},
        {16384, {QStringLiteral("16384"), QStringLiteral("24576"), QStringLiteral("20000")}},
    };
    // Every load runs into the memory guardrail: each context of the ladder is tried once.
    lmStudio.answerLoads({Answer::fromFixture(400, "load-overload.json")});
    // Marks where the current run begins in the growing list of loads. The four ladders have 4, 3,
    // 3 and 3 contexts, which with three candidates makes 39 loads in all.
    qsizetype before = 0;
    for (const auto &[requested, ladder] : ladders) {
        const StepResult result = run(QStringLiteral("nvidia/nemotron-3-nano-4b"), requested);
        EXPECT_EQ(result.state, InstallState::Fail);
        EXPECT_TRUE(result.message.startsWith(QStringLiteral("LM Studio refused to load nvidia/nemotron-3-nano-4b with "
                                                             "enough context for OpenClaw because of memory guardrails.")))
            << result.message.toStdString();
        // The order is nested: one candidate goes through its whole ladder before the next begins.
        // The requested model comes first and the other downloaded ones follow in the fixed order.
        QStringList expected;
        for (const QString &candidate : {QStringLiteral("nvidia/nemotron-3-nano-4b"), QStringLiteral("google/gemma-4-e2b"),
                                         QStringLiteral("qwen/qwen3-4b")}) {
            for (const QString &context : ladder)
                expected.append(candidate + QLatin1Char('@') + context);
        }
        EXPECT_EQ(loads().mid(before), expected) << requested;
        before = loads().size();
    }
}

// A context of 16000 is enough to keep a loaded model although 32768 was wished for. Reuse has its
// own limit, slightly below the ladder's smallest step of 16384.
TEST_F(AutoSetup, ALoadedModelWithEnoughContextIsReusedWithoutUnloading)
{
    lmStudio.showLoaded(QStringLiteral("qwen/qwen3-4b"), QStringLiteral("16000"));
    EXPECT_EQ(run(QStringLiteral("qwen/qwen3-4b"), 32768),
              StepResult::ok(QStringLiteral("LM Studio already ready with qwen/qwen3-4b, context 16000")));
    // Neither a load nor an unload may happen, since either would interrupt a model that is
    // already in use.
    EXPECT_TRUE(loads().isEmpty());
    EXPECT_FALSE(lmStudio.lmsCalls().contains(QStringLiteral("unload --all")));
    EXPECT_THAT(progress, ElementsAre(QStringLiteral("Opening LM Studio and starting local server"), opened(),
                                      QStringLiteral("Found 3 local LLM model(s)"),
                                      QStringLiteral("Model already loaded with usable context: qwen/qwen3-4b, 16000")));
}

// LM Studio as a Linux user may have it: its lms and its server, no application where any look-up
// finds one, and a tool that prints nothing of what is loaded; the server's own load and status
// answers prove the model.
TEST_F(AutoSetup, WithoutItsApplicationLMStudioIsProvenThroughItsServersAnswers)
{
    // The constructor put this application there, so it has to go before the run to leave only lms
    // and the server.
    QFile::remove(home.filePath(QStringLiteral("Applications/LM-Studio-0.3.30-x64.AppImage")));
    // Empties the shared places as well. Otherwise an LM Studio installed on the test machine
    // could be found and opened.
    platform::FixedLocations::setOverride(platform::Location::SharedApplications, QString());
    platform::FixedLocations::setOverride(platform::Location::SharedDesktopEntries, QString());
    // With ps failing, lms cannot tell which model is loaded or with what context, and the proof
    // has to come from the server's status.
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ps")}}, {.errors = "Error: cannot read the loaded models\n", .exitCode = 1});
    lmStudio.reportLoadsInStatus();

    EXPECT_EQ(run(QStringLiteral("qwen/qwen3-4b"), 32768),
              StepResult::ok(QStringLiteral("LM Studio ready with qwen/qwen3-4b, context 32768")));
    // The overrides are not tied to this fixture object, so they are taken back as soon as the run
    // is over, before they can affect another test.
    platform::FixedLocations::clearOverrides();
    EXPECT_EQ(loads(), QStringList{QStringLiteral("qwen/qwen3-4b@32768")});
    // value() yields an empty string when the line is missing, so a short list fails the
    // comparison instead of ending the program.
    EXPECT_EQ(progress.value(1), QStringLiteral("No LM Studio window to open on this computer; its lms starts the server"));
    EXPECT_TRUE(lmStudio.lmsCalls().contains(QStringLiteral("server start")));
    EXPECT_TRUE(progress.filter(QStringLiteral("not found")).isEmpty()) << progress.join(QLatin1Char('\n')).toStdString();
}

// The counterpart of the reuse test: 15999 is one below the limit of 16000, so the same model is
// unloaded and loaded again with the full wish.
TEST_F(AutoSetup, OneTokenTooFewMeansUnloadAndLoadAgain)
{
    lmStudio.showLoaded(QStringLiteral("qwen/qwen3-4b"), QStringLiteral("15999"));
    EXPECT_EQ(run(QStringLiteral("qwen/qwen3-4b"), 32768),
              StepResult::ok(QStringLiteral("LM Studio ready with qwen/qwen3-4b, context 32768")));
    EXPECT_EQ(loads(), QStringList{QStringLiteral("qwen/qwen3-4b@32768")});
    // Compared with the reuse case, the run goes on after counting the models: it unloads, tries a
    // context and verifies the result, with a progress line for each.
    EXPECT_THAT(progress, ElementsAre(QStringLiteral("Opening LM Studio and starting local server"), opened(),
                                      QStringLiteral("Found 3 local LLM model(s)"),
                                      QStringLiteral("Unloading stale LM Studio models"),
                                      QStringLiteral("Trying qwen/qwen3-4b with 32768 context"),
                                      QStringLiteral("Loaded qwen/qwen3-4b. Verifying context and provider endpoint")));
    const QStringList calls = lmStudio.lmsCalls();
    // The server is started before any other command, since the later steps talk to it.
    EXPECT_EQ(calls.first(), QStringLiteral("server start"));
    EXPECT_GE(calls.count(QStringLiteral("unload --all")), 2) << "stale models, then before the attempt";
}

// The wished model is not among the downloads, so it costs no load attempt. The first fixed
// fallback is used with the wished context, and the message names the model it replaced.
TEST_F(AutoSetup, APreferredModelThatIsNotDownloadedFallsBackInTheFixedOrder)
{
    EXPECT_EQ(run(QStringLiteral("acme/giant-70b"), 32768),
              StepResult::ok(QStringLiteral(
                  "LM Studio ready with nvidia/nemotron-3-nano-4b, context 32768 (fallback from acme/giant-70b)")));
    EXPECT_EQ(loads(), QStringList{QStringLiteral("nvidia/nemotron-3-nano-4b@32768")});
}

TEST_F(AutoSetup, OverloadTriesTheNextContextAndOtherErrorsTheNextCandidate)
{
    // Adds the preferred model and an embedding model. The second cannot hold a conversation and
    // must be left out even though it is downloaded.
    downloaded("zeta/zed-7b   7B   zed   4 GB   Local\nacme/text-embedding-3   1B   bert   1 GB   Local\n");
    // The overload moves zeta/zed-7b from 32768 to 24576. The not-found answer there abandons the
    // model, and the next candidate starts at 32768 again, not at 24576. Two more not-found
    // answers lead past nemotron and gemma to qwen, whose load succeeds.
    lmStudio.answerLoads({Answer::fromFixture(400, "load-overload.json"), Answer::fromFixture(404, "load-not-found.json"),
                          Answer::fromFixture(404, "load-not-found.json"), Answer::fromFixture(404, "load-not-found.json"), {200, "{}"}});
    EXPECT_EQ(run(QStringLiteral("zeta/zed-7b"), 32768),
              StepResult::ok(QStringLiteral("LM Studio ready with qwen/qwen3-4b, context 32768 (fallback from zeta/zed-7b)")));
    // The embedding model is never a candidate.
    EXPECT_EQ(loads(), (QStringList{QStringLiteral("zeta/zed-7b@32768"), QStringLiteral("zeta/zed-7b@24576"),
                                    QStringLiteral("nvidia/nemotron-3-nano-4b@32768"),
                                    QStringLiteral("google/gemma-4-e2b@32768"), QStringLiteral("qwen/qwen3-4b@32768")}));
}

TEST_F(AutoSetup, WithoutADownloadedModelNothingIsTried)
{
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ls")}}, {.output = "You have 0 models\n"});
    // With no candidates the list of tried models is empty and no load error was ever received,
    // which explains the gap after "Tried" and the general error text.
    EXPECT_EQ(run(QStringLiteral("qwen/qwen3-4b"), 32768),
              StepResult::fail(QStringLiteral("Tried . Last error: Unknown LM Studio load error")));
    EXPECT_TRUE(loads().isEmpty());
}

// The identifier is checked before anything else, so the part after @ stops the run before the
// first lms command and even before the first progress line.
TEST_F(AutoSetup, AnInvalidPreferredModelRunsNothing)
{
    EXPECT_EQ(run(QStringLiteral("qwen/qwen3-4b@q4"), 32768),
              StepResult::fail(QStringLiteral("The local model identifier is invalid and was not executed")));
    EXPECT_TRUE(lmStudio.lmsCalls().isEmpty());
    EXPECT_TRUE(progress.isEmpty());
}

// Starts from loads that fail with the broken-runtime marker while an older runtime is available.
// The tests vary how many server loads are broken, and thereby how far the repair has to go:
// rollback, worker reset or giving up.
class BrokenRuntime : public AutoSetup
{
protected:
    BrokenRuntime()
    {
        // Both the server and the tool reject loads with the broken-runtime marker.
        lmStudio.lms().replyFirst({.arguments = {QStringLiteral("load")}},
                                  {.output = "Error: Invalid load message from runtimeDeps worker\n", .exitCode = 1});
        // This listing offers another llama.cpp runtime, so the rollback succeeds unless a test
        // puts a different listing in front.
        lmStudio.lms().replyFirst({.arguments = {QStringLiteral("runtime"), QStringLiteral("ls")}},
                                  {.output = fixture(QStringLiteral("lmstudio/runtime-ls.txt"))});
    }

    // Answers of the first `count` loads are the broken-runtime marker; later ones succeed.
    void brokenLoads(int count)
    {
        // The last answer keeps serving once the others are used up, so the single success stands
        // for every later load.
        QList<FakeLMStudio::Answer> answers(count, Answer::fromFixture(400, "load-runtime-broken.json"));
        answers.append({200, "{}"});
        lmStudio.answerLoads(answers);
    }
};

// The marker is handled differently from an overload or a missing model: it ends the first pass at
// once, since another context or model would meet the same broken runtime.
TEST_F(BrokenRuntime, RollsTheRuntimeBackAndTriesEveryCandidateAgain)
{
    brokenLoads(1);
    // The result still names the wished model and context and adds only how it was reached, so the
    // user learns that the runtime was changed.
    EXPECT_EQ(run(QStringLiteral("qwen/qwen3-4b"), 32768),
              StepResult::ok(QStringLiteral("LM Studio ready with qwen/qwen3-4b, context 32768 after runtime rollback")));
    // The first pass stopped at the marker: one attempt, then the same attempt after the rollback.
    EXPECT_EQ(loads(), (QStringList{QStringLiteral("qwen/qwen3-4b@32768"), QStringLiteral("qwen/qwen3-4b@32768")}));
    EXPECT_THAT(progress,
                ElementsAre(QStringLiteral("Opening LM Studio and starting local server"), opened(),
                            QStringLiteral("Found 3 local LLM model(s)"), QStringLiteral("Unloading stale LM Studio models"),
                            QStringLiteral("Trying qwen/qwen3-4b with 32768 context"),
                            QStringLiteral("LM Studio runtime looks broken. Trying runtime rollback"),
                            QStringLiteral("Selected LM Studio runtime llama.cpp-mac-arm64-apple-metal-advsimd@1.52.1"),
                            QStringLiteral("Retrying qwen/qwen3-4b with 32768 context after rollback"),
                            QStringLiteral("Loaded qwen/qwen3-4b after runtime rollback. Verifying provider endpoint")));
    EXPECT_TRUE(lmStudio.lmsCalls().contains(QStringLiteral("runtime select llama.cpp-mac-arm64-apple-metal-advsimd@1.52.1")));
}

// Here the rollback does not help, so the engine goes one stage further: it resets the workers and
// then makes a single attempt with the preferred model instead of a third full pass.
TEST_F(BrokenRuntime, ResetsTheWorkersAndMakesOneLastAttemptAtTheLadderEnd)
{
    // First pass 1, second pass 3 candidates x 3 contexts: all broken; the last attempt loads.
    brokenLoads(1 + 3 * 3);
    // A wish of 16384 gives the ladder 16384, 24576, 20000. The final attempt takes the last
    // entry, 20000, which is neither the wish nor the smallest step.
    EXPECT_EQ(run(QStringLiteral("qwen/qwen3-4b"), 16384),
              StepResult::ok(QStringLiteral("LM Studio ready with qwen/qwen3-4b, context 20000 after worker reset")));
    EXPECT_EQ(loads().last(), QStringLiteral("qwen/qwen3-4b@20000"));
    // One load in the first pass, nine in the second and the final one make eleven.
    EXPECT_EQ(loads().size(), 11);
    const qsizetype reset = progress.indexOf(QStringLiteral("Runtime rollback was not enough. Resetting LM Studio worker processes"));
    // Stops here if the line is missing: indexOf would then give -1, and the slice below would
    // compare the whole list and report a confusing difference.
    ASSERT_GE(reset, 0);
    EXPECT_EQ(progress.mid(reset + 1),
              (QStringList{QStringLiteral("LM Studio server restarted and stale worker processes cleared"),
                           QStringLiteral("Retrying qwen/qwen3-4b with 20000 context after worker reset"),
                           QStringLiteral("Loaded qwen/qwen3-4b after worker reset. Verifying provider endpoint")}));
}

TEST_F(BrokenRuntime, AFailedRollbackEndsWithTheCorruptedRuntimeText)
{
    brokenLoads(1);
    // Goes in front of the listing from the constructor. With only the bad runtime installed,
    // there is nothing to roll back to.
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("runtime"), QStringLiteral("ls")}},
                              {.output = fixture(QStringLiteral("lmstudio/runtime-ls-only-bad.txt"))});
    const StepResult result = run(QStringLiteral("qwen/qwen3-4b"), 32768);
    EXPECT_EQ(result.state, InstallState::Fail);
    EXPECT_TRUE(result.message.startsWith(QStringLiteral("LM Studio runtime is corrupted:"))) << result.message.toStdString();
    // The details keep both causes: the load error that started the repair and the reason the
    // rollback could not be done. Just one model was tried, because the marker had ended the first
    // pass.
    EXPECT_TRUE(result.message.endsWith(QStringLiteral(
        "Details: Tried qwen/qwen3-4b. Last error: Error: Invalid load message from runtimeDeps worker. Runtime "
        "rollback failed: No older llama.cpp runtime installed")))
        << result.message.toStdString();
}

TEST_F(AutoSetup, OpenClawIsConfiguredOnlyWhenAskedAndOnlyAfterTheProof)
{
    // A complete success without the configure flag must leave the writer uncalled.
    EXPECT_EQ(run(QStringLiteral("qwen/qwen3-4b"), 32768, false).state, InstallState::Ok);
    EXPECT_TRUE(written.isEmpty());

    // With a model the endpoint does not list, nothing is proven and nothing written.
    lmStudio.answerModels(modelList({QStringLiteral("someone/else")}));
    // Clears the model left from the first run, so the second run starts with nothing loaded. The
    // load itself can still succeed; it is the endpoint's list that denies the proof.
    lmStudio.showNothingLoaded();
    EXPECT_EQ(run(QStringLiteral("qwen/qwen3-4b"), 32768, true).state, InstallState::Fail);
    EXPECT_TRUE(written.isEmpty());
}

// Runs the real writer and a real restart path, to show that the loaded model ends up as the
// default in a configuration that already exists.
TEST_F(AutoSetup, ConfiguringWritesTheLoadedModelAndRestartsTheGateway)
{
    const GatewayServiceFixture services(home); // lives through the restart: it also chooses launchd
    services.installService(QStringLiteral("ai.openclaw.gateway"));
    // The unrelated member is there to show that the writer merges its settings into the file and
    // does not replace it.
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"custom": true})");
    const InstallerEngine withModelWriter; // the engine's own model writer, not the recording one
    EXPECT_EQ(withModelWriter.autoSetupLMStudioModel(QStringLiteral("qwen/qwen3-4b"), 32768, true),
              StepResult::ok(QStringLiteral("LM Studio ready with qwen/qwen3-4b, context 32768")));
    QFile file(home.filePath(QStringLiteral(".openclaw/openclaw.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject configuration = QJsonDocument::fromJson(file.readAll()).object();
    // The stored value is the provider name, a slash and the full model id. As the id has a slash
    // of its own, the result has three parts.
    EXPECT_EQ(configuration.value(QStringLiteral("agents")).toObject().value(QStringLiteral("defaults")).toObject()
                  .value(QStringLiteral("model")).toObject().value(QStringLiteral("primary")),
              QJsonValue(QStringLiteral("lmstudio/qwen/qwen3-4b")));
    EXPECT_EQ(configuration.value(QStringLiteral("custom")), QJsonValue(true));
}

// The model is written first and the Gateway restarted second. A failing restart therefore makes
// the whole setup fail, while the model already handed to the writer is not taken back.
TEST_F(AutoSetup, AFailedGatewayRestartFailsTheAttemptButKeepsTheWrittenModel)
{
    // No OpenClaw runtime at all: the restart cannot run.
    const StepResult result = run(QStringLiteral("qwen/qwen3-4b"), 32768, true);
    EXPECT_EQ(result.state, InstallState::Fail);
    EXPECT_TRUE(result.message.contains(QStringLiteral("Could not use the Gateway installation"))) << result.message.toStdString();
    EXPECT_FALSE(written.isEmpty());
}

// Checks the readiness rule by itself, without a server. The expected model, the loaded one, the
// context and the endpoint's list all have to agree, and each failing row breaks a single one of
// them.
TEST(LMStudioReadiness, RuleNeedsTheExpectedModelLoadedAndListedWithEnoughContext)
{
    // The first entry has no id. It must be passed over without hiding the valid entry behind it.
    const QString listed = QStringLiteral(R"({"data":[{"object":"model"},{"id":"qwen/qwen3-4b"}]})");
    struct Case
    {
        const char *name;
        QString expected;
        // No value means that the context could not be read, which counts as not proven, however
        // large it may really be.
        std::optional<int> context;
        QString response;
        bool verified;
    };
    // In the first row the provider prefix, the capitals and the @q4 suffix all have to go:
    // LMStudio/Qwen/Qwen3-4B@q4 becomes qwen/qwen3-4b. The row with only spaces guards against an
    // empty expectation matching anything, and the curl text stands for an endpoint that did not
    // answer with JSON.
    const Case cases[] = {
        {"normalised on every side", QStringLiteral("LMStudio/Qwen/Qwen3-4B@q4"), 32768, listed, true},
        {"exactly the minimum", QStringLiteral("qwen/qwen3-4b"), 16000, listed, true},
        {"one below", QStringLiteral("qwen/qwen3-4b"), 15999, listed, false},
        {"context unknown", QStringLiteral("qwen/qwen3-4b"), std::nullopt, listed, false},
        {"no data", QStringLiteral("qwen/qwen3-4b"), 32768, QStringLiteral(R"({"object":"list"})"), false},
        {"data not a list", QStringLiteral("qwen/qwen3-4b"), 32768, QStringLiteral(R"({"data":{"id":"qwen/qwen3-4b"}})"), false},
        {"not listed", QStringLiteral("qwen/qwen3-4b"), 32768, QStringLiteral(R"({"data":[{"id":"qwen/qwen3-8b"}]})"), false},
        {"another model loaded", QStringLiteral("google/gemma-4-e2b"), 32768, listed, false},
        {"empty expectation", QStringLiteral("  "), 32768, listed, false},
        {"not JSON", QStringLiteral("qwen/qwen3-4b"), 32768, QStringLiteral("curl: (7) refused"), false},
    };
    for (const Case &row : cases) {
        // The two arguments after the expected model stay at qwen/qwen3-4b in every row. The
        // mismatch of "another model loaded" therefore comes from the expectation alone.
        EXPECT_EQ(InstallerEngine::lmStudioReadinessIsVerified(row.expected, QStringLiteral("qwen/qwen3-4b"),
                                                               QStringLiteral("qwen/qwen3-4b"), row.context, row.response),
                  row.verified)
            << row.name;
    }
}

} // namespace
