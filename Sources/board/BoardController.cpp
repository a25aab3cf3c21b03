/*
 * Changes the board by copying the columns, editing the copy and handing it to setKanbanBoard,
 * which publishes and stores it. Inventories arrive from CronController through takeCronInventory;
 * a complete one first binds cards that lack a job id and then retires one-shot jobs that are past
 * due and gone. The moves share moveKanbanCardTo, whose callers check the location and target
 * first. Deleting a card with automation runs in two stages, a blocking command and then an answer
 * that updates the board, with m_kanbanSchedulingCardIDs marking the card in between.
 */
#include "board/BoardController.h"

#include "automation/CronCommandLines.h"
#include "automation/CronController.h"
#include "automation/CronSchedule.h"
#include "board/KanbanCronBinding.h"
#include "board/KanbanJobCommands.h"
#include "core/ApplicationCore.h"
#include "core/OpenClawAction.h"
#include "platform/Preferences.h"

// The board's bookkeeping: moving cards between columns, deleting them, and keeping their job
// bindings in step with what a complete job inventory lists. A move only changes where a card
// stands; only Run Now sends a card to its agent.

namespace {

// Gives -1 when no column has the id; callers must test for it before indexing.
qsizetype kanbanBoardColumnIndex(const QList<KanbanColumn> &columns, const QString &columnID)
{
    for (qsizetype index = 0; index < columns.size(); ++index)
        if (columns.at(index).id == columnID)
            return index;
    return -1;
}

} // namespace

