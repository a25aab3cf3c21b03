// The board's card actions over a fake `openclaw`: the editor's save, card automation with its
// rollback, moves, run now with its receipt, and deletion after the job's removal.
#include "KanbanFixture.h"

using namespace std::chrono_literals;

// Drives the board's card actions against scripted `openclaw` answers and checks three things: the
// card as stored, the status text shown, and the command lines that were called. An action returns
// while its command may still run, so a test reads the interim state straight after the call and
// waits with boardIdle before it reads the outcome. An answer set with replyFirst goes ahead of
// the standing ones set with reply, which lets a table of cases change the answer from row to row.
// Calls add up over a whole test, so the expected counts are running totals.
class KanbanCardActionsState : public KanbanFixture
{
protected:
    KanbanCardActionsState()
    {
        // Standing answers for the inventory that the board asks for after a change: no jobs and
        // no runs. Without them a test about something else would also see a failed listing. Tests
        // that need jobs put their own list in front.
        openclaw().reply({.arguments = words("cron list")}, {.output = R"({"jobs":[]})"});
        openclaw().reply({.arguments = words("cron runs")}, {.output = ""});
    }
    // Opens the editor on a new card, fills it and saves; the card's id.
    QString saveNewCard(BoardController &board, const QString &title, const QString &columnID = QStringLiteral("backlog"))
    {
        // The editor has to be open first, since the setters fill the draft that saving then turns
        // into a card.
        board.beginCreateKanbanCard(columnID);
        board.setKanbanEditorTitle(title);
        board.saveKanbanTaskEditor();
        // Relies on a new card going to the top of its column: after two saves into the backlog,
        // the first card is the second one saved. The id is empty if saving left no card at all.
        return board.kanbanCards().isEmpty() ? QString() : board.kanbanCards().first().id;
    }
    // Edits the stored card through the editor: it opens on the card's present copy and column,
    // `change` alters the draft, and saving applies it. It does not wait for the Cron command, so
    // two calls in a row overlap, which the refusal of a second change depends on.
    void saveEdited(BoardController &board, const char *id, const std::function<void(BoardController &)> &change)
    {
        board.beginEditKanbanCard(found(board, id), columnOf(board, id));
        change(board);
        board.saveKanbanTaskEditor();
    }
};

// The job id has to be read from either JSON shape, nested under "job" or at the top level,
// although plain text comes before the JSON in both.
TEST_F(KanbanCardActionsState, SavingAnAutomatedCardAddsItsJobAndBindsTheIdPrinted)
{
    const struct
    {
        const char *title;
        QByteArray output;
        const char *jobID;
    } forms[] = {
        {"with a declaration key", "Warning: plugin slow\n{\n  \"created\": true,\n  \"job\": {\n    \"id\": \"job-a\"\n  }\n}\n", "job-a"},
        {"the bare job", "[plugins] ready\n{\"id\":\"job-b\",\"name\":\"x\"}\n", "job-b"},
    };
    std::unique_ptr<AutomationWorld> world = makeWorld();
    for (const auto &form : forms) {
        // Has to be renewed for each form and placed in front; otherwise the second card would be
        // answered with job-a.
        openclaw().replyFirst({.arguments = words("cron add")}, {.output = form.output});
        const QString id = saveNewCard(world->board, QString::fromUtf8(form.title));
        // Read before any waiting: saving sets the status and marks the card as scheduling while
        // the command is still out.
        EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Scheduling automation...")) << form.title;
        EXPECT_TRUE(world->board.kanbanSchedulingCardIDs().contains(id));
        ASSERT_TRUE(boardIdle(*world)) << form.title;
        EXPECT_EQ(found(world->board, id.toUtf8().constData()).cronJobID, QString::fromUtf8(form.jobID)) << form.title;
        EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Automation scheduled. It will run at the configured time."));
    }
    // The id is the prefix and an upper-case UUID without braces: 8 hex digits, a hyphen, then 27
    // characters made of 4-4-4-12 digits and their three hyphens.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^kanban-card-[0-9A-F]{8}-[0-9A-F-]{27}$"))
                    .match(world->board.kanbanCards().first().id)
                    .hasMatch());
    // Each of the two adds carries a declaration key. That key is what lets a job be found again
    // when its id was not read.
    EXPECT_EQ(callsWith(argv({"--declaration-key"})), 2);
    EXPECT_EQ(callsWith(words("cron list --all --json")), 2) << "each success asks the inventory";

    // Exit 0 without an id: nothing rolled back, the inventory is asked to find it.
    openclaw().replyFirst({.arguments = words("cron add")}, {.output = "Job scheduled."});
    const QString unknown = saveNewCard(world->board, QStringLiteral("No id"));
    ASSERT_TRUE(boardIdle(*world));
    // An accepted job may well exist, so switching automation off here would leave it running
    // behind a card that denies it.
    EXPECT_TRUE(found(world->board, unknown.toUtf8().constData()).cronEnabled);
    EXPECT_EQ(world->board.kanbanStatus(),
              QStringLiteral("OpenClaw accepted the automation, but its job id is still unknown. No "
                             "rollback or retry was started; Quillmere is checking the exact declaration "
                             "in Cron Jobs."));
    // Two listings from the loop and one for this card: a missing id leads to a listing just as a
    // success does.
    EXPECT_EQ(callsWith(words("cron list --all --json")), 3);
}

