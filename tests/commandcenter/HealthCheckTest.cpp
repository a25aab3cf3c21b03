// The seven-item health check: each row's rules from what the probes found, the summary and its log
// line, the token reader, and a run through the real probes with a second call ignored.
#include "CommandCenterFixture.h"

#include "engine/InstallerEngine.h"
#include "platform/FixedLocations.h"
#include "platform/HostSystem.h"
#include "support/LMStudioPresence.h"

#include <QtCore/QDir>

namespace health_check_test {

using State = HealthCheckItem::State;

// Everything passes; each case changes what it needs.
HealthProbeResults allGood()
{
    // Fields left unset here, such as swapUsedGB, keep the defaults of HealthProbeResults; the
    // calm case's "Swap 0.00 GB" depends on that.
    HealthProbeResults r;
    r.gatewayExitCode = 0;
    r.gatewayHealthy = true;
    r.gatewaySummary = QStringLiteral("Gateway running and RPC healthy");
    r.gatewayPort = 18789;
    // The command outputs end in a newline as a process would print them, so the expected details,
    // which have none, also prove the trimming.
    r.openclawVersionOutput = QStringLiteral("OpenClaw 2026.9.6\n");
    r.configPath = QStringLiteral("/home/u/.openclaw/openclaw.json");
    r.configExists = true;
    r.tokenConfigured = true;
    r.nodeVersionOutput = QStringLiteral("v26.10.0\n");
    r.lmStudioOutput = QStringLiteral("yes\n");
    // 4 of 16 GB is a share of 0.25, well under the 0.75 where the memory warning starts.
    r.usage.memoryUsedGB = 4;
    r.usage.memoryTotalGB = 16;
    // Two decimals on purpose: the row must show 12.54 as "12.5%".
    r.usage.cpuPercent = 12.54;
    return r;
}

// A flat copy of the compared parts of a HealthCheckItem, with the hint already turned into text,
// so the cases need not know how the item stores it.
struct Row
{
    QString title;
    State state;
    QString detail;
    QString hint;
};

// Looks a row up by title, so cases do not depend on row order. With no match it returns an empty
// Row; since the cases expect a detail text, a renamed or missing row shows up as a failed
// comparison and not as a crash.
Row rowOf(const QList<HealthCheckItem> &items, const QString &title)
{
    for (const HealthCheckItem &item : items) {
        if (item.title == title)
            return {item.title, item.state, item.detail, item.repairHintText()};
    }
    return {};
}

TEST(HealthCheck, EachRowFromWhatItsProbeFound)
{
    // One change to the passing results and the one row it is judged by. An empty hint is an
    // expectation too: the Ok cases require that the row offers no repair.
    struct Case
    {
        const char *name;
        // Edits a fresh copy of allGood() in place; the generic lambdas in the table take it by
        // reference, and an empty body means the untouched results are the case.
        std::function<void(HealthProbeResults &)> change;
        const char *title;
        State state;
        QString detail;
        QString hint;
    };
    const QString repair = QStringLiteral("Use Repair OpenClaw Connection.");
    const QString nodeHint = QStringLiteral("Use Updates to upgrade dependencies.");
    const QString speedHint = QStringLiteral("Use Fix My Speed or close heavy apps.");
    // The Node cases sit on both sides of each limit: 24.16.0 passes and 24.15.9 warns, all of 25
    // is refused by way of 25.2.0, 26.0.3 is below 26.1, and 27.0.0 passes as newer. A shell
    // complaint reads as missing for the CLI row, whatever its case, while the Node row shows it
    // as it is with the requirement behind it. The token case leaves tokenConfigured true and only
    // resets the path, so the row needs both.
    const Case cases[] = {
        {"a healthy gateway on its port",
         [](auto &) {},
         "Gateway",
         State::Ok,
         QStringLiteral("RPC healthy on localhost:18789"),
         {}},
        {"a healthy gateway without a port",
         [](auto &r) { r.gatewayPort.reset(); },
         "Gateway",
         State::Ok,
         QStringLiteral("RPC healthy on the selected Gateway"),
         {}},
        {"a failed exit fails even healthy output", [](auto &r) { r.gatewayExitCode = 1; }, "Gateway", State::Failed,
         QStringLiteral("Gateway running and RPC healthy"), repair},
        {"an unhealthy gateway shows the summary",
         [](auto &r) {
             // The exit code stays 0 here, so the health flag alone must fail the row; the case
             // before this one does the reverse.
             r.gatewayHealthy = false;
             r.gatewaySummary = QStringLiteral("Gateway stopped; RPC failed: refused");
         },
         "Gateway", State::Failed, QStringLiteral("Gateway stopped; RPC failed: refused"), repair},
        {"the version line", [](auto &) {}, "OpenClaw CLI", State::Ok, QStringLiteral("OpenClaw 2026.9.6"), {}},
        {"only white space", [](auto &r) { r.openclawVersionOutput = QStringLiteral(" \n"); }, "OpenClaw CLI",
         State::Failed, QStringLiteral("OpenClaw CLI was not found in PATH"),
         QStringLiteral("Run Updates, then update OpenClaw runtime.")},
        {"not found, in capitals",
         [](auto &r) { r.openclawVersionOutput = QStringLiteral("ZSH:1: COMMAND NOT FOUND: OPENCLAW"); },
         "OpenClaw CLI", State::Failed, QStringLiteral("OpenClaw CLI was not found in PATH"),
         QStringLiteral("Run Updates, then update OpenClaw runtime.")},
        {"the configuration found",
         [](auto &) {},
         "Config",
         State::Ok,
         QStringLiteral("/home/u/.openclaw/openclaw.json found"),
         {}},
        {"no file at the path", [](auto &r) { r.configExists = false; }, "Config", State::Failed,
         QStringLiteral("Selected OpenClaw config is missing or ambiguous"), repair},
        {"no path: the token fails too", [](auto &r) { r.configPath.reset(); }, "Gateway token", State::Failed,
         QStringLiteral("Gateway token is missing"), repair},
        {"a token", [](auto &) {}, "Gateway token", State::Ok, QStringLiteral("Token auth is configured"), {}},
        {"Node 24.16.0",
         [](auto &r) { r.nodeVersionOutput = QStringLiteral("v24.16.0"); },
         "Node.js",
         State::Ok,
         QStringLiteral("v24.16.0 · requires Node 24.16.x or 26.1+"),
         {}},
        {"Node 24.15.9", [](auto &r) { r.nodeVersionOutput = QStringLiteral("v24.15.9"); }, "Node.js", State::Warning,
         QStringLiteral("v24.15.9 · requires Node 24.16.x or 26.1+"), nodeHint},
        {"Node 25.2.0", [](auto &r) { r.nodeVersionOutput = QStringLiteral("v25.2.0"); }, "Node.js", State::Warning,
         QStringLiteral("v25.2.0 · requires Node 24.16.x or 26.1+"), nodeHint},
        {"Node 26.0.3", [](auto &r) { r.nodeVersionOutput = QStringLiteral("v26.0.3"); }, "Node.js", State::Warning,
         QStringLiteral("v26.0.3 · requires Node 24.16.x or 26.1+"), nodeHint},
        {"Node 27.0.0",
         [](auto &r) { r.nodeVersionOutput = QStringLiteral("v27.0.0"); },
         "Node.js",
         State::Ok,
         QStringLiteral("v27.0.0 · requires Node 24.16.x or 26.1+"),
         {}},
        {"no output", [](auto &r) { r.nodeVersionOutput = QStringLiteral("\n"); }, "Node.js", State::Warning,
         QStringLiteral("Node.js not found"), nodeHint},
        {"the shell's complaint",
         [](auto &r) { r.nodeVersionOutput = QStringLiteral("zsh:1: command not found: node"); }, "Node.js",
         State::Warning, QStringLiteral("zsh:1: command not found: node · requires Node 24.16.x or 26.1+"), nodeHint},
        {"LM Studio there", [](auto &) {}, "LM Studio", State::Ok, QStringLiteral("LM Studio app found"), {}},
        {"a calm machine",
         [](auto &) {},
         "Machine resources",
         State::Ok,
         QStringLiteral("CPU 12.5% · Memory 4.0/16.0 GB · Swap 0.00 GB"),
         {}},
        {"swap 1.0", [](auto &r) { r.usage.swapUsedGB = 1.0; }, "Machine resources", State::Warning,
         QStringLiteral("CPU 12.5% · Memory 4.0/16.0 GB · Swap 1.00 GB"), speedHint},
        {"swap 3.0", [](auto &r) { r.usage.swapUsedGB = 3.0; }, "Machine resources", State::Failed,
         QStringLiteral("CPU 12.5% · Memory 4.0/16.0 GB · Swap 3.00 GB"), speedHint},
        {"memory 0.75", [](auto &r) { r.usage.memoryUsedGB = 12; }, "Machine resources", State::Warning,
         QStringLiteral("CPU 12.5% · Memory 12.0/16.0 GB · Swap 0.00 GB"), speedHint},
        {"memory 0.90",
         [](auto &r) {
             // 9 of 10 GB is exactly 0.90, so the limit itself already counts as failed. In the
             // same way 12 of 16 GB is 0.75 and warns, and swap of 1.0 and 3.0 GB sit right on
             // their limits.
             r.usage.memoryUsedGB = 9;
             r.usage.memoryTotalGB = 10;
         },
         "Machine resources", State::Failed, QStringLiteral("CPU 12.5% · Memory 9.0/10.0 GB · Swap 0.00 GB"),
         speedHint},
        {"no total: swap alone",
         [](auto &r) {
             // With a total of 0 there is no share to work out, so 9 GB used must not raise the
             // state; swap is 0, and the row stays Ok while still printing "9.0/0.0 GB".
             r.usage.memoryUsedGB = 9;
             r.usage.memoryTotalGB = 0;
         },
         "Machine resources",
         State::Ok,
         QStringLiteral("CPU 12.5% · Memory 9.0/0.0 GB · Swap 0.00 GB"),
         {}},
    };
    for (const Case &c : cases) {
        // Built anew for each case, so a change cannot leak into the next one.
        HealthProbeResults results = allGood();
        c.change(results);
        const QList<HealthCheckItem> items = HealthCheck::items(results);
        // ASSERT ends the whole test at the first wrong count, since the row comparisons after it
        // would then mean little.
        ASSERT_EQ(items.size(), 7);
        const Row row = rowOf(items, QString::fromUtf8(c.title));
        EXPECT_EQ(row.state, c.state) << c.name;
        EXPECT_EQ(row.detail, c.detail) << c.name;
        EXPECT_EQ(row.hint, c.hint) << c.name;
    }
    // rowOf() finds rows by title and would not notice a changed order, so the order is pinned
    // separately here. The run through the real probes below reads rows by index and relies on it.
    QStringList titles;
    for (const HealthCheckItem &item : HealthCheck::items(allGood()))
        titles.append(item.title);
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Gateway"), QStringLiteral("OpenClaw CLI"), QStringLiteral("Config"),
                           QStringLiteral("Gateway token"), QStringLiteral("Node.js"), QStringLiteral("LM Studio"),
                           QStringLiteral("Machine resources")}));
}