BoardController::BoardController(ApplicationCore &core, AgentsController &agents, ChannelsController &channels,
                                 CronController &cron, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_agents(agents)
    , m_channels(channels)
    , m_cron(cron)
{
    // Assigned to the member directly, so the field's reaction does not run during construction.
    m_kanbanEditorAtDate = m_cron.cronCreateAtDate(); // one moment of construction for both editors
    // Each inventory the scheduled jobs publish is the authority on the cards' jobs.
    m_cron.setCardBindingsReader(&kanbanCronInventoryBindings);
    connect(&m_cron, &CronController::cronInventoryListed, this, &BoardController::takeCronInventory);
}

QList<QObject *> BoardController::neighbours() const
{
    return {&m_core, &m_agents, m_agents.agentsModel(), &m_channels, &m_cron};
}

void BoardController::persistKanbanBoard()
{
    KanbanBoardStore::persistKanbanBoard(platform::Preferences::standard(), m_kanbanStorageIdentity, m_kanbanColumns);
}

void BoardController::takeCronInventory(const CronInventory &inventory, const QMap<QString, QString> &bindings)
{
    // Cards are bound again or retired only from a complete list: a job missing from a partial one
    // may simply not have been printed.
    if (inventory.isPartial())
        setKanbanStatus(QStringLiteral("Cron inventory is partial (") + QString::number(inventory.objectCount)
                        + QStringLiteral(" of ") + QString::number(inventory.total)
                        + QStringLiteral("). Quillmere kept every card binding until a complete inventory is available."));
    else
        bindKanbanCardsFromInventory(bindings);
}

void BoardController::setKanbanBoard(const QList<KanbanColumn> &columns)
{
    // Assign first: persistKanbanBoard reads m_kanbanColumns, so the other order would store the
    // old board.
    setKanbanColumns(columns);
    persistKanbanBoard();
}

bool BoardController::hasScheduledKanbanAutomation() const
                                                   {
    for (const KanbanColumn &column : m_kanbanColumns)
        for (const KanbanCard &card : column.cards)
            if (!card.cronJobID.isEmpty())
                return true;
    return false;
}

void BoardController::mainViewTick()
{
    // A tick does nothing on another screen, without a bound card, or while a load is still
    // running, so a slow load does not get a second one stacked on it.
    if (m_core.screen() != Navigation::Screen::Kanban || !hasScheduledKanbanAutomation() || m_cron.cronJobsIsLoading())
        return;
    m_cron.refreshCronJobs(true);
}

void BoardController::bindKanbanCardsFromInventory(const QMap<QString, QString> &bindings)
{
    m_core.ensureRecordsRestored();
    int bound = 0;
    // Walks by index because setKanbanBoard replaces the list inside the loop. Binding changes
    // fields only, so the positions stay valid; the card reference is not read after the
    // replacement.
    for (qsizetype columnIndex = 0; columnIndex < m_kanbanColumns.size(); ++columnIndex) {
        for (qsizetype cardIndex = 0; cardIndex < m_kanbanColumns.at(columnIndex).cards.size(); ++cardIndex) {
            const KanbanCard &card = m_kanbanColumns.at(columnIndex).cards.at(cardIndex);
            const auto binding = bindings.constFind(card.id);
            // A card that already has a job id keeps it, even if the inventory names another job
            // for it. Cards with automation off are not bound either.
            if (!card.cronEnabled || !card.cronJobID.isEmpty() || binding == bindings.cend())
                continue;
            QList<KanbanColumn> columns = m_kanbanColumns;
            KanbanCard &changed = columns[columnIndex].cards[cardIndex];
            changed.cronJobID = *binding;
            changed.updatedAt = platform::ReferenceDate::now();
            setKanbanBoard(columns);
            ++bound;
        }
    }
    // Runs even when nothing was bound, and after the binding, so cards that have just received
    // their job id are checked as well.
    reconcileKanbanCompletedAutomations([this] {
        QSet<QString> ids;
        for (const CronJobInfo &job : m_cron.cronJobs())
            ids.insert(job.id);
        return ids;
    }(), platform::ReferenceDate::now());
    if (bound > 0)
        setKanbanStatus(QStringLiteral("Recovered ") + QString::number(bound) + QStringLiteral(" exact Kanban Cron binding")
                        + (bound == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" from the complete OpenClaw inventory."));
}

void BoardController::reconcileKanbanCompletedAutomations(const QSet<QString> &knownCronJobIDs, platform::ReferenceDate now)
{
    m_core.ensureRecordsRestored();
    QStringList retired;
    // kanbanCards returns a list of its own, so the loop can go on while the board is replaced.
    // Each card is located again before it is changed.
    for (const KanbanCard &card : kanbanCards()) {
        if (!card.cronEnabled || card.scheduleKind != QLatin1String("at") || card.cronJobID.isEmpty()
            || knownCronJobIDs.contains(card.cronJobID))
            continue;
        const std::optional<QDateTime> due = CronSchedule::cronAtDate(card.reviewSchedule);
        // A missing job counts as finished business only once its time has come. With a due time
        // of 100 seconds and now at 160 the card is retired; with 200 it is kept. A schedule that
        // cannot be read as a date is kept too.
        if (!due || platform::ReferenceDate::fromDateTime(*due).seconds > now.seconds)
            continue;
        const auto location = kanbanCardLocation(card.id);
        if (!location)
            continue;
        QList<KanbanColumn> columns = m_kanbanColumns;
        KanbanCard &changed = columns[location->column].cards[location->card];
        // Both fields are cleared together. An empty job id with automation still on means a job
        // may exist unseen, and would make deleteKanbanCard look for one.
        changed.cronJobID.clear();
        changed.cronEnabled = false;
        changed.updatedAt = now;
        setKanbanBoard(columns);
        retired.append(card.title);
    }
    // One card is named by its title, several are counted, and with none the status stays as it
    // was.
    if (retired.size() == 1)
        setKanbanStatus(QStringLiteral("The Cron job for ") + retired.first()
                        + QStringLiteral(" is no longer listed. No Quillmere execution receipt proves completion; check OpenClaw "
                                         "Cron run history before marking the card Done."));
    else if (retired.size() > 1)
        setKanbanStatus(QString::number(retired.size())
                        + QStringLiteral(" one-shot Cron jobs are no longer listed. No Quillmere execution receipt proves "
                                         "completion; check OpenClaw Cron run history before marking cards Done."));
}

void BoardController::moveKanbanCardTo(const KanbanColumn::CardLocation &from, qsizetype targetColumn)
{
    m_core.ensureRecordsRestored();
    QList<KanbanColumn> columns = m_kanbanColumns;
    // Both positions must be valid, since neither is checked here. The callers also rule out the
    // card's own column, where this would lift it to the top and stamp it as updated.
    KanbanCard card = columns[from.column].cards.takeAt(from.card);
    card.updatedAt = platform::ReferenceDate::now();
    columns[targetColumn].cards.prepend(card);
    setKanbanBoard(columns);
}

void BoardController::startKanbanCard(const QString &cardID)
{
    const auto location = kanbanCardLocation(cardID);
    // An unknown card or a board without a "doing" column changes nothing, not even the status.
    const qsizetype doing = kanbanBoardColumnIndex(m_kanbanColumns, QStringLiteral("doing"));
    if (!location || doing < 0)
        return;
    if (location->column == doing) {
        setKanbanStatus(QStringLiteral("Task is already in progress."));
        return;
    }
    moveKanbanCardTo(*location, doing);
    setKanbanStatus(QStringLiteral("Task moved to In Progress. Work starts now."));
}

void BoardController::moveKanbanCard(const QString &cardID, int direction)
{
    const auto location = kanbanCardLocation(cardID);
    if (!location)
        return;
    // The direction is a column offset: from column 1, +1 leads to column 2. From column 0, -1
    // gives -1 and is refused, as are a step past the last column and an offset of 0.
    const qsizetype target = location->column + direction;
    if (target < 0 || target >= m_kanbanColumns.size() || target == location->column)
        return;
    moveKanbanCardTo(*location, target);
    // Read after the move, because the move replaces the list this refers into. The index still
    // fits, since columns keep their order.
    const KanbanColumn &column = m_kanbanColumns.at(target);
    if (column.id == QLatin1String("doing"))
        setKanbanStatus(QStringLiteral("Moved to In Progress. This board move does not itself start an OpenClaw run; use Run "
                                       "Now or a verified Cron schedule."));
    else if (column.id == QLatin1String("done"))
        setKanbanStatus(QStringLiteral("Moved to Done manually. Quillmere did not infer or verify task completion from the board move."));
    else
        setKanbanStatus(QStringLiteral("Moved to ") + column.title + QStringLiteral(". It is not running."));
}

void BoardController::moveKanbanCardToColumn(const QString &cardID, const QString &columnID, const QString &status)
{
    const auto location = kanbanCardLocation(cardID);
    const qsizetype target = kanbanBoardColumnIndex(m_kanbanColumns, columnID);
    if (!location || target < 0)
        return;
    // A card already in the column keeps its place and its updatedAt, but the caller's status is
    // still shown.
    if (location->column != target)
        moveKanbanCardTo(*location, target);
    setKanbanStatus(status);
}

void BoardController::moveKanbanCardToReviewIfPossible(const QString &cardID)
{
    // Unlike moveKanbanCardToColumn this leaves the status alone, so a message set by the caller
    // stays visible.
    const auto location = kanbanCardLocation(cardID);
    const qsizetype review = kanbanBoardColumnIndex(m_kanbanColumns, QStringLiteral("review"));
    if (location && review >= 0 && location->column != review)
        moveKanbanCardTo(*location, review);
}

void BoardController::deleteKanbanCard(const QString &cardID)
{
    m_core.ensureRecordsRestored();
    // The set holds cards whose job command is still running. Refusing here keeps a second removal
    // from starting beside the first.
    if (m_kanbanSchedulingCardIDs.contains(cardID)) {
        setKanbanStatus(QStringLiteral("A Cron change is already running for this task."));
        return;
    }
    const auto location = kanbanCardLocation(cardID);
    if (!location)
        return;
    // Finds the card again by id, because it may have moved or gone while the command ran; a
    // position taken earlier could remove a different card.
    const auto removeCard = [this](const QString &id) {
        const auto found = kanbanCardLocation(id);
        if (!found)
            return;
        QList<KanbanColumn> columns = m_kanbanColumns;
        columns[found->column].cards.removeAt(found->card);
        setKanbanBoard(columns);
    };
    const KanbanCard &card = m_kanbanColumns.at(location->column).cards.at(location->card);
    const QString jobID = card.cronJobID;
    // Automation on without a job id: OpenClaw may hold a job whose id was never read.
    const bool lookUp = jobID.isEmpty() && card.cronEnabled;
    // No job id and automation off: there is no job to remove, so the card goes at once without a
    // command.
    if (jobID.isEmpty() && !lookUp) {
        removeCard(cardID);
        setKanbanStatus(QStringLiteral("Task removed."));
        return;
    }
    // Marks the card before the work starts; the answer callback takes the mark off again.
    QSet<QString> scheduling = m_kanbanSchedulingCardIDs;
    scheduling.insert(cardID);
    setKanbanSchedulingCardIDs(scheduling);
    setKanbanStatus(lookUp ? QStringLiteral("Looking for the task's Cron job before deleting the card...")
                           : QStringLiteral("Removing the linked Cron job before deleting the card..."));
    const int limit = KanbanJobCommands::limits().change;
    // Carries the outcome from the worker to the callback. The lookup is empty when the card
    // already had a job id, and the result is only filled when a removal was run.
    struct Answer
    {
        std::optional<KanbanJobLookup> lookup;
        QString jobID;
        ShellResult result;
    };
    OpenClawAction::start(
        this,
        [cardID, jobID, lookUp, limit](InstallerEngine &) {
            // This callback does the blocking calls and works from captured values alone; the
            // board is touched in the second callback.
            Answer answer{std::nullopt, jobID, {}};
            if (lookUp) {
                answer.lookup = lookUpKanbanCardJob(cardID);
                // Absent or failed means there is no id to remove, so no removal is run. The
                // callback returns for both outcomes before it reads the empty result.
                if (answer.lookup->outcome != KanbanJobLookup::Outcome::found)
                    return answer;
                answer.jobID = answer.lookup->jobID;
            }
            answer.result = runKanbanCronCommand(CronCommandLines::remove(answer.jobID), limit);
            return answer;
        },
        [this, cardID, limit, removeCard](const Answer &answer) {
            // Starts from the current set, not the one captured at the start, so marks added for
            // other cards in the meantime survive. It comes before the outcomes so that every
            // return below leaves the card unmarked.
            QSet<QString> inFlight = m_kanbanSchedulingCardIDs;
            inFlight.remove(cardID);
            setKanbanSchedulingCardIDs(inFlight);
            if (answer.lookup) {
                switch (answer.lookup->outcome) {
                case KanbanJobLookup::Outcome::absent:
                    removeCard(cardID);
                    setKanbanStatus(QStringLiteral("Task removed."));
                    return;
                case KanbanJobLookup::Outcome::failed:
                    // The card goes as asked; the job it may have left is named so that it can be found.
                    removeCard(cardID);
                    setKanbanStatus(QStringLiteral("Task removed, but its Cron job could not be looked up and may still be "
                                                   "scheduled: look in Cron Jobs for \"")
                                    + KanbanJobCommands::descriptionMarker + cardID + QStringLiteral("\". ")
                                    + answer.lookup->reason);
                    return;
                case KanbanJobLookup::Outcome::found:
                    // Kept on the card, so that a failed removal can be tried again.
                    bindLookedUpKanbanJob(cardID, answer.jobID, std::nullopt);
                    // Goes on to the shared handling below, as for a card that had its job id from
                    // the start.
                    break;
                }
            }
            const ShellResult &result = answer.result;
            // Exit code 124 is the timeout, reported with the limit in place of the output. Any
            // other output passes through OpenClawAction::shown before it reaches the status.
            const QString output = result.exitCode == 124 ? CronCommandLines::timeoutText(limit)
                                                          : OpenClawAction::shown(result.output.trimmed()).trimmed();
            // After a timeout the job may or may not be gone. The card keeps its job id, and the
            // list is read again instead of repeating the removal.
            if (result.exitCode == 124) {
                setKanbanStatus(QStringLiteral("Cron removal state is unknown; the card was preserved and no retry was started. ")
                                + output);
                m_cron.refreshCronJobs(false);
            } else if (result.exitCode == 0 || KanbanJobCommands::cronRemovalAlreadyComplete(result.output)) {
                // Also reached when the command failed but its output says the job was already
                // removed: the goal is met, so keeping the card would serve nothing.
                removeCard(cardID);
                setKanbanStatus(QStringLiteral("Cron job and task removed."));
                m_cron.refreshCronJobs(false);
            } else {
                // The card stays with its job id and is no longer marked, so the user can delete
                // it again.
                setKanbanStatus(output.isEmpty() ? QStringLiteral("Cron removal failed; the card was preserved.")
                                                 : QStringLiteral("Cron removal failed; the card was preserved. ") + output);
            }
        });
}
