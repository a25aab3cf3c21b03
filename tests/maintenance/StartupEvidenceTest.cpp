/*
 * Checks how maintenance reads startup logs and gateway status, and how it gives a configuration
 * with several agents an owner. The fixture fills in a runtime by hand and passes it to the calls;
 * commands go to `answer` and are kept in `commands`, progress lines in `reports`. Log tests write
 * files of a chosen age and compare the text picked from them. Owner tests put a configuration in
 * the temporary home, let `answer` play the tool that should change it, and then look at the
 * commands, the recovery points and the outcome.
 */
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "recovery/RecoveryService.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include <gmock/gmock.h>

#include <utime.h>

using testing::HasSubstr;

namespace {

// A runtime of the given release with its state in the temporary home; commands go to `answer`.
class StartupEvidence : public testing::Test
{
protected:
    StartupEvidence()
    {
        // A value inherited from the shell that starts the tests could otherwise point away from
        // the temporary home.
        environment.unset(QStringLiteral("OPENCLAW_HOME"));
        runtime.package = home.filePath(QStringLiteral("pkg"));
        runtime.state = home.filePath(QStringLiteral(".openclaw"));
        runtime.config = runtime.state + QStringLiteral("/openclaw.json");
        runtime.node = QStringLiteral("/usr/bin/node");
        // The failure report takes its version from this file.
        home.write(QStringLiteral("pkg/package.json"), R"({"name": "openclaw", "version": "2026.9.6"})");
        QDir().mkpath(runtime.state);
    }

    OpenClawRuntimeMaintenance maintenance()
    {
        return OpenClawRuntimeMaintenance(home.path(), {}, [this](const QString &command) {
            commands.append(command);
            return answer(command);
        }, [this](const QString &line) { reports.append(line); });
    }