// A missing LM Studio names where it was looked for: /Applications on macOS, the search path,
// ~/.lmstudio and the folders of its look-up elsewhere.
TEST(HealthCheck, MissingLMStudioSaysWhereItWasLookedFor)
{
    // Only the probe's answer changes, from "yes" to "no"; the wording then depends on the host
    // system alone.
    HealthProbeResults missing = allGood();
    missing.lmStudioOutput = QStringLiteral("no");
    // The Linux text quotes these two folders, so they are fixed to make the expected sentence the
    // same on whatever machine runs the test.
    platform::FixedLocations::setOverride(platform::Location::SharedApplications, QStringLiteral("/opt"));
    platform::FixedLocations::setOverride(platform::Location::SharedDesktopEntries, QStringLiteral("/usr/share/applications"));
    const std::pair<platform::HostSystem, QString> hosts[] = {
        {platform::HostSystem::MacOS, QStringLiteral("LM Studio is not installed in /Applications")},
        {platform::HostSystem::Linux,
         QStringLiteral("LM Studio was not found on this computer (looked for lms on the search path and in "
                        "~/.lmstudio/bin, the location LM Studio records in ~/.lmstudio, an LM Studio AppImage in "
                        "~/Applications, ~/Downloads, ~/.local/bin and /opt, and an LM Studio desktop entry in "
                        "~/.local/share/applications and /usr/share/applications)")},
    };
    for (const auto &[host, detail] : hosts) {
        // Set before the rows are built, because the sentence is chosen while items() runs; one
        // set of probe results therefore yields both texts.
        platform::setHostSystemOverride(host);
        const Row row = rowOf(HealthCheck::items(missing), QStringLiteral("LM Studio"));
        EXPECT_EQ(row.state, State::Warning);
        EXPECT_EQ(row.detail, detail);
        EXPECT_EQ(row.hint, QStringLiteral("Only required for Local LLM mode."));
    }
    // The overrides outlive this test unless they are dropped. The loop uses only EXPECT, so a
    // wrong row does not return early and skip this clean-up.
    platform::setHostSystemOverride(std::nullopt);
    platform::FixedLocations::clearOverrides();
}

