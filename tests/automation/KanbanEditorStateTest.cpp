// The card editor's fields, their reactions and its save.
#include "KanbanFixture.h"

class KanbanEditorState : public KanbanFixture
{
protected:
    KanbanEditorState()
    {
        // Every test starts from an empty job inventory, so a card here has a job only when the
        // test itself puts an id on it.
        openclaw().reply({.arguments = words("cron")}, {.output = R"({"jobs":[]})"});
        openclaw().reply({.output = "[]"}); // agents and channels
    }
};

TEST_F(KanbanEditorState, ABlankTitleOrAVanishedCardKeepsTheSheetOpen)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    world->board.beginCreateKanbanCard(QStringLiteral("review"));
    EXPECT_TRUE(world->board.showKanbanTaskEditor());
    EXPECT_EQ(world->board.kanbanEditingColumnID(), QStringLiteral("review"));
    // Space, line break and tab make a string that is not empty, so the check has to trim the
    // title before it judges it.
    world->board.setKanbanEditorTitle(QStringLiteral(" \n\t "));
    EXPECT_FALSE(world->board.kanbanEditorCanSave());
    // The save is called although kanbanEditorCanSave() is false: it checks the title again
    // itself, sets the error and adds no card.
    world->board.saveKanbanTaskEditor();
    EXPECT_EQ(world->board.kanbanEditorError(), QStringLiteral("Task title is required."));
    EXPECT_TRUE(world->board.showKanbanTaskEditor());
    EXPECT_TRUE(world->board.kanbanCards().isEmpty());

    // The create sheet is still open with its error at this point; beginEditKanbanCard then turns
    // the same editor to the card "gone".
    world->board.setKanbanColumns(board({{"ready", card("gone")}}));
    world->board.beginEditKanbanCard(found(world->board, "gone"), QStringLiteral("ready"));
    // The default columns hold no cards, so the id the editor remembers leads nowhere when the
    // save looks for it.
    world->board.setKanbanColumns(KanbanColumn::defaults());
    world->board.saveKanbanTaskEditor();
    EXPECT_EQ(world->board.kanbanEditorError(), QStringLiteral("This task could not be found anymore."));
    EXPECT_TRUE(world->board.showKanbanTaskEditor());
    // Cancel has to clear the id and the error as well as hide the sheet, or the next opening
    // would start with them.
    world->board.cancelKanbanTaskEditor();
    EXPECT_FALSE(world->board.showKanbanTaskEditor());
    EXPECT_EQ(world->board.kanbanEditingCardID(), QString());
    EXPECT_EQ(world->board.kanbanEditorError(), QString());
}

TEST_F(KanbanEditorState, ANewCardStoresWhatTheEditorMeans)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // An unknown column id is no error: the card lands in the first column, which the status below
    // calls Backlog.
    world->board.beginCreateKanbanCard(QStringLiteral("no-such-column"));
    world->board.setKanbanEditorTitle(QStringLiteral("Plan"));
    world->board.setKanbanEditorDetail(QStringLiteral("  steps  "));
    world->board.setKanbanEditorCronEnabled(false);
    // The mode outranks the channel. Telegram is set after "none", yet the stored channel is
    // "none".
    world->board.setKanbanEditorDeliveryMode(QStringLiteral("none"));
    world->board.setKanbanEditorDeliveryChannel(QStringLiteral("telegram"));
    // An emptied schedule is stored as "1d", so the card keeps a usable interval even with
    // automation off.
    world->board.setKanbanEditorScheduleValue(QString());
    world->board.saveKanbanTaskEditor();
    ASSERT_TRUE(boardIdle(*world));
    ASSERT_EQ(world->board.kanbanColumns().first().cards.size(), 1);
    const KanbanCard saved = world->board.kanbanColumns().first().cards.first();
    EXPECT_EQ(saved.detail, QStringLiteral("steps"));
    EXPECT_EQ(saved.deliveryChannel, QStringLiteral("none"));
    EXPECT_EQ(saved.reviewSchedule, QStringLiteral("1d"));
    // A new card gets a single time for both stamps; a difference would make it look edited.
    EXPECT_EQ(saved.createdAt, saved.updatedAt);
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Task added to Backlog. It has not started yet."));
    EXPECT_EQ(callsWith(words("cron add")), 0) << "automation off sends nothing";
    // The whole application's start-up reads the board back.
    std::unique_ptr<InstallerViewModel> reopened = makeState();
    EXPECT_EQ(reopened->board()->kanbanCards().size(), 1) << "stored with the board";
}

