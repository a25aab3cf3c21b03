/*
 * Keeps a board card and its scheduled job in step, and runs a card at once on request. A change
 * enters through syncKanbanAutomation, which adds or edits the job or passes on to
 * deleteKanbanAutomationJob. Each command has two steps: the first works on copies, the second
 * takes the answer and updates card, status line and job inventory. The set of scheduling card ids
 * admits one job change per card at a time, and the running ids mark direct runs. The optional
 * rollback travels with a change, so that a failure can restore the earlier job fields.
 */
#include "board/BoardController.h"

#include "agents/AgentsController.h"
#include "automation/AutomationReceipt.h"
#include "automation/AutomationReceiptStore.h"
#include "automation/CronCommandLines.h"
#include "automation/CronController.h"
#include "automation/CronJobInfo.h"
#include "automation/CronSchedule.h"
#include "board/KanbanCronBinding.h"
#include "board/KanbanJobCommands.h"
#include "core/ApplicationCore.h"
#include "core/OpenClawAction.h"
#include "core/ViewModelUtilities.h"

#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

// A card with automation on is a real OpenClaw scheduled job. Each change of the card sends one
// bounded job command, never repeated: after a time limit the gateway may have done it, so nothing
// is rolled back and the inventory, the authority on the job, is asked again. A failure puts the
// card's job fields back only while they still hold what the change tried to establish, so that a
// later edit is never overwritten by an earlier failure.

namespace {

// What a job command answered: the unknown-state text after the limit, else as printed, trimmed
// and with its secrets masked before it reaches the status line.
QString kanbanCommandOutput(const ShellResult &result, int limitSeconds)
{
    // Exit code 124 stands for a passed time limit throughout these commands. What was printed
    // until then is replaced, because it does not tell how the command ended.
    if (result.exitCode == 124)
        return CronCommandLines::timeoutText(limitSeconds);
    // The outer trim lets the callers use isEmpty() to choose between a bare message and one with
    // the output added.
    return OpenClawAction::shown(result.output.trimmed()).trimmed();
}

// Changes its own copy of the set and returns it, so that the caller publishes the result through
// the controller's setter. Adding an id twice or removing an absent one changes nothing.
QSet<QString> kanbanIDsWith(QSet<QString> ids, const QString &cardID, bool inFlight)
{
    if (inFlight)
        ids.insert(cardID);
    else
        ids.remove(cardID);
    return ids;
}

// Carries the outcome of the first step to the second. When a lookup ends the work early, no
// change command ran and result holds only its defaults, so the second step has to examine lookup
// before result.
struct KanbanJobAnswer
{
    ShellResult result;
    // The id the job is known by after the command: given, looked up, or read from the output of
    // an add. It stays empty when an add passes its time limit.
    std::optional<QString> jobID;
    std::optional<BoardController::KanbanJobLookup> lookup; // when the job was looked up first
};

using KanbanLookupOutcome = BoardController::KanbanJobLookup::Outcome;

} // namespace

