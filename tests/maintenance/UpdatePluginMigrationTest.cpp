// What the update does after OpenClaw reported advisory warnings: pending plugin data migrations
// finished by one Doctor pass, and the final Doctor's verdict.
#include "maintenance/UpdateCompletionFixture.h"

#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"

#include <gmock/gmock.h>

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Scripts the replies of the native update, sqlite3 and Doctor, runs the completion through
// finish(), and checks both the returned text and the commands that were run. The path under test
// is an advisory update result, a count of pending rows, a Doctor fix pass when rows are pending,
// a second count, then the post-upgrade Doctor. The failures tested here return their message
// followed by activationBlocked. The second test sends several cases through one fixture, so its
// command counts add up over them.
class UpdatePluginMigration : public UpdateCompletionFixture
{
protected:
    // The pending-migration count query runs the system's sqlite3, not OpenClaw.
    static QString sqlite() { return platform::shellQuote(platform::ToolPaths::path(platform::Tool::Sqlite3)); }
};

} // namespace

TEST_F(UpdatePluginMigration, AnAdvisoryResultFinishesPendingMigrationsWithOneDoctorPass)
{
    on(QStringLiteral("update --tag"), {updated(0, "update-advisory.txt")});
    // The replies answer successive queries: 2 rows before the Doctor pass, 0 after it. The
    // trailing newline has to be tolerated, as sqlite3 ends its row with one.
    on(sqlite(), {{0, QStringLiteral("2\n"), {}}, {0, QStringLiteral("0\n"), {}}});
    on(QStringLiteral("doctor --fix"), {{0, QStringLiteral("done"), {}}});
    EXPECT_THAT(finish().toStdString(),
                HasSubstr(" OpenClaw reported advisory Doctor warnings; final Doctor and plugin migrations were checked. "
                          "Review those warnings separately.\n"));
    EXPECT_EQ(count(QStringLiteral("doctor --fix --non-interactive")), 1);
    EXPECT_EQ(count(sqlite()), 2);
    EXPECT_EQ(count(QStringLiteral("doctor --post-upgrade --json")), 1);
    EXPECT_TRUE(reports.contains(QStringLiteral("Finishing 2 pending plugin data migration(s) with one non-interactive "
                                                "Doctor pass...")));
    const QString query = script.lines.filter(sqlite()).first();
    EXPECT_THAT(query.toStdString(), StartsWith("perl -e 'alarm 30;"));
    // The shell line puts the SQL in single quotes, so each quote inside it is written '\''
    // (close, escaped quote, reopen). The database is opened read-only: counting must not change
    // state that Doctor is about to migrate.
    EXPECT_THAT(query.toStdString(),
                EndsWith(" -readonly -batch -noheader '" + runtime.state.toStdString()
                         + "/state/openclaw.sqlite' 'SELECT COUNT(*) FROM migration_runs WHERE id LIKE "
                           "'\\''deferred-plugin-migration:%'\\'' AND status = '\\''pending'\\'';'"));
}


TEST_F(UpdatePluginMigration, TheMigrationPassFailsOnAnyCountItCannotTrust)
{
    struct Case
    {
        const char *name;
        // Replies to the count query in order; a second one is needed only where the first lets
        // the Doctor pass run.
        QList<Reply> counts;
        const char *message;
    };
    const QList<Case> cases = {
        {"not a number", {{0, QStringLiteral("1 row"), {}}}, "The pending plugin migration query could not be verified: 1 row"},
        {"negative", {{0, QStringLiteral("-1"), {}}}, "The pending plugin migration query could not be verified: -1"},
        {"query failed", {{1, QStringLiteral("Error: no such table: migration_runs"), {}}},
         "The pending plugin migration query could not be verified: Error: no such table: migration_runs"},
        {"still pending", {{0, QStringLiteral("+3"), {}}, {0, QStringLiteral("1"), {}}},
         "Plugin data migrations remain pending after one Doctor pass: 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one home, so each starts again from the package at 2026.9.6.
        service.writePackage(QStringLiteral(".npm-global"), QStringLiteral("2026.9.6"));
        on(QStringLiteral("update --tag"), {updated(0, "update-advisory.txt")});
        on(sqlite(), c.counts);
        on(QStringLiteral("doctor --fix"), {{0, QString(), {}}});
        EXPECT_EQ(finish(), QString::fromUtf8(c.message) + activationBlocked);
        EXPECT_EQ(blockReason(), QStringLiteral("native-update-unverified"));
    }
    // This is the total over the four cases. Only "still pending" gets past its first count, since
    // "+3" reads as 3; the others stop before Doctor touches any data.
    EXPECT_EQ(count(QStringLiteral("doctor --fix")), 1);
    EXPECT_EQ(count(QStringLiteral("gateway install")), 0);
}


TEST_F(UpdatePluginMigration, TheFinalDoctorMustRunEveryPluginProbeAndFindNothing)
{
    const QString allProbes = QStringLiteral(R"("plugin.index_unavailable","plugin.entry_unresolved",)"
                                             R"("plugin.manifest_unavailable","plugin.manifest_drift")");
    // Confirmation needs exit code 0, all five probes, a probesRun list of strings only, and a
    // findings list that is present and empty. A missing findings member is not taken as "nothing
    // found".
    const struct
    {
        int exitCode;
        QString output;
        bool confirms;
    } cases[] = {
        {0, QStringLiteral(R"({"probesRun":[%1,"plugin.version_drift"],"findings":[]})").arg(allProbes), true},
        {0, QStringLiteral(R"({"probesRun":[%1],"findings":[]})").arg(allProbes), false},
        {1, QStringLiteral(R"({"probesRun":[%1,"plugin.version_drift"],"findings":[]})").arg(allProbes), false},
        {0, QStringLiteral(R"({"probesRun":[%1,"plugin.version_drift"]})").arg(allProbes), false},
        {0, QStringLiteral(R"({"probesRun":[%1,"plugin.version_drift"],"findings":[{"id":"x"}]})").arg(allProbes), false},
        {0, QStringLiteral(R"({"probesRun":[%1,"plugin.version_drift",7],"findings":[]})").arg(allProbes), false},
        {0, QStringLiteral("Doctor finished."), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpenClawRuntimeMaintenance::postUpgradeDoctorConfirmsPlugins({c.exitCode, c.output}), c.confirms)
            << c.output.toStdString();

    on(QStringLiteral("update --tag"), {updated(0, "update-advisory.txt")});
    // With 0 rows pending the run goes straight on to the final Doctor, whose verdict then decides
    // the result.
    on(sqlite(), {{0, QStringLiteral("0"), {}}});
    // This output exits with 0 and has no findings but lacks plugin.version_drift, so the message
    // reports "exit 0" and still blocks activation.
    on(QStringLiteral("doctor --post-upgrade"), {{0, cases[1].output, {}}});
    EXPECT_EQ(finish(), QStringLiteral("Final post-upgrade Doctor did not confirm healthy plugins (exit 0).\n")
                            + cases[1].output + activationBlocked);
}