TEST_F(KanbanEditorState, SavingAnUntouchedCardStillRefreshesItsJob)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    KanbanCard bound = card("c1");
    // The job id makes the save send `cron edit` for job-1 instead of adding a second job.
    bound.cronJobID = QStringLiteral("job-1");
    bound.deliveryMode = QStringLiteral("last");
    bound.deliveryChannel = QStringLiteral("last");
    world->board.setKanbanColumns(board({{"doing", bound}}));
    world->board.beginEditKanbanCard(bound, QStringLiteral("doing"));
    // The stored mode "last" is shown as it is, while the stored channel "last" is replaced by a
    // concrete one.
    EXPECT_EQ(world->board.kanbanEditorDeliveryMode(), QStringLiteral("last"));
    EXPECT_EQ(world->board.kanbanEditorDeliveryChannel(), QStringLiteral("telegram")) << "no active channel";
    // Placed ahead of the fixture's general `cron` reply, so that only the edit fails and the list
    // commands still succeed.
    openclaw().replyFirst({.arguments = words("cron edit")}, {.exitCode = 1});
    world->board.saveKanbanTaskEditor();
    // Read before any waiting: the save sets this text at once, and the outcome of the command
    // overwrites it later.
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Updating automation..."));
    ASSERT_TRUE(boardIdle(*world));
    // card() stamps 1000, so a larger value shows that the save touched the card. The new stamp
    // stays even though the job command failed.
    EXPECT_GT(found(world->board, "c1").updatedAt.seconds, 1000);
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Automation scheduling failed.")) << "no rollback to announce";
    EXPECT_EQ(callsWith(argv({"cron", "edit", "job-1"})), 1);
}

TEST_F(KanbanEditorState, TheOneShotDateFollowsTheKindAndTheCard)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    world->board.beginCreateKanbanCard(QStringLiteral("backlog"));
    world->board.setKanbanEditorTimeZoneID(QStringLiteral("UTC"));
    // Taken before the kind changes, so the default date of one hour ahead lies about 3600 seconds
    // after it. The lower bound allows for a lost fraction of a second, the upper one for a slow
    // machine.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    world->board.setKanbanEditorScheduleKind(QStringLiteral("at"));
    const QDateTime picked = world->board.kanbanEditorAtDate();
    EXPECT_GE(before.secsTo(picked), 3599);
    EXPECT_LE(before.secsTo(picked), 3605);
    EXPECT_EQ(world->board.kanbanEditorScheduleValue(), CronController::cronAtDateString(picked, QStringLiteral("UTC")));
    // A day earlier is a date the default would never give, so a repeated "at" that reset the date
    // would show.
    world->board.setKanbanEditorAtDate(picked.addDays(-1));
    world->board.setKanbanEditorScheduleKind(QStringLiteral("at")); // at to at: nothing moves
    EXPECT_EQ(world->board.kanbanEditorAtDate(), picked.addDays(-1));
    // Leaving "at" does not clear or convert the value: the timestamp text is still there under
    // the kind "cron".
    const QString value = world->board.kanbanEditorScheduleValue();
    world->board.setKanbanEditorScheduleKind(QStringLiteral("cron"));
    EXPECT_EQ(world->board.kanbanEditorScheduleValue(), value);

    KanbanCard oneShot = card("o");
    oneShot.scheduleKind = QStringLiteral("at");
    // 09:00 at +02:00 is 07:00 UTC, which is the instant the date must hold. The text itself comes
    // back with its offset unchanged.
    oneShot.reviewSchedule = QStringLiteral("2031-05-01T09:00:00+02:00");
    oneShot.scheduleTimeZoneID = QStringLiteral("Europe/Zurich");
    world->board.beginEditKanbanCard(oneShot, QStringLiteral("ready"));
    EXPECT_EQ(world->board.kanbanEditorAtDate(), QDateTime(QDate(2031, 5, 1), QTime(7, 0), Qt::UTC));
    EXPECT_EQ(world->board.kanbanEditorScheduleValue(), QStringLiteral("2031-05-01T09:00:00+02:00"));
    // Text that is no timestamp cannot give a date, so the editor falls back to an hour from now,
    // again with five seconds of slack.
    oneShot.reviewSchedule = QStringLiteral("whenever");
    world->board.beginEditKanbanCard(oneShot, QStringLiteral("ready"));
    EXPECT_LE(std::abs(QDateTime::currentDateTimeUtc().secsTo(world->board.kanbanEditorAtDate()) - 3600), 5);
}