// Finds the job that carries this card's mark in the printed inventory. It uses no state of a
// controller, so the first steps below call it without capturing one. Its three answers lead to
// different acts: found gives an id to edit or remove, absent allows an add, and failed stops the
// change before anything is sent.
BoardController::KanbanJobLookup BoardController::lookUpKanbanCardJob(const QString &cardID)
{
    const int limit = CronCommandLines::limits().listing;
    const ShellResult result = runKanbanCronCommand(CronCommandLines::listJobs(), limit);
    const auto failed = [](const QString &reason) { return KanbanJobLookup{KanbanLookupOutcome::failed, {}, reason}; };
    if (result.exitCode == 124)
        return failed(QStringLiteral("OpenClaw did not list its Cron jobs within ") + QString::number(limit) + QStringLiteral("s."));
    if (result.exitCode != 0) {
        const QString output = OpenClawAction::shown(result.output.trimmed()).trimmed();
        return failed(output.isEmpty() ? QStringLiteral("OpenClaw could not list its Cron jobs.")
                                       : QStringLiteral("OpenClaw could not list its Cron jobs: ") + output);
    }
    // The same output is read twice: once for how complete the list is, once for which jobs are
    // marked for which card. Both readings must succeed, since an unreadable list would otherwise
    // look like one without the job.
    const std::optional<CronInventory> inventory = CronInventory::read(result.output);
    const auto claims = kanbanCronInventoryClaims(result.output);
    if (!inventory || !claims)
        return failed(QStringLiteral("OpenClaw's list of Cron jobs could not be read."));
    // A card without marked jobs gives an empty set and goes on to the check for a partial list.
    // One job is a match even in a partial list; two or more are refused, as nothing here tells
    // which one to change.
    const QSet<QString> jobs = claims->value(cardID);
    if (jobs.size() == 1)
        return {KanbanLookupOutcome::found, *jobs.cbegin(), {}};
    if (jobs.size() > 1)
        return failed(QString::number(jobs.size()) + QStringLiteral(" Cron jobs are marked as this task's; none was changed."));
    // A job missing from a partial list may simply not have been printed.
    if (inventory->isPartial())
        return failed(QStringLiteral("OpenClaw listed only ") + QString::number(inventory->objectCount) + QStringLiteral(" of ")
                      + QString::number(inventory->total) + QStringLiteral(" Cron jobs."));
    // Reached only with a readable list that is not partial and has no job for the card. Syncing
    // takes this as leave to add one, so a weaker answer here could create a duplicate.
    return {KanbanLookupOutcome::absent, {}, {}};
}

// Records an id learnt by lookup in the card and returns a rollback that knows it too. If the
// attempted fields kept their empty id, they would no longer match the card that just received
// one, and a later failure would not restore the schedule. The previous fields get it as well, so
// that restoring them does not drop the link again.
std::optional<KanbanCronRollback> BoardController::bindLookedUpKanbanJob(const QString &cardID, const QString &jobID,
                                                                         const std::optional<KanbanCronRollback> &rollback)
{
    m_core.ensureRecordsRestored();
    // The card may have gone or received an id while the command ran; an id already present is
    // kept.
    if (const auto location = kanbanCardLocation(cardID);
        location && m_kanbanColumns.at(location->column).cards.at(location->card).cronJobID.isEmpty()) {
        QList<KanbanColumn> columns = m_kanbanColumns;
        KanbanCard &card = columns[location->column].cards[location->card];
        card.cronJobID = jobID;
        card.updatedAt = platform::ReferenceDate::now();
        setKanbanBoard(columns);
    }
    if (!rollback)
        return std::nullopt;
    KanbanCronRollback bound = *rollback;
    // For example, with both ids empty and "job-7" looked up, previous and attempted both become
    // "job-7". An id already there stays.
    if (bound.previous.cronJobID.isEmpty())
        bound.previous.cronJobID = jobID;
    if (bound.attempted.cronJobID.isEmpty())
        bound.attempted.cronJobID = jobID;
    return bound;
}

ShellResult BoardController::runKanbanCronCommand(const QString &command, int timeoutSeconds)
{
    return ViewModelUtilities::shellCancellable(command, timeoutSeconds);
}