// A rollback touches the schedule alone, and only if the card is still as it was when the command
// was sent. Otherwise it would overwrite what the user did in the meantime.
TEST_F(KanbanCardActionsState, AFailedChangeIsRolledBackOnlyWhileTheCardStillHoldsIt)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    KanbanCard bound = card("c1");
    // The bound id makes the save an edit of job-1 instead of a new job.
    bound.cronJobID = QStringLiteral("job-1");
    world->board.setKanbanColumns(board({{"ready", bound}}));

    // The edit fails with a secret in its answer: the old schedule comes back, the secret never shows,
    // and the text the user wrote stays, as the status says.
    openclaw().replyFirst({.arguments = words("cron edit")},
                          {.output = "bad schedule; OPENROUTER_API_KEY=sk-or-v1-abcdefabcdefabcdefabcdef", .exitCode = 1});
    saveEdited(world->board, "c1", [](BoardController &board) {
        board.setKanbanEditorScheduleValue(QStringLiteral("2h"));
        board.setKanbanEditorPriority(QStringLiteral("High"));
        board.setKanbanEditorTitle(QStringLiteral("Write better notes"));
        board.setKanbanEditorDetail(QStringLiteral("With the figures"));
    });
    ASSERT_TRUE(boardIdle(*world));
    EXPECT_EQ(callsWith(argv({"cron", "edit", "job-1"})), 1);
    EXPECT_EQ(callsWith(argv({"--keep-after-run"})), 1);
    // 1d is the schedule the fixture's card starts with; the 2h typed in the editor is taken back.
    EXPECT_EQ(found(world->board, "c1").reviewSchedule, QStringLiteral("1d"));
    EXPECT_EQ(found(world->board, "c1").priority, QStringLiteral("High")) << "other task changes are kept";
    EXPECT_EQ(found(world->board, "c1").title, QStringLiteral("Write better notes"));
    EXPECT_EQ(found(world->board, "c1").detail, QStringLiteral("With the figures"));
    EXPECT_EQ(found(world->board, "c1").cronJobID, QStringLiteral("job-1"));
    EXPECT_TRUE(world->board.kanbanStatus().startsWith(QLatin1String("Automation scheduling failed: bad schedule;")));
    EXPECT_TRUE(
        world->board.kanbanStatus().endsWith(QLatin1String(" The previous schedule was restored; other task changes were kept.")));
    // The status repeats OpenClaw's answer up to "bad schedule;", so the key after it has to be
    // masked before the text is shown.
    EXPECT_FALSE(world->board.kanbanStatus().contains(QLatin1String("abcdefabcdef")));

    // The card changed again while the command ran: the failure only reports.
    openclaw().replyFirst({.arguments = words("cron edit")}, {.exitCode = 1, .delay = 400ms});
    saveEdited(world->board, "c1", [](BoardController &board) { board.setKanbanEditorScheduleValue(QStringLiteral("3h")); });
    // A second change while one runs is refused and put back at once.
    saveEdited(world->board, "c1", [](BoardController &board) { board.setKanbanEditorScheduleValue(QStringLiteral("4h")); });
    EXPECT_EQ(world->board.kanbanStatus(),
              QStringLiteral("A Cron change is already running for this task. The previous schedule "
                             "was restored; other task changes were kept."));
    // The refusal goes back to what the card held just before that save, which is 3h from the
    // change still running, not the 1d from before both.
    EXPECT_EQ(found(world->board, "c1").reviewSchedule, QStringLiteral("3h"));
    QList<KanbanColumn> columns = world->board.kanbanColumns();
    // Index 1 is the ready column. A new title is enough to make the card differ from the one the
    // running command was started for.
    columns[1].cards[0].title = QStringLiteral("Renamed meanwhile");
    world->board.setKanbanColumns(columns);
    ASSERT_TRUE(boardIdle(*world));
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Automation scheduling failed."));
    // The command failed, yet 3h stays, because the renamed card no longer matches; the status
    // accordingly says nothing about a restored schedule.
    EXPECT_EQ(found(world->board, "c1").reviewSchedule, QStringLiteral("3h"));
    // One edit from the 2h save and one from the 3h save. The refused 4h save sent nothing.
    EXPECT_EQ(callsWith(argv({"cron", "edit", "job-1"})), 2);
}

