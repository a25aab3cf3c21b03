#pragma once

#include "automation/CronJobInfo.h"
#include "board/KanbanBoardStore.h"
#include "board/KanbanCard.h"
#include "board/KanbanColumn.h"
#include "board/KanbanCronFields.h"
#include "core/PublishedField.h"
#include "engine/InstallerEngine.h"
#include "platform/ReferenceDate.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

class AgentsController;
class ApplicationCore;
class ChannelsController;
class CronController;

// The task board's state and actions: the five columns of cards, the card editor, the moves, and
// each card's automation as a real OpenClaw scheduled job. The board is stored by the members that
// change it, under the profile it was restored from. The editor offers the agents and channels
// their controllers hold; a card's job is one of the scheduled jobs, whose complete inventories
// bind the cards again.
class BoardController : public QObject
{
    Q_OBJECT

public:
    BoardController(ApplicationCore &core, AgentsController &agents, ChannelsController &channels, CronController &cron,
                    QObject *parent = nullptr);

    QUILLMERE_FIELD(QList<KanbanColumn>, kanbanColumns, setKanbanColumns, nullptr) = KanbanColumn::defaults();
    QUILLMERE_FIELD(QString, kanbanNewTitle, setKanbanNewTitle, nullptr);
    QUILLMERE_FIELD(QString, kanbanNewDetail, setKanbanNewDetail, nullptr);
    QUILLMERE_FIELD(QString, kanbanNewPriority, setKanbanNewPriority, nullptr) = QStringLiteral("Normal");
    QUILLMERE_FIELD(QString, kanbanNewAgentID, setKanbanNewAgentID, nullptr) = QStringLiteral("main");
    QUILLMERE_FIELD(QString, kanbanNewSchedule, setKanbanNewSchedule, nullptr) = QStringLiteral("1d");
    QUILLMERE_FIELD(QString, kanbanNewDeliveryChannel, setKanbanNewDeliveryChannel, nullptr) = QStringLiteral("last");
    QUILLMERE_FIELD(bool, showKanbanTaskEditor, setShowKanbanTaskEditor, nullptr) = false;
    QUILLMERE_FIELD(QString, kanbanEditingCardID, setKanbanEditingCardID, nullptr);
    QUILLMERE_FIELD(QString, kanbanEditingColumnID, setKanbanEditingColumnID, nullptr) = QStringLiteral("backlog");
    QUILLMERE_FIELD(QString, kanbanEditorTitle, setKanbanEditorTitle, nullptr);
    QUILLMERE_FIELD(QString, kanbanEditorDetail, setKanbanEditorDetail, nullptr);
    QUILLMERE_FIELD(QString, kanbanEditorPriority, setKanbanEditorPriority, nullptr) = QStringLiteral("Normal");
    QUILLMERE_FIELD(QString, kanbanEditorAgentID, setKanbanEditorAgentID, nullptr) = QStringLiteral("main");
    QUILLMERE_FIELD(bool, kanbanEditorCronEnabled, setKanbanEditorCronEnabled, nullptr) = true;
    QUILLMERE_FIELD(QString, kanbanEditorScheduleKind, setKanbanEditorScheduleKind, &BoardController::applyKanbanScheduleKind)
        = QStringLiteral("every");
    QUILLMERE_FIELD(QString, kanbanEditorScheduleValue, setKanbanEditorScheduleValue, nullptr) = QStringLiteral("1d");
    // The job form's starting moment, given at construction: one moment for both editors.
    QUILLMERE_FIELD(QDateTime, kanbanEditorAtDate, setKanbanEditorAtDate, &BoardController::applyKanbanAtDate);
    QUILLMERE_FIELD(QString, kanbanEditorTimeZoneID, setKanbanEditorTimeZoneID, &BoardController::applyKanbanAtDate)
        = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    QUILLMERE_FIELD(QString, kanbanEditorDeliveryMode, setKanbanEditorDeliveryMode, nullptr) = QStringLiteral("last");
    QUILLMERE_FIELD(QString, kanbanEditorDeliveryChannel, setKanbanEditorDeliveryChannel, nullptr)
        = QStringLiteral("telegram");
    QUILLMERE_FIELD(QString, kanbanEditorDeliveryAccount, setKanbanEditorDeliveryAccount, nullptr);
    QUILLMERE_FIELD(QString, kanbanEditorDeliveryTo, setKanbanEditorDeliveryTo, nullptr);
    QUILLMERE_FIELD(QString, kanbanEditorError, setKanbanEditorError, nullptr);
    QUILLMERE_FIELD(QSet<QString>, kanbanRunningCardIDs, setKanbanRunningCardIDs, nullptr);
    QUILLMERE_FIELD(QSet<QString>, kanbanSchedulingCardIDs, setKanbanSchedulingCardIDs, nullptr);
    QUILLMERE_FIELD(QString, kanbanStatus, setKanbanStatus, nullptr) = QStringLiteral("Ready");
    QUILLMERE_FIELD(QString, kanbanSearchQuery, setKanbanSearchQuery, nullptr);
    QUILLMERE_FIELD(QString, kanbanListFilter, setKanbanListFilter, nullptr) = QStringLiteral("All");
    QUILLMERE_FIELD(bool, kanbanHideCompleted, setKanbanHideCompleted, nullptr) = false;

public:
    // The features the board's screen reads beside the board.
    ApplicationCore *core() const { return &m_core; }
    AgentsController *agents() const { return &m_agents; }
    ChannelsController *channels() const { return &m_channels; }
    CronController *cron() const { return &m_cron; }
    // The objects a screen that follows the board connects to beside it.
    QList<QObject *> neighbours() const;

