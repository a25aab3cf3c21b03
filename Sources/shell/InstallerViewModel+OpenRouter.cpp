/*
 * Network replies and configuration reads arrive here asynchronously and end as changes to the
 * shared selection in the model, chat and core state. A verified key triggers a refresh of the
 * model list, and a refresh that fails empties the live list, which brings the built-in one back
 * for readers. The read-back runs in two halves: a worker reads the configuration and sorts the
 * model into a branch by its prefix, then the view model applies that branch through the setters.
 * Only the latest read-back is applied.
 */
#include "shell/InstallerViewModel.h"

#include "core/OpenClawDocs.h"
#include "models/ModelChoiceList.h"
#include "models/ModelIdentifier.h"
#include "engine/OpenClawCompatibility.h"
#include "platform/DefaultBrowser.h"
#include "platform/Paths.h"
#include "platform/WorkerCall.h"


// OpenRouter's model list and key check, and the read-back of the configured chat model at start.

const QList<OpenRouterModel> &InstallerViewModel::openRouterModels()
{
    return ModelChoiceList::builtInOpenRouterModels();
}

const QList<OpenRouterModel> &InstallerViewModel::openRouterModelChoices() const
{
    return m_models->openRouterModelsLive().isEmpty() ? openRouterModels() : m_models->openRouterModelsLive();
}

void InstallerViewModel::replaceOpenRouterService(std::shared_ptr<OpenRouterService> service)
{
    m_openRouterService = std::move(service);
}

void InstallerViewModel::refreshOpenRouterModels()
{
    // The key is taken now, while the service is looked up when the queued call runs, so a key
    // edited in between does not affect this request.
    const QString key = m_models->openRouterApiKey().trimmed();
    // Sent from the event loop, not from here: construction may ask for the list, and a service
    // put in place right after construction is the one that answers.
    QMetaObject::invokeMethod(
        this,
        [this, key] {
            m_openRouterService->fetchModels(this, key, [this](const OpenRouterService::Reply &reply) {
                if (reply.error) {
                    m_models->setOpenRouterModelsLive({});
                    m_core->append(QStringLiteral("OpenRouter model list refresh failed: ") + *reply.error);
                    return;
                }
                // A reply without a status counts as unavailable, as does any status outside 200
                // to 299.
                if (!reply.status || *reply.status < 200 || *reply.status > 299) {
                    m_models->setOpenRouterModelsLive({});
                    m_core->append(QStringLiteral("OpenRouter model list unavailable"));
                    return;
                }
                // A long list is decoded and sorted off the main thread.
                const QByteArray body = reply.body;
                WorkerCall::whenAnswered(
                    this, WorkerCall::start(*QThreadPool::globalInstance(), [body] { return ModelChoiceList::openRouterModels(body); }),
                    [this](const ModelChoiceList::Decoded &decoded) {
                        if (!decoded.models) {
                            m_models->setOpenRouterModelsLive({});
                            m_core->append(QStringLiteral("OpenRouter model list refresh failed: ") + decoded.error);
                            return;
                        }
                        const QList<OpenRouterModel> &models = *decoded.models;
                        m_models->setOpenRouterModelsLive(models);
                        // An OpenRouter chat model wins even when the new list lacks it. Otherwise
                        // the selection stays if the list contains it, and falls to the first
                        // entry if not; a list that decodes to no entries leaves the selection
                        // empty.
                        if (m_selectedChatModel.startsWith(QLatin1String("openrouter/")))
                            m_models->setSelectedOpenRouterModel(m_selectedChatModel);
                        else if (std::none_of(models.cbegin(), models.cend(), [this](const OpenRouterModel &model) {
                                     return model.id == m_models->selectedOpenRouterModel();
                                 }))
                            m_models->setSelectedOpenRouterModel(models.isEmpty() ? QString() : models.constFirst().id);
                        // A chat in local mode keeps its model; the OpenRouter list has no bearing
                        // on it.
                        if (m_selectedChatResponseMode != ChatResponseMode::Local)
                            reconcileSelectedChatModelForCurrentMode();
                        m_core->append(QStringLiteral("✓ Loaded ") + QString::number(models.size()) + QStringLiteral(" OpenRouter models"));
                    });
            });
        },
        Qt::QueuedConnection);
}