TEST(HealthCheck, SummaryAndLogLine)
{
    using Level = CommandCenterLogEntry::LogLevel;
    // Exactly two rows fail: Gateway by its exit code and Config by the missing file. The token
    // row still passes, because the path and tokenConfigured are left as they were; if it followed
    // configExists, the count would be 3.
    HealthProbeResults twoFailed = allGood();
    twoFailed.gatewayExitCode = 1;
    twoFailed.configExists = false;
    HealthProbeResults oneWarning = allGood();
    // A missing LM Studio is a warning and not a failure, which makes it the simplest way to get
    // one warning and no failed row.
    oneWarning.lmStudioOutput = QStringLiteral("no");
    // The worst state decides. With any failure the summary gives both counts, even "0 warning";
    // with warnings alone the failed count is dropped; with neither there is a fixed sentence. The
    // log level follows the same three steps.
    const std::tuple<HealthProbeResults, const char *, const char *, Level> cases[] = {
        {twoFailed, "2 failed · 0 warning", "Health check found 2 failed item(s)", Level::Error},
        {oneWarning, "1 warning", "Health check completed with 1 warning(s)", Level::Warning},
        {allGood(), "All checks passed", "Health check passed", Level::Success},
    };
    for (const auto &[results, summary, line, level] : cases) {
        // outcome() works from the finished rows only, so the summary cannot disagree with what
        // the rows show.
        const HealthCheck::Outcome outcome = HealthCheck::outcome(HealthCheck::items(results));
        EXPECT_EQ(outcome.summary, QString::fromUtf8(summary));
        EXPECT_EQ(outcome.logLine, QString::fromUtf8(line));
        EXPECT_EQ(outcome.level, level) << summary;
    }
}

