/*
 * Feeds the task board screen from a BoardController and passes the screen's actions back to it.
 * Board signals lead to four update methods, which refresh one tile context shared by all column
 * models, then tell the columns and emit changed. The context is altered in place, so a column
 * learns of a change only when it is told. Readiness is not stored but worked out on each read
 * from the context and the controllers. Without a board the update methods fall back to empty
 * values and the actions do nothing.
 */
#include "board/views/KanbanBoardScreenModel.h"

#include "agents/AgentsController.h"
#include "automation/CronController.h"
#include "channels/ChannelsController.h"
#include "core/ApplicationCore.h"

#include <QtCore/QTimeZone>

#include <initializer_list>

KanbanBoardScreenModel::KanbanBoardScreenModel(QObject *parent)
    : QObject(parent)
{
    // Set once at construction, before any column exists; a later change of the system's zone is
    // not picked up here.
    m_context->systemZoneID = QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

void KanbanBoardScreenModel::setState(BoardController *state)
{
    // A board no longer followed leaves the connections to its neighbours behind too.
    if (!m_state.relinkWithNeighbours(state, &BoardController::neighbours))
        return;
    if (m_state) {
        BoardController *linked = m_state.get();
        connect(linked, &BoardController::kanbanColumnsChanged, this, &KanbanBoardScreenModel::updateBoard);
        // Agents, channels and running cards are part of the rules the card filter reads, so these
        // connections pass true and have the columns filter again as well as repaint.
        connect(linked->agents()->agentsModel(), &QAbstractItemModel::modelReset, this, [this] { updateContext(true); });
        connect(linked->agents(), &AgentsController::agentsIsLoadingChanged, this, [this] { updateContext(true); });
        for (auto signal : {&BoardController::kanbanRunningCardIDsChanged, &BoardController::kanbanSchedulingCardIDsChanged})
            connect(linked, signal, this, [this] { updateContext(true); });
        connect(linked->channels(), &ChannelsController::channelsChanged, this, [this] { updateContext(true); });
        for (auto signal : {&BoardController::kanbanSearchQueryChanged, &BoardController::kanbanListFilterChanged,
                            &BoardController::kanbanHideCompletedChanged})
            connect(linked, signal, this, &KanbanBoardScreenModel::updateSettings);
        connect(linked->cron(), &CronController::automationReceiptsChanged, this, &KanbanBoardScreenModel::updateReceipts);
        // Nothing is stored for these signals or the gateway ones below. The properties that
        // depend on them are computed when read, so passing on changed is enough.
        for (auto signal : {&CronController::cronJobsIsLoadingChanged, &CronController::automationReadinessIsLoadingChanged})
            connect(linked->cron(), signal, this, &KanbanBoardScreenModel::changed);
        for (auto signal : {&ApplicationCore::gatewayIsRunningChanged, &ApplicationCore::gatewayHasAnsweredChanged,
                            &ApplicationCore::gatewayNotAnsweringChanged})
            connect(linked->core(), signal, this, &KanbanBoardScreenModel::changed);
        connect(linked->channels(), &ChannelsController::channelsIsLoadingChanged, this, &KanbanBoardScreenModel::changed);
    }
    // The context and receipts are filled first so that columns created by updateBoard find them
    // ready. With a null state the same calls empty the screen.
    updateContext(false);
    updateReceipts();
    updateBoard();
    updateSettings();
    emit stateChanged();
}

QList<QObject *> KanbanBoardScreenModel::columns() const
{
    return {m_columns.cbegin(), m_columns.cend()};
}

KanbanColumnModel *KanbanBoardScreenModel::column(const QString &columnID) const
{
    for (KanbanColumnModel *column : m_columns)
        if (column->columnID() == columnID)
            return column;
    // Also the answer for every id while no board is set.
    return nullptr;
}

void KanbanBoardScreenModel::updateBoard()
{
    const QList<KanbanColumn> board = m_state ? m_state->kanbanColumns() : QList<KanbanColumn>();
    m_context->columns = board;
    // Columns are compared by id and position, so a reordered board counts as different. When they
    // match, the models are kept and only their contents change, which spares the views from
    // building their columns again.
    bool sameColumns = m_columns.size() == board.size();
    for (qsizetype index = 0; sameColumns && index < board.size(); ++index)
        sameColumns = m_columns.at(index)->columnID() == board.at(index).id;
    if (!sameColumns) {
        // The old columns go once the views have let go of them.
        for (KanbanColumnModel *column : std::as_const(m_columns))
            column->deleteLater();
        m_columns.clear();
        for (const KanbanColumn &column : board)
            m_columns.append(new KanbanColumnModel(column.id, m_context, this));
        // New columns get the search text and filters before columnsChanged shows them to the
        // views; their cards follow in the loop below.
        updateSettings();
        emit columnsChanged();
    }
    // Both lists now agree in length and order, so one index serves for both.
    for (qsizetype index = 0; index < board.size(); ++index) {
        m_columns.at(index)->setColumn(board.at(index));
        m_columns.at(index)->contextChanged(false); // first and last column, colours
    }
    m_metrics = KanbanScreenRules::metrics(board, m_state ? m_state->agents()->agents().size() : 0);
    emit changed();
}

void KanbanBoardScreenModel::updateContext(bool refilter)
{
    if (m_state) {
        m_context->rules = {m_state->agents()->agents(), m_state->agents()->agentsIsLoading(), m_state->channels()->channels(),
                            m_state->kanbanRunningCardIDs()};
        m_context->schedulingCardIDs = m_state->kanbanSchedulingCardIDs();
        // Only the agent count is taken from this result. The other counts come from an empty
        // board here and would wipe the real ones.
        m_metrics.agents = KanbanScreenRules::metrics({}, m_state->agents()->agents().size()).agents;
    } else {
        // The counts are left alone in this branch; when the state is cleared, setState goes on to
        // updateBoard, which computes them anew.
        m_context->rules = {};
        m_context->schedulingCardIDs.clear();
    }
    for (KanbanColumnModel *column : std::as_const(m_columns))
        column->contextChanged(refilter);
    emit changed();
}

void KanbanBoardScreenModel::updateSettings()
{
    // Without a board the default settings go out, so an old search text does not linger in the
    // columns.
    KanbanScreenRules::ViewSettings settings;
    if (m_state)
        settings = {m_state->kanbanSearchQuery(), m_state->kanbanListFilter(), m_state->kanbanHideCompleted()};
    for (KanbanColumnModel *column : std::as_const(m_columns))
        column->setSettings(settings);
}

void KanbanBoardScreenModel::updateReceipts()
{
    m_context->latestReceipts.clear();
    const QList<AutomationReceipt> receipts = m_state ? m_state->cron()->automationReceipts() : QList<AutomationReceipt>();
    // The contains test makes the first receipt win. For receipts of cards A, B, A the third is
    // skipped, so A keeps the newer one. Were the list ordered oldest first, the same loop would
    // keep the oldest.
    for (const AutomationReceipt &receipt : receipts) // newest first: the first of each card is its latest
        if (receipt.source == AutomationReceipt::Source::kanban && !m_context->latestReceipts.contains(receipt.sourceID))
            m_context->latestReceipts.insert(receipt.sourceID, receipt);
    const auto latest = AutomationReceipt::latestAutomationReceipt(receipts, AutomationReceipt::Source::kanban, std::nullopt);
    m_hasReceipt = latest.has_value();
    // An empty panel replaces the old one, so the receipt getters do not return text from an
    // earlier run.
    m_receipt = latest ? CronScreenRules::receiptPanel(*latest) : CronScreenRules::ReceiptPanel{};
    // Receipts play no part in the card filter, so the columns need no new filtering.
    for (KanbanColumnModel *column : std::as_const(m_columns))
        column->contextChanged(false);
    emit changed();
}

bool KanbanBoardScreenModel::refreshDisabled() const
{
    // Narrower than readinessIsChecking: loading cron jobs or checking the gateway does not
    // disable the refresh.
    return m_state
           && (m_state->agents()->agentsIsLoading() || m_state->channels()->channelsIsLoading()
               || m_state->cron()->automationReadinessIsLoading());
}

bool KanbanBoardScreenModel::readinessIsChecking() const
{
    return m_state
           && (m_state->cron()->automationReadinessIsLoading() || m_state->agents()->agentsIsLoading()
               || m_state->channels()->channelsIsLoading() || m_state->cron()->cronJobsIsLoading()
               || m_state->core()->gatewayState() == GatewayState::Checking);
}

QStringList KanbanBoardScreenModel::readinessIssues() const
{
    if (!m_state)
        return {};
    // The columns and rules come from the shared context, so it must be updated before changed is
    // emitted, as the update methods do.
    return KanbanScreenRules::kanbanReadinessIssues(m_state->core()->gatewayState(), m_context->columns, m_context->rules);
}

CronScreenRules::ReadinessState KanbanBoardScreenModel::readiness() const
{
    // Each of the four readiness properties runs this again, so they need no order among
    // themselves.
    return CronScreenRules::readinessState(readinessIssues(), readinessIsChecking());
}

void KanbanBoardScreenModel::shown()
{
    if (!m_state)
        return;
    // This is compared with the controllers' status text and has to match their wording exactly.
    // The test for an empty list means that a loaded but empty list is requested again each time
    // the screen is shown.
    const QString notLoaded = QStringLiteral("Not loaded");
    m_state->cron()->refreshAutomationReadiness();
    if (m_state->agents()->agentsStatus() == notLoaded || m_state->agents()->agents().isEmpty())
        m_state->agents()->refreshAgents();
    if (m_state->channels()->channelsStatus() == notLoaded || m_state->channels()->channels().isEmpty())
        m_state->channels()->refreshChannels();
    if (m_state->hasScheduledKanbanAutomation())
        m_state->cron()->refreshCronJobs(true);
}

void KanbanBoardScreenModel::refresh()
{
    if (!m_state)
        return;
    m_state->cron()->refreshAutomationReadiness();
    m_state->agents()->refreshAgents();
    m_state->channels()->refreshChannels();
    // Unlike checkAgain, this leaves the jobs alone when the board has no scheduled automation.
    if (m_state->hasScheduledKanbanAutomation())
        m_state->cron()->refreshCronJobs(true);
}

void KanbanBoardScreenModel::checkAgain()
{
    if (!m_state)
        return;
    m_state->cron()->refreshAutomationReadiness();
    m_state->agents()->refreshAgents();
    m_state->channels()->refreshChannels();
    m_state->cron()->refreshCronJobs(true);
}

void KanbanBoardScreenModel::editCard(const QString &cardID, const QString &columnID)
{
    if (!m_state)
        return;
    // A card may have been removed since the tile was drawn; its id then has no location and
    // nothing opens. The column id is handed on as given, not taken from the location.
    if (const auto location = m_state->kanbanCardLocation(cardID))
        m_state->beginEditKanbanCard(m_state->kanbanColumns().at(location->column).cards.at(location->card), columnID);
}

void KanbanBoardScreenModel::scheduleCard(const QString &cardID)
{
    if (!m_state)
        return;
    const auto location = m_state->kanbanCardLocation(cardID);
    if (!location)
        return;
    const KanbanCard &card = m_state->kanbanColumns().at(location->column).cards.at(location->card);
    // The one control does two things: a card without a job id has its automation synced, a card
    // with one has its job opened.
    if (card.cronJobID.isEmpty())
        m_state->syncKanbanAutomation(cardID, std::nullopt);
    else
        m_state->openCronJobForKanbanCard(card);
}
