#include "shell/InstallerViewModel.h"

#include "channels/TelegramDefaultAccount.h"
#include "shell/InstallerPreferences.h"
#include "core/ViewModelUtilities.h"
#include "updates/QuillmereSelfUpdater.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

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
    , m_localModels(new LocalModelsController(*m_core, localModelsDependencies(), this))
    , m_models(new ModelsController(*m_core, *m_localModels, modelsDependencies(), this))
    , m_skills(new SkillsController(this))
    , m_channels(new ChannelsController(*m_core, this))
    , m_agents(new AgentsController(agentsDependencies(), this))
    , m_cron(new CronController(*m_core, *m_agents, *m_channels, this))
    , m_board(new BoardController(*m_core, *m_agents, *m_channels, *m_cron, this))
    , m_updates(new UpdatesController(*m_core, updatesDependencies(), this))
    , m_developer(new DeveloperController(*m_core, developerDependencies(), this))
    , m_chat(new ChatController(*m_core, m_developer->chatWorkspace(), chatDependencies(), this))
    , m_goals(new GoalsController(*m_core, goalsDependencies(), this))
    , m_install(new InstallController(*m_core, *m_updates, installDependencies(), this))
    , m_home(new HomeController(*m_core, *m_skills, *m_channels, *m_cron, *m_updates, homeDependencies(), this))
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
    // The install path is the root's (start-up reads it); the install screens see what they draw
    // of it through the install controller, on every choice.
    connect(this, &InstallerViewModel::modeChanged, m_install,
            [this] { m_install->setInstallsLocalLLMOnly(m_mode == InstallMode::LLMOnly); });
    m_install->setInstallsLocalLLMOnly(m_mode == InstallMode::LLMOnly);
    // The core's recovery actions restore preferences and write the diagnostic log through this
    // object; the plugin sheet's model follows the sheet's presentation.
    m_core->recovery()->setDependencies(recoveryDependencies());
    connect(m_core->recovery(), &RecoveryController::showPluginRecoveryChanged, this,
            &InstallerViewModel::followPluginRecoveryPresentation);
    connectAgentNeighbours();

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
        connect(application, &QCoreApplication::aboutToQuit, m_chat, &ChatController::flushChatStore);
    connectChatNeighbourHooks();

    // A runtime snapshot reports the connected channels; its health and its cloud authentication
    // read into the older fields.
    m_core->connectedChannelCount = [this] {
        const QList<ChannelInfo> &channels = m_channels->channels();
        return int(std::count_if(channels.cbegin(), channels.cend(),
                                 [](const ChannelInfo &channel) { return channel.isActive(); }));
    };
    connect(m_core, &ApplicationCore::runtimeSnapshotApplied, this, &InstallerViewModel::mirrorRuntimeSnapshot);

    // The Goals screen follows the goals controller: the chat model and the readiness's inputs
    // beyond the model choice controllers reach it there.
    connect(m_models, &ModelsController::selectedChatModelChanged, m_goals, &GoalsController::selectedChatModelChanged);
    connect(m_core, &ApplicationCore::currentModelChanged, m_goals, &GoalsController::readinessInputsChanged);
    connect(m_install, &InstallController::statusOpenClawChanged, m_goals, &GoalsController::readinessInputsChanged);

    // The transcripts' recovery cards read the developer workspace's session through the chat.
    connect(m_developer, &DeveloperController::selectedDeveloperChatSessionIDChanged, m_chat,
            &ChatController::developerChatSessionChanged);

    // The sign-in names its provider and models by the installed version.
    connect(m_updates, &UpdatesController::openclawInstalledVersionChanged, m_models,
            &ModelsController::openclawInstalledVersionChanged);

    // Whether a model switch blocks the update actions is read on the Updates screen.
    connect(m_chat, &ChatController::chatIsSendingChanged, m_updates, &UpdatesController::screenInputsChanged);
    connect(m_models, &ModelsController::modeSwitchInProgressChanged, m_updates, &UpdatesController::screenInputsChanged);
    // The developer workspace's picker and send button show the model choice's chat model.
    connect(m_models, &ModelsController::selectedChatModelChanged, m_developer, &DeveloperController::selectedChatModelChanged);

    // Home shows the chat model's words, which the model choice derives from its selection and the
    // configured model.
    for (auto signal : {&ModelsController::inferenceModeChanged, &ModelsController::selectedOpenRouterModelChanged,
                        &ModelsController::selectedOAuthProviderChanged})
        connect(m_models, signal, m_home, &HomeController::chatModelLabelChanged);
    for (auto signal : {&LocalModelsController::activeLocalLMStudioModelChanged, &LocalModelsController::selectedModelChanged,
                        &LocalModelsController::recommendationChanged})
        connect(m_localModels, signal, m_home, &HomeController::chatModelLabelChanged);
    connect(m_core, &ApplicationCore::currentModelChanged, m_home, &HomeController::chatModelLabelChanged);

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