TEST(HealthCheck, TokenMustBeTextWithMoreThanWhiteSpace)
{
    // Only the first file has a string with visible characters at gateway.auth.token. The others
    // each break one step: blank text, a number, no token key, auth as a string instead of an
    // object, an array at the root, and text that is not JSON. Each must give false and not an
    // error.
    const std::pair<const char *, bool> files[] = {
        {R"({"gateway": {"auth": {"token": "abc"}}})", true},
        {R"({"gateway": {"auth": {"token": "   "}}})", false},
        {R"({"gateway": {"auth": {"token": 12345}}})", false},
        {R"({"gateway": {"auth": {}}})", false},
        {R"({"gateway": {"auth": "token"}})", false},
        {R"([{"gateway": {"auth": {"token": "abc"}}}])", false},
        {"{gateway", false},
    };
    TemporaryHome home;
    for (const auto &[contents, configured] : files) {
        // The same path is rewritten for every case, so the answer has to come from the current
        // contents of the file.
        home.write(QStringLiteral("openclaw.json"), contents);
        EXPECT_EQ(HealthCheck::tokenConfigured(home.filePath(QStringLiteral("openclaw.json"))), configured) << contents;
    }
    // A file that cannot be opened counts as no token, the same as one without the key.
    EXPECT_FALSE(HealthCheck::tokenConfigured(home.filePath(QStringLiteral("missing.json"))));
}

