/*
 * Runs the helpers on real input and compares whole results: shell commands with their exit
 * status, file digests, env text, a formatted date and values read from property lists. The tests
 * that need files write them under a TemporaryHome and pass the helper the full path, so a name
 * that was never written serves as the missing-file case. Failures are expected as ordinary return
 * values, such as a status, an empty optional, a dash or a default version.
 */
#include "core/ViewModelUtilities.h"
#include "platform/ToolPaths.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimeZone>

#include <gmock/gmock.h>

namespace {

// Compared in full, including the "1s", which is the budget the timeout test passes; change that
// argument and this text together.
const QString budgetMessage = QStringLiteral(
    "Quillmere stopped this developer request after 1s because it exceeded the time budget. OpenClaw itself may "
    "still be running; check Gateway status before restarting.");

} // namespace

TEST(ShellCancellable, ReturnsTheTrimmedJoinedOutputAndTheExitStatus)
{
    TemporaryHome home;
    // ShellResult holds the exit status first, then the output, here without echo's final line
    // feed.
    EXPECT_EQ(ViewModelUtilities::shellCancellable(QStringLiteral("echo done"), 45), (ShellResult{0, QStringLiteral("done")}));
    // Standard error and standard output arrive as one text in the order written: "a\n" and "b\n"
    // give "a\nb", with only the outer line feed trimmed. A nonzero status such as 3 is passed on
    // unchanged.
    EXPECT_EQ(ViewModelUtilities::shellCancellable(QStringLiteral("printf 'a\\n' >&2; printf 'b\\n'; exit 3"), 45),
              (ShellResult{3, QStringLiteral("a\nb")}));
    // Bytes that are not UTF-8 are kept as replacement characters, not dropped.
    EXPECT_EQ(ViewModelUtilities::shellCancellable(QStringLiteral("printf 'ok \\377'"), 45),
              (ShellResult{0, QStringLiteral("ok \uFFFD")}));
}

TEST(ShellCancellable, ABudgetThatRunsOutStopsTheCommandAndSaysSo)
{
    TemporaryHome home;
    QElapsedTimer timer;
    timer.start();
    // With nothing printed, the message is the whole output, and 124 is the status for a spent
    // budget.
    EXPECT_EQ(ViewModelUtilities::shellCancellable(QStringLiteral("sleep 60"), 1), (ShellResult{124, budgetMessage}));
    // What was printed before the stop is kept: "partial", a blank line, then the message.
    EXPECT_EQ(ViewModelUtilities::shellCancellable(QStringLiteral("echo partial; sleep 60"), 1),
              (ShellResult{124, QStringLiteral("partial\n\n") + budgetMessage}));
    // Two budgets of one second should end far below this limit, while even one full sleep of 60
    // seconds would exceed it. The wide margin allows for a slow machine.
    EXPECT_LT(timer.elapsed(), 50000) << "rather than two minutes of sleep";
}

TEST(ShellCancellable, TheProfileGuardAndAMissingShellAreReported)
{
    TemporaryHome home;
    {
        // The inner block ends this object's life before the missing-shell case starts.
        ScopedEnvironment environment;
        environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("not a profile"));
        // The refusal is reported as status 78 with the message as the entire output.
        EXPECT_EQ(ViewModelUtilities::shellCancellable(QStringLiteral("openclaw cron list"), 45),
                  (ShellResult{78, QStringLiteral("Quillmere blocked this OpenClaw command because the profile is "
                                                  "not uniquely selected.")}));
    }
    // The result is stored and the override cleared before anything is checked, so the override
    // does not outlive this one call.
    platform::ToolPaths::setOverride(platform::Tool::Zsh, home.filePath(QStringLiteral("missing/zsh")));
    const ShellResult missing = ViewModelUtilities::shellCancellable(QStringLiteral("echo hi"), 45);
    platform::ToolPaths::clearOverrides();
    EXPECT_EQ(missing.exitCode, 1);
    // Only the opening line, which names the command, is fixed; the text after it may vary.
    EXPECT_TRUE(missing.output.startsWith(QStringLiteral("Failed command: echo hi\n"))) << missing.output.toStdString();
}

