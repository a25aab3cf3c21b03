/*
 * Fills the editor fields from defaults or from a card, shows the sheet, and turns the fields back
 * into a card on save. An empty m_kanbanEditingCardID stands for a new card, otherwise it names
 * the card being edited, so both begin methods set it and both cancel and a successful save clear
 * it. The schedule kind, date and time zone fields have reactions that can rewrite the schedule
 * value, which makes the order of the setter calls matter. A save edits a copy of the columns,
 * stores it through setKanbanBoard and ends in syncKanbanAutomation.
 */
#include "board/BoardController.h"

#include "agents/AgentsController.h"
#include "automation/CronController.h"
#include "automation/CronSchedule.h"
#include "channels/ChannelsController.h"
#include "core/ApplicationCore.h"

#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

// The card editor: one set of fields the task sheet binds to. Saving writes the card into the
// board first and then always hands it to card automation with a rollback, so that a job that
// cannot be brought in line never costs the user the text they wrote.

namespace {

QString kanbanEditorSystemZone()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

} // namespace

QString BoardController::kanbanEditorDefaultChannel() const
                                                    {
    const QList<ChannelInfo> active = m_cron.activeCronDeliveryChannels();
    return active.isEmpty() ? QStringLiteral("telegram") : active.first().id;
}

void BoardController::openKanbanTaskEditor()
{
    setKanbanEditorError(QString());
    setShowKanbanTaskEditor(true);
    // The sheet's pickers fill in when these answer.
    if (m_agents.agents().isEmpty() || m_agents.agentsStatus() == QLatin1String("Not loaded"))
        m_agents.refreshAgents();
    if (m_channels.channels().isEmpty() || m_channels.channelsStatus() == QLatin1String("Not loaded"))
        m_channels.refreshChannels();
}

// Reaction of both the date and the time zone field. For a one-shot schedule the value is derived
// text, so it is written again when either changes; for the other kinds the value is left alone.
void BoardController::applyKanbanAtDate()
{
    if (m_kanbanEditorScheduleKind == QLatin1String("at"))
        setKanbanEditorScheduleValue(CronController::cronAtDateString(m_kanbanEditorAtDate, m_kanbanEditorTimeZoneID));
}

void BoardController::applyKanbanScheduleKind()
{
    // The new kind is remembered and the old one returned in one step, so that only a change into
    // "at" proposes a date one hour ahead. A repeat of "at" keeps the date already picked.
    const QString previous = std::exchange(m_kanbanPreviousScheduleKind, m_kanbanEditorScheduleKind);
    if (m_kanbanEditorScheduleKind == QLatin1String("at") && previous != QLatin1String("at"))
        setKanbanEditorAtDate(QDateTime::currentDateTimeUtc().addSecs(3600)); // writes the value through its reaction
}

void BoardController::beginCreateKanbanCard(const QString &columnID)
{
    setKanbanEditingCardID(QString());
    // An id that matches no column falls back to the backlog.
    const bool known = std::any_of(m_kanbanColumns.cbegin(), m_kanbanColumns.cend(),
                                   [&columnID](const KanbanColumn &column) { return column.id == columnID; });
    setKanbanEditingColumnID(known ? columnID : QStringLiteral("backlog"));
    setKanbanEditorTitle(QString());
    setKanbanEditorDetail(QString());
    setKanbanEditorPriority(QStringLiteral("Normal"));
    // The first agent flagged as default wins; with no agents loaded yet, or none flagged, "main"
    // stays.
    QString agentID = QStringLiteral("main");
    for (const AgentInfo &agent : m_agents.agents()) {
        if (agent.isDefault) {
            agentID = agent.id;
            break;
        }
    }
    setKanbanEditorAgentID(agentID);
    setKanbanEditorCronEnabled(true);
    // The kind goes first: with "every" in place, the date and zone setters below leave the "1d"
    // value untouched.
    setKanbanEditorScheduleKind(QStringLiteral("every"));
    setKanbanEditorScheduleValue(QStringLiteral("1d"));
    setKanbanEditorAtDate(QDateTime::currentDateTimeUtc().addSecs(3600));
    setKanbanEditorTimeZoneID(kanbanEditorSystemZone());
    setKanbanEditorDeliveryMode(QStringLiteral("last"));
    setKanbanEditorDeliveryChannel(kanbanEditorDefaultChannel());
    setKanbanEditorDeliveryAccount(QString());
    setKanbanEditorDeliveryTo(QString());
    openKanbanTaskEditor();
}

void BoardController::beginEditKanbanCard(const KanbanCard &card, const QString &columnID)
{
    setKanbanEditingCardID(card.id);
    setKanbanEditingColumnID(columnID);
    setKanbanEditorTitle(card.title);
    setKanbanEditorDetail(card.detail);
    setKanbanEditorPriority(card.priority);
    setKanbanEditorAgentID(card.agentID.isEmpty() ? QStringLiteral("main") : card.agentID);
    setKanbanEditorCronEnabled(card.cronEnabled);
    setKanbanEditorScheduleKind(card.scheduleKind.isEmpty() ? QStringLiteral("every") : card.scheduleKind);
    setKanbanEditorScheduleValue(card.reviewSchedule.isEmpty() ? QStringLiteral("1d") : card.reviewSchedule);
    setKanbanEditorTimeZoneID(card.scheduleTimeZoneID.isEmpty() ? kanbanEditorSystemZone() : card.scheduleTimeZoneID);
    // Set after the kind, value and zone on purpose. For an "at" card the earlier reactions may
    // have put a time one hour ahead into the value; this one writes it again from the card's own
    // date. A schedule that does not parse as a date gives one hour from now.
    setKanbanEditorAtDate(CronSchedule::cronAtDate(card.reviewSchedule).value_or(QDateTime::currentDateTimeUtc().addSecs(3600)));
    setKanbanEditorDeliveryMode(card.deliveryMode.isEmpty() ? KanbanCard::deliveryModeForChannel(card.deliveryChannel)
                                                            : card.deliveryMode);
    // "last" and "none" are delivery modes that a save also stores in the channel field, not
    // channels to pick. A card saved with mode "last" thus reopens with the default channel in the
    // picker.
    const bool pickedChannel = card.deliveryChannel != QLatin1String("last") && card.deliveryChannel != QLatin1String("none");
    setKanbanEditorDeliveryChannel(pickedChannel ? card.deliveryChannel : kanbanEditorDefaultChannel());
    setKanbanEditorDeliveryAccount(card.deliveryAccount);
    setKanbanEditorDeliveryTo(card.deliveryTo);
    openKanbanTaskEditor();
}

