// The job inventory's board steps: cards whose job id was lost are bound again from a complete
// list only, and one-shot jobs that vanished after their time are retired in place.
#include "KanbanFixture.h"

namespace {

// Builds what `cron list` prints. The rows are joined by commas and the envelope adds members
// after the array: rows a and b with `,"total":6` end as {"jobs":[a,b],"total":6}. No rows give an
// empty array.
QByteArray kanbanListedJobs(std::initializer_list<const char *> rows, const char *envelope = "")
{
    // The log line ahead of the JSON is deliberate: the reader has to find where the object starts
    // instead of parsing the output from its first byte.
    QByteArray json = "[plugins] memory-core ready\n{\"jobs\":[";
    bool first = true;
    for (const char *row : rows) {
        json += (first ? "" : ",") + QByteArray(row);
        first = false;
    }
    return json + "]" + envelope + "}";
}

} // namespace

class KanbanInventoryState : public KanbanFixture
{
protected:
    // The run history answers with nothing, so what happens to a card in these tests rests on the
    // job list alone.
    KanbanInventoryState() { openclaw().reply({.arguments = words("cron runs")}, {.output = ""}); }
};

TEST_F(KanbanInventoryState, OnlyACompleteListBindsAutomatedCardsWithoutAJob)
{
    // Four cards for four cases: "lost" is found by a job's description, "second" by its
    // declaration key, "off" has a matching job but no automation, and "bound" already holds an
    // id.
    KanbanCard lost = card("lost");
    KanbanCard second = card("second");
    KanbanCard off = card("off");
    off.cronEnabled = false;
    KanbanCard bound = card("bound");
    bound.cronJobID = QStringLiteral("job-kept");
    std::unique_ptr<AutomationWorld> world = makeWorld();
    world->board.setKanbanColumns(board({{"backlog", lost}, {"review", second}, {"ready", off}, {"done", bound}}));
    // A job names its card either at the end of the description or as the tail of the declaration
    // key. job-other names the card "bound", which must still keep job-kept.
    const QByteArray jobs[] = {
        R"({"id":"job-lost","description":"Managed by Quillmere card lost"})",
        R"({"id":"job-second","declarationKey":"quillmere-kanban-second"})",
        R"({"id":"job-off","description":"Managed by Quillmere card off"})",
        R"({"id":"job-other","description":"Managed by Quillmere card bound"})",
        R"({"id":"job-kept"})",
    };

    // Partial: every binding stays as it was.
    openclaw().replyFirst({.arguments = words("cron list")},
                          {.output = kanbanListedJobs({jobs[0].constData(), jobs[1].constData()}, R"(,"total":6)")});
    // Two rows against a total of 6 make the list partial. Both rows match cards, so only that
    // total holds the binding back.
    world->cron.refreshCronJobs(true);
    ASSERT_TRUE(idle(world->cron));
    EXPECT_EQ(world->board.kanbanStatus(),
              QStringLiteral("Cron inventory is partial (2 of 6). Quillmere kept every card binding "
                             "until a complete inventory is available."));
    // job-lost was in the partial list and named this card, yet the id stays empty.
    EXPECT_TRUE(found(world->board, "lost").cronJobID.isEmpty());

    // All five jobs and no total: a list that claims no more than it shows counts as complete.
    openclaw().replyFirst({.arguments = words("cron list")},
                          {.output = kanbanListedJobs({jobs[0].constData(), jobs[1].constData(), jobs[2].constData(),
                                                 jobs[3].constData(), jobs[4].constData()})});
    world->cron.refreshCronJobs(true);
    ASSERT_TRUE(idle(world->cron));
    EXPECT_EQ(found(world->board, "lost").cronJobID, QStringLiteral("job-lost"));
    // A new binding is a change to the card, so its stamp moves on from the seeded 1000.
    EXPECT_GT(found(world->board, "lost").updatedAt.seconds, 1000);
    EXPECT_EQ(found(world->board, "second").cronJobID, QStringLiteral("job-second"));
    EXPECT_TRUE(found(world->board, "off").cronJobID.isEmpty()) << "automation off is never bound";
    EXPECT_EQ(found(world->board, "bound").cronJobID, QStringLiteral("job-kept"));
    // A card the recovery passes over keeps its old stamp, which shows that the step does not
    // rewrite the whole board.
    EXPECT_EQ(found(world->board, "off").updatedAt.seconds, 1000);
    // The count covers new bindings only: "lost" and "second" make 2, while "bound" had its job
    // before and "off" was skipped.
    EXPECT_EQ(world->board.kanbanStatus(),
              QStringLiteral("Recovered 2 exact Kanban Cron bindings from the complete OpenClaw inventory."));

    // One card: no plural. The binding is stored with the board.
    KanbanCard third = card("third");
    // This replaces the whole board, so the cards bound above are gone and the next count starts
    // from a single candidate.
    world->board.setKanbanColumns(board({{"doing", third}}));
    openclaw().replyFirst({.arguments = words("cron list")},
                          {.output = kanbanListedJobs({R"({"id":"job-third","description":"Managed by Quillmere card third"})"})});
    // Called with false this time: the recovery and its status do not depend on that argument.
    world->cron.refreshCronJobs(false);
    ASSERT_TRUE(idle(world->cron));
    EXPECT_EQ(world->board.kanbanStatus(),
              QStringLiteral("Recovered 1 exact Kanban Cron binding from the complete OpenClaw inventory."));
    // The whole application's start-up reads the board back.
    std::unique_ptr<InstallerViewModel> reopened = makeState();
    EXPECT_EQ(found(*reopened->board(), "third").cronJobID, QStringLiteral("job-third"));
}

