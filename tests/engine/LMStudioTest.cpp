// LM Studio's basic operations against a fake `lms` and a fake loopback server: the listings, the
// download with its streamed lines, the HTTP load with its command-line fallback, and the texts.
#include "FakeLMStudio.h"

#include "engine/InstallerEngine.h"
#include "engine/LMStudioSettings.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gmock/gmock.h>

using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

using Answer = FakeLMStudio::Answer;

// The `lms load` calls (not `lms unload`).
QStringList commandLineLoads(FakeLMStudio &lmStudio)
{
    // The `^` does the work here: `filter` matches anywhere in a string, so without the anchor
    // `unload x` would count as a load too.
    static const QRegularExpression load(QStringLiteral("^load "));
    return lmStudio.lmsCalls().filter(load);
}

// GoogleTest builds a new fixture for each test, so replies and recorded calls start afresh.
// Members are constructed in declaration order and destroyed in reverse: the home exists before
// the fake, and both outlive the engine.
class LMStudio : public testing::Test
{
protected:
    TemporaryHome home;
    FakeLMStudio lmStudio;
    InstallerEngine engine;
};

TEST_F(LMStudio, ListsEachLocalLanguageModelOnceInOrder)
{
    lmStudio.lms().reply({.arguments = {QStringLiteral("ls")}}, {.output = fixture(QStringLiteral("lmstudio/ls.txt"))});
    // Not "Local" (a remote model) and no "/" (the embedding model) are left out; the duplicate once.
    EXPECT_EQ(engine.listLMStudioLLMModelIds(),
              (QStringList{QStringLiteral("google/gemma-4-e2b"), QStringLiteral("nvidia/nemotron-3-nano-4b"),
                           QStringLiteral("qwen/qwen3-4b")}));
}

// The failing `ls` still prints the complete fixture listing, so only its exit code can make the
// results empty. Output from a failed run must not be parsed.
TEST_F(LMStudio, ListingAndLoadedModelAreEmptyWhenTheToolFails)
{
    lmStudio.lms().reply({.arguments = {QStringLiteral("ls")}},
                         {.output = fixture(QStringLiteral("lmstudio/ls.txt")), .exitCode = 1});
    // Prepares a loaded model that `ps` would name; the failure put ahead of it below has to win,
    // or the last expectation would see qwen/qwen3-4b.
    lmStudio.showLoaded(QStringLiteral("qwen/qwen3-4b"), QStringLiteral("32768"));
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ps")}},
                              {.errors = "LM Studio is not running\n", .exitCode = 1});
    EXPECT_TRUE(engine.listLMStudioLLMModelIds().isEmpty());
    // The fixture listing does contain this model, as the skip test relies on, so the false comes
    // from the exit code and not from a missing row.
    EXPECT_FALSE(engine.hasModelInstalled(QStringLiteral("qwen/qwen3-4b")));
    EXPECT_EQ(engine.loadedLMStudioModelInfo(), std::nullopt);
}