TEST(Sha256Hex, DigestsFilesAndReportsUnreadableOnes)
{
    TemporaryHome home;
    home.write(QStringLiteral("empty"), {});
    home.write(QStringLiteral("abc"), "abc");
    // A file of zero bytes is valid input and has its own digest, so it must not be confused with
    // an unreadable file.
    EXPECT_EQ(ViewModelUtilities::sha256Hex(home.filePath(QStringLiteral("empty"))),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(ViewModelUtilities::sha256Hex(home.filePath(QStringLiteral("abc"))),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    QString error;
    // A missing file yields no digest and fills the error text. The calls above omit the pointer,
    // so it is optional.
    EXPECT_FALSE(ViewModelUtilities::sha256Hex(home.filePath(QStringLiteral("missing")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ParseEnv, ReadsTheLinesOpenClawReads)
{
    const QString text = QStringLiteral("# comment\r\n"
                                        "OPENROUTER_API_KEY=\"sk-or-a=b\"\n"
                                        "  export OPENAI_API_KEY='sk-single quoted'  \n"
                                        "NO_EQUALS\n"
                                        "ONE_QUOTE=\"\n"
                                        "MIXED=\"half'\n"
                                        " SPACED =  value with = sign \n"
                                        "REPEAT=first\n"
                                        "REPEAT=second\n"
                                        "=empty name\n");
    // Each line is cut at its first equals sign, so "sk-or-a=b" keeps its second one, and a line
    // without any is skipped. Spaces around name and value go, as does "export". Quotes are
    // removed only as a matching pair: a lone quote and "half' stay whole. The later REPEAT wins.
    // The null QString key matches the empty name because QString compares the two as equal.
    const QMap<QString, QString> expected{
        {QStringLiteral("OPENROUTER_API_KEY"), QStringLiteral("sk-or-a=b")},
        {QStringLiteral("OPENAI_API_KEY"), QStringLiteral("sk-single quoted")},
        {QStringLiteral("ONE_QUOTE"), QStringLiteral("\"")},
        {QStringLiteral("MIXED"), QStringLiteral("\"half'")},
        {QStringLiteral("SPACED"), QStringLiteral("value with = sign")},
        {QStringLiteral("REPEAT"), QStringLiteral("second")},
        {QString(), QStringLiteral("empty name")},
    };
    EXPECT_EQ(ViewModelUtilities::parseEnv(text), expected);
    EXPECT_TRUE(ViewModelUtilities::parseEnv(QString()).isEmpty());
}

TEST(ShortDateTime, UsesTheMediumDateAndShortTimeInPosixEnglish)
{
    // Built in the system's own zone, so 17:05 reads as 5:05 PM wherever the test runs.
    const QDateTime date = QDateTime(QDate(2026, 12, 12), QTime(17, 5), QTimeZone::systemTimeZone());
    EXPECT_EQ(ViewModelUtilities::shortDateTime(date), QStringLiteral("Dec 12, 2026 at 5:05 PM"));
}

TEST(DetectBuildNumber, ReadsTheBundleVersionOrADash)
{
    TemporaryHome home;
    const auto plist = [](const char *build) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>") + build
            + "</dict></plist>";
    };
    // The string is returned untrimmed, so " 42 " keeps its spaces, yet one made only of spaces
    // counts as absent. An integer 42 is not accepted in place of a string.
    const struct
    {
        QByteArray contents;
        const char *expected;
    } cases[] = {
        {plist("<key>CFBundleVersion</key><string>42</string>"), "42"},
        {plist("<key>CFBundleVersion</key><string> 42 </string>"), " 42 "},
        {plist("<key>CFBundleVersion</key><string>   </string>"), "-"},
        {plist("<key>CFBundleVersion</key><integer>42</integer>"), "-"},
        {plist(""), "-"},
        {"not a property list", "-"},
    };
    for (const auto &c : cases) {
        // Every case overwrites the same path, so a result remembered from the previous case would
        // fail here.
        home.write(QStringLiteral("Info.plist"), c.contents);
        EXPECT_EQ(ViewModelUtilities::detectBuildNumber(home.filePath(QStringLiteral("Info.plist"))),
                  QString::fromLatin1(c.expected))
            << c.contents.toStdString();
    }
    EXPECT_EQ(ViewModelUtilities::detectBuildNumber(home.filePath(QStringLiteral("missing.plist"))), QStringLiteral("-"));
}

TEST(DetectAppVersion, ReadsTheTrimmedShortVersionOrTheDefault)
{
    TemporaryHome home;
    // The build number is present in each case, so a missing short version must lead to the
    // default and not to "42".
    const auto plist = [](const char *entry) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>") + entry
            + "<key>CFBundleVersion</key><string>42</string></dict></plist>";
    };
    // Unlike the build number, this value is trimmed: " 1.4.0\n" becomes "1.4.0". A blank string,
    // a real number and an absent key all give the default.
    const struct
    {
        QByteArray contents;
        const char *expected;
    } cases[] = {
        {plist("<key>CFBundleShortVersionString</key><string> 1.4.0\n</string>"), "1.4.0"},
        {plist("<key>CFBundleShortVersionString</key><string> </string>"), "1.0.2"},
        {plist("<key>CFBundleShortVersionString</key><real>1.4</real>"), "1.0.2"},
        {plist(""), "1.0.2"},
    };
    for (const auto &c : cases) {
        home.write(QStringLiteral("Info.plist"), c.contents);
        EXPECT_EQ(ViewModelUtilities::detectAppVersion(home.filePath(QStringLiteral("Info.plist"))),
                  QString::fromLatin1(c.expected))
            << c.contents.toStdString();
    }
}
