/*
 * Judges whether the selected model can carry goal work, and switches the inference mode or the
 * local model for the Goals screen. The verdict is worked out afresh on each call: OpenClaw first,
 * then either the local model's checks or the provider's sign-in and model choice. The first check
 * that fails supplies the text, so the order of the checks decides what the user is told to do
 * next. Switching writes to the models controllers; its local path ends in a callback, which a
 * request counter guards against late answers.
 */
#include "goals/controller/GoalsController.h"

#include "core/ApplicationCore.h"
#include "goals/GoalModelIdentity.h"
#include "models/ModelIdentifier.h"
#include "platform/HostSystem.h"

namespace {

// Chat model ids carry this prefix, while the local models controller works with the bare key; the
// prefix is added wherever a key becomes a chat model.
const QString goalLMStudioPrefix = QStringLiteral("lmstudio/");

// Goal work needs tools and room for a long context.
constexpr double goalToolUseScore = 4.0;
// The first limit filters which catalog models are recommended, the second judges the context the
// loaded model really has. A model that offers 32K but was loaded with 8192 meets the first and
// fails the second.
constexpr int goalContextK = 32;
constexpr int smallestGoalContext = 16000;
// What LM Studio runs a loaded model with when it reports no context of its own.
constexpr int goalAssumedLoadedContext = 32768;

// The closing false means that the goal cannot start; the caution and ready verdicts pass true in
// its place.
GoalRuntimeReadiness blockedGoalReadiness(const QString &title, const QString &detail,
                                 std::optional<QString> recommendation = std::nullopt)
{
    return {GoalReadinessLevel::blocked, title, detail, std::move(recommendation), false};
}

GoalRuntimeReadiness goalOpenClawMissing()
{
    return blockedGoalReadiness(QStringLiteral("OpenClaw is missing"),
                       QStringLiteral("Install or repair OpenClaw before creating a goal."));
}

} // namespace

