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
    , m_agents(new AgentsController(*m_models, agentsDependencies(), this))
    , m_cron(new CronController(*m_core, *m_agents, *m_channels, this))
    , m_board(new BoardController(*m_core, *m_agents, *m_channels, *m_cron, this))
    , m_updates(new UpdatesController(*m_core, *m_models, updatesDependencies(), this))
    // The developer workspace hands the chat its table as it is made.
    , m_chat(new ChatController(*m_core, *m_models, *m_localModels, ChatDeveloperWorkspace(), chatDependencies(), this))
    , m_developer(new DeveloperController(*m_core, *m_chat, *m_models, *m_localModels, {}, this))
    , m_goals(new GoalsController(*m_core, *m_chat, *m_models, *m_localModels, goalsDependencies(), this))
    , m_install(new InstallController(*m_core, *m_models, *m_localModels, *m_updates, installDependencies(), this))
    , m_home(new HomeController(*m_core, *m_models, *m_chat, *m_skills, *m_channels, *m_cron, *m_updates, homeDependencies(), this))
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
    // The core's recovery actions restore preferences through this object; the plugin sheet's
    // model follows the sheet's presentation.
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

    // The readiness reads the install screen's OpenClaw row, which sits above the goals controller.
    connect(m_install, &InstallController::statusOpenClawChanged, m_goals, &GoalsController::readinessInputsChanged);

    // The transcripts' recovery cards read the developer workspace's session through the chat.
    connect(m_developer, &DeveloperController::selectedDeveloperChatSessionIDChanged, m_chat,
            &ChatController::developerChatSessionChanged);

    // Whether a model switch blocks the update actions is read on the Updates screen.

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
    dependencies.setChatStatus = [this](const QString &status) { m_chat->setChatStatus(status); };
    dependencies.appendChatSystemMessageOnce = [this](const QString &text) { m_chat->appendChatSystemMessageOnce(text); };
    dependencies.postApplicationMessage = [this](const ModelsController::ApplicationMessage &posted) {
        const ChatMessage message = ChatMessage::make(posted.role, posted.text, posted.badge, ChatMessage::applicationModelName());
        if (posted.developer)
            m_developer->setDeveloperChatMessages(m_developer->developerChatMessages() << message);
        else
            m_chat->updateSelectedChatSession([message](ChatSession &session) { session.messages.append(message); });
    };
    dependencies.refreshControlCenter = [this](std::function<void()> then) { m_home->refreshControlCenter(std::move(then)); };
    dependencies.selectedControlModel = [this] { return m_home->selectedControlModel(); };
    return dependencies;
}

LocalModelsController::Dependencies InstallerViewModel::localModelsDependencies()
{
    LocalModelsController::Dependencies dependencies;
    dependencies.cloudLikeInference = [this] { return m_models->isCloudLikeInferenceMode(); };
    dependencies.recommendationWorkload = [this] { return m_models->modelsRecommendationFilter(); };
    return dependencies;
}

AgentsController::Dependencies InstallerViewModel::agentsDependencies()
{
    AgentsController::Dependencies dependencies;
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
}

UpdatesController::Dependencies InstallerViewModel::updatesDependencies()
{
    UpdatesController::Dependencies dependencies;
    dependencies.refreshVersions = [this] { m_install->refreshVersions(); };
    dependencies.runStep = [this](const QString &name, std::function<StepResult()> action,
                                  std::function<void(const StepResult &)> done) {
        m_install->runStep(name, std::move(action), std::move(done));
    };
    return dependencies;
}

GoalsController::Dependencies InstallerViewModel::goalsDependencies()
{
    GoalsController::Dependencies dependencies;
    dependencies.statusOpenClaw = [this] { return m_install->statusOpenClaw(); };
    return dependencies;
}

InstallController::Dependencies InstallerViewModel::installDependencies()
{
    InstallController::Dependencies dependencies;
    dependencies.loadTokenFromConfig = [this] { loadTokenFromConfig(); };
    return dependencies;
}

RecoveryController::Dependencies InstallerViewModel::recoveryDependencies()
{
    RecoveryController::Dependencies dependencies;
    dependencies.applyStoredPreferences = [this] { applyStoredPreferences(); };
    dependencies.showFolder = [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    return dependencies;
}

HomeController::Dependencies InstallerViewModel::homeDependencies()
{
    HomeController::Dependencies dependencies;
    dependencies.refreshVersions = [this] { m_install->refreshVersions(); };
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