// The rows fix how a `ps` line is read: identifier first, model key second, context after the
// size. Too few words drop the line, while an unreadable context drops only the context and keeps
// the model.
TEST_F(LMStudio, ReadsTheFirstLoadedModelThatNamesOne)
{
    struct Case
    {
        const char *name;
        QByteArray table;
        std::optional<LoadedLMStudioModel> expected;
    };
    const QByteArray header = "IDENTIFIER    MODEL    STATUS    SIZE    CONTEXT\n";
    // 99999999999 is beyond the 32-bit maximum of 2147483647 and gives no context, whereas +16384
    // reads as 16384. In "first of two" the five-word line has no slash in its first two words, so
    // a/b with 100 wins. For "241 MB 8192" the unit shifts the columns by one, and 241 must not be
    // taken for the context. The first line counts as the header whatever it holds.
    const Case cases[] = {
        {"one model", header + "qwen/qwen3-4b    qwen/qwen3-4b    IDLE    2.50GB    32768    60m\n",
         LoadedLMStudioModel{QStringLiteral("qwen/qwen3-4b"), QStringLiteral("qwen/qwen3-4b"), 32768}},
        {"four words", header + "qwen/qwen3-4b    qwen/qwen3-4b    IDLE    2.50GB\n", std::nullopt},
        {"odd context", header + "qwen/qwen3-4b    qwen/qwen3-4b    IDLE    2.50GB    32k\n",
         LoadedLMStudioModel{QStringLiteral("qwen/qwen3-4b"), QStringLiteral("qwen/qwen3-4b"), std::nullopt}},
        {"context overflows", header + "a/b    a/b    IDLE    1GB    99999999999\n",
         LoadedLMStudioModel{QStringLiteral("a/b"), QStringLiteral("a/b"), std::nullopt}},
        {"signed context", header + "a/b    a/b    IDLE    1GB    +16384\n",
         LoadedLMStudioModel{QStringLiteral("a/b"), QStringLiteral("a/b"), 16384}},
        {"slash only in the model key", header + "my-alias    google/gemma-4-e2b    IDLE    1GB    8192\n",
         LoadedLMStudioModel{QStringLiteral("my-alias"), QStringLiteral("google/gemma-4-e2b"), 8192}},
        {"first of two", header + "No    slash    in    this    line\na/b  a/b  IDLE  1GB  100\nc/d  c/d  IDLE  1GB  200\n",
         LoadedLMStudioModel{QStringLiteral("a/b"), QStringLiteral("a/b"), 100}},
        {"size as a number and its unit", header + "qwen/qwen3-4b    qwen/qwen3-4b    IDLE    2.50 GB    32768    4    Local\n",
         LoadedLMStudioModel{QStringLiteral("qwen/qwen3-4b"), QStringLiteral("qwen/qwen3-4b"), 32768}},
        {"a small size in two words", header + "a/b    a/b    LOADED    241 MB    8192\n",
         LoadedLMStudioModel{QStringLiteral("a/b"), QStringLiteral("a/b"), 8192}},
        {"header only", header, std::nullopt},
        {"a model line in the header's place", "a/b    a/b    IDLE    1GB    100\n", std::nullopt},
    };
    for (const Case &row : cases) {
        // The same engine sees a different table in each round, so it has to run the tool again on
        // every call; a remembered answer would fail the next row.
        lmStudio.showProcessTable(row.table);
        EXPECT_EQ(engine.loadedLMStudioModelInfo(), row.expected) << row.name;
    }
}

