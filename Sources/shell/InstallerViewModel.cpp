#include "shell/InstallerViewModel.h"

#include "channels/TelegramDefaultAccount.h"
#include "goals/OpenClawGoalBridge.h"
#include "shell/InstallerPreferences.h"
#include "core/ViewModelUtilities.h"
#include "updates/QuillmereSelfUpdater.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QThreadPool>

#include <algorithm>

namespace {

// Enough workers for every kind of wait the screens start at once (three run histories, the status
// and inventory reads of a refresh, a chat turn).
constexpr int stateObjectMinimumWorkers = 8;

} // namespace

InstallerViewModel::InstallerViewModel(QObject *parent)
    : InstallerViewModel(QCoreApplication::arguments(), parent)
{
}

InstallerViewModel::InstallerViewModel(const QStringList &arguments, QObject *parent)
    : QObject(parent)
    , m_core(new ApplicationCore(std::make_shared<RecoveryService>(QDir::homePath(), InstallerPreferences::restoredKeys()),
                                 this))
    , m_skills(new SkillsController(this))
    , m_channels(new ChannelsController(*m_core, this))
    , m_agents(new AgentsController(agentsDependencies(), this))
    , m_cron(new CronController(*m_core, *m_agents, *m_channels, cronDependencies(), this))
    , m_updates(new UpdatesController(*m_core, updatesDependencies(), this))
    , m_developer(new DeveloperController(*m_core, developerDependencies(), this))
    , m_install(new InstallController(*m_core, *m_updates, installDependencies(), this))
    , engine(m_core->engine)
    , recoveryService(m_core->recoveryService)
    , m_arguments(arguments)
{
    // The workers mostly wait for child processes and the network, not for a processor: a pool only
    // as large as a two-core machine would queue a job's run history, a status read or a refresh
    // behind two others that are merely waiting.
    QThreadPool *workers = QThreadPool::globalInstance();
    workers->setMaxThreadCount(std::max(workers->maxThreadCount(), stateObjectMinimumWorkers));

    // The starting values the members cannot compute themselves.
    m_updates->setInstallerCurrentVersion(ViewModelUtilities::detectAppVersion());
    m_updates->setInstallerBuildNumber(ViewModelUtilities::detectBuildNumber().trimmed());
    m_kanbanEditorAtDate = m_cron->cronCreateAtDate(); // one moment of construction for both editors

    // The Telegram entry in its default-account form, on a worker: it reads and may rewrite the
    // configuration file (under the configuration lock, atomically, so a reader sees either form,
    // both with the same gateway token). It reports nothing, so nothing comes back.
    QThreadPool::globalInstance()->start([] { TelegramDefaultAccount::ensureTelegramDefaultAccountToken(); });

    applyStoredPreferences();

    // The records, on a worker: the first frame and Home need none of them.
    observeStoredRecords();
    restoreStoredRecords();
    // The conversation store writes on a worker; what it was asked before quitting is written.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &InstallerViewModel::flushChatStore);
    connectDeveloperChatHooks();

    // A runtime snapshot reports the connected channels; its health and its cloud authentication
    // read into the older fields.
    m_core->connectedChannelCount = [this] {
        const QList<ChannelInfo> &channels = m_channels->channels();
        return int(std::count_if(channels.cbegin(), channels.cend(),
                                 [](const ChannelInfo &channel) { return channel.isActive(); }));
    };
    connect(m_core, &ApplicationCore::runtimeSnapshotApplied, this, &InstallerViewModel::mirrorRuntimeSnapshot);

    // Maintenance that changes the runtime stops the goal controller before and after its work, so
    // that the next goal action starts one for the runtime as it is then. Called on a worker.
    chatNeighbourHooks.resetGoalProcess = [] { OpenClawGoalBridge::shared().resetProcess().waitForFinished(); };
    chatNeighbourHooks.runHealthCheck = [this] { runHealthCheck(); };
    // A failed chat turn's recovery can ask for the runtime update and a fresh version check.
    chatNeighbourHooks.refreshVersions = [this] { m_install->refreshVersions(); };
    chatNeighbourHooks.updateOpenClawRuntime = [this] { m_updates->updateOpenClawRuntime(); };
    // Whether a model switch blocks the update actions is read on the Updates screen.
    for (auto signal : {&InstallerViewModel::chatIsSendingChanged, &InstallerViewModel::modeSwitchInProgressChanged})
        connect(this, signal, m_updates, &UpdatesController::screenInputsChanged);

    // The window opens on the screen the start-up sequence will choose, so that its first frame
    // builds that screen alone rather than the first-run guide it would replace at once.
    applyFirstScreen();

    // The relaunch after a self-update: a failed one names its reason, which wins over success.
    if (const std::optional<QString> failure = QuillmereSelfUpdater::launchFailureMessage(m_arguments, QDir::homePath())) {
        m_core->setScreen(Screen::Updates);
        m_updates->setInstallerUpdateStatus(QStringLiteral("Update failed"));
        m_core->append(QStringLiteral("The previous Quillmere app was restored. ") + *failure);
    } else if (m_arguments.contains(QStringLiteral("--self-update-completed"))) {
        m_core->setScreen(Screen::Updates);
        m_core->append(QStringLiteral("Quillmere ") + m_updates->installerCurrentVersion() + QStringLiteral(" (")
                       + m_updates->installerBuildNumber() + QStringLiteral(") was installed and relaunched successfully."));
    }
}

