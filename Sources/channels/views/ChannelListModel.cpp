/*
 * Serves the channel records to a QML view as a flat list with one row per channel. The model
 * stores just the records and the text of the running action; data() works out what a card shows
 * on each request, mostly through ChannelScreenRules. New records reset the whole list, while a
 * new action keeps the rows and announces only the roles that depend on it.
 */
#include "channels/views/ChannelListModel.h"

#include "channels/ChannelScreenRules.h"

using namespace ChannelScreenRules;

namespace {

QVariantList channelListBadges(const QList<ChannelBadge> &badges)
{
    QVariantList list;
    for (const ChannelBadge &badge : badges)
        list << badge.toVariant();
    return list;
}

} // namespace

void ChannelListModel::setChannels(const QList<ChannelInfo> &channels)
{
    // The records must change between the begin and end calls, since views discard what they know
    // about the rows and read the new count after the reset.
    beginResetModel();
    m_channels = channels;
    endResetModel();
}

void ChannelListModel::setActionInProgress(const QString &actionInProgress)
{
    // Setting the same text again sends no signal, which spares the views a needless re-read.
    if (m_actionInProgress == actionInProgress)
        return;
    m_actionInProgress = actionInProgress;
    // An empty list has no last row to name in the signal. The roles listed are those for which
    // data() passes m_actionInProgress on; another role that comes to use it must be added here,
    // or its cards keep showing the old value.
    if (!m_channels.isEmpty())
        emit dataChanged(index(0), index(int(m_channels.size()) - 1),
                         {RepairLabelRole, TestLabelRole, ActionsEnabledRole});
}

// A valid parent is a row of this flat list, and rows have no children.
int ChannelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant ChannelListModel::data(const QModelIndex &index, int role) const
{
    // Refuses an index that is invalid, out of range, nested or from another model, so that at()
    // below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChannelInfo &channel = m_channels.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return channel.label;
    case ChannelIDRole:
        return channel.id;
    case DetailLabelRole:
        return channel.detailLabel;
    case SystemImageRole:
        return channel.systemImage;
    case ConfiguredRole:
        return channel.configured;
    case StateBadgeRole:
        return stateBadge(channel).toVariant();
    case ActiveRole:
        return showsActive(channel);
    case ConnectLabelRole:
        return connectLabel(channel);
    case TrashOpacityRole:
        return trashOpacity(channel);
    case TrashTipRole:
        return trashTip(channel);
    // Converted tile by tile into plain variants, so the view needs no knowledge of the HealthTile
    // type.
    case HealthTilesRole: {
        QVariantList tiles;
        for (const HealthTile &tile : healthTiles(channel))
            tiles << tile.toVariant();
        return tiles;
    }
    case ErrorLineRole:
        return errorLine(channel);
    case AccountLinesRole:
        return accountLines(channel);
    case HasAccountsRole:
        return !channel.accounts.isEmpty();
    case AccountCapsulesRole:
        return channelListBadges(accountCapsules(channel));
    case AccountTrashOpacityRole:
        return accountTrashOpacity(channel);
    case RepairLabelRole:
        return repairLabel(channel, m_actionInProgress);
    case TestLabelRole:
        return testLabel(channel, m_actionInProgress);
    case ActionsEnabledRole:
        return actionsEnabled(channel, m_actionInProgress);
    case ActionHintRole:
        return actionHint(channel);
    case ShowsTelegramStepsRole:
        return showsTelegramSteps(channel);
    case TelegramStepsRole:
        return channelListBadges(telegramSteps(channel));
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    // Delegates read the roles by these names, so a renamed entry shows up only when the QML runs.
    // A new role needs an entry here as well as a case in data().
    return {{ChannelIDRole, "channelID"},
            {LabelRole, "label"},
            {DetailLabelRole, "detailLabel"},
            {SystemImageRole, "systemImage"},
            {ConfiguredRole, "configured"},
            {StateBadgeRole, "stateBadge"},
            {ActiveRole, "active"},
            {ConnectLabelRole, "connectLabel"},
            {TrashOpacityRole, "trashOpacity"},
            {TrashTipRole, "trashTip"},
            {HealthTilesRole, "healthTiles"},
            {ErrorLineRole, "errorLine"},
            {AccountLinesRole, "accountLines"},
            {HasAccountsRole, "hasAccounts"},
            {AccountCapsulesRole, "accountCapsules"},
            {AccountTrashOpacityRole, "accountTrashOpacity"},
            {RepairLabelRole, "repairLabel"},
            {TestLabelRole, "testLabel"},
            {ActionsEnabledRole, "actionsEnabled"},
            {ActionHintRole, "actionHint"},
            {ShowsTelegramStepsRole, "showsTelegramSteps"},
            {TelegramStepsRole, "telegramSteps"}};
}