ModelsController::Dependencies InstallerViewModel::modelsDependencies()
{
    ModelsController::Dependencies dependencies;
    dependencies.openclawInstalledVersion = [this] { return m_updates->openclawInstalledVersion(); };
    dependencies.setChatStatus = [this](const QString &status) { m_chat->setChatStatus(status); };
    dependencies.chatIsSending = [this] { return m_chat->chatIsSending(); };
    dependencies.appendChatSystemMessageOnce = [this](const QString &text) { m_chat->appendChatSystemMessageOnce(text); };
    dependencies.forgetPreparedChatGateway = [this] { m_chat->chatGatewayPrepared = false; };
    dependencies.postApplicationMessage = [this](const ModelsController::ApplicationMessage &posted) {
        const ChatMessage message = ChatMessage::make(posted.role, posted.text, posted.badge, ChatMessage::applicationModelName());
        if (posted.developer)
            m_developer->setDeveloperChatMessages(m_developer->developerChatMessages() << message);
        else
            m_chat->updateSelectedChatSession([message](ChatSession &session) { session.messages.append(message); });
    };
    dependencies.appendControlCenterLog = [this](const QString &text) {
        m_home->setControlCenterLogs(m_home->controlCenterLogs() + text);
    };
    dependencies.setControlCenterLog = [this](const QString &text) { m_home->setControlCenterLogs(text); };
    dependencies.refreshControlCenter = [this](std::function<void()> then) { m_home->refreshControlCenter(std::move(then)); };
    dependencies.selectedControlModel = [this] { return m_home->selectedControlModel(); };
    return dependencies;
}

LocalModelsController::Dependencies InstallerViewModel::localModelsDependencies()
{
    LocalModelsController::Dependencies dependencies;
    dependencies.cloudLikeInference = [this] { return m_models->isCloudLikeInferenceMode(); };
    dependencies.recommendationWorkload = [this] { return m_models->modelsRecommendationFilter(); };
    dependencies.openclawInstalledVersion = [this] { return m_updates->openclawInstalledVersion(); };
    dependencies.appendControlCenterLog = [this](const QString &line) {
        m_home->setControlCenterLogs(m_home->controlCenterLogs() + line);
    };
    return dependencies;
}

AgentsController::Dependencies InstallerViewModel::agentsDependencies()
{
    AgentsController::Dependencies dependencies;
    dependencies.currentModel = [this] { return m_core->currentModel(); };
    dependencies.selectedChatModel = [this] { return m_models->selectedChatModel(); };
    dependencies.selectedOpenRouterModel = [this] { return m_models->selectedOpenRouterModel(); };
    dependencies.localModelIDs = [this] { return m_localModels->localLMStudioModels(); };
    dependencies.openRouterModels = [this] { return m_models->openRouterModelsLive(); };
    dependencies.oauthModels = [this] { return m_models->oauthModelsLive(); };
    dependencies.chatMode = [this] {
        switch (m_models->inferenceMode()) {
        case InferenceMode::Local:
            return AgentModelMode::Local;
        case InferenceMode::Cloud:
            return AgentModelMode::Cloud;
        case InferenceMode::OAuth:
            return AgentModelMode::OAuth;
        }
        return AgentModelMode::Cloud;
    };
    dependencies.refreshLocalModels = [this](std::function<void()> then) { m_localModels->refreshLocalLMStudioModels(std::move(then)); };
    dependencies.refreshOpenRouterModels = [this] { m_models->refreshOpenRouterModels(); };
    dependencies.refreshChatModelInfo = [this] { m_models->refreshOpenClawChatInfo(); };
    dependencies.loadScheduledJobsOnce = [this] {
        if (m_cron->cronJobsStatus() == QLatin1String("Not loaded"))
            m_cron->refreshCronJobs(true);
    };
    return dependencies;
}

