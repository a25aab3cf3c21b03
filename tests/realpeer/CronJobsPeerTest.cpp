// The scheduled-job actions of the state object against the real tool and a gateway run in the
// foreground, with a stub model server standing in for LM Studio: the form's jobs are added beside
// the gateway's own, read back with their next runs, reopened, edited, paused and resumed, run
// now, and deleted once; without the gateway the list fails. One gateway serves every check.
#include "realpeer/ForegroundGateway.h"
#include "realpeer/GatewayPeerTest.h"
#include "realpeer/StubModelPeer.h"

#include "automation/views/CronScreenRules.h"
#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>
#include <QtCore/QTimeZone>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace cron_jobs_peer_test {

class CronJobsPeer : public StubModelForegroundPeerTest
{
protected:
    // No command out and no answer on its way: an answer can start the next command (a refresh).
    static bool idle(InstallerViewModel &state, int milliseconds = 90000)
    {
        const CronController &cron = *state.cron();
        const auto quiet = [&cron] {
            return !cron.cronJobsIsLoading() && !cron.cronCreateIsRunning() && !cron.cronDeleteIsRunning()
                   && cron.cronManualRunInFlightJobIDs().isEmpty() && !cron.automationReadinessIsLoading()
                   && QThreadPool::globalInstance()->activeThreadCount() == 0;
        };
        for (int round = 0; round < 3; ++round) {
            if (!MainThreadWait::until(quiet, milliseconds))
                return false;
            QThreadPool::globalInstance()->waitForDone();
            for (int events = 0; events < 3; ++events)
                QCoreApplication::processEvents();
        }
        return MainThreadWait::until(quiet, milliseconds);
    }
    static std::optional<CronJobInfo> named(const InstallerViewModel &state, const QString &name)
    {
        for (const CronJobInfo &job : state.cron()->cronJobs()) {
            if (job.name == name)
                return job;
        }
        return std::nullopt;
    }
    static void fill(InstallerViewModel &state, const QString &name, const QString &kind, const QString &value, const QString &mode)
    {
        state.cron()->prepareCronJobCreator();
        state.cron()->setCronCreateName(name);
        state.cron()->setCronCreateMessage(u"Say hello."_s);
        state.cron()->setCronCreateScheduleKind(kind);
        state.cron()->setCronCreateScheduleValue(value);
        state.cron()->setCronCreateTimeZoneID(u"Europe/Zurich"_s);
        state.cron()->setCronCreateDeliveryMode(mode);
    }
};

