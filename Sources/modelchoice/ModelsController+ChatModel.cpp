#include "modelchoice/ModelsController.h"

#include "engine/RuntimeSnapshotResolver.h"
#include "engine/SecretRedactor.h"
#include "models/ModelIdentifier.h"
#include "platform/DirectoryWalker.h"
#include "platform/FileSystem.h"
#include "platform/WorkerCall.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

// The chat's model and response mode. The mode follows the backend; the chat model stays one of
// the current mode's choices.

namespace {

// A local chat model names a model only with a key that LM Studio lists or could list; anything
// else ("lmstudio/" before a catalog's name for people) would only make a setup fail.
bool chatChoiceNamesAModel(const QString &id, const QStringList &localModels)
{
    if (!id.startsWith(QLatin1String("lmstudio/")))
        return true;
    const QString key = ModelIdentifier::localLMStudioModelID(id);
    return localModels.contains(key) || ModelIdentifier::isLMStudioModelKey(key);
}

} // namespace

void ModelsController::chatResponseModeChanged()
{
    platform::Preferences::standard().set(chatResponseModeKey, rawValue(m_selectedChatResponseMode));
    prepareModelListForSelectedMode();
    reconcileSelectedChatModelForCurrentMode();
}

QList<OpenRouterModel> ModelsController::availableChatModels() const
{
    const bool oauthContext = isOpenAIOAuthMode();
    const bool localMode = !oauthContext && inferenceMode() == InferenceMode::Local;
    QList<OpenRouterModel> choices;
    const auto listed = [&choices](const QString &id, qsizetype among) {
        return std::any_of(choices.cbegin(), choices.cbegin() + among,
                           [&id](const OpenRouterModel &choice) { return choice.id == id; });
    };

    // At most two leading choices: the chosen model and the configured one.
    const QString selected = m_selectedChatModel.trimmed();
    if (!selected.isEmpty()) {
        const bool fits = oauthContext ? ModelIdentifier::isOAuthRuntimeModelID(selected)
                          : localMode  ? selected.startsWith(QLatin1String("lmstudio/"))
                                       : selected.startsWith(QLatin1String("openrouter/"));
        if (fits && chatChoiceNamesAModel(selected, m_localModels.localLMStudioModels()))
            choices.append({selected, modelDisplayName(selected)});
    }
    // The configured model leads only as an id: the local fallbacks of the label are catalog
    // names, which no runtime has.
    const auto [label, labelIsModelID] = configuredChatModel();
    QString configured = label.trimmed();
    // The tool's status in a model's place ("Not configured", "Profile selection required") names
    // none: in the cloud mode the OpenRouter model chosen for the setup stands for it, the one the
    // Models screen shows and the setup writes, rather than whichever model a list holds first.
    static const QRegularExpression blank(QStringLiteral("\\s"));
    if (configured.contains(blank) && !oauthContext && inferenceMode() == InferenceMode::Cloud)
        configured = selectedOpenRouterModel().trimmed();
    if (labelIsModelID && !configured.isEmpty() && !configured.toLower().contains(QLatin1String("not configured"))) {
        const QString id = normalizedChatModelID(configured, inferenceMode(), m_localModels.localLMStudioModels());
        // Whether the configured id is local is read before the local mode prefixes it: a sign-in
        // or cloud provider's id ("openai-codex/gpt-5.5") names no model LM Studio has.
        const bool configuredIsLocal = configured.startsWith(QLatin1String("lmstudio/"))
                                       || m_localModels.localLMStudioModels().contains(configured);
        const bool fits = oauthContext ? ModelIdentifier::isOAuthRuntimeModelID(id)
                                       : configuredIsLocal == (inferenceMode() == InferenceMode::Local);
        if (fits && chatChoiceNamesAModel(id, m_localModels.localLMStudioModels()) && !listed(id, choices.size()))
            choices.append({id, modelDisplayName(id)});
    }
    const qsizetype leading = choices.size();

    if (localMode) {
        // LM Studio may list a key twice; the list is short.
        QSet<QString> seen;
        for (const QString &key : m_localModels.localLMStudioModels()) {
            const QString id = QStringLiteral("lmstudio/") + key;
            if (!listed(id, leading) && !seen.contains(id)) {
                seen.insert(id);
                choices.append({id, QStringLiteral("Local · ") + key});
            }
        }
        return choices;
    }
    // The sign-in and OpenRouter lists hold each id once (their refreshes, the only writers, drop
    // repeats, and the built-in list has none), so only the leading choices are looked for: the
    // live OpenRouter list runs to thousands.
    const QList<OpenRouterModel> &models = oauthContext ? oauthModelsLive() : openRouterModelChoices();
    choices.reserve(leading + models.size());
    for (const OpenRouterModel &model : models)
        if (!listed(model.id, leading))
            choices.append(model);
    return choices;
}

void ModelsController::reconcileSelectedChatModelForCurrentMode()
{
    const QList<OpenRouterModel> choices = availableChatModels();
    if (!m_selectedChatModel.isEmpty()
        && std::any_of(choices.cbegin(), choices.cend(),
                       [this](const OpenRouterModel &choice) { return choice.id == m_selectedChatModel; }))
        return;
    setSelectedChatModel(choices.isEmpty() ? QString() : choices.constFirst().id);
}