// After a timeout nobody knows whether OpenClaw made the job. A rollback could hide a live job and
// a retry could make a second one, so the card keeps its automation and the board says that the
// state is unknown.
TEST_F(KanbanCardActionsState, ATimedOutChangeIsNeitherRolledBackNorRepeated)
{
    // Shortens the wait for a change to the 5s named in the status, well below the 20s the answer
    // takes.
    KanbanJobCommands::limits().change = countedTimeOutSeconds;
    openclaw().reply({.arguments = words("cron add")}, {.output = R"({"id":"late"})", .delay = 20s});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    const QString id = saveNewCard(world->board, QStringLiteral("Slow"));
    ASSERT_TRUE(boardIdle(*world));
    EXPECT_EQ(world->board.kanbanStatus(),
              QStringLiteral("Automation change state is unknown. No rollback or retry was started. OpenClaw "
                             "Cron command timed out after 5s. Its remote state is unknown; no retry was "
                             "started. Check Cron Jobs before any manual retry."));
    EXPECT_TRUE(found(world->board, id.toUtf8().constData()).cronEnabled);
    // Automation on without a job id is the mark of an unsettled job. Later saves and deletions of
    // such a card look the job up first.
    EXPECT_TRUE(found(world->board, id.toUtf8().constData()).cronJobID.isEmpty());
    EXPECT_EQ(callsWith(words("cron add")), 1);
    // Listing changes nothing at OpenClaw, so it is allowed here, and it may show the job if it
    // was made after all.
    EXPECT_EQ(callsWith(words("cron list --all --json")), 1);
}

// Checks made before any command is sent: the draft is tidied and saved, but a channel without a
// destination cannot be scheduled.
TEST_F(KanbanCardActionsState, ANewCardThatCannotBeScheduledIsKeptWithAutomationOff)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // An unknown column is not an error; the card lands in the backlog.
    world->board.beginCreateKanbanCard(QStringLiteral("nowhere"));
    world->board.setKanbanEditorTitle(QStringLiteral("  Ping the team  "));
    // A blank schedule falls back to 1d instead of being sent as it stands.
    world->board.setKanbanEditorScheduleValue(QStringLiteral("  "));
    world->board.setKanbanEditorDeliveryMode(QStringLiteral("channel"));
    world->board.setKanbanEditorDeliveryChannel(QStringLiteral("telegram"));
    world->board.saveKanbanTaskEditor();
    ASSERT_EQ(world->board.kanbanCards().size(), 1);
    const KanbanCard saved = world->board.kanbanCards().first();
    EXPECT_EQ(columnOf(world->board, saved.id.toUtf8().constData()), QStringLiteral("backlog"));
    EXPECT_EQ(saved.title, QStringLiteral("Ping the team"));
    EXPECT_EQ(saved.reviewSchedule, QStringLiteral("1d"));
    // A new card has no earlier schedule to go back to, so its automation is switched off. Left
    // on, it would promise a job that was never asked for.
    EXPECT_FALSE(saved.cronEnabled);
    EXPECT_EQ(world->board.kanbanStatus(),
              QStringLiteral("Automation needs a destination for the selected channel. The previous "
                             "schedule was restored; other task changes were kept."));
    // The editor closes even though scheduling failed, because the card itself was saved.
    EXPECT_FALSE(world->board.showKanbanTaskEditor());
    EXPECT_TRUE(calls().isEmpty());
}

// The job id is dropped only once the job is known to be gone. OpenClaw's answer that it does not
// know the job counts as such, in spite of exit code 1; any other failure keeps the link, so that
// the job can still be reached.
TEST_F(KanbanCardActionsState, SwitchingAutomationOffRemovesTheJob)
{
    const struct
    {
        const char *title;
        FakeReply reply;
        const char *jobID;
        const char *status;
    } cases[] = {
        {"removed", {.output = R"({"ok":true})"}, "", "Automation disabled."},
        {"already gone", {.output = "Error: unknown cron job job-1", .exitCode = 1}, "", "Automation disabled."},
        {"refused", {.output = "Gateway not reachable", .exitCode = 1}, "job-1",
         "Automation could not be disabled; the linked job id was preserved. Gateway not reachable The previous schedule was "
         "restored; other task changes were kept."},
    };
    std::unique_ptr<AutomationWorld> world = makeWorld();
    for (const auto &row : cases) {
        KanbanCard bound = card("c1");
        bound.cronJobID = QStringLiteral("job-1");
        // Every row starts again from a bound card, since the row before may have cleared the id
        // and switched automation off.
        world->board.setKanbanColumns(board({{"ready", bound}}));
        openclaw().replyFirst({.arguments = words("cron rm")}, row.reply);
        saveEdited(world->board, "c1", [](BoardController &board) { board.setKanbanEditorCronEnabled(false); });
        ASSERT_TRUE(boardIdle(*world)) << row.title;
        EXPECT_EQ(found(world->board, "c1").cronJobID, QString::fromUtf8(row.jobID)) << row.title;
        EXPECT_EQ(world->board.kanbanStatus(), QString::fromUtf8(row.status)) << row.title;
    }
    // Depends on "refused" being the last row: the card left by the loop is the one whose removal
    // failed.
    EXPECT_TRUE(found(world->board, "c1").cronEnabled) << "a failed removal switches automation back on";
    // One removal for each of the three rows; the refused one is not tried again.
    EXPECT_EQ(callsWith(argv({"cron", "rm", "job-1", "--json"})), 3);
}