AgentsController::Dependencies InstallerViewModel::agentsDependencies()
{
    AgentsController::Dependencies dependencies;
    dependencies.currentModel = [this] { return m_core->currentModel(); };
    dependencies.selectedChatModel = [this] { return m_selectedChatModel; };
    dependencies.selectedOpenRouterModel = [this] { return m_selectedOpenRouterModel; };
    dependencies.localModelIDs = [this] { return m_localLMStudioModels; };
    dependencies.openRouterModels = [this] { return m_openRouterModelsLive; };
    dependencies.oauthModels = [this] { return m_oauthModelsLive; };
    dependencies.chatMode = [this] {
        switch (m_inferenceMode) {
        case InferenceMode::Local:
            return AgentModelMode::Local;
        case InferenceMode::Cloud:
            return AgentModelMode::Cloud;
        case InferenceMode::OAuth:
            return AgentModelMode::OAuth;
        }
        return AgentModelMode::Cloud;
    };
    dependencies.refreshLocalModels = [this](std::function<void()> then) { refreshLocalLMStudioModels(std::move(then)); };
    dependencies.refreshOpenRouterModels = [this] { refreshOpenRouterModels(); };
    dependencies.refreshChatModelInfo = [this] { refreshOpenClawChatInfo(); };
    return dependencies;
}

CronController::Dependencies InstallerViewModel::cronDependencies()
{
    CronController::Dependencies dependencies;
    dependencies.setBoardStatus = [this](const QString &status) { setKanbanStatus(status); };
    dependencies.bindBoardCards = [this](const QMap<QString, QString> &bindings) { bindKanbanCardsFromInventory(bindings); };
    return dependencies;
}

UpdatesController::Dependencies InstallerViewModel::updatesDependencies()
{
    UpdatesController::Dependencies dependencies;
    dependencies.modelSwitchIsBlocked = [this] { return modelSwitchIsBlocked(); };
    dependencies.refreshVersions = [this] { m_install->refreshVersions(); };
    dependencies.runStep = [this](const QString &name, std::function<StepResult()> action,
                                  std::function<void(const StepResult &)> done) {
        m_install->runStep(name, std::move(action), std::move(done));
    };
    dependencies.createRecoveryPoint = [this](const QString &reason, RecoveryPointContinuation continuation) {
        createRecoveryPoint(reason, std::move(continuation));
    };
    dependencies.recoveryStatus = [this] { return m_recoveryStatus; };
    dependencies.presentMaintenanceFailure = [this](const QString &failure) { presentMaintenanceFailure(failure); };
    // Read when asked: tests put a reset of their own in the hook.
    dependencies.goalProcessReset = [this] { return chatNeighbourHooks.resetGoalProcess; };
    dependencies.forgetPreparedChatGateway = [this] { chatGatewayPrepared = false; };
    dependencies.selectedChatModel = [this] { return m_selectedChatModel; };
    dependencies.setSelectedChatModel = [this](const QString &model) { setSelectedChatModel(model); };
    return dependencies;
}