    void writeLog(const QString &relative, const QByteArray &contents, qint64 ageSeconds = 0) const
    {
        home.write(relative, contents);
        // The time is set after writing, because writing itself marks the file as changed now. An
        // age of 3600 makes the log an hour old.
        const qint64 when = QDateTime::currentSecsSinceEpoch() - ageSeconds;
        const struct utimbuf times{time_t(when), time_t(when)};
        ::utime(QFile::encodeName(home.filePath(relative)).constData(), &times);
    }
    void appendLog(const QString &relative, const QByteArray &contents) const
    {
        QFile file(home.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(contents);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    CleanOpenClawEnvironment environment;
    TemporaryHome home;
    OpenClawRuntimeInstallation runtime;
    std::function<ShellResult(const QString &)> answer = [](const QString &) { return ShellResult{1, QString()}; };
    QStringList commands;
    QStringList reports;
};

const QString errLog = QStringLiteral(".openclaw/logs/gateway.err.log");

TEST_F(StartupEvidence, OldLogsCountOnlyForWhatWasWrittenAfterTheBaseline)
{
    // Without a baseline an hour-old log is too old to say anything about the current start.
    writeLog(errLog, "Error: old failure\n", 3600);
    EXPECT_EQ(maintenance().startupLogEvidence(runtime), QString());

    // Nothing has been written since these sizes were taken, so the evidence stays empty.
    const auto baseline = maintenance().startupLogSizes(runtime);
    EXPECT_EQ(maintenance().startupLogEvidence(runtime, baseline), QString());
    // Only the part beyond the recorded size is read, so the old failure stays out of the result.
    // With a baseline the heading also changes from "Recent startup log" to "Current startup
    // failure".
    appendLog(errLog, "listen EADDRINUSE 127.0.0.1:18789\n");
    EXPECT_EQ(maintenance().startupLogEvidence(runtime, baseline),
              QStringLiteral("Current startup failure (gateway.err.log):\nlisten EADDRINUSE 127.0.0.1:18789"));

    // Shrunk below the baseline: read again from its start.
    writeLog(errLog, "FATAL: no\n");
    // The baseline recorded 19 bytes and the file now has 10, so reading on from the old size
    // would find nothing.
    EXPECT_EQ(maintenance().startupLogEvidence(runtime, baseline),
              QStringLiteral("Current startup failure (gateway.err.log):\nFATAL: no"));
}

TEST_F(StartupEvidence, KeepsTheLastFourFailureLinesOfTheLastBytesOfEachLog)
{
    // Failures alternate with harmless lines to show that the limit counts failures: the last four
    // lines of the file hold only errors 6 and 7, yet errors 4 to 7 are expected.
    QByteArray seven;
    for (int i = 1; i <= 7; ++i)
        seven += "ERROR line " + QByteArray::number(i) + "\ninfo fine\n";
    writeLog(QStringLiteral(".openclaw/logs/gateway.log"), seven);
    // 100 KB whose early failure lies outside the last 32 KiB.
    writeLog(QStringLiteral("Library/Logs/openclaw/gateway.err.log"),
             "failed early\n" + QByteArray(100 * 1024, 'x') + "\nfailed late\n");

    // Both logs are new, so they count without a baseline, and each has its own limit. In the
    // second, the 102400 filler bytes push the early failure out of the 32768 that are read.
    EXPECT_EQ(maintenance().startupLogEvidence(runtime),
              QStringLiteral("Recent startup log (gateway.log):\nERROR line 4\nERROR line 5\nERROR line 6\nERROR line 7\n"
                             "Recent startup log (gateway.err.log):\nfailed late"));
}

TEST_F(StartupEvidence, FailureReportAndDiagnosticNameTheRuntime)
{
    // Text that is not JSON is carried over whole, below the runtime and configuration. No log
    // exists in this home, so the report ends there.
    const QString report = maintenance().gatewayFailureDetails(runtime, QStringLiteral("no json here"));
    EXPECT_EQ(report, QStringLiteral("Gateway is not ready. Runtime: 2026.9.6 at ") + runtime.package + QStringLiteral("\nConfig: ")
                  + runtime.config + QStringLiteral("\n\nno json here\n"));
    // From JSON the error is picked out and put on a line of its own.
    EXPECT_THAT(maintenance().gatewayFailureDetails(runtime, QStringLiteral(R"({"lastError": "boom"})")).toStdString(),
                HasSubstr("\nboom\n"));
}

TEST_F(StartupEvidence, VerifiedGatewayReadsTheFirstVersionItFinds)
{
    // %1 leaves room for another section, so that a second version can be added to an otherwise
    // healthy status.
    const QString healthy = QStringLiteral(R"({"service":{"runtime":{"status":"running"}},"rpc":{"ok":true,"version":"2026.9.6"}%1})");
    EXPECT_TRUE(OpenClawRuntimeMaintenance::verifiedGateway(healthy.arg(QString()), QStringLiteral("2026.9.6")));
    // The gateway's 2026.9.5 is taken ahead of the matching 2026.9.6 under `rpc`, so the status is
    // rejected.
    EXPECT_FALSE(OpenClawRuntimeMaintenance::verifiedGateway(healthy.arg(QStringLiteral(R"(,"gateway":{"version":"2026.9.5"})")),
                                                             QStringLiteral("2026.9.6")));
    // A running service with a working connection is still rejected when its version is not the
    // expected one.
    EXPECT_FALSE(OpenClawRuntimeMaintenance::verifiedGateway(healthy.arg(QString()), QStringLiteral("2026.9.7")));
}

TEST(AgentOwnerChoice, NamesMainOnlyWhenSeveralExplicitAgentsHaveNoOwner)
{
    // Agents may come as an object keyed by id or as a list, where an entry without an id does no
    // harm. Different ids are what count: two entries called main are one agent. An owner made of
    // blanks and line breaks is treated as missing.
    const struct
    {
        const char *name;
        const char *configuration;
        // Empty means the configuration is to be left as it is.
        std::optional<QString> owner;
    } rows[] = {
        {"entries with main", R"({"agents":{"ownership":"explicit","entries":{"main":{},"reviewer":{}}}})", QStringLiteral("main")},
        {"list with main", R"({"agents":{"ownership":"explicit","list":[{"id":"main"},{"id":"reviewer"},{"x":1}]}})", QStringLiteral("main")},
        {"blank owner", R"({"agents":{"ownership":"explicit","list":[{"id":"main"},{"id":"b"}],"defaults":{"systemAgent":{"agentId":" \n"}}}})", QStringLiteral("main")},
        {"owner set", R"({"agents":{"ownership":"explicit","list":[{"id":"main"},{"id":"b"}],"defaults":{"systemAgent":{"agentId":"b"}}}})", std::nullopt},
        {"no main", R"({"agents":{"ownership":"explicit","list":[{"id":"a"},{"id":"b"}]}})", std::nullopt},
        {"one agent", R"({"agents":{"ownership":"explicit","list":[{"id":"main"},{"id":"main"}]}})", std::nullopt},
        {"not explicit", R"({"agents":{"ownership":"implicit","list":[{"id":"main"},{"id":"b"}]}})", std::nullopt},
        {"no agents", R"({})", std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(OpenClawRuntimeMaintenance::missingAmbientAgentOwner(QJsonDocument::fromJson(row.configuration).object()),
                  row.owner)
            << row.name;
}

TEST_F(StartupEvidence, OwnerRepairTakesARecoveryPointAndChecksWhatTheToolWrote)
{
    // Kept for comparison with the copy in the recovery point at the end.
    const QByteArray before = R"({"agents":{"ownership":"explicit","list":[{"id":"main"},{"id":"reviewer"}]}})";
    home.write(QStringLiteral(".openclaw/openclaw.json"), before);

    // A failed dry run writes nothing.
    answer = [](const QString &command) {
        // The real command would succeed here, so a repair that ignored the failed dry run would
        // show up as a second command.
        return command.contains(QLatin1String("--dry-run")) ? ShellResult{1, QStringLiteral("invalid")} : ShellResult{0, {}};
    };
    EXPECT_THROW(maintenance().ensureAmbientAgentOwner(runtime), MaintenanceError);
    ASSERT_EQ(commands.size(), 1);
    // The value is a JSON string inside shell quotes: with strict JSON, main without its double
    // quotes would not parse.
    EXPECT_THAT(commands.first().toStdString(), HasSubstr("config set agents.defaults.systemAgent.agentId '\"main\"' --strict-json --dry-run"));

    // The tool accepts and writes it.
    commands.clear();
    answer = [this](const QString &command) {
        // The file changes only on the real run, as it would with the tool, so the check that
        // follows finds the new owner.
        if (!command.contains(QLatin1String("--dry-run")))
            home.write(QStringLiteral(".openclaw/openclaw.json"),
                       R"({"agents":{"ownership":"explicit","list":[{"id":"main"},{"id":"reviewer"}],"defaults":{"systemAgent":{"agentId":"main"}}}})");
        return ShellResult{0, {}};
    };
    maintenance().ensureAmbientAgentOwner(runtime);
    // One dry run and one real run.
    EXPECT_EQ(commands.size(), 2);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_THAT(reports.last().toStdString(), HasSubstr("OpenClaw system agent verified as main. Config snapshot: "));
    const QList<RecoveryPoint> points = RecoveryService(home.path()).listSnapshots();
    // The count covers both attempts on this home, the failed one included.
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points.first().reason, QStringLiteral("Before assigning OpenClaw system agent"));
    QFile copy(points.first().folder + QStringLiteral("/openclaw.json"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy still has the old text, which shows that it was taken before the tool changed the
    // file.
    EXPECT_EQ(copy.readAll(), before);

    // Said and done: nothing more to do now.
    commands.clear();
    // The owner is now set, so there is nothing to assign and not even a dry run is made.
    maintenance().ensureAmbientAgentOwner(runtime);
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(StartupEvidence, OwnerRepairFailsWhenTheToolDidNotKeepTheOwner)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents":{"ownership":"explicit","entries":{"main":{},"b":{}}}})");
    // Both commands report success but the file stays as it was, so exit statuses alone cannot
    // satisfy the repair.
    answer = [](const QString &) { return ShellResult{0, {}}; };
    try {
        maintenance().ensureAmbientAgentOwner(runtime);
        // Without this line a call that throws nothing would let the test pass.
        ADD_FAILURE() << "no error";
    } catch (const MaintenanceError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("OpenClaw did not retain the selected system agent. The Gateway was not restarted."));
    }
}

} // namespace

TEST(StartupEvidenceFailedStart, FatalCountsOnlyAsAWordOfItsOwn)
{
    // Upper and lower case both count. In "non-fatal" a hyphen stands before the word, where an
    // ordinary word boundary would match, so the hyphen has to be ruled out as well. The last row
    // shows that an address already in use counts without the word.
    const struct
    {
        const char *line;
        bool failed;
    } cases[] = {
        {"[gateway] FATAL: cannot bind 127.0.0.1:18789", true},
        {"fatal error: config unreadable", true},
        {"Error: fatal", true},
        {"[plugins] non-fatal: model catalogue unreachable offline", false},
        {"warning (nonfatal): skipped a channel", false},
        {"[gateway] listening on ws://127.0.0.1:18789", false},
        {"listen EADDRINUSE: address already in use", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpenClawRuntimeMaintenance::startupEvidenceShowsFailedStart(QString::fromUtf8(c.line)), c.failed) << c.line;
}
