/*
 * Keeps the OpenRouter model list, the verdict on the OpenRouter key and the selection read back
 * from OpenClaw's configuration up to date. Network replies and the configuration are handled in
 * two steps: slow decoding or engine work runs on a pool thread, and the result is applied to the
 * controller through WorkerCall::whenAnswered. A verified key leads on to a fresh model list, and
 * a loaded list may in turn move the selected model. The read-back sorts the configured model into
 * a branch by its prefix, then sets modes, provider and model to match. The last methods open
 * provider and documentation pages in the browser.
 */
#include "modelchoice/ModelsController.h"

#include "core/ApplicationCore.h"
#include "core/OpenClawDocs.h"
#include "models/ModelChoiceList.h"
#include "models/ModelIdentifier.h"
#include "engine/OpenClawCompatibility.h"
#include "platform/DefaultBrowser.h"
#include "platform/Paths.h"
#include "platform/WorkerCall.h"


// OpenRouter's model list and key check, and the read-back of the configured chat model at start.

const QList<OpenRouterModel> &ModelsController::openRouterModels()
{
    return ModelChoiceList::builtInOpenRouterModels();
}

const QList<OpenRouterModel> &ModelsController::openRouterModelChoices() const
{
    // Emptying the live list is therefore how a failed refresh brings the built-in models back.
    return openRouterModelsLive().isEmpty() ? openRouterModels() : openRouterModelsLive();
}

void ModelsController::replaceOpenRouterService(std::shared_ptr<OpenRouterService> service)
{
    m_openRouterService = std::move(service);
}

void ModelsController::refreshOpenRouterModels()
{
    // The key is taken at the time of the call; an edit made before the queued send runs does not
    // change this request.
    const QString key = openRouterApiKey().trimmed();
    // Sent from the event loop, not from here: construction may ask for the list, and a service
    // put in place right after construction is the one that answers.
    QMetaObject::invokeMethod(
        this,
        [this, key] {
            m_openRouterService->fetchModels(this, key, [this](const OpenRouterService::Reply &reply) {
                // A transport error, a bad status and a body that cannot be decoded each empty the
                // live list, so that no models from an earlier fetch stay on offer.
                if (reply.error) {
                    setOpenRouterModelsLive({});
                    m_core.append(QStringLiteral("OpenRouter model list refresh failed: ") + *reply.error);
                    return;
                }
                // The missing status is tested first because the range checks dereference it. Any
                // status from 200 to 299 passes.
                if (!reply.status || *reply.status < 200 || *reply.status > 299) {
                    setOpenRouterModelsLive({});
                    m_core.append(QStringLiteral("OpenRouter model list unavailable"));
                    return;
                }
                // A long list is decoded and sorted off the main thread.
                const QByteArray body = reply.body;
                // The worker captures its own copy of the body, since the reply is only a
                // reference for the length of this callback.
                WorkerCall::whenAnswered(
                    this, WorkerCall::start(*QThreadPool::globalInstance(), [body] { return ModelChoiceList::openRouterModels(body); }),
                    [this](const ModelChoiceList::Decoded &decoded) {
                        if (!decoded.models) {
                            setOpenRouterModelsLive({});
                            m_core.append(QStringLiteral("OpenRouter model list refresh failed: ") + decoded.error);
                            return;
                        }
                        const QList<OpenRouterModel> &models = *decoded.models;
                        setOpenRouterModelsLive(models);
                        // An OpenRouter chat model decides the selection even if the list lacks
                        // it. Otherwise the present selection stays if it is listed and gives way
                        // to the first entry if not: with A selected and a list of B and C, B is
                        // selected. An empty list clears the selection.
                        if (m_selectedChatModel.startsWith(QLatin1String("openrouter/")))
                            setSelectedOpenRouterModel(m_selectedChatModel);
                        else if (std::none_of(models.cbegin(), models.cend(), [this](const OpenRouterModel &model) {
                                     return model.id == selectedOpenRouterModel();
                                 }))
                            setSelectedOpenRouterModel(models.isEmpty() ? QString() : models.constFirst().id);
                        // A chat set to answer locally does not depend on this list, so its model
                        // is left alone.
                        if (m_selectedChatResponseMode != ChatResponseMode::Local)
                            reconcileSelectedChatModelForCurrentMode();
                        m_core.append(QStringLiteral("✓ Loaded ") + QString::number(models.size()) + QStringLiteral(" OpenRouter models"));
                    });
            });
        },
        Qt::QueuedConnection);
}