// A card without a job fills the creation form from its own fields, while a bound card opens its
// job as the Cron list holds it. The job must therefore be listed before it can be edited.
TEST_F(KanbanCardActionsState, OpeningACardsJobFillsTheJobForm)
{
    std::unique_ptr<AutomationWorld> world = makeWorld();
    KanbanCard unbound = card("c1", "Digest");
    unbound.detail = QStringLiteral("  Summarise the inbox ");
    unbound.scheduleKind = QStringLiteral("at");
    unbound.reviewSchedule = QStringLiteral("2031-05-01T09:00:00Z");
    unbound.deliveryMode = QStringLiteral("channel");
    unbound.deliveryChannel = QStringLiteral("telegram");
    unbound.deliveryTo = QStringLiteral("42");
    world->board.openCronJobForKanbanCard(unbound);
    EXPECT_TRUE(world->cron.showCronJobCreator());
    EXPECT_EQ(world->cron.cronCreateName(), QStringLiteral("Digest"));
    EXPECT_EQ(world->cron.cronCreateScheduleKind(), QStringLiteral("at"));
    // The time is read as UTC because of its Z, so the form's date does not depend on the
    // machine's time zone. The original text is kept beside it as the schedule value.
    EXPECT_EQ(world->cron.cronCreateAtDate(), QDateTime(QDate(2031, 5, 1), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(world->cron.cronCreateScheduleValue(), QStringLiteral("2031-05-01T09:00:00Z"));
    // The message is the title, an empty line, then the detail with its outer spaces untouched.
    EXPECT_EQ(world->cron.cronCreateMessage(), QStringLiteral("Digest\n\n  Summarise the inbox "));
    EXPECT_EQ(world->cron.cronCreateDeliveryMode(), QStringLiteral("channel"));
    EXPECT_EQ(world->cron.cronCreateDeliveryTo(), QStringLiteral("42"));
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Cron form prepared. Click Create Job to schedule it."));
    unbound.cronEnabled = false;
    world->board.prepareCronFromKanbanCard(unbound);
    // With automation off the delivery is left out, although the card still holds telegram and 42.
    // The form was filled from the same card just before, so this also shows that the old values
    // are cleared.
    EXPECT_EQ(world->cron.cronCreateDeliveryMode(), QStringLiteral("none"));
    EXPECT_EQ(world->cron.cronCreateDeliveryTo(), QString());

    // A bound job not in the list: the inventory is asked.
    world->cron.setShowCronJobCreator(false);
    KanbanCard bound = unbound;
    bound.cronJobID = QStringLiteral("job-9");
    world->board.openCronJobForKanbanCard(bound);
    // The board cannot edit a job it has not listed, so it starts a refresh, leaves the form
    // closed and asks for another click.
    EXPECT_EQ(world->board.kanbanStatus(),
              QStringLiteral("Refreshing Cron Jobs. Click Edit Cron again when the job appears."));
    EXPECT_FALSE(world->cron.showCronJobCreator());
    openclaw().replyFirst({.arguments = words("cron list")}, {.output = R"({"jobs":[{"id":"job-9","name":"Listed name"}]})"});
    // The refresh started by the click may have run before the new answer was in place. It is left
    // to finish, and a second one is then certain to read job-9.
    ASSERT_TRUE(idle(world->cron));
    world->cron.refreshCronJobs(true);
    ASSERT_TRUE(idle(world->cron));
    world->board.openCronJobForKanbanCard(bound);
    EXPECT_TRUE(world->cron.showCronJobCreator());
    EXPECT_EQ(world->cron.cronEditingJobID(), QStringLiteral("job-9"));
    // The name comes from the listed job, not from the card, whose title is "Digest".
    EXPECT_EQ(world->cron.cronCreateName(), QStringLiteral("Listed name"));
}

// A move changes the column, the position and the time of the card, but not its job id or its
// automation, and it calls no command.
TEST_F(KanbanCardActionsState, MovesAreBookkeepingOnly)
{
    const struct
    {
        const char *from;
        const char *action; // "left", "right", "start", "approve", "back"
        const char *to;
        const char *status;
    } moves[] = {
        {"backlog", "left", "backlog", "Ready"},
        {"done", "right", "done", "Ready"},
        {"review", "right", "done", "Moved to Done manually. Quillmere did not infer or verify task completion from the board move."},
        {"backlog", "right", "ready", "Moved to Ready. It is not running."},
        {"ready", "right", "doing",
         "Moved to In Progress. This board move does not itself start an OpenClaw run; use Run Now or a verified Cron schedule."},
        {"ready", "start", "doing", "Task moved to In Progress. Work starts now."},
        {"doing", "start", "doing", "Task is already in progress."},
        {"review", "approve", "done", "Task approved and moved to Done."},
        {"review", "back", "doing", "Task sent back to In Progress."},
    };
    for (const auto &move : moves) {
        // A new world for each row keeps the status of one move from passing for the result of the
        // next.
        std::unique_ptr<AutomationWorld> world = makeWorld();
        KanbanCard moved = card("m");
        moved.cronJobID = QStringLiteral("job-1");
        // The moved card starts behind "other" and its target already holds "top". Position 0
        // afterwards can therefore come only from being put in front: from review to done, "top"
        // slips from 0 to 1.
        world->board.setKanbanColumns(board({{move.from, card("other")}, {move.to, card("top")}, {move.from, moved}}));
        const QString id = QStringLiteral("m");
        const QString action = QString::fromUtf8(move.action);
        if (action == QLatin1String("left"))
            world->board.moveKanbanCard(id, -1);
        else if (action == QLatin1String("right"))
            world->board.moveKanbanCard(id, 1);
        else if (action == QLatin1String("start"))
            world->board.startKanbanCard(id);
        else
            world->board.moveKanbanCardToColumn(id, QString::fromUtf8(action == QLatin1String("approve") ? "done" : "doing"),
                                                   QString::fromUtf8(move.status));
        EXPECT_EQ(columnOf(world->board, "m"), QString::fromUtf8(move.to)) << move.from << " " << move.action;
        EXPECT_EQ(world->board.kanbanStatus(), QString::fromUtf8(move.status)) << move.from << " " << move.action;
        const KanbanCard after = found(world->board, "m");
        EXPECT_EQ(after.cronJobID, QStringLiteral("job-1"));
        EXPECT_TRUE(after.cronEnabled);
        // Rows that stay in their column are left out, since a card that did not move keeps its
        // place behind the others.
        if (QLatin1String(move.from) != QLatin1String(move.to)) {
            const auto location = world->board.kanbanCardLocation(id);
            EXPECT_EQ(location->card, 0) << "a moved card goes to the top";
            EXPECT_GT(after.updatedAt.seconds, 1000);
        }
    }
    EXPECT_TRUE(calls().isEmpty());
}

// Follows a run through its two states: in progress with a running receipt as soon as it is asked
// for, then in review with the receipt completed once the agent has answered.
TEST_F(KanbanCardActionsState, RunNowSendsTheCardToItsAgentWithAReceipt)
{
    // The delay holds the run open long enough for the checks made before boardIdle to see it
    // running.
    openclaw().reply({.arguments = words("agent")}, {.output = "Done: wrote the notes.\n", .delay = 300ms});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    KanbanCard task = card("t", "Write notes");
    task.agentID = QStringLiteral("writer");
    task.deliveryMode = QStringLiteral("channel");
    task.deliveryChannel = QStringLiteral("telegram");
    // The spaces are there to be trimmed; the command below gets "work".
    task.deliveryAccount = QStringLiteral(" work ");
    world->board.setKanbanColumns(board({{"doing", card("first")}, {"backlog", task}}));

    world->board.runKanbanCardNow(QStringLiteral("t"));
    EXPECT_EQ(columnOf(world->board, "t"), QStringLiteral("doing"));
    // Index 2 is the doing column. The card goes there straight from the backlog and is placed
    // above "first".
    EXPECT_EQ(world->board.kanbanColumns().at(2).cards.first().id, QStringLiteral("t"));
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Running Write notes with writer..."));
    // The receipt exists before the answer does, so a run whose outcome stays unknown still leaves
    // a trace.
    ASSERT_EQ(world->cron.automationReceipts().size(), 1);
    const AutomationReceipt started = world->cron.automationReceipts().first();
    EXPECT_EQ(started.status, AutomationReceipt::Status::running);
    EXPECT_EQ(started.source, AutomationReceipt::Source::kanban);
    EXPECT_EQ(started.destination, QStringLiteral("telegram"));
    ASSERT_TRUE(boardIdle(*world));

    EXPECT_EQ(columnOf(world->board, "t"), QStringLiteral("review"));
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Run finished. Review the result."));
    EXPECT_EQ(world->cron.automationReceipts().first().status, AutomationReceipt::Status::succeeded);
    // The summary is the agent's output without its final line break.
    EXPECT_EQ(world->cron.automationReceipts().first().summary, QStringLiteral("Done: wrote the notes."));
    // The message is the title alone, as the card has no detail to add.
    EXPECT_EQ(callsWith(argv({"--no-color", "agent", "--agent", "writer", "--message", "Write notes", "--timeout", "600",
                              "--deliver", "--reply-channel", "telegram", "--reply-account", "work"})),
              1);
    // A run needs no destination, unlike a scheduled job: with none on the card the option is left
    // out instead of being sent empty.
    EXPECT_EQ(callsWith(argv({"--reply-to"})), 0);

    // A blank card is refused without a receipt.
    world->board.setKanbanColumns(board({{"ready", card("blank", " \n ")}}));
    world->board.runKanbanCardNow(QStringLiteral("blank"));
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Add task details before running this card."));
    EXPECT_EQ(world->cron.automationReceipts().size(), 1);
    EXPECT_EQ(columnOf(world->board, "blank"), QStringLiteral("ready"));
}

// Only a successful run moves the card to review. After a failure or a timeout it stays in
// progress, and the receipt tells the two apart as failed and unknown.
TEST_F(KanbanCardActionsState, RunsThatFailOrOutliveTheirLimitLeaveTheCardInProgress)
{
    // Kept so that the rows with a prompt answer run under the normal limit, whatever row came
    // before.
    const int answerLimit = KanbanJobCommands::limits().run;
    const struct
    {
        const char *title;
        FakeReply reply;
        AutomationReceipt::Status status;
        const char *shown;
    } cases[] = {
        {"failed", {.output = "model error token=abcdefabcdefabcdef1234", .exitCode = 1}, AutomationReceipt::Status::failed, "Run failed: model error"},
        {"failed quietly", {.exitCode = 2}, AutomationReceipt::Status::failed, "Run failed."},
        {"too slow", {.output = "late", .delay = 3s}, AutomationReceipt::Status::unknown,
         "Run outcome is unknown. The card remains In Progress; check the OpenClaw session before retrying."},
    };
    std::unique_ptr<AutomationWorld> world = makeWorld();
    for (const auto &row : cases) {
        // Only the "too slow" row has a delay: 1s of waiting against an answer after 3s.
        KanbanJobCommands::limits().run = row.reply.delay > 0s ? 1 : answerLimit;
        world->board.setKanbanColumns(board({{"ready", card("t")}}));
        openclaw().replyFirst({.arguments = words("agent")}, row.reply);
        world->board.runKanbanCardNow(QStringLiteral("t"));
        ASSERT_TRUE(boardIdle(*world)) << row.title;
        EXPECT_EQ(columnOf(world->board, "t"), QStringLiteral("doing")) << row.title;
        // Compares the beginning only, because the first row's status goes on with the masked rest
        // of the answer.
        EXPECT_TRUE(world->board.kanbanStatus().startsWith(QString::fromUtf8(row.shown))) << row.title;
        EXPECT_FALSE(world->board.kanbanStatus().contains(QLatin1String("abcdefabcdef"))) << row.title;
        // New receipts go to the front, so the first one belongs to this row.
        EXPECT_EQ(world->cron.automationReceipts().first().status, row.status) << row.title;
    }
    // The last row's receipt: the 1s in its text is the limit set for that row.
    EXPECT_EQ(world->cron.automationReceipts().first().summary,
              QStringLiteral("Quillmere stopped waiting after 1s. The OpenClaw automation may still be running; no retry was "
                             "started. Check the session and Gateway before retrying."));
}

// The receipts are kept newest first and capped at 100, so a new one pushes out the one at the
// end.
TEST_F(KanbanCardActionsState, TheHundredAndFirstReceiptPushesOutTheOldest)
{
    openclaw().reply({.arguments = words("agent")}, {.output = "ok"});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    QList<AutomationReceipt> receipts;
    // Fills the list exactly to the cap, from "old 0" at the front to "old 99" at the end.
    for (int index = 0; index < 100; ++index) {
        AutomationReceipt old;
        old.id = QUuid::createUuid();
        old.title = QStringLiteral("old %1").arg(index);
        old.status = AutomationReceipt::Status::succeeded;
        receipts.append(old);
    }
    world->cron.setAutomationReceipts(receipts);
    world->board.setKanbanColumns(board({{"ready", card("t")}}));
    world->board.runKanbanCardNow(QStringLiteral("t"));
    ASSERT_TRUE(boardIdle(*world));
    ASSERT_EQ(world->cron.automationReceipts().size(), 100);
    EXPECT_EQ(world->cron.automationReceipts().first().sourceID, QStringLiteral("t"));
    // The run's receipt makes 101, "old 99" drops off the end, and "old 98" becomes the last.
    EXPECT_EQ(world->cron.automationReceipts().last().title, QStringLiteral("old 98"));
}

// The card is the only link to its job, so it is deleted only after the job is known to be gone.
// On a refusal or a timeout it is kept; otherwise the job would go on running with nothing on the
// board to show for it.
TEST_F(KanbanCardActionsState, DeletingACardRemovesItsJobFirst)
{
    const int answerLimit = KanbanJobCommands::limits().change;
    const struct
    {
        const char *title;
        FakeReply reply;
        bool kept;
        const char *status;
    } cases[] = {
        {"removed", {.output = R"({"ok":true,"removed":true})"}, false, "Cron job and task removed."},
        {"gone already", {.output = "Automation not found: job-1. Run cron list.", .exitCode = 1}, false, "Cron job and task removed."},
        {"any case", {.output = "CRON JOB NOT FOUND", .exitCode = 1}, false, "Cron job and task removed."},
        {"refused", {.output = "Gateway not reachable", .exitCode = 1}, true,
         "Cron removal failed; the card was preserved. Gateway not reachable"},
        {"refused quietly", {.exitCode = 1}, true, "Cron removal failed; the card was preserved."},
        {"too slow", {.delay = 20s}, true,
         "Cron removal state is unknown; the card was preserved and no retry was started. OpenClaw Cron command timed out after "
         "5s. Its remote state is unknown; no retry was started. Check Cron Jobs before any manual retry."},
    };
    std::unique_ptr<AutomationWorld> world = makeWorld();
    for (const auto &row : cases) {
        KanbanCard bound = card("c1");
        bound.cronJobID = QStringLiteral("job-1");
        // Automation is off, yet the job is still removed: a bound id is enough to require it.
        bound.cronEnabled = false;
        // Only the delayed row gets the short limit; the others go back to the normal one.
        KanbanJobCommands::limits().change = row.reply.delay > 0s ? countedTimeOutSeconds : answerLimit;
        world->board.setKanbanColumns(board({{"review", bound}}));
        openclaw().replyFirst({.arguments = words("cron rm")}, row.reply);
        world->board.deleteKanbanCard(QStringLiteral("c1"));
        EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Removing the linked Cron job before deleting the card..."));
        // Asked again while the removal is still running, the board refuses, and no second command
        // goes out.
        world->board.deleteKanbanCard(QStringLiteral("c1"));
        EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("A Cron change is already running for this task.")) << row.title;
        ASSERT_TRUE(boardIdle(*world)) << row.title;
        EXPECT_EQ(world->board.kanbanCardLocation(QStringLiteral("c1")).has_value(), row.kept) << row.title;
        EXPECT_EQ(world->board.kanbanStatus(), QString::fromUtf8(row.status)) << row.title;
    }
    // One removal for each of the six rows, which also shows that the repeated requests sent none.
    EXPECT_EQ(callsWith(argv({"cron", "rm", "job-1", "--json"})), 6);

    KanbanCard plain = card("plain");
    // With no job id and automation off there is no job to look for, so the card goes at once,
    // without the lookup that an enabled card without an id gets.
    plain.cronEnabled = false;
    world->board.setKanbanColumns(board({{"done", plain}}));
    world->board.deleteKanbanCard(QStringLiteral("plain"));
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Task removed."));
    EXPECT_TRUE(world->board.kanbanCards().isEmpty());
    EXPECT_EQ(callsWith(words("cron rm")), 6);
}

// An enabled card without an id may still have a job. Before it is saved or deleted the board
// lists the jobs and picks the one carrying this card's marks, then acts on that id.
TEST_F(KanbanCardActionsState, AJobWhoseIdWasNeverReadIsFoundBeforeTheCardIsSavedOrDeleted)
{
    // OpenClaw accepted the card's job earlier without printing its id: the card holds none.
    openclaw().replyFirst({.arguments = words("cron list")},
                          {.output = R"({"jobs":[{"id":"job-7","name":"Write notes","description":"Managed by Quillmere card c1",
                                         "declarationKey":"quillmere-kanban-c1"},{"id":"job-8","description":"Managed by Quillmere card c2"}],
                                         "total":2,"hasMore":false})"});
    openclaw().reply({.arguments = words("cron edit")}, {.output = R"({"id":"job-7"})"});
    openclaw().reply({.arguments = words("cron rm")}, {.output = R"({"ok":true,"removed":true})"});
    std::unique_ptr<AutomationWorld> world = makeWorld();

    // Saving it again rewrites that job; no second one is added.
    world->board.setKanbanColumns(board({{"ready", card("c1")}}));
    saveEdited(world->board, "c1", [](BoardController &board) { board.setKanbanEditorScheduleValue(QStringLiteral("2h")); });
    ASSERT_TRUE(boardIdle(*world));
    EXPECT_EQ(callsWith(words("cron add")), 0);
    EXPECT_EQ(callsWith(argv({"cron", "edit", "job-7"})), 1);
    // The id found by the lookup is now stored on the card, so later changes need no search.
    EXPECT_EQ(found(world->board, "c1").cronJobID, QStringLiteral("job-7"));
    EXPECT_EQ(found(world->board, "c1").reviewSchedule, QStringLiteral("2h"));
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Automation scheduled. It will run at the configured time."));

    // Deleting it removes that job before the card.
    world->board.setKanbanColumns(board({{"ready", card("c1")}}));
    world->board.deleteKanbanCard(QStringLiteral("c1"));
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Looking for the task's Cron job before deleting the card..."));
    ASSERT_TRUE(boardIdle(*world));
    EXPECT_EQ(callsWith(argv({"cron", "rm", "job-7"})), 1);
    EXPECT_FALSE(world->board.kanbanCardLocation(QStringLiteral("c1")).has_value());
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Cron job and task removed."));

    // Switching its automation off removes it too.
    world->board.setKanbanColumns(board({{"ready", card("c1")}}));
    saveEdited(world->board, "c1", [](BoardController &board) { board.setKanbanEditorCronEnabled(false); });
    ASSERT_TRUE(boardIdle(*world));
    // The second removal of job-7 in this test; the first came from the deletion above.
    EXPECT_EQ(callsWith(argv({"cron", "rm", "job-7"})), 2);
    EXPECT_FALSE(found(world->board, "c1").cronEnabled);
    EXPECT_TRUE(found(world->board, "c1").cronJobID.isEmpty());
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Automation disabled."));

    // A card that OpenClaw holds no job for is deleted or scheduled as before.
    world->board.setKanbanColumns(board({{"ready", card("c3")}, {"ready", card("c4")}}));
    world->board.deleteKanbanCard(QStringLiteral("c3"));
    ASSERT_TRUE(boardIdle(*world));
    EXPECT_EQ(world->board.kanbanStatus(), QStringLiteral("Task removed."));
    EXPECT_FALSE(world->board.kanbanCardLocation(QStringLiteral("c3")).has_value());
    openclaw().reply({.arguments = words("cron add")}, {.output = R"({"id":"job-9"})"});
    saveEdited(world->board, "c4", [](BoardController &board) { board.setKanbanEditorScheduleValue(QStringLiteral("2h")); });
    ASSERT_TRUE(boardIdle(*world));
    EXPECT_EQ(callsWith(words("cron add")), 1);
    EXPECT_EQ(found(world->board, "c4").cronJobID, QStringLiteral("job-9"));
    // Still the two removals of job-7: deleting c3 sent none.
    EXPECT_EQ(callsWith(words("cron rm")), 2);
}

