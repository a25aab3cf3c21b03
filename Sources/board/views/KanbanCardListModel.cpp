/*
 * Presents one column's cards to QML as a list model, with a filter model on top that hides cards
 * by the view settings. Card data is held here, while running state, receipts, agents and channels
 * are read from the shared context at the moment a role is asked for. Nothing derived is cached,
 * so a context change needs only a dataChanged signal to reach the tiles.
 */
#include "board/views/KanbanCardListModel.h"

#include "automation/views/CronScreenRules.h"

KanbanCardListModel::KanbanCardListModel(QString columnID, std::shared_ptr<const KanbanTileContext> context, QObject *parent)
    : QAbstractListModel(parent)
    , m_columnID(std::move(columnID))
    , m_context(std::move(context))
{
}

void KanbanCardListModel::setCards(const QList<KanbanCard> &cards)
{
    // A reset makes views drop and rebuild their delegates, so an unchanged list must not cause
    // one. Any difference, even in one card, resets the whole list.
    if (cards == m_cards)
        return;
    beginResetModel();
    m_cards = cards;
    endResetModel();
}

void KanbanCardListModel::contextChanged()
{
    // An empty list has no last row; index(-1) would be invalid. No roles are named in the signal,
    // which tells views that all of them may have changed.
    if (!m_cards.isEmpty())
        emit dataChanged(index(0), index(int(m_cards.size()) - 1));
}

int KanbanCardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant KanbanCardListModel::data(const QModelIndex &index, int role) const
{
    // The check also refuses indexes of another model and rows past the end, so at() below stays
    // within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const KanbanCard &card = m_cards.at(index.row());
    const KanbanTileContext &context = *m_context;
    const bool running = context.rules.runningCardIDs.contains(card.id);
    const auto receipt = context.latestReceipts.constFind(card.id);
    const bool hasReceipt = receipt != context.latestReceipts.cend();
    // Wrapped in a lambda so that roles such as the title do not pay for working out the buttons.
    // Each action role computes the set afresh.
    const auto actions = [&] { return KanbanScreenRules::actions(card, m_columnID, context.columns, running); };
    switch (role) {
    case CardIDRole:
        return card.id;
    case CardRole:
        return card.toJson().toVariantMap();
    case TitleRole:
        return card.title;
    case DetailRole:
        return card.detail;
    case StateLabelRole:
        return KanbanScreenRules::kanbanCardStateLabel(m_columnID);
    case StateIconRole:
        return KanbanScreenRules::kanbanCardStateIcon(m_columnID);
    case StateTintRole:
        return KanbanScreenRules::kanbanColumnTint(context.columns, m_columnID);
    case PriorityTextRole:
        return card.priority;
    case PriorityTintRole:
        return KanbanScreenRules::kanbanPriorityColor(card.priority);
    case AgentNameRole:
        return KanbanScreenRules::agentName(card.agentID, context.rules.agents);
    case ScheduleBadgeRole:
        // The badge says "No cron" while automation is off, whereas ScheduleLabelRole gives the
        // schedule whether it is on or not.
        return card.cronEnabled ? KanbanScreenRules::kanbanScheduleLabel(card, context.systemZoneID) : QStringLiteral("No cron");
    case ScheduleLabelRole:
        return KanbanScreenRules::kanbanScheduleLabel(card, context.systemZoneID);
    case DeliveryBadgeRole:
        return KanbanScreenRules::kanbanDeliveryLabel(card, context.rules.channels);
    case CronEnabledRole:
        return card.cronEnabled;
    case HasJobRole:
        return !card.cronJobID.isEmpty();
    case SchedulingRole:
        return context.schedulingCardIDs.contains(card.id);
    case RunningRole:
        return running;
    case HasReceiptRole:
        return hasReceipt;
    case ReceiptIconRole:
        // The iterator may be read only when hasReceipt is true, since otherwise it is the end of
        // the hash. Every receipt role has that guard and a neutral value for a card without a
        // run.
        return hasReceipt ? CronScreenRules::receiptIcon(receipt->status) : QString();
    case ReceiptTextRole:
        return hasReceipt ? AutomationReceipt::statusText(receipt->status) : QString();
    case ReceiptTintRole:
        return hasReceipt ? CronScreenRules::automationReceiptTint(receipt->status) : QStringLiteral("muted");
    case ReceiptDurationRole:
        // A receipt may have no duration label; that gives an empty string, the same as having no
        // receipt.
        return hasReceipt ? receipt->durationLabel().value_or(QString()) : QString();
    case MoveLeftDisabledRole:
        return actions().moveLeftDisabled;
    case MoveRightDisabledRole:
        return actions().moveRightDisabled;
    case ShowsReviewRole:
        return actions().showsReview;
    case ShowsStartRole:
        return actions().showsStart;
    case ScheduleIconRole:
        return actions().scheduleIcon;
    case ScheduleHelpRole:
        return actions().scheduleHelp;
    case ScheduleDisabledRole:
        return actions().scheduleDisabled;
    case RunIconRole:
        return actions().runIcon;
    case RunTextRole:
        return actions().runText;
    default:
        return {};
    }
}