GoalsController::GoalsController(ApplicationCore &core, ChatController &chat, ModelsController &models,
                                 LocalModelsController &localModels, Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_chat(chat)
    , m_models(models)
    , m_localModels(localModels)
    , m_dependencies(std::move(dependencies))
    , m_goalModelActions(ownGoalModelActions())
{
    // The Goals screen follows the chat model and the readiness's inputs here.
    connect(&m_models, &ModelsController::selectedChatModelChanged, this, &GoalsController::selectedChatModelChanged);
    // The current model counts because a local verdict requires it to be an LM Studio one. No
    // verdict is stored, so a listener gets the new one by calling goalRuntimeReadiness() again.
    connect(&m_core, &ApplicationCore::currentModelChanged, this, &GoalsController::readinessInputsChanged);
}

// The lambdas only capture this and touch the other controllers when called, so building them in
// the constructor's initialiser list is harmless. For the same reason a copy of the struct must
// not be called after this controller is gone.
GoalsController::GoalModelActions GoalsController::ownGoalModelActions()
{
    return {
        .selectInferenceModeFromUser = [this](InferenceMode mode) { m_models.selectInferenceModeFromUser(mode); },
        .prepareCloudModelSelection = [this] { m_models.prepareCloudModelSelection(); },
        .prepareOAuthModelSelection = [this] { m_models.prepareOAuthModelSelection(); },
        .refreshLocalLMStudioModels =
            [this](std::function<void()> then) { m_localModels.refreshLocalLMStudioModels(std::move(then)); },
        .applyInferenceModeSwitch = [this] { m_models.applyInferenceModeSwitch(); },
        .selectOrDownloadLocalModel =
            [this](const LocalModelRecommendation &recommendation) { m_models.selectOrDownloadLocalModel(recommendation); },
        .autoSetupLocalLMStudioModelForChat =
            [this](const QString &modelId) {
                m_models.autoSetupLocalLMStudioModel(modelId, ModelsController::LocalModelSetupSource::Chat);
            },
    };
}

// The chat model wins if it belongs to the current mode; otherwise the mode's own selection is
// used. In Cloud mode with a chat model still starting with "lmstudio/", for instance, the
// selected OpenRouter model is returned.
QString GoalsController::selectedGoalModelID() const
{
    switch (m_models.inferenceMode()) {
    case InferenceMode::Cloud: {
        const QString chatModel = m_models.selectedChatModel();
        return chatModel.startsWith(QLatin1String("openrouter/")) ? chatModel : m_models.selectedOpenRouterModel();
    }
    case InferenceMode::OAuth: {
        const QString chatModel = m_models.selectedChatModel();
        return ModelIdentifier::isOAuthRuntimeModelID(chatModel) ? chatModel : m_models.selectedOAuthModelIdentifier();
    }
    case InferenceMode::Local: {
        QString key = ModelIdentifier::localLMStudioModelID(m_models.selectedChatModel());
        if (key.isEmpty())
            key = m_localModels.selectedLocalLMStudioModel();
        // An empty key has to stay empty: a bare "lmstudio/" would be a non-empty id with no model
        // behind it.
        return key.isEmpty() ? QString() : goalLMStudioPrefix + key;
    }
    }
    return {};
}

std::optional<GoalsController::LocalModelRecommendation> GoalsController::recommendedGoalLocalModel() const
{
    return recommendedGoalLocalModel(m_localModels.recommendedLocalModels(LocalModelWorkload::Reasoning));
}

std::optional<GoalsController::LocalModelRecommendation>
GoalsController::recommendedGoalLocalModel(const QList<LocalModelRecommendation> &recommendations)
{
    for (const LocalModelRecommendation &recommendation : recommendations) {
        const LocalModelFit fit = recommendation.match.fit;
        if ((fit == LocalModelFit::Great || fit == LocalModelFit::Good)
            && recommendation.model.toolUseScore >= goalToolUseScore && recommendation.model.maxContextK >= goalContextK)
            return recommendation;
    }
    return std::nullopt;
}

std::optional<GoalsController::LocalModelRecommendation> GoalsController::selectedGoalLocalRecommendation() const
{
    return selectedGoalLocalRecommendation(m_localModels.recommendedLocalModels(LocalModelWorkload::Reasoning));
}

// Does not filter by fit or tool score, so that localGoalReadiness can find an unsuitable model's
// rating and say why it is refused.
std::optional<GoalsController::LocalModelRecommendation> GoalsController::selectedGoalLocalRecommendation(
    const QList<LocalModelRecommendation> &recommendations) const
{
    const QString modelID = selectedGoalModelID();
    for (const LocalModelRecommendation &recommendation : recommendations) {
        if (GoalModelIdentity::matches(recommendation.model.providerId, modelID)
            || GoalModelIdentity::matches(recommendation.model.query, modelID))
            return recommendation;
    }
    return std::nullopt;
}

GoalRuntimeReadiness GoalsController::goalRuntimeReadiness() const
{
    const QString statusOpenClaw = m_dependencies.statusOpenClaw();
    // One of three signs is enough: an existing setup, or a status of exactly "OK" or "SKIP". Any
    // other status, an empty one included, blocks when there is no setup.
    const bool openClawUsable = m_models.hasExistingOpenClawSetup() || statusOpenClaw == QLatin1String("OK")
        || statusOpenClaw == QLatin1String("SKIP");
    if (!openClawUsable)
        return goalOpenClawMissing();
    const QString modelID = selectedGoalModelID();
    const InferenceMode mode = m_models.inferenceMode();
    if (mode == InferenceMode::Local)
        return localGoalReadiness(modelID);

    const QString authDetail = QStringLiteral("Connect the provider in Models, then return here.");
    const bool authConfigured = m_models.cloudProviderAuthConfigured();
    // Cloud is blocked only when all three signs of access are absent: configured sign-in, a
    // verified key and an entered key. OAuth below accepts the configured sign-in alone.
    if (mode == InferenceMode::Cloud && !authConfigured && !m_models.openRouterKeyVerified()
        && m_models.openRouterApiKey().isEmpty())
        return blockedGoalReadiness(QStringLiteral("Cloud LLM needs authentication"), authDetail);
    if (mode == InferenceMode::OAuth && !authConfigured)
        return blockedGoalReadiness(QStringLiteral("OAuth LLM needs authentication"), authDetail);
    // Comes after the sign-in checks, so a user who lacks both is first sent to connect the
    // provider.
    if (modelID.trimmed().isEmpty())
        return blockedGoalReadiness(QStringLiteral("Choose a model"), QStringLiteral("A goal needs a model for the work turns."));
    return {GoalReadinessLevel::ready, QStringLiteral("Ready for goals"),
            QStringLiteral("Goal controls use zero model tokens. Only useful work is sent to ") + modelID + u'.',
            std::nullopt, true};
}

GoalRuntimeReadiness GoalsController::localGoalReadiness(const QString &modelID) const
{
    // The catalog is ranked once per verdict: this runs on every read of the card.
    const QList<LocalModelRecommendation> recommendations = m_localModels.recommendedLocalModels(LocalModelWorkload::Reasoning);
    // Goes with the blocked and caution verdicts as an alternative to offer; it stays empty if no
    // catalog model qualifies.
    std::optional<QString> suggestion;
    if (const std::optional<LocalModelRecommendation> recommended = recommendedGoalLocalModel(recommendations))
        suggestion = recommended->model.name;

    const QString key = ModelIdentifier::localLMStudioModelID(modelID);
    if (key.isEmpty())
        return blockedGoalReadiness(QStringLiteral("Choose a local model"), QStringLiteral("No LM Studio model is selected."),
                           suggestion);
    // Both halves are needed. The selected model may be active in LM Studio while the
    // application's current model is still a cloud one, and that counts as not prepared.
    const bool loaded =
        GoalModelIdentity::matches(modelID, m_localModels.activeLocalLMStudioModel())
        && m_core.currentModel().startsWith(goalLMStudioPrefix);
    if (!loaded)
        return blockedGoalReadiness(QStringLiteral("Prepare the local model"),
                           key + QStringLiteral(" must be loaded in LM Studio before it can work on a goal."), suggestion);

    // A model the catalog does not know has no rating; it skips the fit and tool checks but still
    // has to pass the context check.
    const std::optional<LocalModelRecommendation> rating = selectedGoalLocalRecommendation(recommendations);
    if (rating) {
        const LocalModelFit fit = rating->match.fit;
        if (fit == LocalModelFit::Tight || fit == LocalModelFit::TooLarge || fit == LocalModelFit::Unsupported)
            return blockedGoalReadiness(QStringLiteral("This model is not reliable on ") + platform::thisMachine(),
                               QStringLiteral("Goal work needs memory headroom for tools and longer context."), suggestion);
        if (rating->model.toolUseScore < goalToolUseScore)
            return blockedGoalReadiness(QStringLiteral("Chat-ready, not Goal-ready"),
                               key + QStringLiteral(" is too weak at tool use for a dependable multi-step goal."),
                               suggestion);
    }
    // An unreported context becomes 32768 and passes. A reported 8192 is blocked, 16000 is just
    // enough, and zero or less is not judged at all.
    const int context = m_localModels.activeLocalLMStudioContext().value_or(goalAssumedLoadedContext);
    if (context >= 1 && context < smallestGoalContext)
        return blockedGoalReadiness(QStringLiteral("Context is too small"),
                           QStringLiteral("Reload the model with at least a 16K context window."), suggestion);
    // Placed after the context check, so an unrated model with too small a context is blocked and
    // not merely cautioned.
    if (!rating)
        return {GoalReadinessLevel::caution, QStringLiteral("Custom model, limited confidence"),
                QStringLiteral("Quillmere cannot rate this model yet. You can run the goal, but a rated model is safer."),
                suggestion, true};
    return {GoalReadinessLevel::ready, QStringLiteral("Local Goal-ready"),
            key + QStringLiteral(" has enough tool-use capability and memory headroom for goal work."), std::nullopt,
            true};
}

void GoalsController::selectGoalInferenceMode(InferenceMode mode)
{
    // Counted for every mode, not only Local, so that a later choice cancels a pending local
    // answer. If Local took number 1 and Cloud then took 2, the answer to 1 no longer matches and
    // cannot overwrite the cloud model.
    const int request = ++m_goalInferenceModeRequest;
    m_goalModelActions.selectInferenceModeFromUser(mode);
    switch (mode) {
    case InferenceMode::Cloud:
        m_models.setSelectedChatResponseMode(ModelsController::ChatResponseMode::Cloud);
        m_goalModelActions.prepareCloudModelSelection();
        break;
    case InferenceMode::OAuth:
        m_models.setSelectedChatResponseMode(ModelsController::ChatResponseMode::Cloud);
        m_goalModelActions.prepareOAuthModelSelection();
        // The switch is still applied below while the assistant is open; the readiness stays
        // blocked until the sign-in is configured.
        if (!m_models.cloudProviderAuthConfigured())
            m_models.setShowOAuthSetupAssistant(true);
        break;
    case InferenceMode::Local:
        m_models.setSelectedChatResponseMode(ModelsController::ChatResponseMode::Local);
        // LM Studio answers later: the loaded model is taken from that answer.
        m_goalModelActions.refreshLocalLMStudioModels([this, request] { continueLocalGoalInferenceMode(request); });
        // Returns instead of breaking, because the switch must be applied after the continuation
        // has set the model. Applying it here would use the previous chat model.
        return;
    }
    m_goalModelActions.applyInferenceModeSwitch();
}

void GoalsController::continueLocalGoalInferenceMode(int request)
{
    if (request != m_goalInferenceModeRequest)
        return;
    const QString active = m_localModels.activeLocalLMStudioModel();
    // The model already loaded is preferred to the one merely selected. With neither, both
    // selections stay as they are and the mode switch is still applied.
    const QString model = active.isEmpty() ? m_localModels.selectedLocalLMStudioModel() : active;
    if (!model.isEmpty()) {
        m_localModels.setSelectedLocalLMStudioModel(model);
        m_models.setSelectedChatModel(goalLMStudioPrefix + model);
    }
    m_goalModelActions.applyInferenceModeSwitch();
}

void GoalsController::prepareRecommendedGoalLocalModel()
{
    const std::optional<LocalModelRecommendation> recommendation = recommendedGoalLocalModel();
    // Without a suitable model nothing is changed, not even the inference mode.
    if (!recommendation)
        return;
    m_goalModelActions.selectInferenceModeFromUser(InferenceMode::Local);
    m_models.setSelectedChatResponseMode(ModelsController::ChatResponseMode::Local);
    const std::optional<QString> installed = m_localModels.installedLocalModelID(recommendation->model);
    // A model that is not installed has no local id to select yet, so choosing and fetching it is
    // left to the models controller.
    if (!installed) {
        m_goalModelActions.selectOrDownloadLocalModel(*recommendation);
        return;
    }
    // The bare id and the prefixed chat model are set together, before the setup starts, so that
    // both controllers name the same model.
    m_localModels.setSelectedLocalLMStudioModel(*installed);
    m_models.setSelectedChatModel(goalLMStudioPrefix + *installed);
    m_goalModelActions.autoSetupLocalLMStudioModelForChat(*installed);
}