void BoardController::cancelKanbanTaskEditor()
{
    // The other fields keep their text; the next begin call overwrites them.
    setShowKanbanTaskEditor(false);
    setKanbanEditingCardID(QString());
    setKanbanEditorError(QString());
}

void BoardController::saveKanbanTaskEditor()
{
    m_core.ensureRecordsRestored();
    const QString title = m_kanbanEditorTitle.trimmed();
    // Returns with the sheet open and the fields as typed, so the user can correct the title and
    // save again.
    if (title.isEmpty()) {
        setKanbanEditorError(QStringLiteral("Task title is required."));
        return;
    }
    const QString schedule = m_kanbanEditorScheduleValue.trimmed().isEmpty() ? QStringLiteral("1d")
                                                                             : m_kanbanEditorScheduleValue.trimmed();
    // Only the mode "channel" uses the picked channel; any other mode is stored as the channel
    // too, so mode "none" gives channel "none" whatever the picker holds.
    const QString channel = m_kanbanEditorDeliveryMode == QLatin1String("channel") ? m_kanbanEditorDeliveryChannel
                                                                                   : m_kanbanEditorDeliveryMode;
    // Shared by new and edited cards. It leaves the id, the job id and the creation time alone, so
    // an edit keeps its link to an existing job.
    const auto applyEditorFields = [&](KanbanCard &card) {
        card.title = title;
        card.detail = m_kanbanEditorDetail.trimmed();
        card.priority = m_kanbanEditorPriority;
        card.agentID = m_kanbanEditorAgentID;
        card.reviewSchedule = schedule;
        card.scheduleTimeZoneID = m_kanbanEditorTimeZoneID;
        card.scheduleKind = m_kanbanEditorScheduleKind;
        card.cronEnabled = m_kanbanEditorCronEnabled;
        card.deliveryMode = m_kanbanEditorDeliveryMode;
        card.deliveryChannel = channel;
        card.deliveryAccount = m_kanbanEditorDeliveryAccount.trimmed();
        card.deliveryTo = m_kanbanEditorDeliveryTo.trimmed();
        card.updatedAt = platform::ReferenceDate::now();
    };

    QString cardID;
    std::optional<KanbanCronRollback> rollback;
    // Work happens on a copy; the board itself changes in the one setKanbanBoard call of each
    // branch.
    QList<KanbanColumn> columns = m_kanbanColumns;
    if (m_kanbanEditingCardID.isEmpty()) {
        KanbanCard card;
        card.id = QStringLiteral("kanban-card-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        applyEditorFields(card);
        card.cronJobID.clear();
        // Takes the stamp applyEditorFields has just set, so both times of a new card are equal.
        card.createdAt = card.updatedAt;
        // An exact match ends the search, while the backlog is only noted in passing. With the
        // backlog at index 1 and no match the target is 1; with neither it stays 0.
        qsizetype target = 0;
        for (qsizetype index = 0; index < columns.size(); ++index) {
            if (columns.at(index).id == m_kanbanEditingColumnID) {
                target = index;
                break;
            }
            if (columns.at(index).id == QLatin1String("backlog"))
                target = index;
        }
        if (columns.isEmpty())
            return; // the board always holds its five columns
        columns[target].cards.prepend(card);
        setKanbanBoard(columns);
        if (card.cronEnabled) {
            // If the job cannot be set up, the state to return to is this same card with
            // automation off and no job, so the new text stays.
            KanbanCronFields previous(card);
            previous.cronEnabled = false;
            previous.cronJobID.clear();
            rollback = KanbanCronRollback{previous, KanbanCronFields(card)};
        }
        cardID = card.id;
        setKanbanStatus(QStringLiteral("Task added to ") + columns.at(target).title + QStringLiteral(". It has not started yet."));
    } else {
        // The location is found in m_kanbanColumns but used on the copy; the indexes agree because
        // neither has changed since the copy was made.
        const auto location = kanbanCardLocation(m_kanbanEditingCardID);
        if (!location) {
            setKanbanEditorError(QStringLiteral("This task could not be found anymore."));
            return;
        }
        KanbanCard &card = columns[location->column].cards[location->card];
        // Must be taken before the fields are applied, or there would be no old state to compare
        // with or return to.
        const KanbanCronFields before(card);
        applyEditorFields(card);
        const KanbanCronFields after(card);
        setKanbanBoard(columns);
        if (before != after)
            rollback = KanbanCronRollback{before, after};
        cardID = card.id;
        setKanbanStatus(QStringLiteral("Task updated."));
    }
    // The sheet closes before the job is synced, and cardID was copied beforehand because the
    // editing id is cleared here. Without a rollback the sync still runs.
    setShowKanbanTaskEditor(false);
    setKanbanEditingCardID(QString());
    setKanbanEditorError(QString());
    syncKanbanAutomation(cardID, rollback);
}
