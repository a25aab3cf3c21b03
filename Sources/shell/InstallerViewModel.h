#pragma once

#include "agents/AgentModelMode.h"
#include "agents/AgentsController.h"
#include "agents/SkillListModel.h"
#include "agents/SkillsController.h"
#include "automation/AutomationReceipt.h"
#include "automation/AutomationReceiptStore.h"
#include "automation/CronController.h"
#include "automation/CronJobInfo.h"
#include "automation/CronRunHistoryStore.h"
#include "automation/CronRunInfo.h"
#include "automation/CronSchedule.h"
#include "board/BoardController.h"
#include "channels/ChannelInfo.h"
#include "channels/TelegramDestinations.h"
#include "channels/ChannelsController.h"
#include "core/ApplicationCore.h"
#include "chat/ChatAgentRunner.h"
#include "chat/ChatController.h"
#include "modelchoice/LMStudioRepairActions.h"
#include "developer/DeveloperController.h"
#include "engine/GatewayState.h"
#include "engine/HardwareProfile.h"
#include "engine/InstallerEngine.h"
#include "models/LocalModelMatch.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/RuntimeSnapshotResolver.h"
#include "engine/SystemUsageSnapshot.h"
#include "goals/controller/GoalsController.h"
#include "install/InstallController.h"
#include "home/HomeController.h"
#include "models/LocalModelCatalogService.h"
#include "models/ModelHealthRow.h"
#include "models/ModelUsage.h"
#include "modelchoice/LocalModelsController.h"
#include "modelchoice/ModelsController.h"
#include "models/ModelUsageRecord.h"
#include "models/OAuthUsageSnapshot.h"
#include "models/OAuthProviderOption.h"
#include "models/OpenRouterModel.h"
#include "models/OpenRouterService.h"
#include "platform/ChildProcess.h"
#include "platform/MachineIdentity.h"
#include "platform/Preferences.h"
#include "recovery/RecoveryService.h"
#include "core/ConfirmationRequest.h"
#include "shell/PluginRecoveryModel.h"
#include "shell/StorageRecoveryModel.h"
#include "core/PublishedField.h"
#include "core/SavedEnvironment.h"
#include "shell/StoredRecords.h"
#include "updates/UpdatesController.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaEnum>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;

// The application's root state object, the views' one singleton: the start-up sequence, the restore
// of preferences and records, and the window's own actions. It owns the core and the feature
// controllers, which the views reach as its constant properties (`InstallerViewModel.cron`). It
// lives on the main thread, from the window's first build to the end of the process. Work that
// touches the outside world runs on QThreadPool workers and comes back by a queued call; nothing
// here blocks the main thread except the preference reads and writes.
class InstallerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The advisor's result, as the model choice's local setup takes it.
    using LocalModelRecommendation = LocalModelsController::LocalModelRecommendation;
    using ProviderChoice = ModelsController::ProviderChoice;

    // The root's enumerations and the features' it names. Each one with a raw value has rawValue()
    // and a parser that accepts exactly those texts.

    // The screens the main view switches between (the core's navigation).
    using Screen = Navigation::Screen;

    // The model choice's enumerations (its controller's), by the names the root's members use.
    using InferenceMode = ModelsController::InferenceMode;
    using AIProvider = ModelsController::AIProvider;
    using OpenAIAuthMethod = ModelsController::OpenAIAuthMethod;
    using CloudAuthMode = ModelsController::CloudAuthMode;

    enum class InstallMode { LLMOnly, OpenClawOnly, UpdateOnly, FullInstall };
    Q_ENUM(InstallMode)

    // How the chat answers (the model choice's).
    using ChatResponseMode = ModelsController::ChatResponseMode;

    // The windows Home sums the token usage over (its controller's).
    using UsageWindow = HomeController::UsageWindow;

    // The backend kind of the agent setup's models ("Local", "Cloud", "OAuth"), with its records.
    using AgentModelMode = ::AgentModelMode;

    static QString rawValue(InferenceMode value) { return ModelsController::rawValue(value); }
    static QString rawValue(AIProvider value) { return ModelsController::rawValue(value); }
    static QString rawValue(OpenAIAuthMethod value) { return ModelsController::rawValue(value); }
    static QString rawValue(CloudAuthMode value) { return ModelsController::rawValue(value); }
    static QString rawValue(InstallMode value);         // "Install Local LLM only" … "Full Install"
    static QString rawValue(ChatResponseMode value) { return ModelsController::rawValue(value); }
    static QString rawValue(UsageWindow value);         // "Today", "3 days", "7 days", "30 days"

    // The case whose raw value is exactly `text` (letter case and blanks as written); none else.
    template <typename Enumeration>
    static std::optional<Enumeration> fromRawValue(const QString &text)
    {
        const QMetaEnum cases = QMetaEnum::fromType<Enumeration>();
        for (int index = 0; index < cases.keyCount(); ++index) {
            const auto value = static_cast<Enumeration>(cases.value(index));
            if (rawValue(value) == text)
                return value;
        }
        return std::nullopt;
    }