// Brings the job in line with the card as it stands now. The caller changes the card first and
// passes the fields before and after as the rollback; without one, a failure only reports. Every
// check that can refuse the change comes before the card is marked as busy, so a refusal leaves no
// mark behind.
void BoardController::syncKanbanAutomation(const QString &cardID, const std::optional<KanbanCronRollback> &rollback)
{
    m_core.ensureRecordsRestored();
    if (m_kanbanSchedulingCardIDs.contains(cardID)) {
        // A refused change is handled as a failure, so the card does not go on showing a schedule
        // that was not sent.
        handleKanbanAutomationFailure(cardID, QStringLiteral("A Cron change is already running for this task."), rollback);
        return;
    }
    const auto location = kanbanCardLocation(cardID);
    if (!location)
        return;
    // A copy, because the command is built later, when the board may already have changed.
    const KanbanCard card = m_kanbanColumns.at(location->column).cards.at(location->card);
    // Automation that was on without a job id may have a job whose id was never read.
    const KanbanCronFields before = rollback ? rollback->previous : KanbanCronFields(card);
    // Turning automation on for the first time has a previous state that was off, so no lookup is
    // needed and a job is added. If it was on before and neither state has an id, as after an add
    // that ran out of time, a job may exist and is looked up first. Without a rollback the card
    // itself serves as the previous state.
    const bool lookUp = card.cronJobID.isEmpty() && before.cronEnabled && before.cronJobID.isEmpty();
    if (!card.cronEnabled) {
        // With neither an id nor a reason to look one up, there is no job to remove and nothing is
        // sent. The removal is handed over before the card is marked, because
        // deleteKanbanAutomationJob turns away a marked card.
        if (!card.cronJobID.isEmpty() || lookUp)
            deleteKanbanAutomationJob(cardID, card.cronJobID, rollback);
        return;
    }
    if (card.title.trimmed().isEmpty())
        return;
    if (card.reviewSchedule.trimmed().isEmpty()) {
        handleKanbanAutomationFailure(cardID, QStringLiteral("Automation needs a schedule."), rollback);
        return;
    }
    if (card.deliveryMode == QLatin1String("channel") && card.deliveryTo.trimmed().isEmpty()) {
        handleKanbanAutomationFailure(cardID, QStringLiteral("Automation needs a destination for the selected channel."), rollback);
        return;
    }
    // Marked before the command starts, so that a second change made in the meantime is refused.
    // The second step takes the mark away again.
    setKanbanSchedulingCardIDs(kanbanIDsWith(m_kanbanSchedulingCardIDs, cardID, true));
    const QString knownJobID = card.cronJobID;
    setKanbanStatus(knownJobID.isEmpty() ? QStringLiteral("Scheduling automation...") : QStringLiteral("Updating automation..."));
    const int limit = KanbanJobCommands::limits().change;
    OpenClawAction::start(
        this,
        [card, limit, knownJobID, lookUp](InstallerEngine &) {
            KanbanJobAnswer answer;
            QString jobID = knownJobID;
            if (lookUp) {
                answer.lookup = lookUpKanbanCardJob(card.id);
                if (answer.lookup->outcome == KanbanLookupOutcome::failed)
                    return answer; // sending nothing: an add could be a second job
                jobID = answer.lookup->jobID;
            }
            // The id is empty for a first schedule and after an absent lookup, which both lead to
            // an add; a known or found id leads to an edit of that job.
            const QString command = jobID.isEmpty() ? KanbanJobCommands::kanbanCronAddCommand(card)
                                                    : KanbanJobCommands::kanbanCronEditCommand(card, jobID);
            answer.result = runKanbanCronCommand(command, limit);
            // An edit keeps its id whatever the command answers. An add has only its output to
            // read one from, and after the time limit that output is not relied on.
            if (!jobID.isEmpty())
                answer.jobID = jobID;
            else if (answer.result.exitCode != 124)
                answer.jobID = KanbanJobCommands::extractCronJobID(answer.result.output);
            return answer;
        },
        [this, cardID, rollback, limit](const KanbanJobAnswer &answer) {
            // The mark is cleared before any outcome is looked at, so each return below leaves the
            // card open to a new change.
            setKanbanSchedulingCardIDs(kanbanIDsWith(m_kanbanSchedulingCardIDs, cardID, false));
            std::optional<KanbanCronRollback> effective = rollback;
            if (answer.lookup && answer.lookup->outcome == KanbanLookupOutcome::failed) {
                handleKanbanAutomationFailure(cardID,
                                              QStringLiteral("Automation scheduling failed: this task's Cron job id was never "
                                                             "read and the job could not be looked up, so nothing was sent. ")
                                                  + answer.lookup->reason,
                                              rollback);
                return;
            }
            // Done before the command's own result is judged: the id is valid even if the edit
            // then fails or runs out of time.
            if (answer.lookup && answer.lookup->outcome == KanbanLookupOutcome::found)
                effective = bindLookedUpKanbanJob(cardID, answer.lookup->jobID, rollback);
            const QString output = kanbanCommandOutput(answer.result, limit);
            // Has to come before the general test for a nonzero code, which 124 would also pass;
            // the card would then be rolled back although the job may have been changed.
            if (answer.result.exitCode == 124) {
                setKanbanStatus(QStringLiteral("Automation change state is unknown. No rollback or retry was started. ") + output);
                m_cron.refreshCronJobs(false);
                return;
            }
            if (answer.result.exitCode != 0) {
                handleKanbanAutomationFailure(cardID,
                                              output.isEmpty() ? QStringLiteral("Automation scheduling failed.")
                                                               : QStringLiteral("Automation scheduling failed: ") + output,
                                              effective);
                return;
            }
            // The card stays on with an empty id. A later sync whose previous state is the same
            // therefore looks the job up instead of adding a second one.
            if (!answer.jobID) {
                setKanbanStatus(QStringLiteral("OpenClaw accepted the automation, but its job id is still unknown. No rollback or "
                                               "retry was started; Quillmere is checking the exact declaration in Cron Jobs."));
                m_cron.refreshCronJobs(false);
                return;
            }
            // The card is located again by its id, since it may have been moved or deleted during
            // the command and the earlier column and card indexes may be out of date.
            if (const auto location = kanbanCardLocation(cardID)) {
                QList<KanbanColumn> columns = m_kanbanColumns;
                KanbanCard &card = columns[location->column].cards[location->card];
                card.cronJobID = *answer.jobID;
                card.updatedAt = platform::ReferenceDate::now();
                setKanbanBoard(columns);
            }
            setKanbanStatus(QStringLiteral("Automation scheduled. It will run at the configured time."));
            m_cron.refreshCronJobs(false);
        });
}

