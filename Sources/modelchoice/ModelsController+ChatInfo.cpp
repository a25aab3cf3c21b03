#include "modelchoice/ModelsController.h"

#include "engine/InstallerEngine.h"
#include "models/ModelIdentifier.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/SearchPath.h"
#include "platform/WorkerCall.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>

// What the chat screen shows of OpenClaw and LM Studio, read back each time the screen is shown.
// Every read runs a tool or opens a file, so all of it happens on a worker with an engine of its own.

void ModelsController::refreshOpenClawChatInfo()
{
    m_dependencies.setChatStatus(QStringLiteral("Checking setup..."));
    const QString provider = effectiveAuthProvider();
    const bool hasKey = !requiredProviderKey().isEmpty();
    const int request = ++m_chatInfoRequest;
    // The chat is shown just before a first turn: for a local-model user, OpenClaw's report of the
    // cloud credentials would start the tool beside that turn for seconds of a processor. Once the
    // mode is a cloud one, the next showing asks it in full.
    const bool localMode = m_inferenceMode == InferenceMode::Local;
    const QFuture<ChatInfoReading> reading = WorkerCall::start(*QThreadPool::globalInstance(), [provider, localMode] {
        InstallerEngine engine;
        ChatInfoReading read;
        const QString configured = engine.getCurrentModel();
        read.currentModel = ModelIdentifier::repairedLegacyCloudModelID(configured);
        // A retired id is written back in its repaired form once; the chat shows the repaired one.
        if (read.currentModel != configured)
            engine.writeModelToConfig(read.currentModel);
        read.localModels = engine.listLMStudioLLMModelIds();
        read.loaded = engine.loadedLMStudioModelInfo();
        read.providerAuth = !provider.isEmpty()
                         && (localMode ? engine.hasProviderAuthWithoutStatus(provider) : engine.hasProviderAuth(provider));
        const platform::Environment environment = platform::currentEnvironment();
        const QString searchPath = platform::SearchPath::value(platform::Paths::home(), environment.value(QStringLiteral("PATH")));
        read.openClawFound = !QStandardPaths::findExecutable(QStringLiteral("openclaw"),
                                                             searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts))
                                  .isEmpty();
        return read;
    });
    WorkerCall::whenAnswered(this, reading, [this, request, hasKey](const ChatInfoReading &read) {
        // A later refresh supersedes this one.
        if (request == m_chatInfoRequest)
            applyChatInfo(read, hasKey);
    });
}

void ModelsController::applyChatInfo(const ChatInfoReading &reading, bool hasKey)
{
    m_core.setCurrentModel(reading.currentModel);
    setCloudProviderAuthConfigured(hasKey || reading.providerAuth);
    m_localModels.setLocalLMStudioModels(reading.localModels);
    m_localModels.setActiveLocalLMStudioModel(reading.loaded ? reading.loaded->model : QString());
    m_localModels.setActiveLocalLMStudioContext(reading.loaded ? reading.loaded->context : std::nullopt);
    if (m_localModels.selectedLocalLMStudioModel().isEmpty()) {
        const QString localPrefix = QStringLiteral("lmstudio/");
        if (reading.loaded && reading.localModels.contains(reading.loaded->model)) {
            m_localModels.setSelectedLocalLMStudioModel(reading.loaded->model);
        } else if (reading.currentModel.startsWith(localPrefix)) {
            const QString key = reading.currentModel.mid(localPrefix.size());
            if (reading.localModels.contains(key))
                m_localModels.setSelectedLocalLMStudioModel(key);
        } else if (!reading.localModels.isEmpty()) {
            m_localModels.setSelectedLocalLMStudioModel(reading.localModels.constFirst());
        }
    }
    chatOpenClawMissing = !reading.openClawFound;
    m_dependencies.setChatStatus(chatIdleStatus());
}
