#pragma once

#include "automation/AutomationReceipt.h"
#include "board/views/KanbanScreenRules.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

#include <memory>

// What every tile reads beyond its own card: the board (first and last column, colours), the
// agents and channels, the cards in flight and each card's latest run.
struct KanbanTileContext
{
    QList<KanbanColumn> columns;
    KanbanScreenRules::Context rules;
    QSet<QString> schedulingCardIDs;
    QHash<QString, AutomationReceipt> latestReceipts; // by card id
    QString systemZoneID;
};

// One column's cards for a list view, with what each tile shows as roles. The rows are computed
// when asked, so only the tiles in view cost anything.
class KanbanCardListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        CardIDRole = Qt::UserRole + 1, CardRole, TitleRole, DetailRole, StateLabelRole, StateIconRole, StateTintRole,
        PriorityTextRole, PriorityTintRole, AgentNameRole, ScheduleBadgeRole, ScheduleLabelRole, DeliveryBadgeRole,
        CronEnabledRole, HasJobRole, SchedulingRole, RunningRole, HasReceiptRole, ReceiptIconRole, ReceiptTextRole,
        ReceiptTintRole, ReceiptDurationRole, MoveLeftDisabledRole, MoveRightDisabledRole, ShowsReviewRole, ShowsStartRole,
        ScheduleIconRole, ScheduleHelpRole, ScheduleDisabledRole, RunIconRole, RunTextRole
    };

    KanbanCardListModel(QString columnID, std::shared_ptr<const KanbanTileContext> context, QObject *parent = nullptr);

    void setCards(const QList<KanbanCard> &cards);
    const QList<KanbanCard> &cards() const { return m_cards; }
    const QString &columnID() const { return m_columnID; }
    const KanbanTileContext &context() const { return *m_context; }
    // The shared context changed: every row is read again in place.
    void contextChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QString m_columnID;
    std::shared_ptr<const KanbanTileContext> m_context;
    QList<KanbanCard> m_cards;
};

// The cards of one column that the search, the task filter and "Hide completed" keep, in order.
class KanbanCardFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit KanbanCardFilterModel(KanbanCardListModel *cards, QObject *parent = nullptr);

    void setSettings(const KanbanScreenRules::ViewSettings &settings);
    void refilter();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    KanbanCardListModel *m_cards;
    KanbanScreenRules::ViewSettings m_settings;
};
