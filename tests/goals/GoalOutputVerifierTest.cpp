/*
 * Checks how a location written as free text becomes a path on disk, and what is then reported
 * about that path. The first test gives raw texts straight to the resolver. The second fills a
 * temporary home with files, folders and links, verifies contracts that hold nothing but a
 * location, and compares the kind, the sentence and the presence of a path. Both need
 * TemporaryHome, so that "~" expands to a folder the test owns.
 */
#include "goals/GoalExecutionPlan.h"
#include "goals/GoalOutputVerifier.h"

#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using Kind = GoalOutputVerification::Kind;

TEST(GoalOutputVerifier, resolvesLocalPathsOnly)
{
    TemporaryHome home;
    // nullopt means the text names no local path. Quote marks come off in matching pairs,
    // whichever kind is outside: `"/srv/out dir/page.html"` loses the backticks, then the double
    // quotes. A lone backtick is no pair, and a backtick closed by a double quote does not match.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("  `~/Goals/timer.html`  "), home.filePath(QStringLiteral("Goals/timer.html"))},
        {QStringLiteral("`\"/srv/out dir/page.html\"`"), QStringLiteral("/srv/out dir/page.html")},
        {QStringLiteral("\"`/srv/page.html`\""), QStringLiteral("/srv/page.html")},
        {QStringLiteral("`"), std::nullopt},
        {QStringLiteral("`/srv/page.html\""), std::nullopt},
        {QStringLiteral("file:///Users/me/My%20Site/index.html"), QStringLiteral("/Users/me/My Site/index.html")},
        {QStringLiteral("https://example.com/page"), std::nullopt},
        {QStringLiteral("output/site"), std::nullopt},
        {QStringLiteral("timer.html"), std::nullopt},
        {QStringLiteral("Send it to me on Telegram"), std::nullopt},
        {QStringLiteral("~"), home.path()},
        {QStringLiteral("/abs/path"), QStringLiteral("/abs/path")},
    };
    for (const auto &[location, path] : cases)
        EXPECT_EQ(GoalOutputVerifier::resolvedLocalPath(location), path) << location.toStdString();
}

TEST(GoalOutputVerifier, decidesTheFourKindsWithTheirSentences)
{
    TemporaryHome home;
    home.write(QStringLiteral("full.txt"), "content");
    home.write(QStringLiteral("empty.txt"), QByteArray());
    // The folder holds a single hidden file of zero bytes, which is still enough for it to count
    // as present.
    home.write(QStringLiteral("hidden-only/.keep"), QByteArray());
    QDir(home.path()).mkpath(QStringLiteral("empty-folder"));
    // A link is judged by its target: full.txt exists, while gone.txt is not created, so
    // dangling.txt must read as missing although the link itself is there.
    QFile::link(home.filePath(QStringLiteral("full.txt")), home.filePath(QStringLiteral("link.txt")));
    QFile::link(home.filePath(QStringLiteral("gone.txt")), home.filePath(QStringLiteral("dangling.txt")));

    const auto check = [](const QString &location) {
        GoalOutputContract contract;
        contract.location = location;
        return GoalOutputVerifier::verify(contract);
    };
    struct Case
    {
        QString location;
        Kind kind;
        QString detail;
    };
    // The sentence shows the expanded path, not the "~" that was typed, so the expected texts are
    // put together from the home folder.
    const QString at = home.path() + u'/';
    const Case cases[] = {
        {QStringLiteral("~/full.txt"), Kind::present, QStringLiteral("The expected output exists on disk at ") + at + QStringLiteral("full.txt.")},
        {QStringLiteral("~/link.txt"), Kind::present, QStringLiteral("The expected output exists on disk at ") + at + QStringLiteral("link.txt.")},
        {QStringLiteral("~/hidden-only"), Kind::present, QStringLiteral("The expected output exists on disk at ") + at + QStringLiteral("hidden-only.")},
        {QStringLiteral("~/empty.txt"), Kind::empty, QStringLiteral("The expected output exists but is empty at ") + at + QStringLiteral("empty.txt.")},
        {QStringLiteral("~/empty-folder"), Kind::empty, QStringLiteral("The expected output exists but is empty at ") + at + QStringLiteral("empty-folder.")},
        {QStringLiteral("~/missing.txt"), Kind::missing, QStringLiteral("The expected output does not exist on disk at ") + at + QStringLiteral("missing.txt.")},
        {QStringLiteral("~/dangling.txt"), Kind::missing, QStringLiteral("The expected output does not exist on disk at ") + at + QStringLiteral("dangling.txt.")},
        {QStringLiteral("dist/index.html"), Kind::notLocal, QStringLiteral("The output is not a local file or folder.")},
    };
    for (const Case &testCase : cases) {
        const GoalOutputVerification verification = check(testCase.location);
        EXPECT_EQ(verification.kind, testCase.kind) << testCase.location.toStdString();
        EXPECT_EQ(verification.detail(), testCase.detail) << testCase.location.toStdString();
        // A missing or empty output still reports the path that was looked at; notLocal is the one
        // kind here without it.
        EXPECT_EQ(verification.path.has_value(), testCase.kind != Kind::notLocal);
    }
    EXPECT_EQ((GoalOutputVerification{Kind::missing, std::nullopt}.detail()),
              QStringLiteral("The expected output does not exist on disk at the approved location."));
}