void InstallerViewModel::connectAgentNeighbours()
{
    const auto handJobs = [this] {
        QStringList agentIDs;
        for (const CronJobInfo &job : m_cron->cronJobs())
            agentIDs << job.agentID.value_or(QString());
        m_agents->setJobAgentIDs(agentIDs);
    };
    const auto handCards = [this] {
        QStringList agentIDs;
        for (const KanbanCard &card : m_board->kanbanCards())
            agentIDs << card.agentID;
        m_agents->setCardAgentIDs(agentIDs);
    };
    connect(m_cron, &CronController::cronJobsChanged, m_agents, handJobs);
    connect(m_board, &BoardController::kanbanColumnsChanged, m_agents, handCards);
    handJobs();
    handCards();

    connect(m_models, &ModelsController::selectedChatModelChanged, m_agents, &AgentsController::modelChoicesChanged);
    for (auto signal : {&ModelsController::openRouterModelsLiveChanged, &ModelsController::oauthModelsLiveChanged,
                        &ModelsController::selectedOpenRouterModelChanged})
        connect(m_models, signal, m_agents, &AgentsController::modelChoicesChanged);
    connect(m_localModels, &LocalModelsController::localLMStudioModelsChanged, m_agents,
            &AgentsController::modelChoicesChanged);
    connect(m_core, &ApplicationCore::currentModelChanged, m_agents, &AgentsController::modelChoicesChanged);
}

UpdatesController::Dependencies InstallerViewModel::updatesDependencies()
{
    UpdatesController::Dependencies dependencies;
    dependencies.modelSwitchIsBlocked = [this] { return m_models->modelSwitchIsBlocked(); };
    dependencies.refreshVersions = [this] { m_install->refreshVersions(); };
    dependencies.runStep = [this](const QString &name, std::function<StepResult()> action,
                                  std::function<void(const StepResult &)> done) {
        m_install->runStep(name, std::move(action), std::move(done));
    };
    // Read when asked: tests put a reset of their own in the hook.
    dependencies.goalProcessReset = [this] { return m_chat->chatNeighbourHooks.resetGoalProcess; };
    dependencies.forgetPreparedChatGateway = [this] { m_chat->chatGatewayPrepared = false; };
    dependencies.selectedChatModel = [this] { return m_models->selectedChatModel(); };
    dependencies.setSelectedChatModel = [this](const QString &model) { m_models->setSelectedChatModel(model); };
    return dependencies;
}