void InstallerViewModel::verifyOpenRouterKey()
{
    const QString key = m_models->openRouterApiKey().trimmed();
    // Counted after trimming: 19 characters end here without a log line or a request, 20 go on to
    // the prefix check.
    if (key.size() < 20) {
        m_models->setOpenRouterKeyVerified(false);
        return;
    }
    if (!key.startsWith(OpenRouterService::keyPrefix)) {
        m_models->setOpenRouterKeyVerified(false);
        m_core->append(QStringLiteral("Warning: OpenRouter key should start with '") + OpenRouterService::keyPrefix + QLatin1Char('\''));
        return;
    }
    m_core->append(QStringLiteral("Verifying OpenRouter key..."));
    m_openRouterService->checkKey(this, key, [this](const OpenRouterService::Reply &reply) {
        if (reply.error) {
            m_models->setOpenRouterKeyVerified(false);
            m_core->append(QStringLiteral("✗ OpenRouter verification error: ") + *reply.error);
        } else if (reply.status == 200) {
            m_models->setOpenRouterKeyVerified(true);
            m_core->append(QStringLiteral("✓ OpenRouter key verified successfully"));
            // Fetches the list again now that the key is known to work; the refresh reads the key
            // field anew.
            refreshOpenRouterModels();
        } else {
            m_models->setOpenRouterKeyVerified(false);
            m_core->append(QStringLiteral("✗ OpenRouter key verification failed"));
        }
    });
}

// What the configured chat model asks of the selection.
struct InstallerViewModel::ConfiguredModelReading
{
    // None is both the default and the answer for anything unreadable or unrecognised, and it
    // leaves the selection as it stands.
    enum class Branch { None, Cloud, SignIn, Local };
    Branch branch = Branch::None;
    QString model; // repaired
};

namespace {

// Runs on a worker with an engine of its own and touches no view model state; everything it learns
// travels back in the returned value. The prefix decides the branch:
// "openrouter/openai/gpt-5.4-mini" is Cloud, because only the start of the id is compared.
InstallerViewModel::ConfiguredModelReading readConfiguredModel()
{
    using Reading = InstallerViewModel::ConfiguredModelReading;
    InstallerEngine engine;
    const std::optional<QJsonObject> read = engine.readOpenClawConfig();
    if (!read)
        return {};
    const QJsonObject &configuration = *read;
    const std::optional<QString> configured = InstallerEngine::configuredChatModel(configuration);
    if (!configured)
        return {};
    const QString model = ModelIdentifier::repairedLegacyCloudModelID(*configured);
    // A retired id is written back in its repaired form; the selection uses it either way.
    if (model != *configured)
        engine.writeModelToConfig(model);
    if (model.startsWith(QLatin1String("openrouter/")))
        return {Reading::Branch::Cloud, model};
    if (model.startsWith(QLatin1String("openai-codex/")))
        return {Reading::Branch::SignIn, model};
    // This prefix alone does not tell sign-in from an API key, so the provider status is asked as
    // well. OpenAI must be listed both as configured and as a sign-in provider to count as
    // available; the configuration then has its say too. Without sign-in the reading is None.
    if (model.startsWith(QLatin1String("openai/"))) {
        const InstallerEngine::ProviderAuthStatus status = engine.providersConfiguredByOpenClawStatus();
        const bool oauthAvailable = status.configuredProviders.contains(QStringLiteral("openai"))
                                    && status.oauthProviders.contains(QStringLiteral("openai"));
        if (OpenClawCompatibility::openAIUsesOAuth(configuration, oauthAvailable))
            return {Reading::Branch::SignIn, model};
        return {};
    }
    if (model.startsWith(QLatin1String("lmstudio/")))
        return {Reading::Branch::Local, model};
    return {};
}

} // namespace

void InstallerViewModel::loadOpenRouterModelFromConfig()
{
    // Two quick calls take numbers 1 and 2; when the answer to 1 arrives, the counter is at 2 and
    // that answer is dropped. Dropping it does not undo a repaired id its worker has already
    // written.
    const int request = ++m_configuredModelRequest;
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), readConfiguredModel),
                             [this, request](const ConfiguredModelReading &reading) {
                                 if (request == m_configuredModelRequest)
                                     applyConfiguredModel(reading);
                             });
}

