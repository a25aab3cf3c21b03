#pragma once

#include "automation/views/CronJobListModel.h"
#include "agents/AgentsController.h"
#include "automation/CronController.h"
#include "channels/ChannelsController.h"
#include "core/ApplicationCore.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

// What the Cron Jobs screen shows of the state object and what its controls start: the counts, the
// readiness and latest-run panels, the filtered job list and the row actions by job id.
class CronJobsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(CronController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(CronJobFilterModel *jobs READ jobs CONSTANT)
    Q_PROPERTY(QStringList listFilters READ listFilters CONSTANT)

    Q_PROPERTY(int jobCount READ jobCount NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    Q_PROPERTY(int disabledCount READ disabledCount NOTIFY changed)
    Q_PROPERTY(int scheduledCount READ scheduledCount NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY shownCountChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

    // Readiness panel
    Q_PROPERTY(bool readinessIsChecking READ readinessIsChecking NOTIFY changed)
    Q_PROPERTY(QString readinessIcon READ readinessIcon NOTIFY changed)
    Q_PROPERTY(QString readinessTint READ readinessTint NOTIFY changed)
    Q_PROPERTY(QString readinessLine READ readinessLine NOTIFY changed)
    Q_PROPERTY(bool offersCheckAgain READ offersCheckAgain NOTIFY changed)

    // Latest run started from a job: its panel is absent without one.
    Q_PROPERTY(bool hasReceipt READ hasReceipt NOTIFY changed)
    Q_PROPERTY(QString receiptHeading READ receiptHeading NOTIFY changed)
    Q_PROPERTY(QString receiptStatus READ receiptStatus NOTIFY changed)
    Q_PROPERTY(QString receiptIcon READ receiptIcon NOTIFY changed)
    Q_PROPERTY(QString receiptTint READ receiptTint NOTIFY changed)
    Q_PROPERTY(QString receiptDetail READ receiptDetail NOTIFY changed)
    Q_PROPERTY(QString receiptOutcome READ receiptOutcome NOTIFY changed)
    Q_PROPERTY(bool receiptOutcomeIsError READ receiptOutcomeIsError NOTIFY changed)

public:
    explicit CronJobsScreenModel(QObject *parent = nullptr);

    CronController *state() const { return m_state.get(); }
    void setState(CronController *state);
    CronJobFilterModel *jobs() { return &m_filtered; }
    static QStringList listFilters() { return CronScreenRules::listFilters(); }

    int jobCount() const { return m_metrics.jobs; }
    int activeCount() const { return m_metrics.active; }
    int disabledCount() const { return m_metrics.disabled; }
    int scheduledCount() const { return m_metrics.scheduled; }
    int shownCount() const { return m_filtered.rowCount(); }
    QString emptyText() const;

    bool readinessIsChecking() const;
    QStringList readinessIssues() const { return m_readinessIssues; }
    QString readinessIcon() const { return readiness().icon; }
    QString readinessTint() const { return readiness().tint; }
    QString readinessLine() const { return readiness().line; }
    bool offersCheckAgain() const { return readiness().offersCheckAgain; }

    bool hasReceipt() const { return m_hasReceipt; }
    QString receiptHeading() const { return m_receipt.heading; }
    QString receiptStatus() const { return m_receipt.status; }
    QString receiptIcon() const { return m_receipt.icon; }
    QString receiptTint() const { return m_receipt.tint; }
    QString receiptDetail() const { return m_receipt.detail; }
    QString receiptOutcome() const { return m_receipt.outcome.text; }
    bool receiptOutcomeIsError() const { return m_receipt.outcome.isError; }

    // The screen comes into view: readiness always, then what was never loaded or came back empty.
    Q_INVOKABLE void shown();
    // The readiness panel's refreshes, in order.
    Q_INVOKABLE void checkAgain();
    // The scheduled-job commands' documentation page in the browser, on a worker; its result is dropped.
    Q_INVOKABLE void openDocs();
    // Row actions that hand the whole job to the scheduled jobs.
    Q_INVOKABLE void editJob(const QString &jobID);
    Q_INVOKABLE void requestDelete(const QString &jobID);

signals:
    void stateChanged();
    void changed();
    // Apart from `changed`: a filter keeping scattered jobs announces each run of rows it drops.
    void shownCountChanged();

private:
    CronScreenRules::ReadinessState readiness() const;
    std::optional<CronJobInfo> job(const QString &jobID) const;
    void updateJobs();
    void updateContext();
    void updateReceipt();
    void updateReadiness();

    FollowedObject<CronController> m_state{this};
    CronJobListModel m_all;
    CronJobFilterModel m_filtered{&m_all};
    CronScreenRules::Metrics m_metrics;
    bool m_hasReceipt = false;
    CronScreenRules::ReceiptPanel m_receipt; // the newest run started from a job
    // Read by four bindings at every change; a pass over every job, so made once per change.
    QStringList m_readinessIssues;
};