QString ModelsController::normalizedChatModelID(const QString &id, InferenceMode inferenceMode,
                                                  const QStringList &localModels)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (trimmed.startsWith(QLatin1String("lmstudio/")) || trimmed.startsWith(QLatin1String("openrouter/")))
        return trimmed;
    if (inferenceMode == InferenceMode::Local || localModels.contains(trimmed))
        return QStringLiteral("lmstudio/") + trimmed;
    return trimmed;
}

QString ModelsController::openClawChatModelLabel() const
{
    return configuredChatModel().first;
}

std::pair<QString, bool> ModelsController::configuredChatModel() const
{
    if (inferenceMode() == InferenceMode::Local && !m_localModels.activeLocalLMStudioModel().trimmed().isEmpty())
        return {m_localModels.activeLocalLMStudioModel().trimmed(), true};
    const QString current = m_core.currentModel().trimmed();
    if (!current.isEmpty() && current != QLatin1String("Unknown") && !current.toLower().startsWith(QLatin1String("error:")))
        return {current, true};
    switch (inferenceMode()) {
    case InferenceMode::Cloud:
        return {!selectedOpenRouterModel().isEmpty() ? selectedOpenRouterModel() : QStringLiteral("Cloud model not configured"),
                true};
    case InferenceMode::Local:
        if (!m_localModels.selectedModel().isEmpty())
            return {m_localModels.selectedModel(), false};
        return {!m_localModels.recommendation().isEmpty() ? m_localModels.recommendation() : QStringLiteral("Local model not configured"), false};
    case InferenceMode::OAuth: return {selectedOAuthProviderOption().modelIdentifier, true};
    }
    return {};
}

void ModelsController::syncChatModelModeWithSelection()
{
    const QString model = m_selectedChatModel.trimmed();
    if (model.isEmpty())
        return;
    if (model.startsWith(QLatin1String("lmstudio/")) || m_localModels.localLMStudioModels().contains(model)) {
        setSelectedChatResponseMode(ChatResponseMode::Local);
        setInferenceMode(InferenceMode::Local);
        setSelectedProvider(AIProvider::Custom);
        setSelectedCloudAuthMode(CloudAuthMode::Api);
    } else if (ModelIdentifier::isOAuthRuntimeModelID(model)) {
        // The sign-in first: the mode's preparation then keeps the sign-in model instead of
        // replacing it with an OpenRouter one.
        setSelectedCloudAuthMode(CloudAuthMode::OAuth);
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        setInferenceMode(InferenceMode::OAuth);
        setSelectedProvider(AIProvider::OpenAI);
        setOpenAIAuthMethod(OpenAIAuthMethod::OAuth);
    } else if (model.startsWith(QLatin1String("openrouter/"))) {
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        setInferenceMode(InferenceMode::Cloud);
        setSelectedProvider(AIProvider::OpenRouter);
        setSelectedCloudAuthMode(CloudAuthMode::Api);
        setSelectedOpenRouterModel(model);
    }
}

void ModelsController::restoreChatSelectionAfterFailedSwitch()
{
    if (RuntimeSnapshotResolver::route(m_core.currentModel(), false) != RuntimeRoute::Unavailable) {
        setSelectedChatModel(m_core.currentModel());
        syncChatModelModeWithSelection();
    } else {
        setSelectedChatModel(QString());
    }
}

namespace {

// Deletes every regular "*.jsonl" file below `folder` (links are neither followed nor deleted);
// none when all went, else why not.
std::optional<QString> deleteSessionFiles(const QString &folder)
{
    if (!platform::FileSystem::makePrivateDirectory(folder))
        return QStringLiteral("could not create ") + folder;
    std::optional<QString> failure;
    const std::optional<QString> walkError = platform::DirectoryWalker::walk(folder, [&failure](const auto &entry) {
        if (!entry.attributes || !entry.attributes->isRegularFile() || !entry.path.endsWith(QLatin1String(".jsonl")))
            return true;
        QFile file(entry.path);
        if (!file.remove() && !failure)
            failure = file.errorString() + QStringLiteral(": ") + entry.path;
        return true;
    });
    return walkError ? walkError : failure;
}

} // namespace

void ModelsController::resetMainAgentSessions()
{
    if (m_localModels.installedOpenClawKeepsModelScopedState()) {
        m_core.appendControlCenterLog(QStringLiteral("[OK] Model switch preserves OpenClaw sessions; new requests use model-scoped context\n"));
        return;
    }
    const std::optional<QString> state
        = m_localModels.selectedStateOrRefuse(QStringLiteral("Select one OpenClaw profile before resetting legacy sessions"));
    if (!state)
        return;
    const int request = ++m_sessionResetRequest;
    const QString folder = *state + QStringLiteral("/agents/main/sessions");
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), [folder] { return deleteSessionFiles(folder); }),
                             [this, request](const std::optional<QString> &failure) {
                                 if (request != m_sessionResetRequest)
                                     return;
                                 m_core.appendControlCenterLog(
                                     failure ? QStringLiteral("[FAIL] Could not reset main agent sessions: ")
                                                      + SecretRedactor::redactConfigText(*failure) + QLatin1Char('\n')
                                                : QStringLiteral("[OK] Reset main agent sessions after mode switch\n"));
                             });
}
