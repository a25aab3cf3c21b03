#pragma once

#include "engine/InstallerEngine.h"
#include "goals/GoalExecutionPlan.h"
#include "goals/GoalRunHost.h"
#include "goals/GoalWorkspaceBinding.h"
#include "goals/OpenClawGoalBridge.h"
#include "platform/Preferences.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// How a local model's direct write of a goal's output file ended.
enum class LocalGoalDirectTurnResult {
    useAgentTurn,      // not for this plan or step; nothing changed
    stepCompleted,     // written, verified and checkpointed
    goalCompleted,     // and every step complete: the native goal is being completed
    paused,            // failed; the native goal was paused
    discussionChanged, // another discussion was chosen meanwhile; nothing was applied
};

// The goal screen's model: which goal discussion is selected, the new-goal form, the native
// OpenClaw goal as last read, the discussion's plan and one line of status. Lives on the main
// thread; every wait (the agent lookup, the goal controller, a shell command) is a worker call
// answered by a queued continuation, after which the fields are read again, because the user may
// have chosen another discussion meanwhile.
class GoalCenterModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString selectedChatSessionID READ selectedChatSessionID NOTIFY selectedChatSessionIDChanged)
    Q_PROPERTY(QString projectName READ projectName WRITE setProjectName NOTIFY projectNameChanged)
    Q_PROPERTY(QString objective READ objective WRITE setObjective NOTIFY objectiveChanged)
    Q_PROPERTY(QString outputHint READ outputHint WRITE setOutputHint NOTIFY outputHintChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(QVariantMap snapshot READ snapshotMap NOTIFY snapshotChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QVariantMap plan READ planMap NOTIFY planChanged)
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY planChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage WRITE setStatusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool isGeneratingPlan READ isGeneratingPlan NOTIFY isGeneratingPlanChanged)
    Q_PROPERTY(bool showClearConfirmation READ showClearConfirmation WRITE setShowClearConfirmation NOTIFY
                   showClearConfirmationChanged)
    Q_PROPERTY(QDateTime lastRefresh READ lastRefresh NOTIFY lastRefreshChanged)
    Q_PROPERTY(bool continuousRunEnabled READ continuousRunEnabled NOTIFY continuousRunEnabledChanged)
    Q_PROPERTY(int automaticTurns READ automaticTurns NOTIFY automaticTurnsChanged)

