// Version reading and comparison: the pure parsers on tables, the probes through the real login
// shell with fake tools on PATH.
#include "engine/InstallerEngine.h"
#include "engine/ToolVersionAnswers.h"

#include "support/FakeTool.h"
#include "support/FakeToolFolder.h"
#include "support/LMStudioPresence.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <future>
#include <ostream>
#include <thread>

// VersionInfo failures show the three fields.
static void PrintTo(const VersionInfo &info, std::ostream *stream)
{
    *stream << "{installed=" << info.installed.toStdString() << ", latest=" << info.latest.toStdString()
            << ", needsUpdate=" << info.needsUpdate << '}';
}

namespace {

// Lets the case tables hold plain UTF-8 literals and convert them only where the engine is called.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The expected value is 1 when first is newer, -1 when it is older and 0 when they are equal;
// nullopt means that at least one side has no number to compare.
struct ComparisonCase
{
    const char *first;
    const char *second;
    std::optional<int> expected;
};

// Parts are compared from the left and missing ones count as 0. So 2026.10.1 against 2026.9.7 ties
// on 2026 and is decided by 10 over 9, while 24.16 equals 24.16.0. The oversized row becomes
// 0.1.0, which equals 0.1.
const ComparisonCase comparisonCases[] = {
    {"2026.8.1-beta.3", "2026.8.1", 0}, // suffixes take no part
    {"2026.8.1+build.7", "2026.8.1-rc.1", 0},
    {"24.16", "24.16.0", 0},
    {"v26.1.0", "26.1", 0},
    {"OpenClaw 2026.9.6 (eb377ac)", "2026.9.6", 0},
    {"2026.10.1", "2026.9.7", 1}, // numbers, not text: 10 is after 9
    {"2026.9.7", "2026.10.1", -1},
    {"2026.9.6", "2026.9.7", -1},
    {"3.0.0", "2.99.99", 1},
    {"1.2.3.9", "1.2.3", 0}, // only three numbers count
    {"99999999999999999999.1", "0.1", 0}, // a part too large to read counts as 0
    {"no digits here", "1.0.0", std::nullopt},
    {"1.0.0", "", std::nullopt},
};

TEST(VersionComparison, ComparesThreeNumbersAndIgnoresSuffixes)
{
    for (const ComparisonCase &row : comparisonCases) {
        EXPECT_EQ(InstallerEngine::compareVersion(text(row.first), text(row.second)), row.expected)
            << row.first << " vs " << row.second;
        // An empty optional has no value to negate, so the rows without a result are checked in
        // one direction only.
        if (row.expected) { // the comparison is antisymmetric
            EXPECT_EQ(InstallerEngine::compareVersion(text(row.second), text(row.first)), -*row.expected)
                << row.second << " vs " << row.first;
        }
    }
}

// In the Homebrew text the run ends at the dash, so neither the 52 nor the 9.9.9 on the next line
// takes part. Text without digits gives nullopt, not three zeros.
TEST(VersionComparison, ComponentsComeFromTheFirstNumberRun)
{
    EXPECT_EQ(InstallerEngine::versionComponents(QStringLiteral("v24")), (VersionComponents{24, 0, 0}));
    EXPECT_EQ(InstallerEngine::versionComponents(QStringLiteral("Homebrew 4.4.12-52-g1c2\nmore 9.9.9")),
              (VersionComponents{4, 4, 12}));
    EXPECT_EQ(InstallerEngine::versionComponents(QStringLiteral("-")), std::nullopt);
}

TEST(VersionComparison, NodeSupportRule)
{
    const std::pair<const char *, bool> cases[] = {
        {"v24.15.9", false}, {"24.16.0", true},  {"v24.16.0", true},  {"24.20.1", true},
        {"25.9.0", false},   {"26.0.9", false},  {"v26.1.0", true},   {"26.10.0", true},
        {"27.0.0", true},    {"22.20.0", false}, {"v18.19.0", false}, {"not a version", false},
        {"", false},
    };
    for (const auto &[version, supported] : cases)
        EXPECT_EQ(InstallerEngine::isNodeVersionSupported(text(version)), supported) << version;
}

TEST(VersionComparison, OpenClawVersionLine)
{
    struct Case
    {
        const char *name;
        int exitCode;
        const char *output;
        std::optional<QString> expected;
    };
    // The accepted text is returned as printed, with colour codes and surrounding blanks removed,
    // not cut down to its number. A well-formed version is still refused after a foreign label
    // such as "Version:" or with a non-zero exit code.
    const Case cases[] = {
        {"plain", 0, "OpenClaw 2026.9.6 (eb377ac)", QStringLiteral("OpenClaw 2026.9.6 (eb377ac)")},
        {"colour-coded", 0, "\x1b[1m\x1b[38;5;208mOpenClaw\x1b[0m 2026.9.6 \x1b[2m(eb377ac)\x1b[0m\n",
         QStringLiteral("OpenClaw 2026.9.6 (eb377ac)")},
        {"lower-case product word", 0, "openclaw 2026.9.6", QStringLiteral("openclaw 2026.9.6")},
        {"bare with v and suffix", 0, "v2026.10.1-beta.2", QStringLiteral("v2026.10.1-beta.2")},
        {"after a banner line", 0, "Config warnings: none\n  2026.9.6  \n",
         QStringLiteral("2026.9.6")},
        {"label and colon", 0, "Version: 2026.9.6", std::nullopt},
        {"not a year", 0, "OpenClaw 26.9.6", std::nullopt},
        {"non-zero exit", 1, "OpenClaw 2026.9.6 (eb377ac)", std::nullopt},
        {"empty", 0, "", std::nullopt},
    };
    for (const Case &row : cases)
        EXPECT_EQ(InstallerEngine::reportedOpenClawVersion(row.exitCode, text(row.output)), row.expected)
            << row.name;
}

// The probes run through the real login shell; the fakes go first on the inherited PATH.
class VersionProbes : public ::testing::Test
{
protected:
    // The shared answers outlive a single test, so without the clear a probe could be served what
    // an earlier test's fake had printed.
    VersionProbes()
    {
        tools.putFirstOnPath();
        ToolVersionAnswers::shared().clear();
    }

