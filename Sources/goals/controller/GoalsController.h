#pragma once

#include "chat/ChatMessage.h"
#include "chat/ChatSession.h"
#include "goals/GoalExecutionPlan.h"
#include "goals/GoalRunHost.h"
#include "goals/GoalRuntimeReadiness.h"
#include "modelchoice/LocalModelsController.h"
#include "modelchoice/ModelsController.h"
#include "models/OpenRouterModel.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

class ApplicationCore;
class ChatController;

// Goal runs as the application serves them: the model a goal would run on, the readiness card's
// verdict and its two actions, a goal's own discussion in the chat store with the planning and
// work turns sent into it, and the run host the goal engine calls. The model choice, the local
// models and the chat, which it does not own, it is handed when made and reads afresh at each ask.
class GoalsController : public QObject
{
    Q_OBJECT

public:
    // The backend a goal runs on: the model choice's (the Goals screen's runtime picker lists its cases in order).
    using InferenceMode = ModelsController::InferenceMode;

    // One candidate of the local catalog and its rating for this machine.
    using LocalModelRecommendation = LocalModelsController::LocalModelRecommendation;

    // The models feature's actions that the readiness card calls (the model choice's own unless a
    // test replaces them to record them).
    struct GoalModelActions
    {
        std::function<void(InferenceMode)> selectInferenceModeFromUser;
        std::function<void()> prepareCloudModelSelection;
        std::function<void()> prepareOAuthModelSelection;
        std::function<void(std::function<void()>)> refreshLocalLMStudioModels;
        std::function<void()> applyInferenceModeSwitch;
        std::function<void(const LocalModelRecommendation &)> selectOrDownloadLocalModel;
        // Loads an installed model in LM Studio and configures OpenClaw with it, as chat does.
        std::function<void(const QString &)> autoSetupLocalLMStudioModelForChat;
    };

    // One hidden message of a goal into the chat pipeline, as the two sends below make it.
    struct GoalChatSend
    {
        QString sessionID;
        QString input;
        QString runtimeSessionID;
        int agentTimeoutSeconds = 0;
        std::optional<QString> agentID;
    };

    // What goals read of the features above them, which they cannot link.
    struct Dependencies
    {
        // The install screen's OpenClaw row ("OK", "SKIP", …): the install controller sits above goals.
        std::function<QString()> statusOpenClaw;
    };

    // The chat, the model choice and the local models are read and called directly.
    GoalsController(ApplicationCore &core, ChatController &chat, ModelsController &models,
                    LocalModelsController &localModels, Dependencies dependencies, QObject *parent = nullptr);

    // What it was given: the Goals screen refreshes the runtime and switches screens through it.
    ApplicationCore *core() const { return &m_core; }

    // --- The chat model a goal runs on, which the model choice holds
    QString selectedChatModel() const { return m_models.selectedChatModel(); }
    void setSelectedChatModel(const QString &model) { m_models.setSelectedChatModel(model); }
    QList<OpenRouterModel> availableChatModels() const { return m_models.availableChatModels(); }
    void applySelectedChatModel() { m_models.handleChatModelSelectionChanged(false); }

    // --- Readiness and model choice

    // The model id a goal would run on ("lmstudio/…" for a local goal); "" when none.
    QString selectedGoalModelID() const;
    // The first reasoning recommendation that fits well, uses tools well (4.0) and holds 32K.
    std::optional<LocalModelRecommendation> recommendedGoalLocalModel() const;
    // The catalog's rating of the selected goal model; none when the catalog does not know it.
    std::optional<LocalModelRecommendation> selectedGoalLocalRecommendation() const;
    // Computed afresh on every read from the model choice and the in-memory catalog.
    GoalRuntimeReadiness goalRuntimeReadiness() const;

    // Switches the backend for goal work and applies it to OpenClaw; a local switch goes on once
    // LM Studio's model list has been re-read.
    Q_INVOKABLE void selectGoalInferenceMode(InferenceMode mode);
    // Switches to the recommended goal model: downloads it, or loads an installed one and
    // configures OpenClaw. Nothing changes when there is no recommendation.
    Q_INVOKABLE void prepareRecommendedGoalLocalModel();

    void replaceGoalModelActions(GoalModelActions actions) { m_goalModelActions = std::move(actions); }

    // --- Discussions

    // A new discussion titled after the project, first in the list and selected; its id.
    QString createGoalDiscussion(const QString &projectName);
    // Sends the hidden planning message in a fresh OpenClaw session of its own; does nothing while
    // a message is being sent, for a session that is not a normal chat or without an objective.
    void sendGoalPlanningRequest(const QString &chatSessionID, const QString &objective, const QString &outputHint);
    // Sends the hidden work turn of an approved plan's current step in the goal's own OpenClaw
    // session; does nothing in the cases above, for a draft or for a finished plan.
    void sendGoalAdvance(const QString &chatSessionID, const QString &runtimeSessionID, const GoalExecutionPlan &plan,
                         bool starting);
    // Remove or rewrite one message of any session (developer sessions too); the session is marked
    // updated even when no message matched.
    void removeGoalMessage(const QString &sessionID, const QUuid &messageID);
    void replaceGoalMessageText(const QString &sessionID, const QUuid &messageID, const QString &text);

    // None: the chat pipeline's own send; tests record the sends here instead.
    std::function<void(const GoalChatSend &)> goalChatSendOverride;

    // What a goal run reaches of this object; it answers nothing once this object is gone.
    std::shared_ptr<GoalRunHost> goalRunHost();

signals:
    // The chat model the model choice holds changed.
    void selectedChatModelChanged();
    // The readiness reads the core's current model and the install screen's OpenClaw row too.
    void readinessInputsChanged();

public:

    // The time budget an agent has for a goal's planning or work turn, in seconds.
    static constexpr int goalAgentTimeoutSeconds = 840;

private:
    // This object as a goal run sees it (GoalsController+RunHost.cpp).
    class RunHost;

    static std::optional<LocalModelRecommendation>
    recommendedGoalLocalModel(const QList<LocalModelRecommendation> &recommendations);
    std::optional<LocalModelRecommendation>
    selectedGoalLocalRecommendation(const QList<LocalModelRecommendation> &recommendations) const;
    GoalRuntimeReadiness localGoalReadiness(const QString &modelID) const;
    void continueLocalGoalInferenceMode(int request);
    void sendGoalChat(const GoalChatSend &send);
    GoalModelActions ownGoalModelActions();

    ApplicationCore &m_core;
    ChatController &m_chat;
    ModelsController &m_models;
    LocalModelsController &m_localModels;
    const Dependencies m_dependencies;
    GoalModelActions m_goalModelActions;
    // Advanced by each goal mode switch; a local switch whose LM Studio answer comes after a
    // newer switch does not go on.
    int m_goalInferenceModeRequest = 0;
};