public:
    // What the model reaches outside itself; tests give their own. Every function but `now` runs
    // on a worker.
    struct Services
    {
        OpenClawGoalBridge *bridge = nullptr; // none: the shared bridge
        std::function<std::optional<QString>()> resolvedChatAgentID;
        // Throws the runtime selection's MaintenanceError.
        std::function<GoalWorkspaceBinding::RuntimeBinding(const QString &agentID)> runtimeBinding;
        std::function<ShellResult(const QString &command)> runShell;
        platform::Preferences *preferences = nullptr; // none: the standard preferences
        GoalClock now = platform::ReferenceDate::now;
        // The continuous run's pauses: calls `then` on `context`'s thread after about
        // `milliseconds`, never once `context` is gone. None: a timer.
        std::function<void(int milliseconds, QObject *context, std::function<void()> then)> sleep;
    };

    static const QString welcomeMessage; // "Name the project and describe the result you want."

    explicit GoalCenterModel(QObject *parent = nullptr);
    GoalCenterModel(Services services, QObject *parent = nullptr);

    // --- Shared rules that tie a plan to a native goal

    // The id under which OpenClaw knows the goal's session: letters, digits and "-" kept, every
    // other character a "-", cut to 120 characters, then "-goal".
    static QString runtimeSessionID(const QString &sessionID);
    static QString sessionKey(const QString &agentID, const QString &sessionID);
    static bool nativeGoalMatches(const GoalExecutionPlan &plan, const std::optional<OpenClawGoalSnapshot> &snapshot,
                                  const std::optional<QString> &agentID);
    static bool nativeGoalStatusIsCompatible(const GoalExecutionPlan &plan,
                                             const std::optional<OpenClawGoalSnapshot> &snapshot);
    // The compaction command of a goal's transcript; `maxLines` below 1 counts as 1.
    static QString compactionCommand(const QString &agentID, const QString &sessionID, int maxLines);

    // --- Published fields

    QString selectedChatSessionID() const { return m_selectedChatSessionID; }
    QString projectName() const { return m_projectName; }
    void setProjectName(const QString &value);
    QString objective() const { return m_objective; }
    void setObjective(const QString &value);
    QString outputHint() const { return m_outputHint; }
    void setOutputHint(const QString &value);
    QString note() const { return m_note; }
    void setNote(const QString &value);
    const std::optional<OpenClawGoalSnapshot> &snapshot() const { return m_snapshot; }
    bool hasSnapshot() const { return m_snapshot.has_value(); }
    QVariantMap snapshotMap() const;
    const std::optional<GoalExecutionPlan> &plan() const { return m_plan; }
    bool hasPlan() const { return m_plan.has_value(); }
    QVariantMap planMap() const;
    QString statusMessage() const { return m_statusMessage; }
    void setStatusMessage(const QString &value);
    bool isBusy() const { return m_isBusy; }
    bool isGeneratingPlan() const { return m_isGeneratingPlan; }
    bool showClearConfirmation() const { return m_showClearConfirmation; }
    void setShowClearConfirmation(bool value);
    QDateTime lastRefresh() const { return m_lastRefresh; }
    bool continuousRunEnabled() const { return m_continuousRunEnabled; }
    int automaticTurns() const { return m_automaticTurns; }
    const std::optional<QString> &snapshotAgentID() const { return m_snapshotAgentID; }

    // --- Operations. `done`, when given, is called once the operation has finished.

    // Cancels the continuous run (if any), turns it off and shows the message.
    Q_INVOKABLE void stopContinuousRun(const QString &message);

    // Drives the selected discussion's approved plan turn by turn through the chat pipeline until
    // it finishes, pauses for safety, stops or another discussion is chosen. Refuses (with a
    // status line) unless the plan is attached to the exact native goal, which is active.
    void startContinuousRun(std::shared_ptr<GoalRunHost> host, bool starting);
    // Whether a run goes on after a turn: only while enabled, the native goal active and the
    // reply not an error.
    static bool shouldContinueAutomatically(bool enabled, std::optional<GoalLifecycleStatus> status,
                                            const std::optional<QString> &latestMessageRole);

    // --- From an objective to an approved, running plan

    // Asks the agent for a plan for the form's objective in the selected discussion (a new one is
    // made from the project name when none is selected); the reply becomes the draft.
    void generatePlan(std::shared_ptr<GoalRunHost> host);
    // Draft editing; nothing happens without a draft. A draft keeps 2 to 8 steps.
    Q_INVOKABLE void addDraftStep();
    Q_INVOKABLE void moveDraftStep(const QString &id, int offset);
    Q_INVOKABLE void removeDraftStep(const QString &id);
    // Stores an edited draft of the selected discussion; anything else is ignored.
    void updateDraftPlan(GoalExecutionPlan plan);
    // Drops the draft from the model and the store, asking nothing; an approved plan stays.
    Q_INVOKABLE void discardDraft();
    // The stored plans, read afresh: the one of a discussion, and the discussions that have one,
    // the most recently changed first.
    std::optional<GoalExecutionPlan> storedPlan(const QString &sessionID) const;
    QStringList storedPlanSessionIDs() const;
    // Approves the draft, attaches it to a new or the shown native goal and starts the run.
    void approveAndStart(std::shared_ptr<GoalRunHost> host);
    // Readies the selected goal for a run: binds a plan saved before plans were bound, restarts a
    // native goal completed too early, resumes a paused or blocked one. `done` tells whether the
    // native goal can run now.
    void resumeForExecution(std::shared_ptr<GoalRunHost> host, std::function<void(bool)> done);

    // Applies the progress block of the selected discussion's last reply to the plan once, when a
    // run ended before it could, after checking the plan still belongs to the same native goal,
    // profile, agent and workspace.
    void reconcileLatestCheckpoint(std::shared_ptr<GoalRunHost> host, std::function<void()> done = {});

    // Switches to a discussion: loads its plan, reads its native goal, reports an interrupted step.
    void selectSession(const QString &sessionID, const std::optional<QString> &projectName = std::nullopt,
                       std::function<void()> done = {});
    Q_INVOKABLE void selectSession(const QString &sessionID, const QString &projectName)
    {
        selectSession(sessionID, std::optional<QString>(projectName));
    }
    Q_INVOKABLE void beginNewGoal();
    // Clears the native goal, then removes the discussion's plan.
    void clear(std::function<void()> done);
    Q_INVOKABLE void clear() { clear(std::function<void()>()); }

    // Native goal actions; the Boolean tells whether the controller answered with success.
    void start(std::optional<qint64> tokenBudget, std::function<void(bool)> done);
    void edit(std::function<void(bool)> done);
    void pause(std::function<void()> done);
    void complete(std::function<void()> done);
    void block(std::function<void()> done);
    void resume(std::function<void()> done);
    void refresh(std::function<void()> done);
    Q_INVOKABLE void start() { start(std::nullopt, {}); }
    Q_INVOKABLE void edit() { edit(std::function<void(bool)>()); }
    Q_INVOKABLE void pause() { pause(std::function<void()>()); }
    Q_INVOKABLE void complete() { complete(std::function<void()>()); }
    Q_INVOKABLE void block() { block(std::function<void()>()); }
    Q_INVOKABLE void resume() { resume(std::function<void()>()); }
    Q_INVOKABLE void refresh() { refresh(std::function<void()>()); }

    // View checks and galleries only: publishes this state as it is, asking nobody and storing
    // nothing but the selection.
    struct ShownState
    {
        QString selectedChatSessionID;
        std::optional<GoalExecutionPlan> plan;
        std::optional<OpenClawGoalSnapshot> snapshot;
        QString statusMessage;
        bool isBusy = false;
        bool isGeneratingPlan = false;
        bool continuousRunEnabled = false;
    };
    void showStateForViewChecks(const ShownState &state);

    // Cuts the stored transcript of the selected discussion's goal session down to `maxLines`
    // lines; true when OpenClaw reported success. Changes nothing of the model.
    void compactGoalTranscript(int maxLines, std::function<void(bool)> done);

