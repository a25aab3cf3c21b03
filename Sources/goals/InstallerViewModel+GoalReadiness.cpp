/*
 * Decides whether the selected model can carry a goal and switches models for goal work. The
 * verdict is a chain of checks in which the first failure is the one shown; local models take a
 * longer chain that also weighs the catalog's rating and the loaded context. The switching methods
 * go through a replaceable table of actions instead of calling the models feature directly. A
 * local switch finishes in a callback, guarded by a request number shared by all goal mode
 * switches.
 */
#include "goals/GoalModelIdentity.h"
#include "models/ModelIdentifier.h"
#include "shell/InstallerViewModel.h"
#include "platform/HostSystem.h"

namespace {

// Used both to build local model ids and to recognise that the core's current model is one from LM
// Studio.
const QString goalLMStudioPrefix = QStringLiteral("lmstudio/");

// Goal work needs tools and room for a long context.
constexpr double goalToolUseScore = 4.0;
// Counted in thousands, like the catalog's maxContextK it is compared with, while the two limits
// below are in tokens.
constexpr int goalContextK = 32;
// The limit itself passes: a loaded context of 16000 is accepted and 15999 is blocked.
constexpr int smallestGoalContext = 16000;
// What LM Studio runs a loaded model with when it reports no context of its own.
constexpr int goalAssumedLoadedContext = 32768;

// The last field is false for every blocked verdict, while the ready and caution verdicts set it
// to true.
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

QString InstallerViewModel::selectedGoalModelID() const
{
    // In each mode the chat's own model wins if it belongs to that mode; otherwise the model
    // stored for the mode is used. A chat model left over from another mode is therefore not
    // picked up.
    switch (m_inferenceMode) {
    case InferenceMode::Cloud:
        return m_selectedChatModel.startsWith(QLatin1String("openrouter/")) ? m_selectedChatModel
                                                                            : m_selectedOpenRouterModel;
    case InferenceMode::OAuth:
        return ModelIdentifier::isOAuthRuntimeModelID(m_selectedChatModel) ? m_selectedChatModel
                                                                           : selectedOAuthModelIdentifier();
    case InferenceMode::Local: {
        QString key = ModelIdentifier::localLMStudioModelID(m_selectedChatModel);
        if (key.isEmpty())
            key = m_selectedLocalLMStudioModel;
        // The empty case is kept apart so that a missing model gives an empty id and not a bare
        // "lmstudio/", which would look like a choice.
        return key.isEmpty() ? QString() : goalLMStudioPrefix + key;
    }
    }
    return {};
}

std::optional<InstallerViewModel::LocalModelRecommendation> InstallerViewModel::recommendedGoalLocalModel() const
{
    return recommendedGoalLocalModel(recommendedLocalModels(LocalModelWorkload::Reasoning));
}

std::optional<InstallerViewModel::LocalModelRecommendation>
InstallerViewModel::recommendedGoalLocalModel(const QList<LocalModelRecommendation> &recommendations)
{
    // The first match in list order is taken, so the result depends on the ranking the caller
    // passes in. Both limits are inclusive: a score of 4.0 with 32K qualifies, 3.9 with 128K does
    // not.
    for (const LocalModelRecommendation &recommendation : recommendations) {
        const LocalModelFit fit = recommendation.match.fit;
        if ((fit == LocalModelFit::Great || fit == LocalModelFit::Good)
            && recommendation.model.toolUseScore >= goalToolUseScore && recommendation.model.maxContextK >= goalContextK)
            return recommendation;
    }
    return std::nullopt;
}

std::optional<InstallerViewModel::LocalModelRecommendation> InstallerViewModel::selectedGoalLocalRecommendation() const
{
    return selectedGoalLocalRecommendation(recommendedLocalModels(LocalModelWorkload::Reasoning));
}

std::optional<InstallerViewModel::LocalModelRecommendation> InstallerViewModel::selectedGoalLocalRecommendation(
    const QList<LocalModelRecommendation> &recommendations) const
{
    const QString modelID = selectedGoalModelID();
    // Either catalog name may match, since the selected id can correspond to the provider's id or
    // to the search query.
    for (const LocalModelRecommendation &recommendation : recommendations) {
        if (GoalModelIdentity::matches(recommendation.model.providerId, modelID)
            || GoalModelIdentity::matches(recommendation.model.query, modelID))
            return recommendation;
    }
    return std::nullopt;
}

GoalRuntimeReadiness InstallerViewModel::goalRuntimeReadiness() const
{
    // One of the three signs is enough: a setup found earlier, or an install step that ended as
    // "OK" or "SKIP".
    const bool openClawUsable = m_hasExistingOpenClawSetup || m_install->statusOpenClaw() == QLatin1String("OK")
        || m_install->statusOpenClaw() == QLatin1String("SKIP");
    if (!openClawUsable)
        return goalOpenClawMissing();
    const QString modelID = selectedGoalModelID();
    // Local goals leave here, before the provider sign-in checks, which apply to the other two
    // modes only.
    if (m_inferenceMode == InferenceMode::Local)
        return localGoalReadiness(modelID);

    const QString authDetail = QStringLiteral("Connect the provider in Models, then return here.");
    // Blocks only when all three signs are absent; a key that has been entered but not yet
    // verified is enough to go on.
    if (m_inferenceMode == InferenceMode::Cloud && !m_cloudProviderAuthConfigured && !m_openRouterKeyVerified
        && m_openRouterApiKey.isEmpty())
        return blockedGoalReadiness(QStringLiteral("Cloud LLM needs authentication"), authDetail);
    if (m_inferenceMode == InferenceMode::OAuth && !m_cloudProviderAuthConfigured)
        return blockedGoalReadiness(QStringLiteral("OAuth LLM needs authentication"), authDetail);
    if (modelID.trimmed().isEmpty())
        return blockedGoalReadiness(QStringLiteral("Choose a model"), QStringLiteral("A goal needs a model for the work turns."));
    return {GoalReadinessLevel::ready, QStringLiteral("Ready for goals"),
            QStringLiteral("Goal controls use zero model tokens. Only useful work is sent to ") + modelID + u'.',
            std::nullopt, true};
}

GoalRuntimeReadiness InstallerViewModel::localGoalReadiness(const QString &modelID) const
{
    // The catalog is ranked once per verdict: this runs on every read of the card.
    const QList<LocalModelRecommendation> recommendations = recommendedLocalModels(LocalModelWorkload::Reasoning);
    // Worked out before the checks so that each blocked or caution verdict below can offer it. It
    // stays empty when no catalog model qualifies, and the ready verdict leaves it out.
    std::optional<QString> suggestion;
    if (const std::optional<LocalModelRecommendation> recommended = recommendedGoalLocalModel(recommendations))
        suggestion = recommended->model.name;

    const QString key = ModelIdentifier::localLMStudioModelID(modelID);
    if (key.isEmpty())
        return blockedGoalReadiness(QStringLiteral("Choose a local model"), QStringLiteral("No LM Studio model is selected."),
                           suggestion);
    // Both halves are needed: LM Studio must have the selected model active, and the core must
    // currently point at an LM Studio model. The second half looks at the prefix only, not at
    // which model follows it.
    const bool loaded =
        GoalModelIdentity::matches(modelID, m_activeLocalLMStudioModel) && m_core->currentModel().startsWith(goalLMStudioPrefix);
    if (!loaded)
        return blockedGoalReadiness(QStringLiteral("Prepare the local model"),
                           key + QStringLiteral(" must be loaded in LM Studio before it can work on a goal."), suggestion);

    const std::optional<LocalModelRecommendation> rating = selectedGoalLocalRecommendation(recommendations);
    // A model the catalog does not know skips the fit and tool-use checks but must still pass the
    // context check below.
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
    // With no reported context 32768 is assumed, which passes; a reported 8192 is blocked. A
    // reported value below 1 does not block.
    const int context = m_activeLocalLMStudioContext.value_or(goalAssumedLoadedContext);
    if (context >= 1 && context < smallestGoalContext)
        return blockedGoalReadiness(QStringLiteral("Context is too small"),
                           QStringLiteral("Reload the model with at least a 16K context window."), suggestion);
    // Comes after the context check, so an unrated model with too small a context is blocked and
    // not merely cautioned.
    if (!rating)
        return {GoalReadinessLevel::caution, QStringLiteral("Custom model, limited confidence"),
                QStringLiteral("Quillmere cannot rate this model yet. You can run the goal, but a rated model is safer."),
                suggestion, true};
    return {GoalReadinessLevel::ready, QStringLiteral("Local Goal-ready"),
            key + QStringLiteral(" has enough tool-use capability and memory headroom for goal work."), std::nullopt,
            true};
}

// Serves as the member's default initializer, so it runs while the object is being constructed; it
// only stores callbacks and reads no other member. Each callback holds a bare pointer to this
// object, so a copy of the table must not be called after the object is gone.
InstallerViewModel::GoalModelActions InstallerViewModel::realGoalModelActions()
{
    return {
        .selectInferenceModeFromUser = [this](InferenceMode mode) { selectInferenceModeFromUser(mode); },
        .prepareCloudModelSelection = [this] { prepareCloudModelSelection(); },
        .prepareOAuthModelSelection = [this] { prepareOAuthModelSelection(); },
        .refreshLocalLMStudioModels = [this](std::function<void()> then) { refreshLocalLMStudioModels(std::move(then)); },
        .applyInferenceModeSwitch = [this] { applyInferenceModeSwitch(); },
        .selectOrDownloadLocalModel =
            [this](const LocalModelRecommendation &recommendation) { selectOrDownloadLocalModel(recommendation); },
        .autoSetupLocalLMStudioModel = [this](const QString &modelId,
                                              LocalModelSetupSource source) { autoSetupLocalLMStudioModel(modelId, source); },
    };
}

void InstallerViewModel::selectGoalInferenceMode(InferenceMode mode)
{
    // Taken for every mode, not just the local one, so that a later cloud switch cancels a waiting
    // local one. If a local switch takes 1 and a cloud switch then takes 2, the late answer
    // carrying 1 is dropped.
    const int request = ++m_goalInferenceModeRequest;
    m_goalModelActions.selectInferenceModeFromUser(mode);
    switch (mode) {
    case InferenceMode::Cloud:
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        m_goalModelActions.prepareCloudModelSelection();
        break;
    case InferenceMode::OAuth:
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        m_goalModelActions.prepareOAuthModelSelection();
        // Read after the OAuth preparation has been called. Opening the assistant does not stop
        // the switch, which is still applied below.
        if (!m_cloudProviderAuthConfigured)
            setShowOAuthSetupAssistant(true);
        break;
    case InferenceMode::Local:
        setSelectedChatResponseMode(ChatResponseMode::Local);
        // LM Studio answers later: the loaded model is taken from that answer.
        m_goalModelActions.refreshLocalLMStudioModels([this, request] { continueLocalGoalInferenceMode(request); });
        // Returns instead of breaking, because the callback applies the switch itself; applying it
        // here would run before the model has been taken from the answer.
        return;
    }
    m_goalModelActions.applyInferenceModeSwitch();
}

void InstallerViewModel::continueLocalGoalInferenceMode(int request)
{
    if (request != m_goalInferenceModeRequest)
        return;
    // The model that is actually loaded wins over the stored choice. If both are empty, the
    // selections stay as they are and the mode switch is still applied.
    const QString model = m_activeLocalLMStudioModel.isEmpty() ? m_selectedLocalLMStudioModel : m_activeLocalLMStudioModel;
    if (!model.isEmpty()) {
        setSelectedLocalLMStudioModel(model);
        setSelectedChatModel(goalLMStudioPrefix + model);
    }
    m_goalModelActions.applyInferenceModeSwitch();
}

void InstallerViewModel::prepareRecommendedGoalLocalModel()
{
    // Looked up before any setter runs, so a missing recommendation leaves the mode and the
    // selections untouched.
    const std::optional<LocalModelRecommendation> recommendation = recommendedGoalLocalModel();
    if (!recommendation)
        return;
    m_goalModelActions.selectInferenceModeFromUser(InferenceMode::Local);
    setSelectedChatResponseMode(ChatResponseMode::Local);
    // Gives the id under which the model is installed; that id, not the catalog's, is selected and
    // set up below. Without one, the whole recommendation goes to the download action and no model
    // is selected here.
    const std::optional<QString> installed = installedLocalModelID(recommendation->model);
    if (!installed) {
        m_goalModelActions.selectOrDownloadLocalModel(*recommendation);
        return;
    }
    // Both selections are set before the setup starts: the plain id for LM Studio, and the
    // prefixed one for the chat.
    setSelectedLocalLMStudioModel(*installed);
    setSelectedChatModel(goalLMStudioPrefix + *installed);
    m_goalModelActions.autoSetupLocalLMStudioModel(*installed, LocalModelSetupSource::Chat);
}
