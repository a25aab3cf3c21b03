#pragma once

#include "chat/ChatController.h"
#include "core/FollowedObject.h"
#include "goals/GoalCenterModel.h"
#include "goals/controller/GoalsController.h"
#include "goals/views/GoalDraftStepListModel.h"
#include "goals/views/GoalScreenRules.h"
#include "modelchoice/LocalModelsController.h"
#include "modelchoice/ModelChoiceModel.h"
#include "modelchoice/ModelsController.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// What the Goals screen shows of the goals controller and the goal model, and what its controls
// start; the chat's discussions and the model choice come from their own controllers beside them.
// It keeps no goal state of its own: every text is derived afresh from those objects; only the
// output check's last answer, the ordered goal discussions and the step rows are kept, each renewed
// when what it depends on changes.
class GoalCenterScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(GoalsController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(ChatController *chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(ModelsController *models READ models WRITE setModels NOTIFY modelsChanged)
    Q_PROPERTY(LocalModelsController *localModels READ localModels WRITE setLocalModels NOTIFY localModelsChanged)
    Q_PROPERTY(GoalCenterModel *goal READ goal WRITE setGoal NOTIFY goalChanged)

    // The frame and the header
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    Q_PROPERTY(bool planRequired READ planRequired NOTIFY changed)
    Q_PROPERTY(QVariantList existingGoalSessions READ existingGoalSessions NOTIFY sessionsChanged)
    Q_PROPERTY(bool sessionChoiceEnabled READ sessionChoiceEnabled NOTIFY changed)
    Q_PROPERTY(bool newGoalPrimary READ newGoalPrimary NOTIFY changed)
    Q_PROPERTY(bool refreshEnabled READ refreshEnabled NOTIFY changed)
    Q_PROPERTY(QString refreshLabel READ refreshLabel NOTIFY changed)

    // Workspace, runtime and readiness
    Q_PROPERTY(bool hasSelectedSession READ hasSelectedSession NOTIFY changed)
    Q_PROPERTY(QString selectedSessionTitle READ selectedSessionTitle NOTIFY changed)
    Q_PROPERTY(int runtimeIndex READ runtimeIndex NOTIFY changed)
    Q_PROPERTY(ModelChoiceModel *modelChoices READ modelChoices CONSTANT)
    Q_PROPERTY(int modelIndex READ modelIndex NOTIFY changed)
    Q_PROPERTY(bool pickersEnabled READ pickersEnabled NOTIFY changed)
    Q_PROPERTY(QString readinessTitle READ readinessTitle NOTIFY changed)
    Q_PROPERTY(QString readinessDetail READ readinessDetail NOTIFY changed)
    Q_PROPERTY(QString readinessSymbol READ readinessSymbol NOTIFY changed)
    Q_PROPERTY(QString readinessColor READ readinessColor NOTIFY changed)
    Q_PROPERTY(bool showsRecommendation READ showsRecommendation NOTIFY changed)
    Q_PROPERTY(QString recommendationLabel READ recommendationLabel NOTIFY changed)
    Q_PROPERTY(bool recommendationPrimary READ recommendationPrimary NOTIFY changed)
    Q_PROPERTY(bool recommendationEnabled READ recommendationEnabled NOTIFY changed)

    // New goal form and plan-required notice
    Q_PROPERTY(bool generateEnabled READ generateEnabled NOTIFY changed)
    Q_PROPERTY(bool planRequiredGenerateEnabled READ planRequiredGenerateEnabled NOTIFY changed)

    // Plan review
    Q_PROPERTY(GoalDraftStepListModel *draftSteps READ draftSteps CONSTANT)
    Q_PROPERTY(QString stepCountText READ stepCountText NOTIFY changed)
    Q_PROPERTY(bool addStepEnabled READ addStepEnabled NOTIFY changed)
    Q_PROPERTY(QString approvalIssue READ approvalIssue NOTIFY changed)
    Q_PROPERTY(bool approveEnabled READ approveEnabled NOTIFY changed)

    // Active goal
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(QString statusBadgeText READ statusBadgeText NOTIFY changed)
    Q_PROPERTY(QString statusBadgeSymbol READ statusBadgeSymbol NOTIFY changed)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString tokenFigure READ tokenFigure NOTIFY changed)
    Q_PROPERTY(QString goalObjective READ goalObjective NOTIFY changed)
    Q_PROPERTY(QString ageText READ ageText NOTIFY ageChanged)
    Q_PROPERTY(QString runGroup READ runGroup NOTIFY changed)
    Q_PROPERTY(QString pillText READ pillText NOTIFY changed)
    Q_PROPERTY(QString pillSymbol READ pillSymbol NOTIFY changed)
    Q_PROPERTY(QString pauseText READ pauseText NOTIFY changed)
    Q_PROPERTY(QString resumeText READ resumeText NOTIFY changed)
    Q_PROPERTY(bool showsComplete READ showsComplete NOTIFY changed)
    Q_PROPERTY(bool runEnabled READ runEnabled NOTIFY changed)

    // Execution plan
    Q_PROPERTY(QString executionKicker READ executionKicker NOTIFY changed)
    Q_PROPERTY(QString executionTitle READ executionTitle NOTIFY changed)
    Q_PROPERTY(QString executionDetail READ executionDetail NOTIFY changed)
    Q_PROPERTY(QString executionCount READ executionCount NOTIFY changed)
    Q_PROPERTY(int progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(int progressTotal READ progressTotal NOTIFY changed)
    Q_PROPERTY(QVariantList executionSteps READ executionSteps NOTIFY changed)
    Q_PROPERTY(QString outputType READ outputType NOTIFY changed)
    Q_PROPERTY(QString outputFormat READ outputFormat NOTIFY changed)
    Q_PROPERTY(QString outputLocation READ outputLocation NOTIFY changed)
    Q_PROPERTY(QString outputBadgeText READ outputBadgeText NOTIFY outputCheckChanged)
    Q_PROPERTY(QString outputBadgeSymbol READ outputBadgeSymbol NOTIFY outputCheckChanged)
    Q_PROPERTY(QString outputBadgeColor READ outputBadgeColor NOTIFY outputCheckChanged)
    Q_PROPERTY(bool revealEnabled READ revealEnabled NOTIFY changed)

    // Status line and latest progress
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY changed)
    Q_PROPERTY(bool hasLatestResult READ hasLatestResult NOTIFY changed)
    Q_PROPERTY(QString latestResultText READ latestResultText NOTIFY changed)
    Q_PROPERTY(bool latestResultIsError READ latestResultIsError NOTIFY changed)

public:
    // What the screen starts outside the goal model; by default the goals controller's (the core's
    // refresh, the model choice's apply) and the system's opener on a worker. Tests record them.
    struct Actions
    {
        std::function<void()> refreshRuntimeSnapshot;
        std::function<void()> applyChatModel; // after the user picked a model
        std::function<void(const QStringList &command)> open;
    };

    explicit GoalCenterScreenModel(QObject *parent = nullptr);

    GoalsController *state() const { return m_state.get(); }
    void setState(GoalsController *state);
    ChatController *chat() const { return m_chat.get(); }
    void setChat(ChatController *chat);
    ModelsController *models() const { return m_models.get(); }
    void setModels(ModelsController *models);
    LocalModelsController *localModels() const { return m_localModels.get(); }
    void setLocalModels(LocalModelsController *localModels);
    GoalCenterModel *goal() const { return m_goal; }
    void setGoal(GoalCenterModel *goal);
    void setActions(Actions actions) { m_actions = std::move(actions); }

    QString stage() const;
    bool planRequired() const;
    QVariantList existingGoalSessions() const { return m_existingGoalSessions; }
    bool sessionChoiceEnabled() const { return GoalScreenRules::sessionChoiceEnabled(flags()); }
    bool newGoalPrimary() const { return m_goal && m_goal->selectedChatSessionID().isEmpty(); }
    bool refreshEnabled() const { return GoalScreenRules::refreshEnabled(flags()); }
    QString refreshLabel() const;

    bool hasSelectedSession() const { return selectedSession().has_value(); }
    QString selectedSessionTitle() const;
    int runtimeIndex() const;
    ModelChoiceModel *modelChoices() { return &m_modelChoices; }
    int modelIndex() const;
    bool pickersEnabled() const { return m_goal && !m_goal->continuousRunEnabled(); }
    QString readinessTitle() const { return readiness().title; }
    QString readinessDetail() const { return readiness().detail; }
    QString readinessSymbol() const { return GoalScreenRules::readinessSymbol(readiness().level); }
    QString readinessColor() const { return GoalScreenRules::readinessColor(readiness().level); }
    bool showsRecommendation() const;
    QString recommendationLabel() const;
    bool recommendationPrimary() const { return readiness().level == GoalReadinessLevel::blocked; }
    bool recommendationEnabled() const;

    bool generateEnabled() const;
    bool planRequiredGenerateEnabled() const { return GoalScreenRules::generatePlanRequiredEnabled(flags()); }

    GoalDraftStepListModel *draftSteps() { return &m_draftSteps; }
    QString stepCountText() const;
    bool addStepEnabled() const;
    QString approvalIssue() const;
    bool approveEnabled() const;

    bool working() const;
    QString statusBadgeText() const;
    QString statusBadgeSymbol() const;
    QString statusColor() const;
    QString tokenFigure() const;
    QString goalObjective() const;
    QString ageText() const;
    QString runGroup() const;
    QString pillText() const { return runRow().pillText; }
    QString pillSymbol() const { return runRow().pillSymbol; }
    QString pauseText() const { return runRow().pauseText; }
    QString resumeText() const { return runRow().resumeText; }
    bool showsComplete() const { return runRow().showsComplete; }
    bool runEnabled() const { return GoalScreenRules::runEnabled(flags()); }

    QString executionKicker() const { return executionHeader().kicker; }
    QString executionTitle() const { return executionHeader().title; }
    QString executionDetail() const { return executionHeader().detail; }
    QString executionCount() const { return executionHeader().count; }
    int progressValue() const { return executionHeader().progressValue; }
    int progressTotal() const { return executionHeader().progressTotal; }
    QVariantList executionSteps() const;
    QString outputType() const { return output().type; }
    QString outputFormat() const { return output().format; }
    QString outputLocation() const { return output().location; }
    QString outputBadgeText() const { return outputBadge().text; }
    QString outputBadgeSymbol() const { return outputBadge().symbol; }
    QString outputBadgeColor() const { return outputBadge().color; }
    bool revealEnabled() const { return !output().location.trimmed().isEmpty(); }

    bool statusIsError() const;
    bool hasLatestResult() const { return latestResult().has_value(); }
    QString latestResultText() const;
    bool latestResultIsError() const;

    // --- The screen's life

    // The screen came into view: the runtime snapshot is refreshed, the stored selection restored
    // (or a fresh form begun), then the latest checkpoint reconciled, each step once the one before
    // answered. The output check runs again.
    Q_INVOKABLE void shown();
    // The screen went away: what is left of the appear sequence is dropped.
    Q_INVOKABLE void hidden();

    // --- Header
    Q_INVOKABLE void openExistingGoal(int index);
    Q_INVOKABLE void newGoal();
    Q_INVOKABLE void refresh();

    // --- Workspace and runtime
    Q_INVOKABLE void chooseRuntime(int index);
    // The user picked a model: only then is it applied, never when the selection changes otherwise.
    Q_INVOKABLE void chooseModel(int row);
    Q_INVOKABLE void useRecommendation();

    // --- New goal and plan-required notice
    Q_INVOKABLE void generatePlan();

    // --- Plan review: each binding reads and writes the goal model's plan at that moment; a write
    // is dropped unless the plan is a draft. `field` names an output field ("type", "format",
    // "location", "launch") or a step field ("title", "outcome").
    Q_INVOKABLE QString planOutputBinding(const QString &field) const;
    Q_INVOKABLE void writePlanOutputBinding(const QString &field, const QString &text);
    Q_INVOKABLE QString outputCriteriaBinding() const;
    Q_INVOKABLE void writeOutputCriteriaBinding(const QString &text);
    Q_INVOKABLE QString planStepTextBinding(const QString &id, const QString &field) const;
    Q_INVOKABLE void writePlanStepTextBinding(const QString &id, const QString &field, const QString &text);
    Q_INVOKABLE QString planStepCriteriaBinding(const QString &id) const;
    Q_INVOKABLE void writePlanStepCriteriaBinding(const QString &id, const QString &text);
    Q_INVOKABLE void addStep();
    Q_INVOKABLE void moveStep(const QString &id, int offset);
    Q_INVOKABLE void removeStep(const QString &id);
    Q_INVOKABLE void discardDraft();
    Q_INVOKABLE void approveAndStart();

    // --- Active goal
    Q_INVOKABLE void runContinuously();
    Q_INVOKABLE void resumeContinuously();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void complete();
    Q_INVOKABLE void requestClear();
    Q_INVOKABLE void confirmClear();

    // --- Execution plan and latest progress
    // Shows the deliverable (or its folder) in the file manager, found as the output check finds
    // it; the status line tells what was found. The file system is asked on a worker.
    Q_INVOKABLE void revealOutput();
    Q_INVOKABLE void openDiscussion();

signals:
    void stateChanged();
    void chatChanged();
    void modelsChanged();
    void localModelsChanged();
    void goalChanged();
    void changed();
    void sessionsChanged();
    void outputCheckChanged();
    void ageChanged();

private:
    GoalScreenRules::Flags flags() const;
    GoalRuntimeReadiness readiness() const;
    std::optional<ChatSession> selectedSession() const;
    std::optional<ChatMessage> latestResult() const;
    GoalScreenRules::RunRow runRow() const;
    GoalScreenRules::ExecutionHeader executionHeader() const;
    GoalOutputContract output() const;
    GoalScreenRules::OutputBadge outputBadge() const;
    std::shared_ptr<GoalRunHost> host() const;
    Actions actions() const;

    // Hands an edited copy of the draft to the goal model; nothing without a draft.
    void editDraft(const std::function<void(GoalExecutionPlan &)> &edit);
    void appearStep(quint64 generation, int step);
    void updateSessions();
    void updateChoices();
    void updateSteps();
    void followChatSending();
    void checkOutput();

    FollowedObject<GoalsController> m_state{this};
    FollowedObject<ChatController> m_chat{this};
    FollowedObject<ModelsController> m_models{this};
    FollowedObject<LocalModelsController> m_localModels{this};
    QPointer<GoalCenterModel> m_goal;
    std::optional<Actions> m_actions;
    ModelChoiceModel m_modelChoices;
    GoalDraftStepListModel m_draftSteps;
    QVariantList m_existingGoalSessions;
    bool m_sessionsUpdatePending = false;
    // Advanced when the screen shows or goes: an appear step of an older showing goes no further.
    quint64 m_appearGeneration = 0;
    bool m_lastChatIsSending = false;
    std::optional<GoalOutputVerification::Kind> m_outputCheck;
    quint64 m_outputCheckGeneration = 0;
    bool m_outputCheckRunning = false;
    bool m_outputCheckAgain = false;
    QTimer m_ageTimer;
};