private:
    // The install mode chosen on the install screens.
    QUILLMERE_FIELD(InstallMode, mode, setMode, nullptr) = InstallMode::OpenClawOnly;

    // The two recovery sheets' models. Which sheet the window presents, and the failure text it
    // shows, is the core's recovery controller's. The storage sheet's model lives as long as the
    // state object: its last measurement and message stay between openings. The plugin sheet's
    // model is new for each presentation.
    Q_PROPERTY(StorageRecoveryModel *storageRecoveryModel READ storageRecoveryModel CONSTANT)
    Q_PROPERTY(PluginRecoveryModel *pluginRecoveryModel READ pluginRecoveryModel NOTIFY pluginRecoveryModelChanged)

public:
    StorageRecoveryModel *storageRecoveryModel() const { return m_storageRecoveryModel; }
    PluginRecoveryModel *pluginRecoveryModel() const { return m_pluginRecoveryModel; }
    Q_SIGNAL void pluginRecoveryModelChanged();

private:
    // A fresh plugin model for each opening; closing stops the old one's watch. Follows the
    // recovery controller's showPluginRecovery.
    void followPluginRecoveryPresentation();

    StorageRecoveryModel *const m_storageRecoveryModel = new StorageRecoveryModel(QDir::homePath(), this);
    PluginRecoveryModel *m_pluginRecoveryModel = new PluginRecoveryModel(this);
    bool m_pluginRecoveryPresented = false;

private:
    // What every feature may use: the services and the shared log.
    Q_PROPERTY(ApplicationCore *core READ core CONSTANT)

    // One controller per feature, each owning that feature's published fields and actions.
    Q_PROPERTY(SkillsController *skills READ skills CONSTANT)
    Q_PROPERTY(ModelsController *models READ models CONSTANT)
    Q_PROPERTY(LocalModelsController *localModels READ localModels CONSTANT)
    Q_PROPERTY(ChannelsController *channels READ channels CONSTANT)
    Q_PROPERTY(AgentsController *agents READ agents CONSTANT)
    Q_PROPERTY(CronController *cron READ cron CONSTANT)
    Q_PROPERTY(BoardController *board READ board CONSTANT)
    Q_PROPERTY(UpdatesController *updates READ updates CONSTANT)
    Q_PROPERTY(DeveloperController *developer READ developer CONSTANT)
    Q_PROPERTY(GoalsController *goals READ goals CONSTANT)
    // The core's recovery points and sheets, which every feature may use.
    Q_PROPERTY(RecoveryController *recovery READ recovery CONSTANT)
    Q_PROPERTY(InstallController *install READ install CONSTANT)
    Q_PROPERTY(HomeController *home READ home CONSTANT)
    Q_PROPERTY(ChatController *chat READ chat CONSTANT)

private:
    ApplicationCore *const m_core;
    LocalModelsController *const m_localModels;
    ModelsController *const m_models;
    SkillsController *const m_skills;
    ChannelsController *const m_channels;
    AgentsController *const m_agents;
    CronController *const m_cron;
    BoardController *const m_board;
    UpdatesController *const m_updates;
    ChatController *const m_chat;
    DeveloperController *const m_developer;
    GoalsController *const m_goals;
    InstallController *const m_install;
    HomeController *const m_home;

    // What the model choice reads of the version check.
    ModelsController::Dependencies modelsDependencies();
    // What the local models read of the backend selection, the version check and the control centre.
    LocalModelsController::Dependencies localModelsDependencies();
    // What the Agents screen starts of the scheduled jobs above it.
    AgentsController::Dependencies agentsDependencies();
    // What the Agents screen hears of the features above the agents: the agents the scheduled jobs
    // and the board's cards name.
    void connectAgentNeighbours();
    // What the version check and the update actions start of the install steps and the chat.
    UpdatesController::Dependencies updatesDependencies();
    // What a recovery action needs of the preferences and the desktop.
    RecoveryController::Dependencies recoveryDependencies();
    // What the guided install reads and writes of the model choice, the credentials and the gateway
    // token, and the clipboard it copies to.
    InstallController::Dependencies installDependencies();
    // What the chat reaches of Home's usage records (InstallerViewModel+Chat.cpp, with the hooks below).
    ChatController::Dependencies chatDependencies();
    // What the chat turn asks of the developer workspace, the goal runs, Help and the updates.
    void connectChatNeighbourHooks();
    // What goal runs read and start of the model choice, the install status and the chat.
    GoalsController::Dependencies goalsDependencies();
    // What Home, the control centre and the health commands reach of the chat's gateway, the goal
    // runs, the install screens and the install path.
    HomeController::Dependencies homeDependencies();