// Removes the card's job and then forgets its id. An empty jobID means that it has to be looked up
// first. The card keeps its id until the removal is confirmed, so a failed or unknown removal can
// still be followed up.
void BoardController::deleteKanbanAutomationJob(const QString &cardID, const QString &jobID,
                                                const std::optional<KanbanCronRollback> &rollback)
{
    m_core.ensureRecordsRestored();
    if (m_kanbanSchedulingCardIDs.contains(cardID)) {
        // A call from syncKanbanAutomation has already passed this test, so it matters for a
        // direct call.
        setKanbanStatus(QStringLiteral("A Cron change is already running for this task."));
        return;
    }
    setKanbanSchedulingCardIDs(kanbanIDsWith(m_kanbanSchedulingCardIDs, cardID, true));
    const int limit = KanbanJobCommands::limits().change;
    OpenClawAction::start(
        this,
        [cardID, jobID, limit](InstallerEngine &) {
            KanbanJobAnswer answer;
            answer.jobID = jobID;
            if (jobID.isEmpty()) { // never read: looked up first
                answer.lookup = lookUpKanbanCardJob(cardID);
                // Absent and failed both end here without a command; the second step tells them
                // apart by the lookup.
                if (answer.lookup->outcome != KanbanLookupOutcome::found)
                    return answer;
                answer.jobID = answer.lookup->jobID;
            }
            answer.result = runKanbanCronCommand(CronCommandLines::remove(*answer.jobID), limit);
            return answer;
        },
        [this, cardID, rollback, limit](const KanbanJobAnswer &answer) {
            setKanbanSchedulingCardIDs(kanbanIDsWith(m_kanbanSchedulingCardIDs, cardID, false));
            std::optional<KanbanCronRollback> effective = rollback;
            // Settled before result is read, because only the found case sent a command.
            if (answer.lookup) {
                switch (answer.lookup->outcome) {
                case KanbanLookupOutcome::failed:
                    handleKanbanAutomationFailure(cardID,
                                                  QStringLiteral("Automation could not be disabled: this task's Cron job id was "
                                                                 "never read and the job could not be looked up. ")
                                                      + answer.lookup->reason,
                                                  rollback);
                    return;
                case KanbanLookupOutcome::absent:
                    // There is no job to remove and no id to clear, so the inventory is not asked
                    // again either.
                    setKanbanStatus(QStringLiteral("Automation disabled."));
                    return;
                case KanbanLookupOutcome::found:
                    // Stores the id before the removal is judged, which makes the failure text
                    // below true: the card keeps a link that the next attempt can use directly.
                    effective = bindLookedUpKanbanJob(cardID, answer.lookup->jobID, rollback);
                    break;
                }
            }
            const ShellResult &result = answer.result;
            const QString output = kanbanCommandOutput(result, limit);
            if (result.exitCode == 124) {
                setKanbanStatus(QStringLiteral("Automation removal state is unknown. No rollback or retry was started. ") + output);
                m_cron.refreshCronJobs(false);
                return;
            }
            // The aim is that the job is gone, so a nonzero exit also counts as done when
            // cronRemovalAlreadyComplete accepts the output. The unmasked text is tested here, not
            // the one prepared for the status line.
            if (result.exitCode == 0 || KanbanJobCommands::cronRemovalAlreadyComplete(result.output)) {
                if (const auto location = kanbanCardLocation(cardID)) {
                    QList<KanbanColumn> columns = m_kanbanColumns;
                    KanbanCard &card = columns[location->column].cards[location->card];
                    // With the id cleared and automation off, turning it on again adds a new job.
                    // A stale id would send an edit to a job that no longer exists.
                    card.cronJobID.clear();
                    card.updatedAt = platform::ReferenceDate::now();
                    setKanbanBoard(columns);
                }
                setKanbanStatus(QStringLiteral("Automation disabled."));
                m_cron.refreshCronJobs(false);
                return;
            }
            handleKanbanAutomationFailure(
                cardID,
                output.isEmpty() ? QStringLiteral("Automation could not be disabled; the linked job id was preserved.")
                                 : QStringLiteral("Automation could not be disabled; the linked job id was preserved. ") + output,
                effective);
        });
}

