/*
 * Checks the steps that turn a local model's answer into a file: choosing an allowed destination,
 * budgeting output tokens, reading the server's reply, cutting the file out of the text, and
 * writing it without losing what was there. Each step is called directly, so no model or server is
 * needed. Failures arrive as a `LocalGoalArtifactError`, which a shared helper catches so that its
 * kind and message can be compared; a refused destination is instead an empty optional.
 */
#include "goals/LocalGoalArtifactSupport.h"

#include "GoalPlanSamples.h"
#include "platform/FileSystem.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using ArtifactKind = LocalGoalArtifactError::Kind;

namespace {

// The error `work` throws, or none when it throws nothing.
template <typename Work>
std::optional<LocalGoalArtifactError> artifactErrorOf(Work work)
{
    try {
        // An exception of another type is not caught here and fails the calling test.
        work();
    } catch (const LocalGoalArtifactError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

// The decision rests on where the path really leads, not on its spelling: `..` and links are
// followed first, then the result must lie below the workspace, carry a supported extension and
// not be one of the agent's own files.
TEST(LocalGoalArtifactSupport, acceptsOnlySupportedFilesStrictlyInsideTheWorkspace)
{
    TemporaryHome home;
    const QString workspace = home.filePath(QStringLiteral("ws/workspace"));
    QDir().mkpath(workspace + QStringLiteral("/site"));
    // A sibling whose name begins with the workspace's name; comparing bare string prefixes would
    // wrongly count it as inside.
    QDir().mkpath(home.filePath(QStringLiteral("ws/workspace-old")));
    QDir().mkpath(home.filePath(QStringLiteral("outside")));
    // A link inside the workspace that leads out of it, so a path spelled below the workspace can
    // still land outside.
    QFile::link(home.filePath(QStringLiteral("outside")), workspace + QStringLiteral("/escape"));
    QDir().mkpath(home.filePath(QStringLiteral(".openclaw/workspace")));

    struct Case
    {
        QString location;
        // Without a value the plan names no workspace, and `.openclaw/workspace` under the home is
        // the one that counts.
        std::optional<QString> workspacePath;
        // Empty when the location must be refused.
        std::optional<QString> expected;
    };
    // `site/../../workspace-old/a.txt` climbs two levels, ends in the sibling and is refused,
    // while `site/../page.md` stays inside as `page.md`. Extensions match in any case, and the
    // name keeps its own. `AGENTS.md` is reserved only at the top, so the copy in `site` is
    // allowed, but a `.git` folder is refused further down too.
    const Case cases[] = {
        {workspace + QStringLiteral("/site/index.html"), workspace, workspace + QStringLiteral("/site/index.html")},
        // Not made yet: judged by where it would land.
        {workspace + QStringLiteral("/new/deep/app.js"), workspace, workspace + QStringLiteral("/new/deep/app.js")},
        {workspace, workspace, std::nullopt},
        {workspace + QStringLiteral("/"), workspace, std::nullopt},
        {home.filePath(QStringLiteral("ws/workspace-old/index.html")), workspace, std::nullopt},
        {workspace + QStringLiteral("/site/../../workspace-old/a.txt"), workspace, std::nullopt},
        {workspace + QStringLiteral("/site/../page.md"), workspace, workspace + QStringLiteral("/page.md")},
        {workspace + QStringLiteral("/escape/page.html"), workspace, std::nullopt},
        {workspace + QStringLiteral("/Report.HTML"), workspace, workspace + QStringLiteral("/Report.HTML")},
        {workspace + QStringLiteral("/report.pdf"), workspace, std::nullopt},
        {QStringLiteral("Send it on Telegram"), workspace, std::nullopt},
        {QStringLiteral("~/.openclaw/workspace/notes.txt"), std::nullopt,
         home.filePath(QStringLiteral(".openclaw/workspace/notes.txt"))},
        {workspace + QStringLiteral("/notes.txt"), std::nullopt, std::nullopt},
        // The workspace's own files are the agent's to change, never a generated output's.
        {workspace + QStringLiteral("/USER.md"), workspace, std::nullopt},
        {workspace + QStringLiteral("/MEMORY.md"), workspace, std::nullopt},
        {workspace + QStringLiteral("/agents.md"), workspace, std::nullopt},
        {workspace + QStringLiteral("/memory/2026-12-01.md"), workspace, std::nullopt},
        {workspace + QStringLiteral("/.openclaw/state.json"), workspace, std::nullopt},
        {workspace + QStringLiteral("/site/.git/notes.txt"), workspace, std::nullopt},
        {workspace + QStringLiteral("/site/AGENTS.md"), workspace, workspace + QStringLiteral("/site/AGENTS.md")},
        {QStringLiteral("~/.openclaw/workspace/SOUL.md"), std::nullopt, std::nullopt},
    };
    for (const Case &each : cases) {
        GoalExecutionPlan plan = sampleGoalPlan({GoalPlanStepStatus::inProgress}, each.location);
        plan.nativeWorkspacePath = each.workspacePath;
        // Compared after resolving the temporary folder's own links, as the rule does.
        std::optional<QString> expected = each.expected;
        // Swaps the home prefix for its canonical form and keeps the rest, which works because
        // every expected path starts with the home.
        if (expected)
            expected = QDir(home.path()).canonicalPath() + expected->mid(home.path().size());
        EXPECT_EQ(LocalGoalArtifactSupport::destination(plan, home.path()), expected) << each.location.toStdString();
    }
}

TEST(LocalGoalArtifactSupport, budgetsOutputTokensWithinTheContext)
{
    // Two fifths of 2000 would be 800; 1638 is two fifths of 4096 rounded down, so a small context
    // is not taken at face value.
    EXPECT_EQ(LocalGoalArtifactSupport::outputTokenBudget(QStringLiteral("abcd"), 2000), 1638);
    // Two fifths of 32768 would be 13107, so here an upper limit of 12000 decides.
    EXPECT_EQ(LocalGoalArtifactSupport::outputTokenBudget(QString(8000, u'x'), 32768), 12000);
    // 8,192 context: reserve 768, two fifths 3,276; 5 characters count as 2 tokens.
    EXPECT_EQ(LocalGoalArtifactSupport::outputTokenBudget(QStringLiteral("abcde"), 8192), 3276);

    // When the prompt leaves too little room for an answer, the call throws instead of returning a
    // tiny or negative budget.
    const auto tooLong = artifactErrorOf([] { LocalGoalArtifactSupport::outputTokenBudget(QString(12000, u'x'), 4096); });
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->kind(), ArtifactKind::contextBudget);
    EXPECT_EQ(tooLong->message(), QStringLiteral("The approved plan itself is too large for the loaded local "
                                                 "context. Shorten the Goal or reload the model with a larger context "
                                                 "window."));
}

TEST(LocalGoalArtifactSupport, readsLMStudioAnswers)
{
    struct Case
    {
        const char *body;
        QString content; // empty: fails with `failure`
        qint64 input = 0;
        qint64 output = 0;
        QString failure;
    };
    // Reasoning items are left out, and other items are joined by a line break whether their
    // content is a string, a list of texts or a nested object. Token counts are found under
    // several names, and a missing one is 0. A server's own error message is passed on in
    // preference to the general one.
    const Case cases[] = {
        {R"({"output":[{"type":"reasoning","summary":"thinking"},
                       {"type":"message","content":[{"text":"A"},{"text":"B"}]}],
             "stats":{"input_tokens":11,"total_output_tokens":22}})",
         QStringLiteral("A\nB"), 11, 22},
        {R"({"output":[{"type":"message","content":"A"},{"type":"other","content":{"content":"B"}}],
             "stats":{"output_tokens":3}})",
         QStringLiteral("A\nB"), 0, 3},
        {R"({"choices":[{"message":{"content":"X"}}],"usage":{"prompt_tokens":5,"completion_tokens":7}})",
         QStringLiteral("X"), 5, 7},
        {R"({"output":[],"error":{"message":"Model unloaded"}})", {}, 0, 0, QStringLiteral("Model unloaded")},
        {R"({"output":[{"type":"message","content":"  "}]})", {}, 0, 0,
         QStringLiteral("LM Studio finished without returning file content.")},
        {R"(not json)", {}, 0, 0, QStringLiteral("LM Studio returned an unreadable response.")},
        {R"([1,2])", {}, 0, 0, QStringLiteral("LM Studio returned an unreadable response.")},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.body);
        if (each.content.isEmpty()) {
            const auto error = artifactErrorOf([&] { LocalGoalArtifactSupport::parseResponse(each.body); });
            // Stops here when nothing was thrown, since reading an empty optional below would be
            // undefined.
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), ArtifactKind::invalidResponse);
            EXPECT_EQ(error->message(), each.failure);
            continue;
        }
        const LocalGoalArtifactGeneration generation = LocalGoalArtifactSupport::parseResponse(each.body);
        EXPECT_EQ(generation.content, each.content);
        EXPECT_EQ(generation.inputTokens, each.input);
        EXPECT_EQ(generation.outputTokens, each.output);
    }
}

