#include "shell/InstallerViewModel.h"

#include "shell/StartupProbes.h"
#include "platform/WorkerCall.h"

#include <QtCore/QDir>

// Values an earlier installation left in the profile's environment files, taken into the setup
// forms. The files are read, and the provider credential looked up, on a worker; the fields are
// set here on the main thread.

QFuture<InstallerViewModel::SavedEnvironmentProbe> InstallerViewModel::startSavedEnvironmentProbe()
{
    const std::shared_ptr<InstallerEngine> probeEngine = engine;
    const QString home = QDir::homePath();
    const platform::Environment environment = platform::currentEnvironment();
    const ProviderChoice choice = m_models->providerChoice();
    const bool localMode = m_models->inferenceMode() == ModelsController::InferenceMode::Local;
    return WorkerCall::start(StartupProbes::pool(), [probeEngine, home, environment, choice, localMode] {
        SavedEnvironmentProbe probe;
        probe.saved = SavedEnvironment::read(home, environment);
        if (probe.saved.refusal)
            return probe;
        // The credential check is for the provider the files will choose, as applying them does.
        ProviderChoice chosen = choice;
        chosen.keys = probe.saved.mergedProviderKeys(chosen.keys);
        if (const auto provider = SavedEnvironment::firstProviderWithKey(chosen.keys))
            chosen.provider = static_cast<AIProvider>(*provider);
        probe.authProvider = chosen.effectiveAuthProvider();
        // A local-model user's first turn is often sent while the start-up runs: OpenClaw's report
        // of the cloud credentials would start the tool beside it for seconds of a processor, for
        // an answer the models screen asks again in full. The mode follows the configured model
        // only later in the start, so the configuration is read here.
        const std::optional<QJsonObject> configuration = probeEngine->readOpenClawConfig();
        const bool localModel = localMode
                             || (configuration
                                 && InstallerEngine::configuredChatModel(*configuration)
                                        .value_or(QString())
                                        .startsWith(QLatin1String("lmstudio/")));
        probe.authConfigured = localModel ? probeEngine->hasProviderAuthWithoutStatus(probe.authProvider)
                                          : probeEngine->hasProviderAuth(probe.authProvider);
        return probe;
    });
}

void InstallerViewModel::applySavedEnvironment(const SavedEnvironmentProbe &probe)
{
    if (probe.saved.refusal) {
        m_core->append(QStringLiteral("Skipped saved environment values because the OpenClaw profile is ambiguous: ")
               + *probe.saved.refusal);
        m_models->setCloudProviderAuthConfigured(false);
        return;
    }

    // The setters in the order of the key names. A switch rather than a table of member pointers,
    // which the undefined-behaviour sanitizer misreads when indexing it.
    const auto setKey = [this](qsizetype index, const QString &key) {
        switch (index) {
        case 0: m_models->setOpenRouterApiKey(key); break;
        case 1: m_models->setOpenAIApiKey(key); break;
        case 2: m_models->setAnthropicApiKey(key); break;
        case 3: m_models->setGeminiApiKey(key); break;
        case 4: m_models->setXAIApiKey(key); break;
        default: break;
        }
    };
    const QStringList &keyNames = SavedEnvironment::providerKeyNames();
    // A token or number already in the form stays, and the first file with one wins; a key in a
    // later file replaces the form's and the earlier file's.
    for (const QMap<QString, QString> &file : probe.saved.files) {
        if (m_models->gatewayToken().isEmpty() && !m_models->userGeneratedToken())
            if (const auto token = file.constFind(QStringLiteral("OPENCLAW_GATEWAY_TOKEN")); token != file.cend())
                m_models->setGatewayToken(*token);
        if (m_models->whatsappNumber().isEmpty())
            if (const auto number = file.constFind(QStringLiteral("WHATSAPP_NUMBER")); number != file.cend())
                m_models->setWhatsappNumber(*number);
        for (qsizetype index = 0; index < keyNames.size(); ++index)
            if (const auto key = file.constFind(keyNames.at(index)); key != file.cend())
                setKey(index, *key);
        if (!m_models->whatsappNumber().isEmpty())
            m_models->setEnableWhatsApp(true);
    }

    if (const auto provider = SavedEnvironment::firstProviderWithKey(m_models->providerChoice().keys))
        m_models->setSelectedProvider(static_cast<AIProvider>(*provider));
    if (!probe.saved.files.isEmpty())
        m_core->append(QStringLiteral("Loaded existing .env values"));

    // The worker looked up the credential of the provider the files choose; when the choice has
    // moved on since, only a key in the form counts.
    const bool credentialFound = probe.authConfigured && probe.authProvider == m_models->effectiveAuthProvider();
    m_models->setCloudProviderAuthConfigured(credentialFound || !m_models->requiredProviderKey().isEmpty());
}