// Reports a failed change and undoes it on the card if nothing else has touched the job fields
// since. For example, a change from "1d" to "2h" fails: a card still at "2h" goes back to "1d",
// while one that was meanwhile set to "3h" keeps it and only the message is shown.
void BoardController::handleKanbanAutomationFailure(const QString &cardID, const QString &message,
                                                    const std::optional<KanbanCronRollback> &rollback)
{
    m_core.ensureRecordsRestored();
    const auto location = kanbanCardLocation(cardID);
    // Without a rollback there is nothing to go back to, and a deleted card has nothing to
    // restore.
    if (!rollback || !location) {
        setKanbanStatus(message);
        return;
    }
    // A reference into the current board, so everything needed from it is copied into restored
    // before setKanbanBoard replaces that board.
    const KanbanCard &card = m_kanbanColumns.at(location->column).cards.at(location->card);
    if (KanbanCronFields(card) != rollback->attempted) {
        setKanbanStatus(message);
        return;
    }
    // Only the schedule goes back: the title and details the user wrote are kept, as the status
    // says, and reach the job with the card's next change.
    KanbanCard restored = rollback->previous.applying(card);
    restored.title = card.title;
    restored.detail = card.detail;
    QList<KanbanColumn> columns = m_kanbanColumns;
    columns[location->column].cards[location->card] = restored;
    setKanbanBoard(columns);
    setKanbanStatus(message + QStringLiteral(" The previous schedule was restored; other task changes were kept."));
}

