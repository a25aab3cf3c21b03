#pragma once

#include "automation/views/CronScreenRules.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// The job inventory for a list view: one row per job, with what its row shows as roles. The agents,
// channels, runs and runs in flight that the rows read are set beside the jobs; changing them
// refreshes the rows in place.
class CronJobListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        JobIDRole = Qt::UserRole + 1, NameRole, DescriptionRole, EnabledRole, DetailSummaryRole, BadgesRole,
        NextRunRelativeRole, NextRunExactRole, ModelLineRole, ModelLineIsWarningRole, RunInFlightRole, RunsRole
    };

    using QAbstractListModel::QAbstractListModel;

    void setJobs(const QList<CronJobInfo> &jobs);
    const QList<CronJobInfo> &jobs() const { return m_jobs; }
    void setContext(const CronScreenRules::Context &context);
    const CronScreenRules::Context &context() const { return m_context; }
    void setRunHistory(const QHash<QString, QList<CronRunInfo>> &history);
    void setRunsInFlight(const QSet<QString> &jobIDs);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refreshRows(const QList<int> &roles);

    QList<CronJobInfo> m_jobs;
    CronScreenRules::Context m_context;
    QHash<QString, QList<CronRunInfo>> m_history;
    QSet<QString> m_inFlight;
};

// The jobs the search and the job filter keep, in inventory order.
class CronJobFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit CronJobFilterModel(CronJobListModel *jobs, QObject *parent = nullptr);

    void setQuery(const QString &query);
    void setFilter(const QString &filter);
    // The issue filter reads the agents and channels: call after they change.
    void refilter();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    CronJobListModel *m_jobs;
    QString m_query;
    QString m_filter = QStringLiteral("All");
};