using HealthCheckRun = CommandCenterFixture;

TEST_F(HealthCheckRun, ProbesOnceAndIgnoresASecondCall)
{
    statusAnswers(healthy);
    // Two answers are set up for --version: this one for a call that has the argument among
    // others, the next, marked exactly, for a call with nothing else. The CLI row and the Node.js
    // row at the end show that each got its own.
    openclaw.node().replyFirst({.arguments = {QStringLiteral("--version")}}, {.output = "OpenClaw 2026.9.6\n"});
    openclaw.node().replyFirst({.arguments = {QStringLiteral("--version")}, .exactly = true}, {.output = "v26.10.0\n"});
    // Port 19003 differs from the 18789 used in allGood(), so finding it in the Gateway row shows
    // that it came from this run's setup.
    writeConfig(R"({"gateway": {"port": 19003, "auth": {"token": "health-token"}}})");
    // Without an LM Studio to find, its row would warn and the summary could not be "All checks
    // passed".
    QDir().mkpath(home.filePath(QStringLiteral("Applications/LM Studio.app")));
    platform::FixedLocations::setOverride(platform::Location::LMStudioApplication,
                                          home.filePath(QStringLiteral("Applications/LM Studio.app")));
    // A fixed reading replaces the real one, so a busy test machine cannot turn the resources row
    // into a warning.
    model->setServices({.systemUsage = [] { return SystemUsageSnapshot{5, 4, 12, 16, 0, 2, 0, 0, 0}; }});

    model->runHealthCheck();
    // Called before the first run can finish. If it started a second run, the log compared below
    // would hold another CMD line.
    model->runHealthCheck();
    // The running flag and the "Checking..." summary must be there as soon as the call returns,
    // before any probe has reported back.
    EXPECT_TRUE(model->isHealthCheckRunning());
    EXPECT_EQ(model->healthCheckSummary(), QStringLiteral("Checking..."));
    ASSERT_TRUE(waitUntil([this] { return !model->isHealthCheckRunning(); }));
    // Dropped only after the run has ended, since the probes look the location up while it is
    // going on.
    platform::FixedLocations::clearOverride(platform::Location::LMStudioApplication);

    // The whole log is compared, so one CMD line and one OK line also prove that the ignored call
    // logged nothing.
    EXPECT_EQ(logLines(),
              (QStringList{QStringLiteral("CMD Running Control Center health check..."),
                           QStringLiteral("OK Health check passed")}));
    EXPECT_EQ(model->healthCheckSummary(), QStringLiteral("All checks passed"));
    // ASSERT guards the at() calls below, which need these indexes to exist: 0 is Gateway, 1 the
    // CLI and 4 Node.js.
    ASSERT_EQ(model->healthChecks().size(), 7);
    EXPECT_EQ(model->healthChecks().at(0).detail, QStringLiteral("RPC healthy on localhost:19003"));
    EXPECT_EQ(model->healthChecks().at(1).detail, QStringLiteral("OpenClaw 2026.9.6"));
    EXPECT_EQ(model->healthChecks().at(4).detail, QStringLiteral("v26.10.0 · requires Node 24.16.x or 26.1+"));
}

TEST_F(HealthCheckRun, LMStudioRowFindsItWhereverItIs)
{
    const InstallerEngine engine;
    // The table of places is shared through LMStudioPresence.h; each entry says whether LM Studio
    // counts as present there.
    for (const LMStudioPresenceRow &row : lmStudioPresenceRows) {
        // Must stay a named local: it has to live through the probe below and ends with this turn
        // of the loop, before the next place is set up.
        const PlacedLMStudio placed(row.place);
        // Calls probe() directly, without the model or any waiting. The usage reading is left
        // empty because only the LM Studio row is looked at.
        const Row found = rowOf(HealthCheck::items(HealthCheck::probe(engine, [] { return SystemUsageSnapshot{}; })),
                                QStringLiteral("LM Studio"));
        EXPECT_EQ(found.state, row.present ? State::Ok : State::Warning) << row.name;
    }
}

} // namespace health_check_test