// A card without an id opens the creation form, and one whose job is in the loaded inventory opens
// the editor. An id missing from the inventory starts a refresh only, since the editor needs the
// job itself; the user then clicks again.
void BoardController::openCronJobForKanbanCard(const KanbanCard &card)
{
    if (card.cronJobID.isEmpty()) {
        prepareCronFromKanbanCard(card);
        return;
    }
    for (const CronJobInfo &job : m_cron.cronJobs()) {
        if (job.id == card.cronJobID) {
            m_cron.prepareCronJobEditor(job);
            return;
        }
    }
    setKanbanStatus(QStringLiteral("Refreshing Cron Jobs. Click Edit Cron again when the job appears."));
    m_cron.refreshCronJobs(false);
}

// Fills the creation form from the card and shows it, but sends no command and does not change the
// card. Empty card fields get defaults: agent "main", kind "every", value "1d" and the system's
// time zone.
void BoardController::prepareCronFromKanbanCard(const KanbanCard &card)
{
    m_cron.setCronCreateName(card.title);
    m_cron.setCronCreateAgentID(card.agentID.isEmpty() ? QStringLiteral("main") : card.agentID);
    m_cron.setCronCreateScheduleKind(card.scheduleKind.isEmpty() ? QStringLiteral("every") : card.scheduleKind);
    // For the kind "at" this value lasts only until the date is assigned below. If the card's
    // schedule cannot be read as a date, the form gets one an hour from now.
    m_cron.setCronCreateScheduleValue(card.reviewSchedule.isEmpty() ? QStringLiteral("1d") : card.reviewSchedule);
    m_cron.setCronCreateTimeZoneID(card.scheduleTimeZoneID.isEmpty() ? QString::fromUtf8(QTimeZone::systemTimeZoneId())
                                                                      : card.scheduleTimeZoneID);
    // While the kind is "at", assigning the date writes the value in the form's zone.
    m_cron.setCronCreateAtDate(
        CronSchedule::cronAtDate(card.reviewSchedule).value_or(QDateTime::currentDateTimeUtc().addSecs(3600)));
    // Title and details are separated by an empty line. A blank part is left out, so a card with
    // only a title gives just the title, without trailing lines.
    QStringList message;
    for (const QString &part : {card.title, card.detail})
        if (!part.trimmed().isEmpty())
            message.append(part);
    m_cron.setCronCreateMessage(message.join(QStringLiteral("\n\n")));
    QString mode = card.deliveryMode;
    // Automation that is off overrides the card's own mode. Only when it is on is an empty mode
    // derived from the card's channel.
    if (!card.cronEnabled)
        mode = QStringLiteral("none");
    else if (mode.isEmpty())
        mode = KanbanCard::deliveryModeForChannel(card.deliveryChannel);
    m_cron.setCronCreateDeliveryMode(mode);
    if (mode == QLatin1String("channel")) {
        m_cron.setCronCreateDeliveryChannel(card.deliveryChannel);
        m_cron.setCronCreateDeliveryAccount(card.deliveryAccount);
        m_cron.setCronCreateDeliveryTo(card.deliveryTo);
    } else {
        // Clears what an earlier use of the form may have left, so that an old account or target
        // does not go along with a job that has no channel delivery.
        m_cron.setCronCreateDeliveryAccount(QString());
        m_cron.setCronCreateDeliveryTo(QString());
    }
    // An error from an earlier attempt is removed before the form appears, and showing it comes
    // last so that it opens already filled.
    m_cron.setCronCreateError(QString());
    m_cron.setShowCronJobCreator(true);
    setKanbanStatus(QStringLiteral("Cron form prepared. Click Create Job to schedule it."));
}

