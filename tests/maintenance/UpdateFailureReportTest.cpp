#include "maintenance/UpdateCompletionFixture.h"

#include <gmock/gmock.h>

#include <stdexcept>

using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

const QString closing = QStringLiteral("\nYour database was not deleted or downgraded. No chat request was replayed.");
const QString compensated =
    QStringLiteral("\nThe selected Gateway service was reinstalled and RPC health was verified after the failure.");

class UpdateFailureReport : public UpdateCompletionFixture
{
protected:
    QString reportFor(std::exception_ptr error, bool marked = true)
    {
        OpenClawUpdateTransaction transaction;
        transaction.runtime = runtime;
        if (marked)
            transaction.mutationMarker = runtime;
        const StepResult result = maintenance().updateFailureReport(error, transaction);
        EXPECT_EQ(result.state, InstallState::Fail);
        return result.message;
    }
};

} // namespace

TEST_F(UpdateFailureReport, CompensatesOnlyAfterAMutationWhenTheErrorAllowsItAndNoBlockForbidsIt)
{
    struct Case
    {
        const char *name;
        std::exception_ptr error;
        bool marked;
        bool blocked;
        QString expected;
    };
    const QList<Case> cases = {
        {"nothing changed yet", std::make_exception_ptr(MaintenanceError(QStringLiteral("Check npm failed (1)."))), false,
         false, QStringLiteral("OpenClaw maintenance stopped: Check npm failed (1).") + closing},
        {"the error forbids it", std::make_exception_ptr(MaintenanceError(QStringLiteral("Unverified."), false)), true,
         false, QStringLiteral("OpenClaw maintenance stopped: Unverified.") + closing},
        {"an activation block forbids it", std::make_exception_ptr(MaintenanceError(QStringLiteral("Stop failed."))),
         true, true, QStringLiteral("OpenClaw maintenance stopped: Stop failed.") + closing},
        {"a mutation and a recoverable error", std::make_exception_ptr(MaintenanceError(QStringLiteral("Stop failed."))),
         true, false, QStringLiteral("OpenClaw maintenance stopped: Stop failed.") + compensated + closing},
        {"a platform error", std::make_exception_ptr(std::runtime_error("Permission denied")), true, false,
         QStringLiteral("OpenClaw maintenance stopped: Permission denied") + compensated + closing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.blocked)
            OpenClawActivationBlock::save(home.path(), runtime, QStringLiteral("native-update-unverified"));
        else
            OpenClawActivationBlock::remove(home.path(), runtime);
        const qsizetype installs = count(QStringLiteral("gateway install"));
        EXPECT_EQ(reportFor(c.error, c.marked), c.expected);
        EXPECT_EQ(count(QStringLiteral("gateway install")) - installs, c.expected.contains(compensated) ? 1 : 0);
    }
    EXPECT_TRUE(reports.contains(QStringLiteral("Maintenance failed after runtime or service mutation. Reinstalling the "
                                                "selected service definition and verifying RPC...")));
    // The restart worked, so no start was needed; the status check has its 30 s limit.
    EXPECT_EQ(count(QStringLiteral("gateway start")), 0);
    EXPECT_THAT(script.lines.last().toStdString(), StartsWith("perl -e 'alarm 30;"));
}

TEST_F(UpdateFailureReport, AnUnverifiedCompensationShowsItsBoundedDiagnostics)
{
    maintenance().backupPath = QStringLiteral("/backups/openclaw-A.tar.gz");
    on(QStringLiteral("gateway install"), {{1, QStringLiteral("install: ") + QString(1200, QLatin1Char('x')), {}}});
    on(QStringLiteral("gateway restart"), {{1, QStringLiteral("restart refused"), {}}});
    on(QStringLiteral("gateway start"), {{1, QStringLiteral("start refused"), {}}});
    const QString message = reportFor(std::make_exception_ptr(MaintenanceError(QStringLiteral("Boom."))));
    EXPECT_EQ(message, QStringLiteral("OpenClaw maintenance stopped: Boom.\nRecovery backup: /backups/openclaw-A.tar.gz"
                                      "\nGateway compensation was attempted but RPC health was not verified. OpenClaw "
                                      "data remains backed up; review these bounded diagnostics before retrying.\nInstall: ")
                           + QString(1000, QLatin1Char('x'))
                           + QStringLiteral("\nActivate: start refused\nStatus: Gateway activation failed before RPC "
                                            "verification.")
                           + closing);
    EXPECT_EQ(count(QStringLiteral("gateway status")), 0);

    // A start after a failed restart that leaves RPC unhealthy: its output and the status are shown.
    maintenance().backupPath.reset();
    on(QStringLiteral("gateway install"), {{0, QStringLiteral("installed"), {}}});
    on(QStringLiteral("gateway start"), {{0, QStringLiteral("started"), {}}});
    on(QStringLiteral("gateway status --json --require-rpc"), {{1, QStringLiteral("rpc down"), {}}});
    EXPECT_THAT(reportFor(std::make_exception_ptr(MaintenanceError(QStringLiteral("Boom.")))).toStdString(),
                EndsWith("OpenClaw's native update safeguards remain in place; review these bounded diagnostics before "
                         "retrying.\nInstall: installed\nActivate: started\nStatus: rpc down"
                         + closing.toStdString()));
}

TEST_F(UpdateFailureReport, DiskSpaceAdviceComesFirstAndSecretsAreMasked)
{
    const QString message = reportFor(
        std::make_exception_ptr(MaintenanceError(QStringLiteral("npm ERR! ENOSPC: no space left on device, write"))),
        false);
    EXPECT_THAT(message.toStdString(),
                StartsWith("Disk space is blocking OpenClaw repair. Open Storage Recovery to review space and clear the "
                           "npm download cache with your approval. Models, projects, chats and existing backups are not "
                           "deleted. Free enough space, then retry repair; your message will not be resent.\n\nOpenClaw "
                           "maintenance stopped: npm ERR! ENOSPC"));

    on(QStringLiteral("gateway status --json --require-rpc"),
              {{1, QStringLiteral("Authorization: Bearer sk-live-0123456789abcdefghij"), {}}});
    const QString masked = reportFor(std::make_exception_ptr(
        MaintenanceError(QStringLiteral("Doctor failed.\nOPENROUTER_API_KEY=sk-or-v1-0123456789abcdef0123"))));
    EXPECT_THAT(masked.toStdString(), HasSubstr("OPENROUTER_API_KEY=<redacted>"));
    EXPECT_THAT(masked.toStdString(), testing::Not(HasSubstr("sk-or-v1-0123456789abcdef0123")));
    EXPECT_THAT(masked.toStdString(), testing::Not(HasSubstr("sk-live-0123456789abcdefghij")));
}