// Without a clear answer from the lookup, an add could duplicate a job and an edit could hit the
// wrong one. Saving therefore sends no change and restores the schedule, while the reason is
// passed on to the user.
TEST_F(KanbanCardActionsState, AJobThatCannotBeLookedUpIsNeverDuplicatedAndTheBoardSaysSo)
{
    const struct
    {
        const char *title;
        FakeReply list;
        const char *reason;
    } cases[] = {
        {"list refused", {.output = "gateway closed", .exitCode = 1}, "OpenClaw could not list its Cron jobs: gateway closed"},
        {"two jobs", {.output = R"({"jobs":[{"id":"a","description":"Managed by Quillmere card c1"},
                                            {"id":"b","declarationKey":"quillmere-kanban-c1"}]})"},
         "2 Cron jobs are marked as this task's; none was changed."},
        {"partial list", {.output = R"({"jobs":[{"id":"x"}],"total":3,"hasMore":true})"}, "OpenClaw listed only 1 of 3 Cron jobs."},
        {"no list", {.output = "Gateway starting..."}, "OpenClaw's list of Cron jobs could not be read."},
    };
    std::unique_ptr<AutomationWorld> world = makeWorld();
    for (const auto &row : cases) {
        openclaw().replyFirst({.arguments = words("cron list")}, row.list);
        world->board.setKanbanColumns(board({{"ready", card("c1")}}));
        saveEdited(world->board, "c1", [](BoardController &board) {
            board.setKanbanEditorTitle(QStringLiteral("Write better notes"));
            board.setKanbanEditorScheduleValue(QStringLiteral("2h"));
        });
        ASSERT_TRUE(boardIdle(*world)) << row.title;
        const KanbanCard kept = found(world->board, "c1");
        EXPECT_EQ(kept.title, QStringLiteral("Write better notes")) << row.title;
        EXPECT_EQ(kept.reviewSchedule, QStringLiteral("1d")) << row.title;
        // The card stays enabled without an id, so the next save or deletion looks the job up
        // again.
        EXPECT_TRUE(kept.cronEnabled && kept.cronJobID.isEmpty()) << row.title;
        EXPECT_EQ(world->board.kanbanStatus(),
                  QStringLiteral("Automation scheduling failed: this task's Cron job id was never read and "
                                 "the job could not be looked up, so nothing was sent. ")
                      + QString::fromUtf8(row.reason)
                      + QStringLiteral(" The previous schedule was restored; other task changes were kept."))
            << row.title;

        // Deleting goes ahead as asked, and names the job that may be left.
        world->board.deleteKanbanCard(QStringLiteral("c1"));
        ASSERT_TRUE(boardIdle(*world)) << row.title;
        EXPECT_FALSE(world->board.kanbanCardLocation(QStringLiteral("c1")).has_value()) << row.title;
        // The status quotes the description that marks the job, since after the deletion no card
        // is left to lead the user to it.
        EXPECT_EQ(world->board.kanbanStatus(),
                  QStringLiteral("Task removed, but its Cron job could not be looked up and may still be "
                                 "scheduled: look in Cron Jobs for \"Managed by Quillmere card c1\". ")
                      + QString::fromUtf8(row.reason))
            << row.title;
    }
    // Summed over all rows, both the saves and the deletions: nothing at OpenClaw was changed.
    EXPECT_EQ(callsWith(words("cron add")) + callsWith(words("cron edit")) + callsWith(words("cron rm")), 0);
}