TEST_F(KanbanInventoryState, VanishedOneShotJobsPastTheirTimeAreRetiredInPlace)
{
    // Makes a card with a one-shot time and a job id. Automation stays as card() leaves it, so a
    // retired card can be told by its switched-off flag.
    const auto oneShot = [](const char *id, const char *title, const char *when, const char *jobID) {
        KanbanCard made = card(id, title);
        made.scheduleKind = QStringLiteral("at");
        made.reviewSchedule = QString::fromUtf8(when);
        made.cronJobID = QString::fromUtf8(jobID);
        return made;
    };
    std::unique_ptr<AutomationWorld> world = makeWorld();
    // Only "past" meets both conditions, being unlisted and past its time. "future" is unlisted
    // but not yet due, "odd" has a time that cannot be read and so cannot be judged past, and
    // "listed" is overdue but still in the list.
    world->board.setKanbanColumns(board({{"doing", oneShot("past", "Send report", "2020-01-01T09:00:00Z", "job-past")},
                                            {"ready", oneShot("future", "Later", "2999-01-01T09:00:00Z", "job-future")},
                                            {"ready", oneShot("odd", "Odd", "tomorrow-ish", "job-odd")},
                                            {"ready", oneShot("listed", "Listed", "2020-01-01T09:00:00Z", "job-listed")}}));
    openclaw().replyFirst({.arguments = words("cron list")}, {.output = kanbanListedJobs({R"({"id":"job-listed"})"})});
    world->cron.refreshCronJobs(true);
    ASSERT_TRUE(idle(world->cron));

    // Retiring clears the job id and turns automation off. The column is left alone because a
    // vanished job does not prove that the work was done.
    const KanbanCard past = found(world->board, "past");
    EXPECT_EQ(columnOf(world->board, "past"), QStringLiteral("doing")) << "never moved";
    EXPECT_TRUE(past.cronJobID.isEmpty());
    EXPECT_FALSE(past.cronEnabled);
    // With a single retired card the message gives its title; with several, as further down, it
    // gives their number.
    EXPECT_EQ(world->board.kanbanStatus(),
              QStringLiteral("The Cron job for Send report is no longer listed. No Quillmere execution "
                             "receipt proves completion; check OpenClaw Cron run history before "
                             "marking the card Done."));
    for (const char *kept : {"future", "odd", "listed"})
        EXPECT_FALSE(found(world->board, kept).cronJobID.isEmpty()) << kept;

    // The second card sits in "done" and its time carries an offset, so neither the column nor the
    // form of the timestamp keeps a card from being retired.
    world->board.setKanbanColumns(board({{"ready", oneShot("a", "A", "2020-01-01T09:00:00Z", "job-a")},
                                            {"done", oneShot("b", "B", "2021-01-01T09:00:00+02:00", "job-b")}}));
    // Called directly with an empty list and the present time: no job is listed and both times are
    // years past, so both cards are retired without a command being run.
    world->board.reconcileKanbanCompletedAutomations({}, platform::ReferenceDate::now());
    EXPECT_EQ(world->board.kanbanStatus(),
              QStringLiteral("2 one-shot Cron jobs are no longer listed. No Quillmere execution receipt "
                             "proves completion; check OpenClaw Cron run history before marking cards Done."));
    // Neither card holds a job id any more, so there is nothing scheduled left to watch.
    EXPECT_FALSE(world->board.hasScheduledKanbanAutomation());
}

