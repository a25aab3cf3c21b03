/*
 * Presents the routed turns to the screen as a flat list model with one role per displayed value.
 * Most roles read the turn directly, while the long-reply role reads a second list computed when a
 * turn is added or its reply changes. The two lists share their row numbers, so reset, append and
 * replace each keep them in step and notify the views. To settle a turn, a caller finds its row
 * with indexOf and hands the new version to replace.
 */
#include "routedchat/RoutedChatTurnList.h"

#include "platform/RecordCoding.h"
#include "routedchat/RoutedChatScreenRules.h"

#include <QtCore/QLocale>

namespace {

// A turn without a reply, pending or failed, counts as not long, and the text is not measured at
// all.
bool routedTurnListLongReply(const RoutedChatTurn &turn)
{
    return turn.reply && RoutedChatScreenRules::replyIsLong(*turn.reply);
}

template <typename T>
QVariant routedTurnListOptional(const std::optional<T> &value)
{
    // None becomes an invalid variant, which keeps it apart from a real zero or an empty text: 0
    // tokens is shown as 0, not as missing.
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

int RoutedChatTurnList::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this list, and rows have no children.
    return parent.isValid() ? 0 : int(m_turns.size());
}

QVariant RoutedChatTurnList::data(const QModelIndex &index, int role) const
{
    // Turns away indexes that are out of range or belong to another model, because the at calls
    // below require a valid row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RoutedChatTurn &turn = m_turns.at(index.row());
    const RoutedSelection &selection = turn.selection;
    switch (role) {
    case TurnIdRole:
        return platform::RecordCoding::uuidText(turn.id);
    case PromptRole:
        return turn.prompt;
    case CreatedAtRole:
        return turn.createdAt.toDateTime();
    case RouteTaskRole:
        return rawValue(selection.task);
    case RouterTaskRole:
        return rawValue(selection.routerTask);
    case ModelIDRole:
        return selection.modelID;
    case ExplanationRole:
        return selection.explanation;
    case RouteMarginRole:
        return routedTurnListOptional(selection.routeMargin);
    case WasAmbiguousRole:
        return selection.wasAmbiguous;
    case ExcerptedRole:
        return selection.excerpted;
    case RouterModelRole:
        return selection.routerModel;
    // The braces give the map its own scope; without them the later case labels would jump past
    // its initialization, which C++ does not allow.
    case ProbabilitiesRole: {
        QVariantMap scores;
        for (auto it = selection.probabilities.cbegin(); it != selection.probabilities.cend(); ++it)
            scores.insert(it.key(), it.value());
        return scores;
    }
    case ReplyRole:
        return routedTurnListOptional(turn.reply);
    case ActualModelIDRole:
        return routedTurnListOptional(turn.actualModelID);
    case InputTokensRole:
        return routedTurnListOptional(turn.inputTokens);
    case OutputTokensRole:
        return routedTurnListOptional(turn.outputTokens);
    case ModelMatchedRole:
        return routedTurnListOptional(turn.modelMatched);
    case ErrorRole:
        return routedTurnListOptional(turn.error);
    case IsPendingRole:
        return turn.isPending();
    // Built anew at each read from the selection and the turn's own figures, so it needs no upkeep
    // when a turn is replaced.
    case RouteCardRole:
        return RoutedChatScreenRules::routeCardLines(selection, turn.actualModelID, turn.inputTokens, turn.outputTokens)
            .toVariantMap();
    case ReplyIsLongRole:
        return m_longReplies.at(index.row());
    // The stored moment is converted to local time at each read, so the text follows the current
    // time zone and locale.
    case TimeOfDayRole:
        return QLocale().toString(turn.createdAt.toDateTime().toLocalTime().time(), QLocale::ShortFormat);
    default:
        return {};
    }
}

QHash<int, QByteArray> RoutedChatTurnList::roleNames() const
{
    // Delegates reach a role by the name given here, so a new role needs an entry in this table as
    // well as a case in data.
    return {
        {TurnIdRole, "turnId"},
        {PromptRole, "prompt"},
        {CreatedAtRole, "createdAt"},
        {RouteTaskRole, "routeTask"},
        {RouterTaskRole, "routerTask"},
        {ModelIDRole, "modelID"},
        {ExplanationRole, "explanation"},
        {RouteMarginRole, "routeMargin"},
        {WasAmbiguousRole, "wasAmbiguous"},
        {ExcerptedRole, "excerpted"},
        {RouterModelRole, "routerModel"},
        {ProbabilitiesRole, "probabilities"},
        {ReplyRole, "reply"},
        {ActualModelIDRole, "actualModelID"},
        {InputTokensRole, "inputTokens"},
        {OutputTokensRole, "outputTokens"},
        {ModelMatchedRole, "modelMatched"},
        {ErrorRole, "error"},
        {IsPendingRole, "isPending"},
        {RouteCardRole, "routeCard"},
        {ReplyIsLongRole, "replyIsLong"},
        {TimeOfDayRole, "timeOfDay"},
    };
}

void RoutedChatTurnList::reset(QList<RoutedChatTurn> turns)
{
    // Both lists change between the begin and end calls, so views never read a new turn beside an
    // old long-reply flag.
    beginResetModel();
    m_turns = std::move(turns);
    m_longReplies.clear();
    m_longReplies.reserve(m_turns.size());
    for (const RoutedChatTurn &turn : std::as_const(m_turns))
        m_longReplies.append(routedTurnListLongReply(turn));
    endResetModel();
}

void RoutedChatTurnList::append(RoutedChatTurn turn)
{
    // The size before the insertion is the new row's number: 0 for an empty list, 3 when three
    // turns are present.
    const int row = int(m_turns.size());
    beginInsertRows({}, row, row);
    // Measured before the move below, which may leave the turn without its reply text.
    m_longReplies.append(routedTurnListLongReply(turn));
    m_turns.append(std::move(turn));
    endInsertRows();
}

qsizetype RoutedChatTurnList::indexOf(const QUuid &id) const
{
    // Searches from the oldest turn. The result can be -1, which must be ruled out before it is
    // passed to replace.
    for (qsizetype row = 0; row < m_turns.size(); ++row) {
        if (m_turns.at(row).id == id)
            return row;
    }
    return -1;
}

void RoutedChatTurnList::replace(qsizetype row, RoutedChatTurn turn)
{
    // Compared before the old turn is overwritten. A first reply differs from none and is
    // measured, while a change of the error or token counts alone keeps the flag already held.
    if (m_turns.at(row).reply != turn.reply)
        m_longReplies[row] = routedTurnListLongReply(turn);
    m_turns[row] = std::move(turn);
    const QModelIndex changed = index(int(row));
    // No roles are named, which tells views that all of them may have changed; settling a turn
    // alters its reply or error and its pending state together.
    Q_EMIT dataChanged(changed, changed);
}