// Sends the card's message to its agent straight away, without using or changing its scheduled
// job. A receipt is stored before the command starts, and the second step closes that receipt by
// its id and moves the card on if the run succeeded.
void BoardController::runKanbanCardNow(const QString &cardID)
{
    const auto location = kanbanCardLocation(cardID);
    if (!location)
        return;
    // A copy, so that the receipt and the command describe the same card even if the board changes
    // further down.
    const KanbanCard card = m_kanbanColumns.at(location->column).cards.at(location->card);
    const QString message = KanbanJobCommands::kanbanCardMessage(card);
    if (message.isEmpty()) {
        setKanbanStatus(QStringLiteral("Add task details before running this card."));
        return;
    }
    if (!m_kanbanRunningCardIDs.contains(cardID))
        startKanbanCard(cardID);
    setKanbanRunningCardIDs(kanbanIDsWith(m_kanbanRunningCardIDs, cardID, true));
    const QString agentID = card.agentID.isEmpty() ? QStringLiteral("main") : card.agentID;
    setKanbanStatus(QStringLiteral("Running ") + card.title + QStringLiteral(" with ") + agentID + QStringLiteral("..."));

    AutomationReceipt receipt;
    receipt.id = QUuid::createUuid();
    receipt.source = AutomationReceipt::Source::kanban;
    receipt.sourceID = cardID;
    receipt.title = card.title;
    receipt.startedAt = platform::ReferenceDate::now();
    receipt.agentID = agentID;
    // An agent that is not in the loaded list leaves the receipt's model unset; the run goes ahead
    // all the same.
    for (const AgentInfo &agent : m_agents.agents()) {
        if (agent.id == agentID) {
            receipt.modelID = agent.model;
            break;
        }
    }
    receipt.destination = KanbanJobCommands::kanbanReceiptDestination(card);
    // The receipts are read, extended and written back as a whole list, so stored records have to
    // be restored before the reading.
    m_core.ensureRecordsRestored();
    QList<AutomationReceipt> receipts = m_cron.automationReceipts();
    // The newest receipt stands first, so cutting to the limit drops the oldest. A list already at
    // the limit grows by one here and loses its last entry.
    receipts.prepend(receipt);
    if (receipts.size() > AutomationReceiptStore::receiptLimit)
        receipts = receipts.first(AutomationReceiptStore::receiptLimit);
    m_cron.setAutomationReceipts(receipts);

    const QString command = KanbanJobCommands::kanbanRunCommand(agentID, message, card.deliveryMode, card.deliveryChannel,
                                                                card.deliveryAccount, card.deliveryTo);
    const int limit = KanbanJobCommands::limits().run;
    // Only the id goes to the second step, as the receipt list may have changed by the time the
    // run ends.
    const QUuid receiptID = receipt.id;
    OpenClawAction::start(
        this, [command, limit](InstallerEngine &) { return ViewModelUtilities::shellCancellable(command, limit); },
        [this, cardID, receiptID, limit](const ShellResult &result) {
            setKanbanRunningCardIDs(kanbanIDsWith(m_kanbanRunningCardIDs, cardID, false));
            // After the time limit the output is replaced by a warning that the run may still be
            // going on. This text also becomes the receipt's, so the reason remains after the
            // status line has changed.
            const QString output = result.exitCode == 124
                                       ? QStringLiteral("Quillmere stopped waiting after ") + QString::number(limit)
                                             + QStringLiteral("s. The OpenClaw automation may still be running; no retry was "
                                                              "started. Check the session and Gateway before retrying.")
                                       : OpenClawAction::shown(result.output.trimmed()).trimmed();
            if (result.exitCode == 0) {
                m_cron.finishAutomationReceipt(receiptID, AutomationReceipt::Status::succeeded, output);
                // Only a success moves the card on. After a failed or unknown run it stays where
                // it is.
                moveKanbanCardToReviewIfPossible(cardID);
                setKanbanStatus(QStringLiteral("Run finished. Review the result."));
            } else if (result.exitCode == 124) {
                // Kept apart from a failure, because the agent may still be working and a second
                // run could do the same work twice.
                m_cron.finishAutomationReceipt(receiptID, AutomationReceipt::Status::unknown, output);
                setKanbanStatus(QStringLiteral("Run outcome is unknown. The card remains In Progress; check the OpenClaw session "
                                               "before retrying."));
            } else {
                m_cron.finishAutomationReceipt(receiptID, AutomationReceipt::Status::failed, output);
                setKanbanStatus(output.isEmpty() ? QStringLiteral("Run failed.") : QStringLiteral("Run failed: ") + output);
            }
        });
}