    // Asking again for the same name gives the same fake, so a test can set its replies first and
    // read its recorded calls later.
    FakeTool &tool(const char *name) { return tools.tool(QString::fromLatin1(name)); }

    TemporaryHome home;
    FakeToolFolder tools;
    InstallerEngine engine;
};

// A successful tool is shown by its first line, as brew's two-line reply demonstrates. Both a
// failing exit code (gh) and a blank answer with exit code 0 (lms) read as not installed.
TEST_F(VersionProbes, InstalledVersionsAsTheToolsPrintThem)
{
    tool("openclaw").reply({.output = fixture(QStringLiteral("openclaw/version.txt"))});
    tool("node").reply({.output = "v26.10.0\n"});
    tool("brew").reply({.output = "Homebrew 4.4.12\nHomebrew/homebrew-core (git revision 1c2; last commit 2026-09-01)\n"});
    tool("gh").reply({.errors = "gh: broken installation\n", .exitCode = 1});
    tool("lms").reply({.output = "\n"});

    EXPECT_EQ(engine.installedVersion(QStringLiteral("openclaw")), QStringLiteral("OpenClaw 2026.9.6 (eb377ac)"));
    EXPECT_EQ(engine.installedVersion(QStringLiteral("node")), QStringLiteral("v26.10.0"));
    EXPECT_EQ(engine.installedVersion(QStringLiteral("brew")), QStringLiteral("Homebrew 4.4.12"));
    EXPECT_EQ(engine.installedVersion(QStringLiteral("gh")), QStringLiteral("Not installed"));
    EXPECT_EQ(engine.installedVersion(QStringLiteral("lms")), QStringLiteral("Not installed"));
    // value(0) yields an empty record if the tool was never started, so the check fails cleanly
    // instead of reading past the end of the list.
    EXPECT_EQ(tool("openclaw").calls().value(0).arguments, QStringList{QStringLiteral("--version")});
}

// Readers that ask at once, or moments apart, share one start of the tool; a tool put in its place
// (an install or an update) or found first elsewhere is asked afresh at once.
TEST_F(VersionProbes, ReadersShareOneStartUntilTheToolChanges)
{
    FakeTool &node = tool("node").reply({.output = "v26.10.0\n"});
    std::vector<std::future<QString>> readers;
    // std::launch::async forces real threads. Under the default policy the reads could be deferred
    // until get() and run one after another, and nothing would be asked at the same time.
    for (int reader = 0; reader < 4; ++reader)
        readers.push_back(std::async(std::launch::async, [this] { return engine.installedVersion(QStringLiteral("node")); }));
    for (std::future<QString> &reader : readers)
        EXPECT_EQ(reader.get(), QStringLiteral("v26.10.0"));
    EXPECT_EQ(engine.installedVersion(QStringLiteral("node")), QStringLiteral("v26.10.0"));
    // Four concurrent reads and one later read make five, all served by a single start.
    EXPECT_EQ(node.calls().size(), 1);

    // The same program written anew, as an installer does: its change time moves on.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    node.reply({.output = "v26.11.0\n"});
    // The new program is built beside the old one and then moved into its place. QFile::copy
    // carries the permissions over, so the copy stays executable, and the old file has to go first
    // because QFile::rename does not overwrite.
    const QString renewed = node.path() + QStringLiteral(".new");
    ASSERT_TRUE(QFile::copy(node.path(), renewed));
    ASSERT_TRUE(QFile::remove(node.path()));
    ASSERT_TRUE(QFile::rename(renewed, node.path()));
    EXPECT_EQ(engine.installedVersion(QStringLiteral("node")), QStringLiteral("v26.11.0"));
    // One start before the replacement and one after it; the answer kept from the old program was
    // not reused.
    EXPECT_EQ(node.calls().size(), 2);

    // Now the program in the first folder is untouched, but the name node leads to another file
    // earlier on PATH. The answer must change without the shared answers being cleared.
    FakeToolFolder earlier(QStringLiteral("earlier-bin"));
    earlier.putFirstOnPath();
    earlier.tool(QStringLiteral("node")).reply({.output = "v24.16.2\n"});
    EXPECT_EQ(engine.installedVersion(QStringLiteral("node")), QStringLiteral("v24.16.2"));
}

// On a busy machine the tool alone can take longer than an answer is shared: the answer serves the
// readers for that while from when it came, not from when it was asked.
TEST(ToolVersionAnswersSharing, AnAnswerStaysFreshFromWhenItCame)
{
    // The tool's 3 seconds must exceed these 2 seconds for the test to mean anything. Counted from
    // the question, the answer would be stale on arrival and the second read would run the tool
    // again, making runs 2. Counted from its arrival, the second read falls within the 2 seconds
    // and runs stays 1.
    ToolVersionAnswers answers(std::chrono::seconds(2));
    int runs = 0;
    const auto slowTool = [&runs] {
        ++runs;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return ShellResult{0, QStringLiteral("v26.10.0")};
    };
    EXPECT_EQ(answers.read(QStringLiteral("node"), slowTool).output, QStringLiteral("v26.10.0"));
    EXPECT_EQ(answers.read(QStringLiteral("node"), slowTool).output, QStringLiteral("v26.10.0"));
    EXPECT_EQ(runs, 1);
}

TEST_F(VersionProbes, LMStudioVersionWhereverItCanBeFound)
{
    for (const LMStudioPresenceRow &row : lmStudioPresenceRows) {
        // Built inside the loop so that each row has its own placement, which ends before the next
        // row begins.
        const PlacedLMStudio placed(row.place);
        EXPECT_EQ(engine.installedLMStudioVersion(), QString::fromUtf8(row.version)) << row.name;
    }
    // A tool that answers without a version, or fails, still means LM Studio is there.
    for (const FakeReply &reply : {FakeReply{.output = "lms - LM Studio CLI\n"}, FakeReply{.exitCode = 1}}) {
        FakeToolFolder lmStudio(QStringLiteral("lmstudio-bin"));
        lmStudio.putFirstOnPath();
        lmStudio.tool(QStringLiteral("lms")).reply(reply);
        EXPECT_EQ(engine.installedLMStudioVersion(), QStringLiteral("Installed"));
    }
}

TEST_F(VersionProbes, OpenClawVersionThatCannotBeTrustedReadsNotInstalled)
{
    // The first two replies are tied to their call number, and the last one serves whatever call
    // is left. In turn they are a good exit code with a wrong line, a good line with a failing
    // exit code, and a missing command.
    tool("openclaw")
        .reply({.call = 1}, {.output = "Version: 2026.9.6\n"})
        .reply({.call = 2}, {.output = "OpenClaw 2026.9.6 (eb377ac)\n", .exitCode = 1})
        .reply({.errors = "zsh: command not found: openclaw\n", .exitCode = 127});
    for (int call = 1; call <= 3; ++call) {
        ToolVersionAnswers::shared().clear(); // each answer is another tool's
        EXPECT_EQ(engine.installedVersion(QStringLiteral("openclaw")), QStringLiteral("Not installed")) << call;
    }
}

// An update needs both versions to be readable and the published one to be strictly newer.
TEST_F(VersionProbes, UpdateIsOfferedOnlyTowardsANewerRelease)
{
    struct Case
    {
        const char *name;
        FakeReply openclaw;
        FakeReply npm;
        VersionInfo expected;
    };
    // The fields hold bare numbers, unlike the full line from installedVersion. This is why
    // 2026.9.7-beta.1 is reported as 2026.9.7, ties with the published release and offers no
    // update. When one side cannot be read, the other is still reported and needsUpdate stays
    // false.
    const Case cases[] = {
        {"older installed", {.output = fixture(QStringLiteral("openclaw/version.txt"))}, {.output = "2026.9.7\n"},
         {QStringLiteral("2026.9.6"), QStringLiteral("2026.9.7"), true}},
        {"month ten after month nine", {.output = "OpenClaw 2026.9.7\n"}, {.output = "2026.10.1\n"},
         {QStringLiteral("2026.9.7"), QStringLiteral("2026.10.1"), true}},
        {"same release", {.output = "OpenClaw 2026.9.7 (abc1234)\n"}, {.output = "2026.9.7\n"},
         {QStringLiteral("2026.9.7"), QStringLiteral("2026.9.7"), false}},
        {"installed newer than published", {.output = "OpenClaw 2026.10.1 (abc1234)\n"}, {.output = "2026.9.7\n"},
         {QStringLiteral("2026.10.1"), QStringLiteral("2026.9.7"), false}},
        {"pre-release of the published one", {.output = "OpenClaw 2026.9.7-beta.1\n"}, {.output = "2026.9.7\n"},
         {QStringLiteral("2026.9.7"), QStringLiteral("2026.9.7"), false}},
        {"npm unreachable", {.output = "OpenClaw 2026.9.6\n"}, {.errors = "npm error code ENOTFOUND\n", .exitCode = 1},
         {QStringLiteral("2026.9.6"), QStringLiteral("Unknown"), false}},
        {"OpenClaw missing", {.errors = "zsh: command not found: openclaw\n", .exitCode = 127},
         {.output = "2026.9.7\n"}, {QStringLiteral("Not installed"), QStringLiteral("2026.9.7"), false}},
    };
    for (const Case &row : cases) {
        ToolVersionAnswers::shared().clear(); // each row is another tool
        tool("openclaw").reply(row.openclaw);
        tool("npm").reply(row.npm);
        // The whole VersionInfo is compared, so a wrong text fails the row even when needsUpdate
        // is right.
        EXPECT_EQ(engine.openClawVersionInfo(), row.expected) << row.name;
    }
    // npm is asked with no retries, a fetch timeout and its errors kept out of the version.
    EXPECT_EQ(tool("npm").calls().value(0).arguments,
              (QStringList{QStringLiteral("view"), QStringLiteral("openclaw"), QStringLiteral("version"),
                           QStringLiteral("--fetch-retries=0"), QStringLiteral("--fetch-timeout=15000")}));
}

TEST_F(VersionProbes, LatestVersionIsUnknownWhenNpmPrintsNothing)
{
    // Exit code 0 alone is not enough: empty output must become "Unknown" and not an empty
    // version.
    tool("npm").reply({.output = "", .exitCode = 0});
    EXPECT_EQ(engine.latestOpenClawVersion(), QStringLiteral("Unknown"));
}

} // namespace