void ModelsController::verifyOpenRouterKey()
{
    const QString key = openRouterApiKey().trimmed();
    // A key of 19 characters ends here without a log line or a request; one of 20 goes on to the
    // prefix test.
    if (key.size() < 20) {
        setOpenRouterKeyVerified(false);
        return;
    }
    if (!key.startsWith(OpenRouterService::keyPrefix)) {
        setOpenRouterKeyVerified(false);
        m_core.append(QStringLiteral("Warning: OpenRouter key should start with '") + OpenRouterService::keyPrefix + QLatin1Char('\''));
        return;
    }
    m_core.append(QStringLiteral("Verifying OpenRouter key..."));
    m_openRouterService->checkKey(this, key, [this](const OpenRouterService::Reply &reply) {
        // Unlike the list fetch, only status 200 counts as success here. A reply without a status
        // compares unequal to 200 and so fails.
        if (reply.error) {
            setOpenRouterKeyVerified(false);
            m_core.append(QStringLiteral("✗ OpenRouter verification error: ") + *reply.error);
        } else if (reply.status == 200) {
            setOpenRouterKeyVerified(true);
            m_core.append(QStringLiteral("✓ OpenRouter key verified successfully"));
            // The refresh reads the key field again instead of reusing the key checked here.
            refreshOpenRouterModels();
        } else {
            setOpenRouterKeyVerified(false);
            m_core.append(QStringLiteral("✗ OpenRouter key verification failed"));
        }
    });
}

// What the configured chat model asks of the selection.
struct ModelsController::ConfiguredModelReading
{
    enum class Branch { None, Cloud, SignIn, Local };
    // With None as the default, a plain {} means that nothing was read that should move the
    // selection.
    Branch branch = Branch::None;
    QString model; // repaired
};

namespace {

ModelsController::ConfiguredModelReading readConfiguredModel()
{
    using Reading = ModelsController::ConfiguredModelReading;
    // This function runs on a pool thread, so it uses an engine of its own and no controller
    // state.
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
    // The slash keeps the prefixes apart: "openai-codex/x" does not start with "openai/", so the
    // order of these tests does not matter.
    if (model.startsWith(QLatin1String("openai-codex/")))
        return {Reading::Branch::SignIn, model};
    if (model.startsWith(QLatin1String("openai/"))) {
        // The "openai/" prefix alone does not tell a sign-in from an API key, so the configured
        // credentials are asked. OAuth counts as available only if "openai" is in both lists.
        const InstallerEngine::ProviderAuthStatus status = engine.providersConfiguredByOpenClawStatus();
        const bool oauthAvailable = status.configuredProviders.contains(QStringLiteral("openai"))
                                    && status.oauthProviders.contains(QStringLiteral("openai"));
        if (OpenClawCompatibility::openAIUsesOAuth(configuration, oauthAvailable))
            return {Reading::Branch::SignIn, model};
        // An OpenAI model that does not use OAuth leaves the selection as it is.
        return {};
    }
    if (model.startsWith(QLatin1String("lmstudio/")))
        return {Reading::Branch::Local, model};
    // Models with other prefixes, such as "anthropic/", change nothing either.
    return {};
}

} // namespace

void ModelsController::loadOpenRouterModelFromConfig()
{
    // Of two overlapping read-backs, numbered 1 and 2, only the answer to 2 is applied, whichever
    // comes first.
    const int request = ++m_configuredModelRequest;
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), readConfiguredModel),
                             [this, request](const ConfiguredModelReading &reading) {
                                 if (request == m_configuredModelRequest)
                                     applyConfiguredModel(reading);
                             });
}