signals:
    void selectedChatSessionIDChanged();
    void projectNameChanged();
    void objectiveChanged();
    void outputHintChanged();
    void noteChanged();
    void snapshotChanged();
    void planChanged();
    void statusMessageChanged();
    void isBusyChanged();
    void isGeneratingPlanChanged();
    void showClearConfirmationChanged();
    void lastRefreshChanged();
    void continuousRunEnabledChanged();
    void automaticTurnsChanged();

private:
    struct Resolved; // the agent and binding an action runs under

    void perform(const QString &action, const std::optional<QString> &objective, const std::optional<QString> &note,
                 std::optional<qint64> tokenBudget, std::function<void(bool)> done);
    void sendResolved(const QString &action, const std::optional<QString> &objective,
                      const std::optional<QString> &note, std::optional<qint64> tokenBudget, const Resolved &resolved,
                      quint64 selection, std::function<void(bool)> done);
    bool applyReply(const QString &action, const OpenClawGoalBridge::Reply &reply, const Resolved &resolved);
    void failAction(const QString &message, std::function<void(bool)> &done);
    void stopThen(const QString &stopMessage, const QString &action, std::function<void()> done);

    void setGeneratingPlan(bool value);
    void awaitPlanningReply(const std::shared_ptr<GoalRunHost> &host, const QString &sessionID,
                            const std::optional<QUuid> &baseline, const QString &objective);
    void attachApprovedPlan(const std::shared_ptr<GoalRunHost> &host, const QString &sessionID);
    void undoApproval(const QString &sessionID);
    void bindLegacyApprovedPlanForExplicitResume(std::function<void(bool)> done);
    // The profile's state and workspace folders of an agent, read on a worker; the text of the
    // failure when they cannot be read.
    void lookUpRuntimeBinding(
        const QString &agentID,
        std::function<void(const std::optional<GoalWorkspaceBinding::RuntimeBinding> &, const QString &failure)> done);

    struct ContinuousRun; // one run's captured values and the state it carries between turns
    void continuousRunGate(const std::shared_ptr<ContinuousRun> &run);
    void continuousRunCycle(const std::shared_ptr<ContinuousRun> &run);
    void continuousRunTurn(const std::shared_ptr<ContinuousRun> &run);
    void continuousRunAgentTurn(const std::shared_ptr<ContinuousRun> &run);
    void executeDirectLocalArtifactTurn(const std::shared_ptr<ContinuousRun> &run,
                                        std::function<void(LocalGoalDirectTurnResult)> done);
    void continuousRunAwaitTurn(const std::shared_ptr<ContinuousRun> &run);
    void continuousRunProcessTurn(const std::shared_ptr<ContinuousRun> &run);
    void continuousRunNext(const std::shared_ptr<ContinuousRun> &run, int pauseMilliseconds);
    void leaveContinuousRun(const std::shared_ptr<ContinuousRun> &run);
    bool continuousRunOwnsSelection(const ContinuousRun &run) const;
    // Reads the native goal again, then goes on only while the run's discussion is still selected.
    void continuousRunRefreshThen(const std::shared_ptr<ContinuousRun> &run,
                                  void (GoalCenterModel::*next)(const std::shared_ptr<ContinuousRun> &));
    // False (and the run stopped) when the plan lost its native goal or the goal's status no
    // longer fits the plan.
    bool continuousRunKeepsItsGoal(const std::shared_ptr<ContinuousRun> &run, const QString &replaced);
    void pauseForSafety(const QString &message, std::function<void()> done);
    void stopForUnexpectedNativeGoalStatus();
    void finishContinuousRunForCurrentStatus();
    void goalSleep(int milliseconds, std::function<void()> then);
    // Applies a reply's progress report (or charges the current step a turn without progress) to
    // the plan once per reply, then publishes and stores it; false when the reply was applied before.
    bool recordCheckpoint(const GoalDiscussionMessage &reply, const std::optional<GoalStepProgressReport> &report,
                          const QString &summaryWithoutReport);
    void setAutomaticTurns(int value);

    void setSelectedChatSessionID(const QString &value);
    void setSnapshot(const std::optional<OpenClawGoalSnapshot> &snapshot, const std::optional<QString> &agentID);
    void setPlan(const std::optional<GoalExecutionPlan> &plan);
    void setBusy(bool value);
    void setLastRefresh(const QDateTime &value);
    void setContinuousRunEnabled(bool value);
    platform::Preferences &preferences() const;
    OpenClawGoalBridge &bridge() const;

    Services m_services;
    QString m_selectedChatSessionID;
    QString m_projectName;
    QString m_objective;
    QString m_outputHint;
    QString m_note;
    std::optional<OpenClawGoalSnapshot> m_snapshot;
    std::optional<GoalExecutionPlan> m_plan;
    QString m_statusMessage;
    bool m_isBusy = false;
    bool m_isGeneratingPlan = false;
    bool m_showClearConfirmation = false;
    QDateTime m_lastRefresh;
    bool m_continuousRunEnabled = false;
    int m_automaticTurns = 0;
    std::shared_ptr<ContinuousRun> m_continuousTask;
    std::optional<QString> m_snapshotAgentID;
    // Counts every change of the selected discussion, so a continuation can tell that the
    // discussion it was started for is no longer the selected one.
    quint64 m_selectionGeneration = 0;
};
