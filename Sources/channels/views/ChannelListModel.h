#pragma once

#include "channels/ChannelInfo.h"

#include <QtCore/QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The channel cards of the Channels screen: one row per record with what its card shows as roles.
// The running action is part of every card (it disables all of them), so a change of it updates the
// rows in place rather than rebuilding the list.
class ChannelListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        ChannelIDRole = Qt::UserRole + 1, LabelRole, DetailLabelRole, SystemImageRole, ConfiguredRole,
        StateBadgeRole, ActiveRole, ConnectLabelRole, TrashOpacityRole, TrashTipRole, HealthTilesRole, ErrorLineRole,
        AccountLinesRole, HasAccountsRole, AccountCapsulesRole, AccountTrashOpacityRole, RepairLabelRole,
        TestLabelRole, ActionsEnabledRole, ActionHintRole, ShowsTelegramStepsRole, TelegramStepsRole
    };

    using QAbstractListModel::QAbstractListModel;

    void setChannels(const QList<ChannelInfo> &channels);
    void setActionInProgress(const QString &actionInProgress);
    const QList<ChannelInfo> &channels() const { return m_channels; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ChannelInfo> m_channels;
    QString m_actionInProgress;
};