// Moves the backend, the chat mode and the model together, so that the screens agree on one
// configured model. The mode setters come before the chat model, since a mode change may choose a
// chat model of its own and the configured one has to be set last.
void InstallerViewModel::applyConfiguredModel(const ConfiguredModelReading &reading)
{
    const QString &model = reading.model;
    switch (reading.branch) {
    case ConfiguredModelReading::Branch::None: return;
    case ConfiguredModelReading::Branch::Cloud:
        m_models->setInferenceMode(InferenceMode::Cloud);
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        m_models->setSelectedCloudAuthMode(CloudAuthMode::Api);
        m_models->setSelectedOpenRouterModel(model);
        m_models->setSelectedProvider(AIProvider::OpenRouter);
        m_core->setCurrentModel(model);
        setSelectedChatModel(model);
        return;
    case ConfiguredModelReading::Branch::SignIn:
        m_models->setInferenceMode(InferenceMode::OAuth);
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        m_models->setSelectedCloudAuthMode(CloudAuthMode::OAuth);
        // The provider and its authentication method are set along with the mode, so the API key
        // choice does not linger beside a sign-in model.
        m_models->setSelectedProvider(AIProvider::OpenAI);
        m_models->setOpenAIAuthMethod(OpenAIAuthMethod::OAuth);
        m_core->setCurrentModel(model);
        setSelectedChatModel(model);
        return;
    case ConfiguredModelReading::Branch::Local: {
        // What OpenClaw has configured is known before the mode changes, so that the mode's
        // reconcile keeps the chat on that model, not on a name the label falls back to.
        m_core->setCurrentModel(model);
        m_models->setInferenceMode(InferenceMode::Local);
        setSelectedChatResponseMode(ChatResponseMode::Local);
        // LM Studio's key is the configured id without OpenClaw's prefix: "lmstudio/qwen/abc"
        // gives "qwen/abc", which is compared with each candidate's provider id.
        const QString key = QString(model).remove(QStringLiteral("lmstudio/"));
        // Holds the key by value because it runs a second time from the listing's answer, after
        // this function has returned. A key that no candidate carries still becomes the LM Studio
        // selection; only the candidate name stays unchanged.
        const auto select = [this, key] {
            m_localModels->setSelectedLocalLMStudioModel(key);
            // Of several candidates with this model key, the first in catalog order names it.
            for (const LocalModelCandidate &candidate : m_localModels->localModelCatalog())
                if (candidate.providerId == key) {
                    m_localModels->setSelectedModel(candidate.name);
                    break;
                }
        };
        select();
        // The mode's LM Studio listing answers later and chooses by what LM Studio lists; the
        // configured model is put back over it, as the selection of this read-back.
        m_localModels->refreshLocalLMStudioModels(select);
        return;
    }
    }
}

void InstallerViewModel::openProviderURL()
{
    // Built on the first call and kept. The lookup goes by provider alone, so OpenAI opens its API
    // key page under sign-in too; a provider without an entry would give an empty address.
    static const QMap<AIProvider, QString> pages = {
        {AIProvider::OpenRouter, QStringLiteral("https://openrouter.ai/keys")},
        {AIProvider::OpenAI, QStringLiteral("https://platform.openai.com/api-keys")},
        {AIProvider::Anthropic, QStringLiteral("https://console.anthropic.com/")},
        {AIProvider::Gemini, QStringLiteral("https://aistudio.google.com/app/apikey")},
        {AIProvider::XAI, QStringLiteral("https://console.x.ai/")},
        {AIProvider::Custom, QStringLiteral("https://docs.openclaw.ai")},
    };
    platform::openInDefaultBrowser(pages.value(m_models->selectedProvider()));
}

void InstallerViewModel::openOpenClawDocs()
{
    // An empty path asks for the documentation's address without a particular page.
    platform::openInDefaultBrowser(openClawDocsAddress(QString()));
}

void InstallerViewModel::openOpenClawDocsPage(const QString &path)
{
    platform::openInDefaultBrowser(openClawDocsAddress(path));
}
