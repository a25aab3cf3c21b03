// The task board's actions of the state object against the real tool and one gateway run in the
// foreground, a stub model server standing in for LM Studio: a saved card becomes a job bound by
// the id the tool prints, a lost binding is found again by the complete listing (the gateway's own
// jobs bind nothing), edits follow, a one-shot card is listed as such, switching automation off
// removes the job, a card whose job was removed by hand is deleted, and Run now reaches Review.
#include "realpeer/ForegroundGateway.h"
#include "realpeer/GatewayPeerTest.h"
#include "realpeer/StubModelPeer.h"

#include "platform/Preferences.h"
#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kanban_board_peer_test {

class KanbanBoardPeer : public StubModelForegroundPeerTest
{
protected:
    static bool idle(InstallerViewModel &state, int milliseconds = 90000)
    {
        const auto quiet = [&state] {
            return !state.cron()->cronJobsIsLoading() && state.board()->kanbanSchedulingCardIDs().isEmpty()
                   && state.board()->kanbanRunningCardIDs().isEmpty() && QThreadPool::globalInstance()->activeThreadCount() == 0;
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
    static KanbanCard cardNamed(const InstallerViewModel &state, const QString &title)
    {
        for (const KanbanCard &card : state.board()->kanbanCards())
            if (card.title == title)
                return card;
        return {};
    }
    static std::optional<CronJobInfo> job(const InstallerViewModel &state, const QString &id)
    {
        for (const CronJobInfo &listed : state.cron()->cronJobs())
            if (listed.id == id)
                return listed;
        return std::nullopt;
    }
    static void saveNew(InstallerViewModel &state, const QString &title, const QString &kind, const QString &value)
    {
        state.board()->beginCreateKanbanCard(u"backlog"_s);
        state.board()->setKanbanEditorTitle(title);
        state.board()->setKanbanEditorDetail(u"Say hello."_s);
        state.board()->setKanbanEditorScheduleKind(kind);
        if (kind != u"at"_s)
            state.board()->setKanbanEditorScheduleValue(value);
        state.board()->setKanbanEditorDeliveryMode(u"none"_s);
        state.board()->saveKanbanTaskEditor();
    }
    // The card's job id cleared, as a board restored from an older store would hold it.
    static void forgetJob(InstallerViewModel &state, const QString &cardID)
    {
        QList<KanbanColumn> columns = state.board()->kanbanColumns();
        const auto location = state.board()->kanbanCardLocation(cardID);
        columns[location->column].cards[location->card].cronJobID.clear();
        state.board()->setKanbanColumns(columns);
    }
};

TEST_F(KanbanBoardPeer, CardsLiveTheirJobsLifeInTheRealTool)
{
    ForegroundGateway gateway(home(), port);
    ASSERT_TRUE(gateway.startError().isEmpty()) << gateway.startError().toStdString();
    ASSERT_TRUE(answeringStatus(gateway, 240s).has_value()) << "the gateway never answered:\n" << gateway.outputTail();
    InstallerViewModel state(QStringList{u"Quillmere"_s});

    // Two cards saved at once: each add binds the id it printed.
    saveNew(state, u"Bob's digest"_s, u"every"_s, u"30m"_s);
    saveNew(state, u"Launch"_s, u"at"_s, QString());
    ASSERT_TRUE(idle(state));
    const KanbanCard digest = cardNamed(state, u"Bob's digest"_s);
    const KanbanCard launch = cardNamed(state, u"Launch"_s);
    ASSERT_FALSE(digest.cronJobID.isEmpty()) << state.board()->kanbanStatus().toStdString();
    ASSERT_FALSE(launch.cronJobID.isEmpty()) << state.board()->kanbanStatus().toStdString();

    // Found again by its declaration by a complete listing; the gateway's own jobs bind no card.
    forgetJob(state, digest.id);
    state.cron()->refreshCronJobs(false);
    ASSERT_TRUE(idle(state));
    EXPECT_EQ(cardNamed(state, u"Bob's digest"_s).cronJobID, digest.cronJobID) << state.board()->kanbanStatus().toStdString();
    EXPECT_EQ(state.board()->kanbanStatus(), u"Recovered 1 exact Kanban Cron binding from the complete OpenClaw inventory."_s);
    EXPECT_GT(state.cron()->cronJobs().size(), 2);
    // The one-shot card is listed as one.
    ASSERT_TRUE(job(state, launch.cronJobID).has_value());
    EXPECT_EQ(job(state, launch.cronJobID)->scheduleKind, u"at"_s);

    // An edit follows into the job, which keeps its id.
    state.board()->beginEditKanbanCard(cardNamed(state, u"Bob's digest"_s), u"backlog"_s);
    state.board()->setKanbanEditorTitle(u"Bob's digest, renamed"_s);
    state.board()->saveKanbanTaskEditor();
    ASSERT_TRUE(idle(state));
    ASSERT_TRUE(job(state, digest.cronJobID).has_value()) << state.board()->kanbanStatus().toStdString();
    EXPECT_EQ(job(state, digest.cronJobID)->name, u"Bob's digest, renamed"_s) << state.board()->kanbanStatus().toStdString();

    // A card whose job id was never read finds its job by its markers before it is saved again:
    // the job is rewritten, no second one is added.
    forgetJob(state, digest.id);
    state.board()->beginEditKanbanCard(cardNamed(state, u"Bob's digest, renamed"_s), u"backlog"_s);
    state.board()->setKanbanEditorScheduleValue(u"45m"_s);
    state.board()->saveKanbanTaskEditor();
    ASSERT_TRUE(idle(state));
    EXPECT_EQ(cardNamed(state, u"Bob's digest, renamed"_s).cronJobID, digest.cronJobID)
        << state.board()->kanbanStatus().toStdString();
    qsizetype named = 0;
    for (const CronJobInfo &listed : state.cron()->cronJobs())
        named += listed.name == u"Bob's digest, renamed"_s ? 1 : 0;
    EXPECT_EQ(named, 1);

    // Switching automation off removes the job.
    state.board()->beginEditKanbanCard(launch, u"backlog"_s);
    state.board()->setKanbanEditorCronEnabled(false);
    state.board()->saveKanbanTaskEditor();
    ASSERT_TRUE(idle(state));
    EXPECT_EQ(state.board()->kanbanStatus(), u"Automation disabled."_s);
    EXPECT_TRUE(cardNamed(state, u"Launch"_s).cronJobID.isEmpty());
    EXPECT_FALSE(job(state, launch.cronJobID).has_value());

    // A job removed by hand: the card is still deleted.
    const platform::ChildProcess::Collected removed = openclaw({u"cron"_s, u"rm"_s, digest.cronJobID, u"--json"_s});
    ASSERT_EQ(removed.exitStatus, 0) << removed.output.toStdString();
    state.board()->deleteKanbanCard(digest.id);
    ASSERT_TRUE(idle(state));
    EXPECT_EQ(state.board()->kanbanStatus(), u"Cron job and task removed."_s);
    EXPECT_FALSE(state.board()->kanbanCardLocation(digest.id).has_value());

    // Run now: the agent answers on the stub model and the card waits in Review.
    state.board()->runKanbanCardNow(launch.id);
    ASSERT_TRUE(idle(state, 200000));
    const AutomationReceipt receipt = state.cron()->automationReceipts().first();
    EXPECT_EQ(receipt.status, AutomationReceipt::Status::succeeded) << receipt.error.value_or(QString()).toStdString();
    EXPECT_EQ(state.board()->kanbanStatus(), u"Run finished. Review the result."_s);
    const auto location = state.board()->kanbanCardLocation(launch.id);
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(state.board()->kanbanColumns().at(location->column).id, u"review"_s);
}

} // namespace kanban_board_peer_test