GoalsController::Dependencies InstallerViewModel::goalsDependencies()
{
    using Goals = GoalsController;
    Goals::Dependencies dependencies;
    dependencies.inferenceMode = [this] { return m_models->inferenceMode(); };
    dependencies.inferenceModeName = [this] { return rawValue(m_models->inferenceMode()); };
    dependencies.selectedChatModel = [this] { return m_models->selectedChatModel(); };
    dependencies.selectedOpenRouterModel = [this] { return m_models->selectedOpenRouterModel(); };
    dependencies.selectedOAuthModelIdentifier = [this] { return m_models->selectedOAuthModelIdentifier(); };
    dependencies.selectedLocalLMStudioModel = [this] { return m_localModels->selectedLocalLMStudioModel(); };
    dependencies.setSelectedChatModel = [this](const QString &model) { m_models->setSelectedChatModel(model); };
    dependencies.availableChatModels = [this] { return m_models->availableChatModels(); };
    dependencies.applySelectedChatModel = [this] { m_models->handleChatModelSelectionChanged(false); };
    dependencies.setSelectedLocalLMStudioModel = [this](const QString &model) { m_localModels->setSelectedLocalLMStudioModel(model); };
    dependencies.activeLocalLMStudioModel = [this] { return m_localModels->activeLocalLMStudioModel(); };
    dependencies.activeLocalLMStudioContext = [this] { return m_localModels->activeLocalLMStudioContext(); };
    dependencies.reasoningRecommendations = [this] {
        const QList<LocalModelRecommendation> ranked = m_localModels->recommendedLocalModels(LocalModelWorkload::Reasoning);
        QList<Goals::LocalModelRecommendation> recommendations;
        recommendations.reserve(ranked.size());
        for (const LocalModelRecommendation &recommendation : ranked)
            recommendations.append({recommendation.model, recommendation.match});
        return recommendations;
    };
    dependencies.installedLocalModelID = [this](const LocalModelCandidate &candidate) {
        return m_localModels->installedLocalModelID(candidate);
    };
    dependencies.hasExistingOpenClawSetup = [this] { return m_models->hasExistingOpenClawSetup(); };
    dependencies.statusOpenClaw = [this] { return m_install->statusOpenClaw(); };
    dependencies.cloudProviderAuthConfigured = [this] { return m_models->cloudProviderAuthConfigured(); };
    dependencies.openRouterKeyVerified = [this] { return m_models->openRouterKeyVerified(); };
    dependencies.openRouterApiKey = [this] { return m_models->openRouterApiKey(); };
    dependencies.setLocalChatResponseMode = [this] { m_models->setSelectedChatResponseMode(ChatResponseMode::Local); };
    dependencies.setCloudChatResponseMode = [this] { m_models->setSelectedChatResponseMode(ChatResponseMode::Cloud); };
    dependencies.showOAuthSetupAssistant = [this] { m_models->setShowOAuthSetupAssistant(true); };
    dependencies.modelActions = {
        .selectInferenceModeFromUser = [this](InferenceMode mode) { m_models->selectInferenceModeFromUser(mode); },
        .prepareCloudModelSelection = [this] { m_models->prepareCloudModelSelection(); },
        .prepareOAuthModelSelection = [this] { m_models->prepareOAuthModelSelection(); },
        .refreshLocalLMStudioModels = [this](std::function<void()> then) { m_localModels->refreshLocalLMStudioModels(std::move(then)); },
        .applyInferenceModeSwitch = [this] { m_models->applyInferenceModeSwitch(); },
        .selectOrDownloadLocalModel =
            [this](const Goals::LocalModelRecommendation &recommendation) {
                m_models->selectOrDownloadLocalModel({recommendation.model, recommendation.match});
            },
        .autoSetupLocalLMStudioModelForChat =
            [this](const QString &modelId) { m_models->autoSetupLocalLMStudioModel(modelId, ModelsController::LocalModelSetupSource::Chat); },
    };
    dependencies.chatSessions = [this] { return m_chat->chatSessions(); };
    dependencies.normalChatSessions = [this] { return m_chat->normalChatSessions(); };
    dependencies.prependChatSession = [this](const ChatSession &session) {
        m_chat->setChatSessions(QList<ChatSession>{session} + m_chat->chatSessions());
        m_chat->persistChatSessions();
    };
    dependencies.changeChatSession = [this](const QString &sessionID, const std::function<void(ChatSession &)> &change) {
        m_chat->changeChatSession(sessionID, change);
    };
    dependencies.appendChatMessage = [this](const ChatMessage &message, const QString &sessionID) {
        m_chat->appendChatMessage(message, sessionID);
    };
    dependencies.setSelectedChatSessionID = [this](const QString &sessionID) { m_chat->setSelectedChatSessionID(sessionID); };
    dependencies.setChatInput = [this](const QString &text) { m_chat->setChatInput(text); };
    dependencies.setChatStatus = [this](const QString &text) { m_chat->setChatStatus(text); };
    dependencies.chatIsSending = [this] { return m_chat->chatIsSending(); };
    dependencies.sendHiddenChatMessage = [this](const Goals::GoalChatSend &send) {
        m_chat->sendChatMessage(send.sessionID, false, send.input, std::nullopt, false, send.runtimeSessionID,
                        send.agentTimeoutSeconds, send.agentID);
    };
    return dependencies;
}

