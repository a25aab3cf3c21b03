// The card editor's fields, their reactions and its save.
#include "KanbanFixture.h"

class KanbanEditorState : public KanbanFixture
{
protected:
    KanbanEditorState()
    {
        openclaw().reply({.arguments = words("cron")}, {.output = R"({"jobs":[]})"});
        openclaw().reply({.output = "[]"}); // agents and channels
    }
};

TEST_F(KanbanEditorState, ABlankTitleOrAVanishedCardKeepsTheSheetOpen)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->board()->beginCreateKanbanCard(QStringLiteral("review"));
    EXPECT_TRUE(state->board()->showKanbanTaskEditor());
    EXPECT_EQ(state->board()->kanbanEditingColumnID(), QStringLiteral("review"));
    state->board()->setKanbanEditorTitle(QStringLiteral(" \n\t "));
    EXPECT_FALSE(state->board()->kanbanEditorCanSave());
    state->board()->saveKanbanTaskEditor();
    EXPECT_EQ(state->board()->kanbanEditorError(), QStringLiteral("Task title is required."));
    EXPECT_TRUE(state->board()->showKanbanTaskEditor());
    EXPECT_TRUE(state->board()->kanbanCards().isEmpty());

    state->board()->setKanbanColumns(board({{"ready", card("gone")}}));
    state->board()->beginEditKanbanCard(found(*state, "gone"), QStringLiteral("ready"));
    state->board()->setKanbanColumns(KanbanColumn::defaults());
    state->board()->saveKanbanTaskEditor();
    EXPECT_EQ(state->board()->kanbanEditorError(), QStringLiteral("This task could not be found anymore."));
    EXPECT_TRUE(state->board()->showKanbanTaskEditor());
    state->board()->cancelKanbanTaskEditor();
    EXPECT_FALSE(state->board()->showKanbanTaskEditor());
    EXPECT_EQ(state->board()->kanbanEditingCardID(), QString());
    EXPECT_EQ(state->board()->kanbanEditorError(), QString());
}

TEST_F(KanbanEditorState, ANewCardStoresWhatTheEditorMeans)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->board()->beginCreateKanbanCard(QStringLiteral("no-such-column"));
    state->board()->setKanbanEditorTitle(QStringLiteral("Plan"));
    state->board()->setKanbanEditorDetail(QStringLiteral("  steps  "));
    state->board()->setKanbanEditorCronEnabled(false);
    state->board()->setKanbanEditorDeliveryMode(QStringLiteral("none"));
    state->board()->setKanbanEditorDeliveryChannel(QStringLiteral("telegram"));
    state->board()->setKanbanEditorScheduleValue(QString());
    state->board()->saveKanbanTaskEditor();
    ASSERT_TRUE(boardIdle(*state));
    ASSERT_EQ(state->board()->kanbanColumns().first().cards.size(), 1);
    const KanbanCard saved = state->board()->kanbanColumns().first().cards.first();
    EXPECT_EQ(saved.detail, QStringLiteral("steps"));
    EXPECT_EQ(saved.deliveryChannel, QStringLiteral("none"));
    EXPECT_EQ(saved.reviewSchedule, QStringLiteral("1d"));
    EXPECT_EQ(saved.createdAt, saved.updatedAt);
    EXPECT_EQ(state->board()->kanbanStatus(), QStringLiteral("Task added to Backlog. It has not started yet."));
    EXPECT_EQ(callsWith(words("cron add")), 0) << "automation off sends nothing";
    std::unique_ptr<InstallerViewModel> reopened = makeState();
    EXPECT_EQ(reopened->board()->kanbanCards().size(), 1) << "stored with the board";
}

TEST_F(KanbanEditorState, SavingAnUntouchedCardStillRefreshesItsJob)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    KanbanCard bound = card("c1");
    bound.cronJobID = QStringLiteral("job-1");
    bound.deliveryMode = QStringLiteral("last");
    bound.deliveryChannel = QStringLiteral("last");
    state->board()->setKanbanColumns(board({{"doing", bound}}));
    state->board()->beginEditKanbanCard(bound, QStringLiteral("doing"));
    EXPECT_EQ(state->board()->kanbanEditorDeliveryMode(), QStringLiteral("last"));
    EXPECT_EQ(state->board()->kanbanEditorDeliveryChannel(), QStringLiteral("telegram")) << "no active channel";
    openclaw().replyFirst({.arguments = words("cron edit")}, {.exitCode = 1});
    state->board()->saveKanbanTaskEditor();
    EXPECT_EQ(state->board()->kanbanStatus(), QStringLiteral("Updating automation..."));
    ASSERT_TRUE(boardIdle(*state));
    EXPECT_GT(found(*state, "c1").updatedAt.seconds, 1000);
    EXPECT_EQ(state->board()->kanbanStatus(), QStringLiteral("Automation scheduling failed.")) << "no rollback to announce";
    EXPECT_EQ(callsWith(argv({"cron", "edit", "job-1"})), 1);
}

TEST_F(KanbanEditorState, TheOneShotDateFollowsTheKindAndTheCard)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->board()->beginCreateKanbanCard(QStringLiteral("backlog"));
    state->board()->setKanbanEditorTimeZoneID(QStringLiteral("UTC"));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    state->board()->setKanbanEditorScheduleKind(QStringLiteral("at"));
    const QDateTime picked = state->board()->kanbanEditorAtDate();
    EXPECT_GE(before.secsTo(picked), 3599);
    EXPECT_LE(before.secsTo(picked), 3605);
    EXPECT_EQ(state->board()->kanbanEditorScheduleValue(), CronController::cronAtDateString(picked, QStringLiteral("UTC")));
    state->board()->setKanbanEditorAtDate(picked.addDays(-1));
    state->board()->setKanbanEditorScheduleKind(QStringLiteral("at")); // at to at: nothing moves
    EXPECT_EQ(state->board()->kanbanEditorAtDate(), picked.addDays(-1));
    const QString value = state->board()->kanbanEditorScheduleValue();
    state->board()->setKanbanEditorScheduleKind(QStringLiteral("cron"));
    EXPECT_EQ(state->board()->kanbanEditorScheduleValue(), value);

    KanbanCard oneShot = card("o");
    oneShot.scheduleKind = QStringLiteral("at");
    oneShot.reviewSchedule = QStringLiteral("2031-05-01T09:00:00+02:00");
    oneShot.scheduleTimeZoneID = QStringLiteral("Europe/Zurich");
    state->board()->beginEditKanbanCard(oneShot, QStringLiteral("ready"));
    EXPECT_EQ(state->board()->kanbanEditorAtDate(), QDateTime(QDate(2031, 5, 1), QTime(7, 0), Qt::UTC));
    EXPECT_EQ(state->board()->kanbanEditorScheduleValue(), QStringLiteral("2031-05-01T09:00:00+02:00"));
    oneShot.reviewSchedule = QStringLiteral("whenever");
    state->board()->beginEditKanbanCard(oneShot, QStringLiteral("ready"));
    EXPECT_LE(std::abs(QDateTime::currentDateTimeUtc().secsTo(state->board()->kanbanEditorAtDate()) - 3600), 5);
}