// Where the tool names nothing usable (it failed, or its table has no context), the server's own
// status says what is loaded; a server without that status changes nothing.
TEST_F(LMStudio, TheServersStatusNamesTheLoadedModelWhereTheToolDoesNot)
{
    // This failure stays in force for the whole test, so a model reported further down can only
    // come from the server.
    lmStudio.lms().replyFirst({.arguments = {QStringLiteral("ps")}}, {.errors = "Error: no daemon\n", .exitCode = 1});
    // Loads through the server alone, so that a model really is loaded while the status is still
    // unavailable.
    ASSERT_EQ(engine.loadLMStudioModelViaAPI(QStringLiteral("qwen/qwen3-4b"), 32768).state, InstallState::Ok);
    EXPECT_EQ(engine.loadedLMStudioModelInfo(), std::nullopt) << "a server without the status";

    // The earlier load with 32768 does not appear in the status: only loads made after this call
    // are reported, hence "nothing loaded yet".
    lmStudio.reportLoadsInStatus();
    EXPECT_EQ(engine.loadedLMStudioModelInfo(), std::nullopt) << "nothing loaded yet";
    // A context other than the first load's 32768 shows that the status describes this load.
    ASSERT_EQ(engine.loadLMStudioModelViaAPI(QStringLiteral("qwen/qwen3-4b"), 24576).state, InstallState::Ok);
    EXPECT_EQ(engine.loadedLMStudioModelInfo(),
              (LoadedLMStudioModel{QStringLiteral("qwen/qwen3-4b"), QStringLiteral("qwen/qwen3-4b"), 24576}));

    // The instance's `id` becomes the identifier, the entry's `key` the model, and
    // `context_length` in its config the context. In the first body the embedding entry has a
    // loaded instance too, but its type rules it out, so the result is a/b:2 with 16384 and not
    // e/e with 2048.
    const struct
    {
        const char *name;
        QByteArray body;
        std::optional<LoadedLMStudioModel> expected;
    } bodies[] = {
        {"an embedding first", R"({"models":[{"type":"embedding","key":"e/e","loaded_instances":[{"id":"e/e","config":{"context_length":2048}}]},)"
                               R"({"type":"llm","key":"a/b","loaded_instances":[{"id":"a/b:2","config":{"context_length":16384}}]}]})",
         LoadedLMStudioModel{QStringLiteral("a/b:2"), QStringLiteral("a/b"), 16384}},
        {"downloaded, not loaded", R"({"models":[{"type":"llm","key":"a/b","loaded_instances":[]}]})", std::nullopt},
        {"no context", R"({"models":[{"type":"llm","key":"a/b","loaded_instances":[{"id":"a/b","config":{}}]}]})",
         LoadedLMStudioModel{QStringLiteral("a/b"), QStringLiteral("a/b"), std::nullopt}},
        {"not the status", R"({"data":[{"id":"a/b"}]})", std::nullopt},
        {"not JSON", "<html>", std::nullopt},
    };
    // The parser is static and takes the raw body, so these cases need neither the server nor the
    // tool.
    for (const auto &row : bodies)
        EXPECT_EQ(InstallerEngine::loadedModelFromServerStatus(row.body), row.expected) << row.name;
}

// The query loses its `@q4_k_m` before the comparison, and Qwen/Qwen3-4B matches in spite of its
// capitals. The 8b query shows that the publisher and family alone are not enough.
TEST_F(LMStudio, InstalledModelIsLookedUpWithoutItsQuantizationIgnoringCase)
{
    lmStudio.lms().reply({.arguments = {QStringLiteral("ls")}}, {.output = "Qwen/Qwen3-4B   4B   Local\n"});
    EXPECT_TRUE(engine.hasModelInstalled(QStringLiteral("qwen/qwen3-4b@q4_k_m")));
    EXPECT_FALSE(engine.hasModelInstalled(QStringLiteral("qwen/qwen3-8b")));
    // `value(0)` gives an empty string when nothing was recorded, so a missing call fails the
    // expectation instead of stopping the run.
    EXPECT_EQ(lmStudio.lmsCalls().value(0), QStringLiteral("ls"));
}

// A wrong match here would skip a download the user needs. The whole publisher/name key has to be
// equal, and a quantisation matters only when both the query and the listing name one.
TEST(LMStudioListing, OnlyTheWholeModelKeyCountsAsInstalled)
{
    // The summary, the blank line and the column header come before the models and must not be
    // taken for rows. One key carries its own quantisation, and one row is on another device, to
    // cover both rules.
    const QString listing = QStringLiteral("You have 3 models, taking up 9 GB of disk space.\n\n"
                                           "LLM                       PARAMS    ARCH     SIZE       DEVICE\n"
                                           "qwen/qwen3.5-4b-mlx       4B        qwen3    2.50 GB    Local\n"
                                           "google/gemma-4-e2b@q8_0   2B        gemma4   1.90 GB    Local\n"
                                           "mistralai/ministral-3-3b  3B        mistral  2.10 GB    Remote\n");
    const struct
    {
        const char *query;
        bool installed;
    } cases[] = {
        {"qwen/qwen3.5-4b-mlx", true},
        {"QWEN/Qwen3.5-4B-MLX@q4_k_m", true},  // the listing names no quantisation
        {"qwen3.5-4b@q4_k_m", false},          // contained in another model's name
        {"qwen/qwen3.5-4b", false},            // a prefix of another model's key
        {"qwen3.5-4b-mlx", false},             // without its publisher: not known to be the same
        {"google/gemma-4-e2b@q8_0", true},
        {"google/gemma-4-e2b@q4_k_m", false},  // another quantisation of it
        {"google/gemma-4-e2b", true},
        {"mistralai/ministral-3-3b", false},   // on another device
        {"", false},
    };
    for (const auto &row : cases)
        EXPECT_EQ(InstallerEngine::listingHasModel(listing, QString::fromLatin1(row.query)), row.installed) << row.query;
}