InstallController::Dependencies InstallerViewModel::installDependencies()
{
    InstallController::Dependencies dependencies;
    dependencies.localInference = [this] { return m_models->inferenceMode() == InferenceMode::Local; };
    dependencies.cloudLikeInference = [this] { return m_models->isCloudLikeInferenceMode(); };
    dependencies.openAIOAuth = [this] { return m_models->isOpenAIOAuthMode(); };
    dependencies.providerName = [this] { return rawValue(m_models->selectedProvider()); };
    dependencies.customProvider = [this] { return m_models->selectedProvider() == AIProvider::Custom; };
    dependencies.openRouterProvider = [this] { return m_models->selectedProvider() == AIProvider::OpenRouter; };
    dependencies.requiredProviderKey = [this] { return m_models->requiredProviderKey(); };
    dependencies.selectedOpenRouterModel = [this] { return m_models->selectedOpenRouterModel(); };
    dependencies.openRouterApiKey = [this] { return m_models->openRouterApiKey(); };
    dependencies.selectedModel = [this] { return m_localModels->selectedModel(); };
    dependencies.recommendation = [this] { return m_localModels->recommendation(); };
    dependencies.modelQueries = [this] { return m_localModels->modelQueries(); };
    dependencies.localProviderModelIds = [this] { return m_localModels->localProviderModelIds(); };
    dependencies.effectiveModelIdentifier = [this] { return m_models->effectiveModelIdentifier(); };
    dependencies.effectiveAuthProvider = [this] { return m_models->effectiveAuthProvider(); };
    dependencies.lmStudioPlaceholderKey = [] { return QString::fromLatin1(LocalModelsController::lmStudioPlaceholderKey); };
    dependencies.setHasExistingOpenClawSetup = [this](bool present) { m_models->setHasExistingOpenClawSetup(present); };
    dependencies.setSelectedChatModel = [this](const QString &model) { m_models->setSelectedChatModel(model); };
    dependencies.gatewayToken = [this] { return m_models->gatewayToken(); };
    dependencies.loadTokenFromConfig = [this] { loadTokenFromConfig(); };
    dependencies.chip = [this] { return m_localModels->chip(); };
    dependencies.ram = [this] { return m_localModels->ram(); };
    dependencies.copyToClipboard = [this](const QString &text) { clipboard->setPlainText(text); };
    dependencies.publishModeSwitchStatus = [this](const QString &status, bool succeeded) {
        m_models->publishModeSwitchStatus(status, succeeded);
    };
    dependencies.selectInferenceMode = [this](InferenceMode mode) { m_models->selectInferenceModeFromUser(mode); };
    dependencies.openProviderURL = [this] { m_models->openProviderURL(); };
    return dependencies;
}

RecoveryController::Dependencies InstallerViewModel::recoveryDependencies()
{
    RecoveryController::Dependencies dependencies;
    dependencies.applyStoredPreferences = [this] { applyStoredPreferences(); };
    dependencies.appendHealthLog = [this](const QString &text) { m_home->setHealthLogs(m_home->healthLogs() + text); };
    dependencies.showFolder = [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    return dependencies;
}

HomeController::Dependencies InstallerViewModel::homeDependencies()
{
    HomeController::Dependencies dependencies;
    // Read when asked: tests put a clipboard of their own here.
    dependencies.copyText = [this](const QString &text) { clipboard->setPlainText(text); };
    dependencies.openRouterModels = [this] { return m_models->openRouterModelsLive(); };
    dependencies.selectedOpenRouterModel = [this] { return m_models->selectedOpenRouterModel(); };
    dependencies.refreshOpenRouterModels = [this] { m_models->refreshOpenRouterModels(); };
    dependencies.applyModelChange = [this] { m_models->applyModelChange(); };
    dependencies.chatIsSending = [this] { return m_chat->chatIsSending(); };
    // Read when asked: tests put a reset of their own in the hook.
    dependencies.goalProcessReset = [this] { return m_chat->chatNeighbourHooks.resetGoalProcess; };
    dependencies.forgetPreparedChatGateway = [this] { m_chat->chatGatewayPrepared = false; };
    dependencies.refreshVersions = [this] { m_install->refreshVersions(); };
    dependencies.inferenceModeText = [this] { return rawValue(m_models->inferenceMode()); };
    dependencies.chatModelLabel = [this] { return m_models->openClawChatModelLabel(); };
    dependencies.openChat = [this] { m_chat->openOpenClawChat(); };
    dependencies.chooseFullInstall = [this] { chooseMode(InstallMode::FullInstall); };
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
    case RuntimeHealth::Checking: m_home->setHealthStatus(QStringLiteral("Checking")); break;
    case RuntimeHealth::Ready: m_home->setHealthStatus(QStringLiteral("Healthy")); break;
    case RuntimeHealth::Attention: m_home->setHealthStatus(QStringLiteral("Warning")); break;
    case RuntimeHealth::Blocked: m_home->setHealthStatus(QStringLiteral("Critical")); break;
    }
    // A local or missing model says nothing about the cloud credentials the user set up.
    if (snapshot.route == RuntimeRoute::Cloud || snapshot.route == RuntimeRoute::OAuth
        || snapshot.route == RuntimeRoute::Custom)
        m_models->setCloudProviderAuthConfigured(snapshot.authReady);
}