TEST(LocalGoalArtifactSupport, cutsTheFileOutOfTheModelText)
{
    const QString page = QStringLiteral("<!DOCTYPE html>\n<html><body>Timer</body></html>");
    struct Case
    {
        QString text;
        QString extension;
        QString content; // empty: fails with `failure`
        QString failure;
    };
    // Of several fenced blocks the longest wins: 40 letters beat 10 digits. A language tag after
    // the fence is dropped, but `{` there is content and stays. Unfenced HTML starts at its
    // opening tag and keeps any text after the closing one. The result ends in a line break, with
    // no second one added.
    const Case cases[] = {
        {QStringLiteral("Here is the page:\n```html\n") + page + QStringLiteral("\n```\nEnjoy!"),
         QStringLiteral("html"), page + u'\n'},
        {QStringLiteral("Intro <html><p>x</p></html> trailing"), QStringLiteral("HTM"),
         QStringLiteral("<html><p>x</p></html> trailing\n")},
        {QStringLiteral("```\n0123456789\n``` and ```\n") + QString(40, u'a') + QStringLiteral("\n```"),
         QStringLiteral("txt"), QString(40, u'a') + u'\n'},
        {QStringLiteral("```javascript\nlet a = 1;\n```"), QStringLiteral("js"), QStringLiteral("let a = 1;\n")},
        {QStringLiteral("```{\n\"a\": 1\n}\n```"), QStringLiteral("json"), QStringLiteral("{\n\"a\": 1\n}\n")},
        {QStringLiteral("no fence at all\n"), QStringLiteral("md"), QStringLiteral("no fence at all\n")},
        {QStringLiteral("```html\n<!doctype html><html><body>cut"), QStringLiteral("html"), {},
         QStringLiteral("The local model returned incomplete HTML, so Quillmere did not publish a partial file.")},
        {QStringLiteral(" \n\t "), QStringLiteral("txt"), {}, QStringLiteral("The local model returned an empty artifact.")},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.text.toStdString());
        if (each.content.isEmpty()) {
            const auto error = artifactErrorOf([&] { LocalGoalArtifactSupport::artifactContent(each.text, each.extension); });
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), ArtifactKind::invalidArtifact);
            EXPECT_EQ(error->message(), each.failure);
            continue;
        }
        EXPECT_EQ(LocalGoalArtifactSupport::artifactContent(each.text, each.extension), each.content);
    }
}