InstallController::Dependencies InstallerViewModel::installDependencies()
{
    InstallController::Dependencies dependencies;
    dependencies.localInference = [this] { return m_inferenceMode == InferenceMode::Local; };
    dependencies.cloudLikeInference = [this] { return isCloudLikeInferenceMode(); };
    dependencies.openAIOAuth = [this] { return isOpenAIOAuthMode(); };
    dependencies.providerName = [this] { return rawValue(m_selectedProvider); };
    dependencies.customProvider = [this] { return m_selectedProvider == AIProvider::Custom; };
    dependencies.openRouterProvider = [this] { return m_selectedProvider == AIProvider::OpenRouter; };
    dependencies.requiredProviderKey = [this] { return requiredProviderKey(); };
    dependencies.selectedOpenRouterModel = [this] { return m_selectedOpenRouterModel; };
    dependencies.openRouterApiKey = [this] { return m_openRouterApiKey; };
    dependencies.selectedModel = [this] { return m_selectedModel; };
    dependencies.recommendation = [this] { return m_recommendation; };
    dependencies.modelQueries = [this] { return modelQueries(); };
    dependencies.localProviderModelIds = [this] { return localProviderModelIds(); };
    dependencies.effectiveModelIdentifier = [this] { return effectiveModelIdentifier(); };
    dependencies.effectiveAuthProvider = [this] { return effectiveAuthProvider(); };
    dependencies.lmStudioPlaceholderKey = [] { return QString::fromLatin1(lmStudioPlaceholderKey); };
    dependencies.setHasExistingOpenClawSetup = [this](bool present) { setHasExistingOpenClawSetup(present); };
    dependencies.setSelectedChatModel = [this](const QString &model) { setSelectedChatModel(model); };
    dependencies.gatewayToken = [this] { return m_gatewayToken; };
    dependencies.startGatewayTokenProbe = [this] { return startGatewayTokenProbe(); };
    dependencies.applyGatewayToken = [this](const std::optional<QString> &token) { applyGatewayToken(token); };
    dependencies.loadTokenFromConfig = [this] { loadTokenFromConfig(); };
    dependencies.chip = [this] { return m_chip; };
    dependencies.ram = [this] { return m_ram; };
    dependencies.copyToClipboard = [this](const QString &text) { clipboard->setPlainText(text); };
    dependencies.publishModeSwitchStatus = [this](const QString &status, bool succeeded) {
        publishModeSwitchStatus(status, succeeded);
    };
    return dependencies;
}

InstallerViewModel::~InstallerViewModel()
{
    // The reader uses the preferences, which may go with the state (a test's).
    if (m_storedRecords)
        m_storedRecords->stop();
    // The store may outlive the state (the application's does): it tells this state nothing more.
    if (platform::Preferences *preferences = platform::Preferences::standardIfMade(); preferences == m_observedPreferences)
        preferences->setRecordObserver({});
}

InstallerViewModel *InstallerViewModel::create(QQmlEngine *, QJSEngine *)
{
    return new InstallerViewModel;
}

void InstallerViewModel::mirrorRuntimeSnapshot(const RuntimeSnapshot &snapshot)
{
    switch (snapshot.health) {
    case RuntimeHealth::Checking: setHealthStatus(QStringLiteral("Checking")); break;
    case RuntimeHealth::Ready: setHealthStatus(QStringLiteral("Healthy")); break;
    case RuntimeHealth::Attention: setHealthStatus(QStringLiteral("Warning")); break;
    case RuntimeHealth::Blocked: setHealthStatus(QStringLiteral("Critical")); break;
    }
    // A local or missing model says nothing about the cloud credentials the user set up.
    if (snapshot.route == RuntimeRoute::Cloud || snapshot.route == RuntimeRoute::OAuth
        || snapshot.route == RuntimeRoute::Custom)
        setCloudProviderAuthConfigured(snapshot.authReady);
}

void InstallerViewModel::publishModeSwitchStatus(const QString &status, bool succeeded)
{
    // The outcome first: a binding that redraws on the text reads the matching colour.
    setModeSwitchSucceeded(succeeded);
    setModeSwitchStatus(status);
}