    // The stored records' restore: the profile the board was read from, under which it is stored.
    void setKanbanStorageIdentity(const std::optional<KanbanStorageIdentity> &identity) { m_kanbanStorageIdentity = identity; }

    bool kanbanAutomationSyncEnabled = true;

    // Every card, column by column, each column top first; where a card stands.
    QList<KanbanCard> kanbanCards() const { return KanbanColumn::kanbanCards(m_kanbanColumns); }
    std::optional<KanbanColumn::CardLocation> kanbanCardLocation(const QString &cardID) const
    {
        return KanbanColumn::kanbanCardLocation(m_kanbanColumns, cardID);
    }
    // Some card holds a job, its automation on or off.
    bool hasScheduledKanbanAutomation() const;
    // Stores the board under the profile it was restored from.
    void persistKanbanBoard();
    // A complete inventory no longer lists these cards' one-shot jobs, whose time has passed: they
    // are unbound in place, never moved, since nothing proves that they ran.
    void reconcileKanbanCompletedAutomations(const QSet<QString> &knownCronJobIDs, platform::ReferenceDate now);
    // The main view's 20-second tick: the inventory, silently, while the board shows a bound card.
    Q_INVOKABLE void mainViewTick();

    // The card editor.
    bool kanbanEditorCanSave() const { return !m_kanbanEditorTitle.trimmed().isEmpty(); }
    Q_INVOKABLE void beginCreateKanbanCard(const QString &columnID);
    void beginEditKanbanCard(const KanbanCard &card, const QString &columnID);
    Q_INVOKABLE void cancelKanbanTaskEditor();
    Q_INVOKABLE void saveKanbanTaskEditor();

    // Card automation: one bounded job command per card at a time, never repeated.
    void syncKanbanAutomation(const QString &cardID, const std::optional<KanbanCronRollback> &rollback);
    void deleteKanbanAutomationJob(const QString &cardID, const QString &jobID,
                                   const std::optional<KanbanCronRollback> &rollback);
    void handleKanbanAutomationFailure(const QString &cardID, const QString &message,
                                       const std::optional<KanbanCronRollback> &rollback);
    void openCronJobForKanbanCard(const KanbanCard &card);
    void prepareCronFromKanbanCard(const KanbanCard &card);
    // Blocks: workers only.
    static ShellResult runKanbanCronCommand(const QString &command, int timeoutSeconds);

    // Moves are bookkeeping: they never start, stop or change a job.
    Q_INVOKABLE void startKanbanCard(const QString &cardID);
    Q_INVOKABLE void moveKanbanCard(const QString &cardID, int direction);
    Q_INVOKABLE void moveKanbanCardToColumn(const QString &cardID, const QString &columnID, const QString &status);
    void moveKanbanCardToReviewIfPossible(const QString &cardID);
    Q_INVOKABLE void runKanbanCardNow(const QString &cardID);
    Q_INVOKABLE void deleteKanbanCard(const QString &cardID);
    // What OpenClaw's list says of a card's job whose id the card never got (see lookUpKanbanCardJob).
    struct KanbanJobLookup
    {
        enum class Outcome { found, absent, failed };
        Outcome outcome = Outcome::failed;
        QString jobID;  // found
        QString reason; // failed: a plain sentence, secrets masked
    };

private:
    void applyKanbanAtDate();
    void applyKanbanScheduleKind();
    // The editor's channel when the card names none: the first active one, else Telegram.
    QString kanbanEditorDefaultChannel() const;
    // Shows the sheet without an error and loads the agents and channels it offers when missing.
    void openKanbanTaskEditor();
    // Assigns the board and stores it.
    void setKanbanBoard(const QList<KanbanColumn> &columns);
    // Takes the card out of its column to the top of the target, with a new updatedAt.
    void moveKanbanCardTo(const KanbanColumn::CardLocation &from, qsizetype targetColumn);
    // Binds cards without a job id to the jobs a complete inventory names for them.
    void bindKanbanCardsFromInventory(const QMap<QString, QString> &bindings);
    // A card whose automation was on without a job id may have a job that OpenClaw accepted
    // without printing its id: it is found by the markers the board writes into every job, in
    // OpenClaw's list, before anything adds a second job or lets the card go without removing it.
    // Blocks: workers only.
    static KanbanJobLookup lookUpKanbanCardJob(const QString &cardID);
    // Puts a looked-up job id on the card (still there, still without one) and on the rollback,
    // whose change the binding was not part of; the rollback to use from then on.
    std::optional<KanbanCronRollback> bindLookedUpKanbanJob(const QString &cardID, const QString &jobID,
                                                            const std::optional<KanbanCronRollback> &rollback);
    QString m_kanbanPreviousScheduleKind = QStringLiteral("every");
    // Where the board on screen is stored: the profile it was restored from; none: the board of no profile.
    std::optional<KanbanStorageIdentity> m_kanbanStorageIdentity;
    // What the scheduled jobs listed: a partial list only says why the cards keep their bindings.
    void takeCronInventory(const CronInventory &inventory, const QMap<QString, QString> &bindings);

    ApplicationCore &m_core;
    AgentsController &m_agents;
    ChannelsController &m_channels;
    CronController &m_cron;
};