TEST(LocalGoalArtifactSupport, writesTheFileWithItsFolders)
{
    TemporaryHome home;
    const QString target = home.filePath(QStringLiteral("workspace/site/deep/index.html"));
    // None of the target's folders exist yet, so the write has to create them. The `é` takes two
    // bytes in UTF-8 and shows a wrong encoding.
    LocalGoalArtifactSupport::write(QStringLiteral("<html>é</html>\n"), target);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("<html>é</html>\n"));

    // Half of a surrogate pair has no UTF-8 form, so it must be reported rather than replaced by
    // another character.
    const auto unpaired = artifactErrorOf([&] { LocalGoalArtifactSupport::write(QString(QChar(0xD800)), target); });
    ASSERT_TRUE(unpaired);
    EXPECT_EQ(unpaired->message(), QStringLiteral("The generated artifact could not be encoded as UTF-8."));

    // A plain file where a parent folder is needed makes creating the folder fail.
    home.write(QStringLiteral("blocker"), "a file, not a folder");
    const auto blocked = artifactErrorOf(
        [&] { LocalGoalArtifactSupport::write(QStringLiteral("x"), home.filePath(QStringLiteral("blocker/out.txt"))); });
    ASSERT_TRUE(blocked);
    EXPECT_EQ(blocked->kind(), ArtifactKind::fileSystem);
}

// `write` returns the path under which the old file was kept, or nothing when there was none. The
// replacement takes over the old file's mode, so a script stays executable and a private file
// stays private.
TEST(LocalGoalArtifactSupport, anExistingFileIsKeptBesideItsReplacementWithItsMode)
{
    TemporaryHome home;
    struct Case
    {
        const char *name;
        mode_t mode;
    };
    const Case cases[] = {{"run.sh", 0700}, {"private.md", 0600}};
    for (const Case &each : cases) {
        const QString target = home.filePath(QStringLiteral("workspace/") + QLatin1String(each.name));
        home.write(QStringLiteral("workspace/") + QLatin1String(each.name), "the user's own\n");
        // Sets the mode explicitly, because the one a new file gets depends on the process's
        // umask.
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), each.mode), 0);

        EXPECT_EQ(LocalGoalArtifactSupport::write(QStringLiteral("generated\n"), target), target + QStringLiteral(".previous"));
        // `.previous` is already taken by the user's file, so the first generated text moves to
        // `.previous-2`. An earlier copy is never overwritten, and higher numbers are newer.
        EXPECT_EQ(LocalGoalArtifactSupport::write(QStringLiteral("again\n"), target), target + QStringLiteral(".previous-2"));
        const std::pair<QString, QByteArray> expected[] = {
            {target, "again\n"},
            {target + QStringLiteral(".previous"), "the user's own\n"},
            {target + QStringLiteral(".previous-2"), "generated\n"},
        };
        for (const auto &[path, bytes] : expected) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            EXPECT_EQ(file.readAll(), bytes) << path.toStdString();
            EXPECT_EQ(platform::FileSystem::linkStatus(path)->mode, each.mode) << path.toStdString();
        }
    }
    // A new file is written as before, with nothing beside it.
    EXPECT_EQ(LocalGoalArtifactSupport::write(QStringLiteral("x\n"), home.filePath(QStringLiteral("workspace/new.txt"))),
              std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("workspace/new.txt.previous"))));
}