public:
    ApplicationCore *core() const { return m_core; }
    ModelsController *models() const { return m_models; }
    LocalModelsController *localModels() const { return m_localModels; }
    SkillsController *skills() const { return m_skills; }
    ChannelsController *channels() const { return m_channels; }
    AgentsController *agents() const { return m_agents; }
    CronController *cron() const { return m_cron; }
    BoardController *board() const { return m_board; }
    UpdatesController *updates() const { return m_updates; }
    DeveloperController *developer() const { return m_developer; }
    GoalsController *goals() const { return m_goals; }
    RecoveryController *recovery() const { return m_core->recovery(); }
    InstallController *install() const { return m_install; }
    HomeController *home() const { return m_home; }
    ChatController *chat() const { return m_chat; }

    // The core's long-lived services, at hand.
    const std::shared_ptr<InstallerEngine> engine;
    const std::shared_ptr<RecoveryService> recoveryService;

    // Restores what the user stored and reacts to the relaunch flags of a self-update. The
    // arguments are the process's (QCoreApplication::arguments() by default).
    explicit InstallerViewModel(QObject *parent = nullptr);
    InstallerViewModel(const QStringList &arguments, QObject *parent = nullptr);
    ~InstallerViewModel() override;

    static InstallerViewModel *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // Applies the stored preferences to the live fields the way construction does, each through
    // its setter (so its observer writes it back). A restored recovery point calls it.
    void applyStoredPreferences();

    // The start-up sequence. Returns at once: the probes run on workers and each step is applied,
    // in order, once it and every earlier step have answered. A later call supersedes an earlier
    // one, whose answers are dropped.
    Q_INVOKABLE void bootstrap();
    // Records that the first-run guide has been seen, so that start-up opens Home from now on, and
    // shows `next`.
    Q_INVOKABLE void completeOnboarding(Navigation::Screen next);
    // The Help screen's "Setup guide": the first-run guide at once, and again at the next start
    // until it is completed.
    Q_INVOKABLE void reopenOnboarding();
    // Prepares a new install of `mode` and shows its screen. Whether OpenClaw is already there is
    // asked on a worker and published when it answers.
    Q_INVOKABLE void chooseMode(InstallerViewModel::InstallMode mode);
    // The build label from a source checkout; answers later.
    Q_INVOKABLE void refreshQuillmereBuildLabel();
    // Saved keys, WhatsApp number and gateway token from the profile's .env and .env.local.
    Q_INVOKABLE void loadExistingConfigIfPresent();
    // The gateway token of the selected OpenClaw configuration.
    Q_INVOKABLE void loadTokenFromConfig();

    // Applies the stored records now, waiting for the worker that reads them if need be (the core's
    // records gate, for the root's own actions).
    void ensureRecordsRestored() { m_core->ensureRecordsRestored(); }
    // The window's first frame needs no record: records that arrive before it wait for it (an
    // action that needs them still takes them in at once).
    Q_INVOKABLE void holdStoredRecordsUntilShown();
    Q_INVOKABLE void releaseStoredRecords();
    // What the window says of the stored records (a change that could not be saved, an earlier
    // build's records joined to them); empty when there is nothing to say.
    Q_PROPERTY(QString recordsNotice READ recordsNotice NOTIFY recordsNoticeChanged)
    const QString &recordsNotice() const { return m_recordsNotice; }
    Q_INVOKABLE void dismissRecordsNotice();

Q_SIGNALS:
    // The last step of the latest start-up sequence has been applied.
    void bootstrapFinished();
    void recordsNoticeChanged();

private:
    // What the saved-environment probe found, with the provider credential check it made for the
    // provider the files choose.
    struct SavedEnvironmentProbe
    {
        SavedEnvironment saved;
        QString authProvider;
        bool authConfigured = false;
    };
    QFuture<SavedEnvironmentProbe> startSavedEnvironmentProbe();
    QFuture<QString> startBuildLabelProbe();
    QFuture<std::optional<QString>> startGatewayTokenProbe();
    void applySavedEnvironment(const SavedEnvironmentProbe &probe);
    void applyGatewayToken(const std::optional<QString> &token);
    void applyFirstScreen();
    void applyRecommendation();

    void restoreStoredRecords();
    void applyStoredRecords(const StoredRecords &records);
    void observeStoredRecords();

    QStringList m_arguments;
    std::shared_ptr<StoredRecordsReading> m_storedRecords;
    bool m_recordsHeld = false;
    QString m_recordsNotice;
    QString m_recordsNoticeKey; // the record the notice is about
    platform::Preferences *m_observedPreferences = nullptr;
    // Advanced by each start-up sequence; an older sequence's answers are dropped.
    int m_bootstrapGeneration = 0;
    // Advanced by every mode choice; an older choice's OpenClaw probe is dropped.
    int m_chooseModeGeneration = 0;
    QPointer<QObject> m_startupSteps;
};