TEST_F(LMStudio, AModelWhoseNameOnlyContainsTheQueryIsDownloaded)
{
    // The listed name contains qwen3.5-4b, so a plain substring search would report the model as
    // installed and never reach `get`.
    lmStudio.lms().reply({.arguments = {QStringLiteral("ls")}}, {.output = "qwen/qwen3.5-4b-mlx   4B   qwen3   2.5 GB   Local\n"});
    lmStudio.lms().reply({.arguments = {QStringLiteral("get")}}, {.output = "Downloaded\n"});
    EXPECT_EQ(engine.installModelStreaming(QStringLiteral("qwen3.5-4b@q4_k_m"), {}),
              StepResult::ok(QStringLiteral("Model installed in LM Studio")));
    // Call 0 is the lookup with `ls`, call 1 the download. The quantisation is dropped only for
    // the lookup; the download command keeps it.
    EXPECT_EQ(lmStudio.lmsCalls().value(1), QStringLiteral("get qwen3.5-4b@q4_k_m --gguf -y"));
}

// The queries hold a space, a quote, a second `@`, a semicolon and nothing at all. Each gets the
// same refusal.
TEST_F(LMStudio, RefusedQueriesRunNothing)
{
    for (const char *query : {"qwen/qwen 3", "qwen/qwen3'", "a@b@c", "qwen/qwen3;id", ""}) {
        EXPECT_EQ(engine.installModelStreaming(QString::fromLatin1(query), {}),
                  StepResult::fail(QStringLiteral("The LM Studio model query is invalid and was not executed")))
            << query;
    }
    // Not even `ls` was run, so the check has to stay ahead of the installed-model lookup.
    EXPECT_TRUE(lmStudio.lmsCalls().isEmpty());
}

// A quantised query is satisfied by a listing entry without one, and `ElementsAre` with a single
// call proves that no `get` followed.
TEST_F(LMStudio, AnAlreadyDownloadedModelIsSkipped)
{
    lmStudio.lms().reply({.arguments = {QStringLiteral("ls")}}, {.output = fixture(QStringLiteral("lmstudio/ls.txt"))});
    EXPECT_EQ(engine.installModelStreaming(QStringLiteral("qwen/qwen3-4b@q4_k_m"), {}),
              StepResult::skip(QStringLiteral("Model already installed")));
    EXPECT_THAT(lmStudio.lmsCalls(), ElementsAre(QStringLiteral("ls")));
}

TEST_F(LMStudio, DownloadStreamsEachNonEmptyLineAsItArrives)
{
    lmStudio.lms().reply({.arguments = {QStringLiteral("ls")}}, {.output = "nothing here\n"});
    // The lines arrive 50 ms apart. They cover surrounding blanks, an empty line and a last line
    // with no newline, which must still be delivered once the tool ends.
    lmStudio.lms().reply({.arguments = {QStringLiteral("get")}},
                         {.output = "a\n  b  \n\n c", .linePause = 50ms});
    QStringList lines;
    const StepResult result = engine.installModelStreaming(QStringLiteral("qwen/qwen3-4b@q4_k_m"),
                                                           [&lines](const QString &line) { lines.append(line); });
    EXPECT_EQ(result, StepResult::ok(QStringLiteral("Model installed in LM Studio")));
    // "  b  " arrives trimmed, the empty line is dropped, and " c" comes through although nothing
    // terminates it.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(lmStudio.lmsCalls().value(1), QStringLiteral("get qwen/qwen3-4b@q4_k_m --gguf -y"));
}