QHash<int, QByteArray> KanbanCardListModel::roleNames() const
{
    // Delegates bind to these names, so renaming one breaks the QML that uses it. A new role needs
    // an entry here as well as a case in data().
    return {{CardIDRole, "cardID"},
            {CardRole, "card"},
            {TitleRole, "title"},
            {DetailRole, "detail"},
            {StateLabelRole, "stateLabel"},
            {StateIconRole, "stateIcon"},
            {StateTintRole, "stateTint"},
            {PriorityTextRole, "priorityText"},
            {PriorityTintRole, "priorityTint"},
            {AgentNameRole, "agentName"},
            {ScheduleBadgeRole, "scheduleBadge"},
            {ScheduleLabelRole, "scheduleLabel"},
            {DeliveryBadgeRole, "deliveryBadge"},
            {CronEnabledRole, "cronEnabled"},
            {HasJobRole, "hasJob"},
            {SchedulingRole, "scheduling"},
            {RunningRole, "running"},
            {HasReceiptRole, "hasReceipt"},
            {ReceiptIconRole, "receiptIcon"},
            {ReceiptTextRole, "receiptText"},
            {ReceiptTintRole, "receiptTint"},
            {ReceiptDurationRole, "receiptDuration"},
            {MoveLeftDisabledRole, "moveLeftDisabled"},
            {MoveRightDisabledRole, "moveRightDisabled"},
            {ShowsReviewRole, "showsReview"},
            {ShowsStartRole, "showsStart"},
            {ScheduleIconRole, "scheduleIcon"},
            {ScheduleHelpRole, "scheduleHelp"},
            {ScheduleDisabledRole, "scheduleDisabled"},
            {RunIconRole, "runIcon"},
            {RunTextRole, "runText"}};
}

KanbanCardFilterModel::KanbanCardFilterModel(KanbanCardListModel *cards, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_cards(cards)
{
    // The proxy does not take ownership of its source, so the list has to outlive its use here.
    // The typed pointer is kept because the filter reads whole cards, not roles.
    setSourceModel(cards);
}

void KanbanCardFilterModel::setSettings(const KanbanScreenRules::ViewSettings &settings)
{
    m_settings = settings;
    // New settings have no effect until the filter is run again over every source row.
    invalidateFilter();
}

void KanbanCardFilterModel::refilter()
{
    // For changes in the context's rules: the filter reads them, but they do not pass through
    // setSettings.
    invalidateFilter();
}

bool KanbanCardFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The row counts in the unfiltered list, not in what the view shows. If source rows 0 and 2
    // are visible, the second visible tile is still row 2 here.
    return KanbanScreenRules::kanbanCardIsShown(m_cards->cards().at(sourceRow), m_cards->columnID(), m_settings,
                                                m_cards->context().rules);
}