TEST_F(KanbanInventoryState, TheTickRefreshesOnlyTheBoardWithABoundCardWhileNoRefreshRuns)
{
    // The delay keeps the first refresh out long enough for the last tick to meet it still
    // running.
    openclaw().reply({.arguments = words("cron list")}, {.output = kanbanListedJobs({}), .delay = std::chrono::milliseconds(300)});
    std::unique_ptr<AutomationWorld> world = makeWorld();
    KanbanCard bound = card("bound");
    bound.cronJobID = QStringLiteral("job-1");
    bound.cronEnabled = false; // a job held with automation off still counts

    world->core().setScreen(Navigation::Screen::Kanban);
    world->board.mainViewTick(); // no bound card
    world->board.setKanbanColumns(board({{"ready", bound}}));
    EXPECT_TRUE(world->board.hasScheduledKanbanAutomation());
    world->core().setScreen(Navigation::Screen::CronJobs);
    world->board.mainViewTick(); // another screen
    // Two ticks have passed, each failing one condition: first no card had a job, then the wrong
    // screen was showing.
    EXPECT_FALSE(world->cron.cronJobsIsLoading());

    world->core().setScreen(Navigation::Screen::Kanban);
    world->board.mainViewTick();
    // The tick marks the refresh as running before it returns, and this flag is what stops the
    // next tick from starting another.
    EXPECT_TRUE(world->cron.cronJobsIsLoading());
    world->board.mainViewTick(); // a refresh is out
    ASSERT_TRUE(idle(world->cron));
    // Four ticks, one list command: only the third met all the conditions.
    EXPECT_EQ(callsWith(words("cron list --all --json")), 1);
    EXPECT_EQ(world->cron.cronJobLogs(), QString()) << "silent";
}

TEST_F(KanbanInventoryState, ABoardBesideAControllerOfItsOwnTakesEachListAfterItIsPublished)
{
    // Each controller is built from the ones before it. Locals are destroyed in reverse, so the
    // board goes before the job controller it was given.
    ApplicationCore core(nullptr);
    LocalModelsController localModels(core, {});
    ModelsController models(core, localModels, {});
    AgentsController agents(models, {});
    ChannelsController channels(core);
    CronController cron(core, agents, channels);
    BoardController taskBoard(core, agents, channels, cron);
    KanbanCard lost = card("lost");
    lost.cronEnabled = true;
    taskBoard.setKanbanColumns(board({{"ready", lost}}));
    // Each entry starts with the number of jobs published at that moment, so the text shows both
    // the order of the steps and whether the new list was already in place.
    QStringList steps;
    const auto listed = [&cron] { return QString::number(cron.cronJobs().size()); };
    // Stands in for the records step so that its place in the sequence can be seen.
    core.setRecordsRestore([&steps] { steps << QStringLiteral("records"); });
    // Connected after the columns were seeded, so that first change is not recorded.
    QObject::connect(&taskBoard, &BoardController::kanbanStatusChanged,
                     [&] { steps << listed() + QStringLiteral(" status: ") + taskBoard.kanbanStatus(); });
    QObject::connect(&taskBoard, &BoardController::kanbanColumnsChanged, [&] {
        steps << listed() + QStringLiteral(" bind: ") + taskBoard.kanbanCards().first().cronJobID;
    });
    const char *lostJob = R"({"id":"job-lost","description":"Managed by Quillmere card lost"})";
    const char *other = R"({"id":"job-other"})";

    // One row of three: partial, so the board may report but must not bind.
    openclaw().replyFirst({.arguments = words("cron list")}, {.output = kanbanListedJobs({lostJob}, R"(,"total":3)")});
    cron.refreshCronJobs(true);
    ASSERT_TRUE(waitUntil([&cron] { return !cron.cronJobsIsLoading(); }));
    openclaw().replyFirst({.arguments = words("cron list")}, {.output = kanbanListedJobs({lostJob, other})});
    cron.refreshCronJobs(true);
    ASSERT_TRUE(waitUntil([&cron] { return !cron.cronJobsIsLoading(); }));
    // The partial list leaves one entry, its status, and no "records". The complete one gives
    // "records", then the binding, then the status. The leading 1 and 2 are the sizes of the two
    // lists, so the board acted after each was published; a 0 or 1 before "bind" would mean it ran
    // too early.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("1 status: Cron inventory is partial (1 of 3). Quillmere kept every card "
                                                 "binding until a complete inventory is available."),
                                  QStringLiteral("records"), QStringLiteral("2 bind: job-lost"),
                                  QStringLiteral("2 status: Recovered 1 exact Kanban Cron binding from the complete "
                                                 "OpenClaw inventory.")}));
}