// The message joins both streams with the error output first, whatever order they were written in,
// and trims the end: "Error: model not found\n" and "Searching...\n" become two lines without a
// final newline.
TEST_F(LMStudio, AFailedDownloadReportsItsWholeOutput)
{
    lmStudio.lms().reply({.arguments = {QStringLiteral("ls")}}, {.output = "nothing here\n"});
    lmStudio.lms().reply({.arguments = {QStringLiteral("get")}},
                         {.output = "Searching...\n", .errors = "Error: model not found\n", .exitCode = 3});
    EXPECT_EQ(engine.installModelStreaming(QStringLiteral("nobody/nothing"), {}),
              StepResult::fail(QStringLiteral("Error: model not found\nSearching...")));
}

// Needs exact control over the bytes and their timing, so it writes its own script instead of
// using the fixture's fake.
TEST(LMStudioDownload, ACharacterCutAcrossChunksArrivesWhole)
{
    TemporaryHome home;
    QTemporaryDir bin;
    // Writes the two bytes of "é" apart, with a pause so that they arrive in separate chunks.
    const QString script = bin.filePath(QStringLiteral("lms"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // In UTF-8 "é" is the bytes C3 A9, octal 303 and 251. The script's `ls` prints nothing and
    // succeeds, so the model counts as missing and the download goes ahead. `%%` is printf's way
    // of printing one percent sign.
    file.write("#!/bin/sh\n"
               "if [ \"$1\" = ls ]; then exit 0; fi\n"
               "printf 'caf\\303'; sleep 0.3; printf '\\251 50%%\\nnext\\n'\n");
    // Closing flushes the script to disk; besides, Linux refuses to execute a file that is still
    // open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnvironment environment;
    // The script's folder goes first so that its `lms` is found before a real one; the rest of
    // PATH stays because the script needs `sleep`.
    environment.set(QStringLiteral("PATH"), bin.path() + QStringLiteral(":") + qEnvironmentVariable("PATH"));

    QStringList lines;
    const StepResult result = InstallerEngine().installModelStreaming(
        QStringLiteral("a/b"), [&lines](const QString &line) { lines.append(line); });
    EXPECT_EQ(result.state, InstallState::Ok) << result.message.toStdString();
    // Decoding each chunk on its own would turn both halves of the character into replacement
    // characters. The incomplete byte has to wait for the next chunk.
    EXPECT_EQ(lines, (QStringList{QString::fromUtf8("caf\u00e9 50%"), QStringLiteral("next")}));
}

TEST_F(LMStudio, HTTPLoadSendsTheModelAndContext)
{
    EXPECT_EQ(engine.loadLMStudioModel(QStringLiteral("qwen/qwen3-4b"), 32768),
              StepResult::ok(QStringLiteral("Loaded qwen/qwen3-4b with context 32768")));
    // An assertion, not an expectation, because `first()` on an empty list below is invalid.
    ASSERT_EQ(lmStudio.loadBodies().size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(lmStudio.loadBodies().first()).object();
    // Comparing objects ignores the order of the keys but fails on an extra one, and the context
    // must be a JSON number, not a string.
    EXPECT_EQ(body, (QJsonObject{{QStringLiteral("model"), QStringLiteral("qwen/qwen3-4b")},
                                 {QStringLiteral("context_length"), 32768}}));
    EXPECT_TRUE(commandLineLoads(lmStudio).isEmpty());
}

// A load rejected with `model_load_failed` is the case that moves on to the command line. The
// API-only method returns that error as it is; `loadLMStudioModel` adds the fallback.
TEST_F(LMStudio, RejectedHTTPLoadFallsBackToTheCommandLineForms)
{
    // This one answer serves both HTTP loads in the test, the direct one and the one made before
    // the fallback.
    lmStudio.answerLoads({Answer::fromFixture(400, "load-failed.json")});
    EXPECT_EQ(engine.loadLMStudioModelViaAPI(QStringLiteral("qwen/qwen3-4b"), 20000),
              StepResult::fail(QStringLiteral("model_load_failed")));

    // The tool does not know the first option: the second form is tried and succeeds.
    lmStudio.lms().reply({.arguments = {QStringLiteral("--context-length")}},
                         {.output = "error: unknown option '--context-length'\n", .exitCode = 1});
    EXPECT_EQ(engine.loadLMStudioModel(QStringLiteral("qwen/qwen3-4b"), 20000),
              StepResult::ok(QStringLiteral("Loaded qwen/qwen3-4b through LM Studio CLI with context 20000")));
    const QStringList loads = commandLineLoads(lmStudio);
    // Both forms carry the same model and context and differ only in the option's name; the order
    // matters, since the second runs only after the first was not understood.
    EXPECT_EQ(loads, (QStringList{QStringLiteral("load qwen/qwen3-4b --context-length 20000"),
                                  QStringLiteral("load qwen/qwen3-4b --context 20000")}));
}

// Trying another option name helps only if the tool did not know the first. "Out of disk" says
// nothing of the kind, so its text is returned after a single attempt.
TEST_F(LMStudio, CommandLineFallbackStopsAtAnErrorWithoutAMarker)
{
    lmStudio.answerLoads({Answer::fromFixture(400, "load-failed.json")});
    lmStudio.lms().reply({.arguments = {QStringLiteral("load")}}, {.output = "Error: out of disk\n", .exitCode = 1});
    EXPECT_EQ(engine.loadLMStudioModel(QStringLiteral("qwen/qwen3-4b"), 20000),
              StepResult::fail(QStringLiteral("Error: out of disk")));
    EXPECT_EQ(commandLineLoads(lmStudio).size(), 1);
}

TEST_F(LMStudio, OtherHTTPFailuresAndUnsafeIdentifiersAreReturnedAsTheyAre)
{
    // The answers are used in order: the 404 for the first load, the 500 for the second. Neither
    // error is one that leads to the command line.
    lmStudio.answerLoads({Answer::fromFixture(404, "load-not-found.json"), {500, "plain words\n"}});
    EXPECT_EQ(engine.loadLMStudioModel(QStringLiteral("a/b"), 16384),
              StepResult::fail(QStringLiteral("Model not found: no such model downloaded")));
    EXPECT_EQ(engine.loadLMStudioModel(QStringLiteral("a/b"), 16384), StepResult::fail(QStringLiteral("plain words")));
    // The `@` makes the identifier unacceptable before a request is sent, which is why the count
    // below stays at two.
    EXPECT_EQ(engine.loadLMStudioModel(QStringLiteral("a/b@q4_k_m"), 16384),
              StepResult::fail(QStringLiteral("LM Studio returned an unsafe model identifier")));
    EXPECT_EQ(lmStudio.loadBodies().size(), 2);
    EXPECT_TRUE(commandLineLoads(lmStudio).isEmpty());
}

TEST_F(LMStudio, ALoadWithoutAnAnswerFailsWithAnEmptyMessage)
{
    // Copies the current settings and changes only the time limit, so the rest stays as it was.
    // The engine already exists at this point and therefore has to read the settings when it
    // loads.
    LMStudioSettings settings = LMStudioSettings::current();
    settings.loadRequestLimit = 500ms;
    LMStudioSettings::replace(settings);
    lmStudio.answerLoads({{.silent = true}});
    // A timeout gives an empty message, unlike a refused connection, where the transport's text is
    // passed on.
    EXPECT_EQ(engine.loadLMStudioModelViaAPI(QStringLiteral("a/b"), 16384), StepResult::fail(QString()));
}

TEST_F(LMStudio, ANetworkFailureIsTheTransportsOwnText)
{
    LMStudioSettings settings = LMStudioSettings::current();
    settings.serverAddress = QUrl(QStringLiteral("http://127.0.0.1:1")); // nothing listens there
    LMStudioSettings::replace(settings);
    const StepResult result = engine.loadLMStudioModelViaAPI(QStringLiteral("a/b"), 16384);
    EXPECT_EQ(result.state, InstallState::Fail);
    // Looks for one word regardless of case, because the exact wording belongs to the network
    // library.
    EXPECT_TRUE(result.message.contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << result.message.toStdString();
}

// Only a string at `error.message` is extracted. Any other JSON object comes back untouched, outer
// spaces included, as the numeric 7 shows; text that is no JSON object is trimmed, so "  not
// json\n" becomes "not json".
TEST(LMStudioErrors, APIErrorBodies)
{
    const std::pair<const char *, const char *> cases[] = {
        {R"({"error":{"message":"model_load_failed"}})", "model_load_failed"},
        {R"({"error":"flat"})", R"({"error":"flat"})"}, // another object shape: the body as it is
        {" {\"error\":{\"message\":7}} ", " {\"error\":{\"message\":7}} "},
        {"  not json\n", "not json"},
        {"[1,2]", "[1,2]"},
        {"", ""},
    };
    for (const auto &[body, message] : cases)
        EXPECT_EQ(InstallerEngine::extractLMStudioAPIError(QString::fromUtf8(body)), QString::fromUtf8(message)) << body;
}

TEST(LMStudioErrors, FriendlyTextsByMarker)
{
    const QString model = QStringLiteral("qwen/qwen3-4b");
    // The marker is found despite its capitals and the colour codes around it, and the tool's own
    // words are replaced by advice.
    EXPECT_EQ(InstallerEngine::friendlyLMStudioLoadError(model, QStringLiteral("\x1b[31mOVERLOAD\x1b[0m of memory")),
              QStringLiteral("LM Studio refused to load qwen/qwen3-4b with enough context for OpenClaw because of memory "
                             "guardrails. Try a smaller local model, for example nvidia/nemotron-3-nano-4b or "
                             "google/gemma-4-e2b, or switch to Cloud LLM."));
    // This text does keep the tool's words, after "Details:", with the colour codes and the outer
    // whitespace removed.
    EXPECT_EQ(InstallerEngine::friendlyLMStudioLoadError(model, QStringLiteral("  Invalid load message \x1b[1;33mX\x1b[0m\n")),
              QStringLiteral("LM Studio runtime is corrupted: it rejects both API and CLI model loading with an invalid "
                             "internal runtime schema. Click Repair LM Studio once, then retry Auto Setup. If it still "
                             "fails, reinstall LM Studio. Details: Invalid load message X"));
    // Without a known marker the tool's text is returned and the model is not mentioned. The
    // sequence here erases a line and sets no colour, so the cleaning must cover more than colour
    // codes.
    EXPECT_EQ(InstallerEngine::friendlyLMStudioLoadError(model, QStringLiteral("\x1b[2K no such file \n")),
              QStringLiteral("no such file"));
}

#if !defined(Q_OS_MACOS) // there LM Studio keeps it inside its application bundle
TEST_F(LMStudio, TheBundledToolIsUsedWhenTheSearchPathHasNone)
{
    // Only the home folder's own `lms`: the fakes' folder leaves PATH.
    ScopedEnvironment environment;
    // The system folders stay on the path, but the fake's folder goes, so the search has to move
    // on to the home folder.
    environment.set(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    home.write(QStringLiteral(".lmstudio/bin/lms"), "#!/bin/sh\necho 'a/b   1B   Local'\n");
    // The file has to be executable, or it could not be started as a tool.
    QFile::setPermissions(home.filePath(QStringLiteral(".lmstudio/bin/lms")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script prints this row whatever its arguments, so the result proves that the home
    // folder's copy was the one run.
    EXPECT_EQ(engine.listLMStudioLLMModelIds(), QStringList{QStringLiteral("a/b")});
}
#endif

} // namespace
