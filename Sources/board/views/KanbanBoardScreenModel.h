#pragma once

#include "automation/views/CronScreenRules.h"
#include "board/BoardController.h"
#include "board/views/KanbanColumnModel.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

// What the task board screen shows of the board and what its controls start: the counts,
// the readiness and latest-run panels, the five columns and the tile actions by card id.
class KanbanBoardScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(BoardController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QList<QObject *> columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(QStringList listFilters READ listFilters CONSTANT)

    Q_PROPERTY(int taskCount READ taskCount NOTIFY changed)
    Q_PROPERTY(int inProgressCount READ inProgressCount NOTIFY changed)
    Q_PROPERTY(int agentCount READ agentCount NOTIFY changed)
    Q_PROPERTY(int schedulableCount READ schedulableCount NOTIFY changed)
    Q_PROPERTY(bool refreshDisabled READ refreshDisabled NOTIFY changed)

    Q_PROPERTY(QString readinessIcon READ readinessIcon NOTIFY changed)
    Q_PROPERTY(QString readinessTint READ readinessTint NOTIFY changed)
    Q_PROPERTY(QString readinessLine READ readinessLine NOTIFY changed)
    Q_PROPERTY(bool offersCheckAgain READ offersCheckAgain NOTIFY changed)

    // Latest run started from a card: its panel is absent without one.
    Q_PROPERTY(bool hasReceipt READ hasReceipt NOTIFY changed)
    Q_PROPERTY(QString receiptHeading READ receiptHeading NOTIFY changed)
    Q_PROPERTY(QString receiptStatus READ receiptStatus NOTIFY changed)
    Q_PROPERTY(QString receiptIcon READ receiptIcon NOTIFY changed)
    Q_PROPERTY(QString receiptTint READ receiptTint NOTIFY changed)
    Q_PROPERTY(QString receiptDetail READ receiptDetail NOTIFY changed)
    Q_PROPERTY(QString receiptOutcome READ receiptOutcome NOTIFY changed)
    Q_PROPERTY(bool receiptOutcomeIsError READ receiptOutcomeIsError NOTIFY changed)

public:
    explicit KanbanBoardScreenModel(QObject *parent = nullptr);

    BoardController *state() const { return m_state.get(); }
    void setState(BoardController *state);
    QList<QObject *> columns() const;
    KanbanColumnModel *column(const QString &columnID) const;
    static QStringList listFilters() { return KanbanScreenRules::listFilters(); }

    int taskCount() const { return m_metrics.tasks; }
    int inProgressCount() const { return m_metrics.inProgress; }
    int agentCount() const { return m_metrics.agents; }
    int schedulableCount() const { return m_metrics.schedulable; }
    bool refreshDisabled() const;

    bool readinessIsChecking() const;
    QStringList readinessIssues() const;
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

    // The screen comes into view: readiness always, agents and channels never loaded or empty, and
    // the jobs silently while a card holds one.
    Q_INVOKABLE void shown();
    Q_INVOKABLE void refresh();
    // The readiness panel's refreshes, in order.
    Q_INVOKABLE void checkAgain();

    // Tile actions, by card id.
    Q_INVOKABLE void editCard(const QString &cardID, const QString &columnID);
    Q_INVOKABLE void scheduleCard(const QString &cardID);

signals:
    void stateChanged();
    void columnsChanged();
    void changed();

private:
    CronScreenRules::ReadinessState readiness() const;
    void updateBoard();
    void updateContext(bool refilter);
    void updateSettings();
    void updateReceipts();

    FollowedObject<BoardController> m_state{this};
    std::shared_ptr<KanbanTileContext> m_context = std::make_shared<KanbanTileContext>();
    QList<KanbanColumnModel *> m_columns; // children of this model
    KanbanScreenRules::Metrics m_metrics;
    bool m_hasReceipt = false;
    CronScreenRules::ReceiptPanel m_receipt; // the newest run started from a card
};