void ModelsController::applyConfiguredModel(const ConfiguredModelReading &reading)
{
    const QString &model = reading.model;
    switch (reading.branch) {
    case ConfiguredModelReading::Branch::None: return;
    case ConfiguredModelReading::Branch::Cloud:
        // ProviderChoice::isOpenAIOAuthMode() holds if either the inference mode or the cloud
        // sign-in mode is OAuth. Both are set here, since one left on OAuth would keep the sign-in
        // route in force over the OpenRouter provider.
        setInferenceMode(InferenceMode::Cloud);
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        setSelectedCloudAuthMode(CloudAuthMode::Api);
        setSelectedOpenRouterModel(model);
        setSelectedProvider(AIProvider::OpenRouter);
        m_core.setCurrentModel(model);
        setSelectedChatModel(model);
        return;
    case ConfiguredModelReading::Branch::SignIn:
        // The chat response mode is Cloud here as well: signing in changes how the model is paid
        // for and reached, not that it runs remotely.
        setInferenceMode(InferenceMode::OAuth);
        setSelectedChatResponseMode(ChatResponseMode::Cloud);
        setSelectedCloudAuthMode(CloudAuthMode::OAuth);
        setSelectedProvider(AIProvider::OpenAI);
        setOpenAIAuthMethod(OpenAIAuthMethod::OAuth);
        m_core.setCurrentModel(model);
        setSelectedChatModel(model);
        return;
    case ConfiguredModelReading::Branch::Local: {
        // What OpenClaw has configured is known before the mode changes, so that the mode's
        // reconcile keeps the chat on that model, not on a name the label falls back to.
        m_core.setCurrentModel(model);
        setInferenceMode(InferenceMode::Local);
        setSelectedChatResponseMode(ChatResponseMode::Local);
        // The catalog and LM Studio go by the bare model key, so "lmstudio/abc" becomes "abc". The
        // copy is needed because remove() edits in place and the reading is const.
        const QString key = QString(model).remove(QStringLiteral("lmstudio/"));
        // The key is captured by value because this runs a second time after the listing answers,
        // when the reading is gone.
        const auto select = [this, key] {
            m_localModels.setSelectedLocalLMStudioModel(key);
            // Of several candidates with this model key, the first in catalog order names it.
            for (const LocalModelCandidate &candidate : m_localModels.localModelCatalog())
                if (candidate.providerId == key) {
                    m_localModels.setSelectedModel(candidate.name);
                    break;
                }
        };
        select();
        // The mode's LM Studio listing answers later and chooses by what LM Studio lists; the
        // configured model is put back over it, as the selection of this read-back.
        m_localModels.refreshLocalLMStudioModels(select);
        return;
    }
    }
}

void ModelsController::openProviderURL()
{
    // Built on the first call and kept for later ones. Custom has no single key page and leads to
    // the OpenClaw documentation.
    static const QMap<AIProvider, QString> pages = {
        {AIProvider::OpenRouter, QStringLiteral("https://openrouter.ai/keys")},
        {AIProvider::OpenAI, QStringLiteral("https://platform.openai.com/api-keys")},
        {AIProvider::Anthropic, QStringLiteral("https://console.anthropic.com/")},
        {AIProvider::Gemini, QStringLiteral("https://aistudio.google.com/app/apikey")},
        {AIProvider::XAI, QStringLiteral("https://console.x.ai/")},
        {AIProvider::Custom, QStringLiteral("https://docs.openclaw.ai")},
    };
    platform::openInDefaultBrowser(pages.value(selectedProvider()));
}

void ModelsController::openOpenClawDocs()
{
    platform::openInDefaultBrowser(openClawDocsAddress(QString()));
}

void ModelsController::openOpenClawDocsPage(const QString &path)
{
    platform::openInDefaultBrowser(openClawDocsAddress(path));
}