// Both launches are the whole application's: its start-up reading picks the board of no profile
// and says so.
TEST_F(KanbanCardActionsState, CardsMadeWithoutOneProfileAreThereAtTheNextLaunch)
{
    // This is not accepted as a profile name, so both launches come up with no profile selected.
    environment.set(QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("bad name!"));
    const QString noProfile = QStringLiteral("Select one OpenClaw profile to load its Quillmere Board. Until then, tasks are "
                                             "stored on a board of their own, shown whenever no single profile is selected.");
    {
        // The inner block ends the first launch before the second begins, so the card can reach
        // the second only through what was stored.
        std::unique_ptr<InstallerViewModel> state = makeState();
        EXPECT_EQ(state->board()->kanbanStatus(), noProfile);
        state->board()->beginCreateKanbanCard(QStringLiteral("ready"));
        state->board()->setKanbanEditorTitle(QStringLiteral("Made without a profile"));
        // With automation off, saving the card needs no Cron job.
        state->board()->setKanbanEditorCronEnabled(false);
        state->board()->saveKanbanTaskEditor();
        ASSERT_TRUE(boardIdle(*state->board(), *state->cron()));
    }
    std::unique_ptr<InstallerViewModel> state = makeState();
    ASSERT_EQ(state->board()->kanbanCards().size(), 1);
    EXPECT_EQ(state->board()->kanbanCards().first().title, QStringLiteral("Made without a profile"));
    // Index 1 is the ready column: the card comes back where it was made, not just somewhere on
    // the board.
    EXPECT_EQ(state->board()->kanbanColumns().at(1).cards.size(), 1);
    EXPECT_EQ(state->board()->kanbanStatus(), noProfile);
}