TEST_F(CronJobsPeer, JobsMadeInTheFormLiveTheirWholeLifeInTheRealTool)
{
    ForegroundGateway gateway(home(), port);
    ASSERT_TRUE(gateway.startError().isEmpty()) << gateway.startError().toStdString();
    ASSERT_TRUE(answeringStatus(gateway, 240s).has_value()) << "the gateway never answered:\n" << gateway.outputTail();
    InstallerViewModel state(QStringList{u"Quillmere"_s});

    // A gateway started by hand answers: it is shown running, whoever started it.
    state.cron()->refreshAutomationReadiness();
    ASSERT_TRUE(idle(state));
    EXPECT_TRUE(state.core()->gatewayIsRunning());

    fill(state, u"Morning brief"_s, u"cron"_s, u"0 9 * * 1-5"_s, u"last"_s);
    state.cron()->createCronJobFromForm();
    ASSERT_TRUE(idle(state));
    EXPECT_EQ(state.cron()->cronCreateError(), QString()) << state.cron()->cronJobLogs().toStdString();
    fill(state, u"Ping"_s, u"every"_s, u"30m"_s, u"none"_s);
    state.cron()->createCronJobFromForm();
    ASSERT_TRUE(idle(state));
    EXPECT_EQ(state.cron()->cronCreateError(), QString()) << state.cron()->cronJobLogs().toStdString();
    fill(state, u"Bob's reminder"_s, u"at"_s, QString(), u"none"_s);
    const QDateTime at = QDateTime::fromString(u"2030-05-01T07:00:00Z"_s, Qt::ISODate);
    state.cron()->setCronCreateAtDate(at);
    state.cron()->createCronJobFromForm();
    ASSERT_TRUE(idle(state));
    EXPECT_EQ(state.cron()->cronCreateError(), QString()) << state.cron()->cronJobLogs().toStdString();

    // Listed beside the gateway's own jobs, each with its next run from the tool's milliseconds.
    state.cron()->refreshCronJobs(false);
    ASSERT_TRUE(idle(state));
    ASSERT_GE(state.cron()->cronJobs().size(), 6) << state.cron()->cronJobLogs().toStdString();
    EXPECT_TRUE(named(state, u"heartbeat-main"_s).has_value());
    const std::optional<CronJobInfo> brief = named(state, u"Morning brief"_s);
    const std::optional<CronJobInfo> ping = named(state, u"Ping"_s);
    const std::optional<CronJobInfo> reminder = named(state, u"Bob's reminder"_s);
    ASSERT_TRUE(brief && ping && reminder);
    EXPECT_EQ(brief->scheduleLabel, u"Cron: 0 9 * * 1-5 \u00B7 Europe/Zurich"_s);
    ASSERT_TRUE(brief->nextRun.has_value());
    EXPECT_TRUE(brief->detailSummary().contains(u"Next: "_s + *brief->nextRun));
    EXPECT_TRUE(brief->nextRun->endsWith(u"Z"_s));
    EXPECT_EQ(ping->scheduleValue, u"30m"_s);
    EXPECT_EQ(ping->deliveryMode, u"none"_s);
    // The screen reads every listed next run as a time in the system's zone, the gateway's own jobs'
    // included.
    const QString zoneSuffix = u" \u00B7 "_s + QString::fromUtf8(QTimeZone::systemTimeZoneId());
    for (const CronJobInfo &job : state.cron()->cronJobs()) {
        const CronScreenRules::NextRunPreview preview = CronScreenRules::cronNextRunPreview(job);
        EXPECT_NE(preview.relative, u"Next run set"_s) << job.name.toStdString();
        if (job.enabled && job.nextRun) {
            EXPECT_TRUE(preview.exact.endsWith(zoneSuffix)) << job.name.toStdString() << ": " << preview.exact.toStdString();
        }
    }

    // The one-shot job opens at its own time.
    state.cron()->prepareCronJobEditor(*reminder);
    EXPECT_EQ(state.cron()->cronCreateScheduleKind(), u"at"_s);
    EXPECT_EQ(state.cron()->cronCreateAtDate().toSecsSinceEpoch(), at.toSecsSinceEpoch()) << reminder->scheduleValue.toStdString();
    state.cron()->setShowCronJobCreator(false);
    state.cron()->resetCronJobCreator();

    // An edit renames; the job keeps its id.
    state.cron()->prepareCronJobEditor(*ping);
    state.cron()->setCronCreateName(u"Ping, renamed"_s);
    state.cron()->createCronJobFromForm();
    ASSERT_TRUE(idle(state));
    EXPECT_EQ(state.cron()->cronCreateError(), QString()) << state.cron()->cronJobLogs().toStdString();
    ASSERT_TRUE(named(state, u"Ping, renamed"_s).has_value()) << state.cron()->cronJobLogs().toStdString();
    EXPECT_EQ(named(state, u"Ping, renamed"_s)->id, ping->id);

    // Paused and resumed, as the next inventory shows.
    state.cron()->setCronJob(ping->id, false);
    ASSERT_TRUE(idle(state));
    EXPECT_FALSE(named(state, u"Ping, renamed"_s)->enabled) << state.cron()->cronJobLogs().toStdString();
    state.cron()->setCronJob(ping->id, true);
    ASSERT_TRUE(idle(state));
    EXPECT_TRUE(named(state, u"Ping, renamed"_s)->enabled) << state.cron()->cronJobLogs().toStdString();
    EXPECT_TRUE(state.cron()->cronRunHistory().contains(ping->id));
    EXPECT_TRUE(state.cron()->cronRunHistory().value(ping->id).isEmpty());

    // Run now: an unknown job fails; a real one waits for its run on the stub model and is listed.
    state.cron()->runCronJobNow(u"no-such-job"_s);
    ASSERT_TRUE(idle(state));
    EXPECT_EQ(state.cron()->automationReceipts().first().status, AutomationReceipt::Status::failed)
        << state.cron()->automationReceipts().first().error.value_or(QString()).toStdString();
    state.cron()->runCronJobNow(ping->id);
    ASSERT_TRUE(idle(state, 200000));
    const AutomationReceipt receipt = state.cron()->automationReceipts().first();
    EXPECT_EQ(receipt.status, AutomationReceipt::Status::succeeded) << receipt.summary.value_or(QString()).toStdString()
                                                                    << receipt.error.value_or(QString()).toStdString();
    ASSERT_EQ(state.cron()->cronRunHistory().value(ping->id).size(), 1) << state.cron()->cronJobLogs().toStdString();
    const CronRunInfo run = state.cron()->cronRunHistory().value(ping->id).first();
    EXPECT_EQ(run.status, u"ok"_s);
    EXPECT_TRUE(run.startedAt.has_value()); // the tool's "runAtIso"
    EXPECT_TRUE(run.duration.has_value());

    // Deleted once; the second removal is the tool's own failure.
    state.cron()->requestDeleteCronJob(*ping);
    state.cron()->setCronDeleteConfirmText(u"DELETE"_s);
    state.cron()->deletePendingCronJob();
    ASSERT_TRUE(idle(state));
    EXPECT_FALSE(state.cron()->cronDeleteCandidate().has_value()) << state.cron()->cronDeleteError().toStdString();
    EXPECT_FALSE(named(state, u"Ping, renamed"_s).has_value());
    state.cron()->requestDeleteCronJob(*ping);
    state.cron()->setCronDeleteConfirmText(u"DELETE"_s);
    state.cron()->deletePendingCronJob();
    ASSERT_TRUE(idle(state));
    EXPECT_TRUE(state.cron()->cronDeleteError().contains(u"Automation not found"_s)) << state.cron()->cronDeleteError().toStdString();

    gateway.stop();
    state.cron()->refreshCronJobs(true);
    ASSERT_TRUE(idle(state));
    EXPECT_EQ(state.cron()->cronJobsStatus(), u"Could not load cron jobs"_s);
    EXPECT_TRUE(named(state, u"Morning brief"_s).has_value());
}

} // namespace cron_jobs_peer_test
