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
    state->beginCreateKanbanCard(QStringLiteral("review"));
    EXPECT_TRUE(state->showKanbanTaskEditor());
    EXPECT_EQ(state->kanbanEditingColumnID(), QStringLiteral("review"));
    state->setKanbanEditorTitle(QStringLiteral(" \n\t "));
    EXPECT_FALSE(state->kanbanEditorCanSave());
    state->saveKanbanTaskEditor();
    EXPECT_EQ(state->kanbanEditorError(), QStringLiteral("Task title is required."));
    EXPECT_TRUE(state->showKanbanTaskEditor());
    EXPECT_TRUE(state->kanbanCards().isEmpty());

    state->setKanbanColumns(board({{"ready", card("gone")}}));
    state->beginEditKanbanCard(found(*state, "gone"), QStringLiteral("ready"));
    state->setKanbanColumns(KanbanColumn::defaults());
    state->saveKanbanTaskEditor();
    EXPECT_EQ(state->kanbanEditorError(), QStringLiteral("This task could not be found anymore."));
    EXPECT_TRUE(state->showKanbanTaskEditor());
    state->cancelKanbanTaskEditor();
    EXPECT_FALSE(state->showKanbanTaskEditor());
    EXPECT_EQ(state->kanbanEditingCardID(), QString());
    EXPECT_EQ(state->kanbanEditorError(), QString());
}

TEST_F(KanbanEditorState, ANewCardStoresWhatTheEditorMeans)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->beginCreateKanbanCard(QStringLiteral("no-such-column"));
    state->setKanbanEditorTitle(QStringLiteral("Plan"));
    state->setKanbanEditorDetail(QStringLiteral("  steps  "));
    state->setKanbanEditorCronEnabled(false);
    state->setKanbanEditorDeliveryMode(QStringLiteral("none"));
    state->setKanbanEditorDeliveryChannel(QStringLiteral("telegram"));
    state->setKanbanEditorScheduleValue(QString());
    state->saveKanbanTaskEditor();
    ASSERT_TRUE(boardIdle(*state));
    ASSERT_EQ(state->kanbanColumns().first().cards.size(), 1);
    const KanbanCard saved = state->kanbanColumns().first().cards.first();
    EXPECT_EQ(saved.detail, QStringLiteral("steps"));
    EXPECT_EQ(saved.deliveryChannel, QStringLiteral("none"));
    EXPECT_EQ(saved.reviewSchedule, QStringLiteral("1d"));
    EXPECT_EQ(saved.createdAt, saved.updatedAt);
    EXPECT_EQ(state->kanbanStatus(), QStringLiteral("Task added to Backlog. It has not started yet."));
    EXPECT_EQ(callsWith(words("cron add")), 0) << "automation off sends nothing";
    std::unique_ptr<InstallerViewModel> reopened = makeState();
    EXPECT_EQ(reopened->kanbanCards().size(), 1) << "stored with the board";
}

TEST_F(KanbanEditorState, SavingAnUntouchedCardStillRefreshesItsJob)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    KanbanCard bound = card("c1");
    bound.cronJobID = QStringLiteral("job-1");
    bound.deliveryMode = QStringLiteral("last");
    bound.deliveryChannel = QStringLiteral("last");
    state->setKanbanColumns(board({{"doing", bound}}));
    state->beginEditKanbanCard(bound, QStringLiteral("doing"));
    EXPECT_EQ(state->kanbanEditorDeliveryMode(), QStringLiteral("last"));
    EXPECT_EQ(state->kanbanEditorDeliveryChannel(), QStringLiteral("telegram")) << "no active channel";
    openclaw().replyFirst({.arguments = words("cron edit")}, {.exitCode = 1});
    state->saveKanbanTaskEditor();
    EXPECT_EQ(state->kanbanStatus(), QStringLiteral("Updating automation..."));
    ASSERT_TRUE(boardIdle(*state));
    EXPECT_GT(found(*state, "c1").updatedAt.seconds, 1000);
    EXPECT_EQ(state->kanbanStatus(), QStringLiteral("Automation scheduling failed.")) << "no rollback to announce";
    EXPECT_EQ(callsWith(argv({"cron", "edit", "job-1"})), 1);
}

TEST_F(KanbanEditorState, TheOneShotDateFollowsTheKindAndTheCard)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    state->beginCreateKanbanCard(QStringLiteral("backlog"));
    state->setKanbanEditorTimeZoneID(QStringLiteral("UTC"));
    const QDateTime before = QDateTime::currentDateTimeUtc();
    state->setKanbanEditorScheduleKind(QStringLiteral("at"));
    const QDateTime picked = state->kanbanEditorAtDate();
    EXPECT_GE(before.secsTo(picked), 3599);
    EXPECT_LE(before.secsTo(picked), 3605);
    EXPECT_EQ(state->kanbanEditorScheduleValue(), CronController::cronAtDateString(picked, QStringLiteral("UTC")));
    state->setKanbanEditorAtDate(picked.addDays(-1));
    state->setKanbanEditorScheduleKind(QStringLiteral("at")); // at to at: nothing moves
    EXPECT_EQ(state->kanbanEditorAtDate(), picked.addDays(-1));
    const QString value = state->kanbanEditorScheduleValue();
    state->setKanbanEditorScheduleKind(QStringLiteral("cron"));
    EXPECT_EQ(state->kanbanEditorScheduleValue(), value);

    KanbanCard oneShot = card("o");
    oneShot.scheduleKind = QStringLiteral("at");
    oneShot.reviewSchedule = QStringLiteral("2031-05-01T09:00:00+02:00");
    oneShot.scheduleTimeZoneID = QStringLiteral("Europe/Zurich");
    state->beginEditKanbanCard(oneShot, QStringLiteral("ready"));
    EXPECT_EQ(state->kanbanEditorAtDate(), QDateTime(QDate(2031, 5, 1), QTime(7, 0), Qt::UTC));
    EXPECT_EQ(state->kanbanEditorScheduleValue(), QStringLiteral("2031-05-01T09:00:00+02:00"));
    oneShot.reviewSchedule = QStringLiteral("whenever");
    state->beginEditKanbanCard(oneShot, QStringLiteral("ready"));
    EXPECT_LE(std::abs(QDateTime::currentDateTimeUtc().secsTo(state->kanbanEditorAtDate()) - 3600), 5);
}
