#pragma once

#include "core/ConfirmationRequest.h"
#include "core/PublishedField.h"
#include "engine/InstallerEngine.h"
#include "engine/StepResult.h"
#include "engine/VersionInfo.h"
#include "install/GuidedSetupActions.h"
#include "install/UninstallCatalogue.h"
#include "install/UninstallSelectionItem.h"
#include "modelchoice/ModelsController.h"
#include "platform/MachineIdentity.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

class ApplicationCore;
class LocalModelsController;
class UpdatesController;

// The guided install: the machine details, the install steps' statuses, the options' validation,
// the step runners, the Homebrew and Node consents, the guided setup run, the install screens'
// services and the uninstall centre. The versions it probes are published by the updates
// controller; the model choice and the local models it reads and writes directly; the gateway
// token, which the application holds, comes through its dependencies.
class InstallController : public QObject
{
    Q_OBJECT

public:
    // What the guided install reaches of the application above it.
    struct Dependencies
    {
        // Reads the gateway token again from the configuration: the start-up probes that read it
        // belong to the root, which runs them before any feature.
        std::function<void()> loadTokenFromConfig;
    };

    // The model choice, the local models and the updates are read and called directly.
    InstallController(ApplicationCore &core, ModelsController &models, LocalModelsController &localModels,
                      UpdatesController &updates, Dependencies dependencies, QObject *parent = nullptr);

    // The core it was given: the guided run logs and navigates through it.
    ApplicationCore *core() const { return &m_core; }

    // --- Machine details: a few facts about the computer for the sidebar's Machine section and
    // for copying into a support request.
    QUILLMERE_FIELD(QString, machineDetails, setMachineDetails, nullptr);

public:
    // Reads the facts on a worker and rebuilds machineDetails when they answer; returns at once.
    Q_INVOKABLE void refreshMachineDetails();
    // The sidebar's Refresh: the machine details and the installed versions (the OpenClaw version
    // it shows), each read again on a worker.
    Q_INVOKABLE void refreshSidebarDetails();
    // Copies "Machine", the chip, the memory and the details to the clipboard.
    Q_INVOKABLE void copyMachineDetails();

    // The estimated model year of a Mac, from its identifier or, failing that, its name.
    static std::optional<QString> machineYear(const QString &modelIdentifier, const QString &modelName);
    // The details text: a line per known fact, in a fixed order; empty when nothing is known.
    static QString machineDetailsText(const platform::MachineFacts &facts);

private:
    // Advanced by each refresh; an older refresh's answer is dropped.
    int m_machineDetailsRequest = 0;

    // --- Install step statuses: each one of the step states "PENDING", "OK", "SKIP", "FAIL".
    QUILLMERE_FIELD(QString, statusHomebrew, setStatusHomebrew, nullptr) = QStringLiteral("PENDING");
    QUILLMERE_FIELD(QString, statusLMStudio, setStatusLMStudio, nullptr) = QStringLiteral("PENDING");
    QUILLMERE_FIELD(QString, statusNode, setStatusNode, nullptr) = QStringLiteral("PENDING");
    QUILLMERE_FIELD(QString, statusOpenClaw, setStatusOpenClaw, nullptr) = QStringLiteral("PENDING");
    QUILLMERE_FIELD(QString, statusOpenClawCheck, setStatusOpenClawCheck, nullptr) = QStringLiteral("PENDING");
    QUILLMERE_FIELD(QString, statusModel, setStatusModel, nullptr) = QStringLiteral("PENDING");
    // The user's own Node, installed on request where Homebrew is not available: whether it is being
    // installed, and what the install last said (empty before the first one).
    QUILLMERE_FIELD(bool, nodeInstallRunning, setNodeInstallRunning, nullptr) = false;
    QUILLMERE_FIELD(QString, nodeInstallMessage, setNodeInstallMessage, nullptr);
    // Away from macOS, where npm installs the user's Node: whether the last check of the versions
    // found no supported Node and no npm either.
    QUILLMERE_FIELD(bool, npmMissing, setNpmMissing, nullptr) = false;
    // The gateway configuration and service as the last guided run left them.
    QUILLMERE_FIELD(QString, statusConfig, setStatusConfig, nullptr) = QStringLiteral("PENDING");
    QUILLMERE_FIELD(QString, statusService, setStatusService, nullptr) = QStringLiteral("PENDING");
    QUILLMERE_FIELD(QString, ocStepNode, setOcStepNode, nullptr) = QStringLiteral("PENDING");
    QUILLMERE_FIELD(QString, ocStepCli, setOcStepCli, nullptr) = QStringLiteral("PENDING");
    QUILLMERE_FIELD(QString, ocStepRepair, setOcStepRepair, nullptr) = QStringLiteral("PENDING");
    QUILLMERE_FIELD(QString, ocStepVerify, setOcStepVerify, nullptr) = QStringLiteral("PENDING");
    // What the last "Open LM Studio" press came to where LM Studio is started from where it is found
    // (Linux): opened, or why not. Empty on macOS, which opens it by name and reports nothing.
    QUILLMERE_FIELD(QString, lmStudioOpenMessage, setLmStudioOpenMessage, nullptr);
    // The guided setup's step under way while it runs, for the screen the user is on: "Step 2 of 5:
    // Installing Node", and the share of its steps already done (0 when none runs).
    QUILLMERE_FIELD(QString, guidedSetupStep, setGuidedSetupStep, nullptr);
    QUILLMERE_FIELD(double, guidedSetupStepShare, setGuidedSetupStepShare, nullptr) = 0;
    // When that step began (milliseconds since 1970; 0 when none runs): a step of minutes shows
    // its time going on.
    QUILLMERE_FIELD(qint64, guidedSetupStepStartedAt, setGuidedSetupStepStartedAt, nullptr) = 0;
    // Why the install stopped at a failed step, for the line under the steps: the step's title as the
    // timeline shows it and what its failure said; both empty while no step failed since the run began.
    QUILLMERE_FIELD(QString, failedStep, setFailedStep, nullptr);
    QUILLMERE_FIELD(QString, failedStepReason, setFailedStepReason, nullptr);
    // Where the model download stands, so that its line stops with it: "" (none yet), "running",
    // "finished" or "stopped" (it failed).
    QUILLMERE_FIELD(QString, modelDownload, setModelDownload, nullptr);
    // Whether the install path chosen installs the local LLM only; the root, which holds the path,
    // sets it on each choice. The ready screen's next steps and its LM Studio button follow it.
    QUILLMERE_FIELD(bool, installsLocalLLMOnly, setInstallsLocalLLMOnly, nullptr) = false;

public:
    // --- The guided install: setup validation, the step runners, the Homebrew consent and the
    // guided setup run.

    // The local path's download query and the model id the run writes into OpenClaw's
    // configuration, decided once when a run starts.
    struct GuidedSetupPlan
    {
        bool requiresLMStudio = false;
        std::optional<QString> modelQuery;
        QString modelIdentifier;
    };

    // What blocks a run of the current options, in rule order; empty when none does.
    Q_INVOKABLE QStringList setupValidationErrors() const;
    // The share of the six install steps that are "OK" or "SKIP".
    Q_INVOKABLE double progress() const;

    // Takes the options to a configured, verified gateway on one worker; returns at once.
    Q_INVOKABLE void runOpenClawGuidedSetup();
    static bool guidedSetupLocalRuntimeIsReady(const GuidedSetupPlan &plan, InstallState lmStudioState,
                                               InstallState modelState);

    // Runs `action` on a worker, then publishes its state into the step's status field and logs
    // it; `done` receives the result on the main thread.
    void runStep(const QString &name, std::function<StepResult()> action,
                 std::function<void(const StepResult &)> done = {});
    // Downloads an LM Studio model on a worker, streaming its output into the shared log.
    void runModelStep(std::shared_ptr<InstallerEngine> engine, const QString &query,
                      std::function<void(const StepResult &)> done = {});
    // The "Install Homebrew" answer of the Homebrew prompt; the install runs on a worker.
    Q_INVOKABLE void installHomebrewWithUserConsent();
    // The "Install Node" answer where Homebrew is not available, and the preflight's fix for a
    // missing Node: Node for this user alone, on a worker, then the versions read again. A press
    // while one install runs starts nothing.
    Q_INVOKABLE void installNodeWithUserConsent();

    // The main-thread halves of the step runners, which the guided run also posts from its worker.
    void publishStepResult(const QString &name, const StepResult &result);
    void beginModelStep(const QString &query);
    void finishModelStep(const StepResult &result);
    // A step that failed, under its title on the timeline ("Model", "Gateway + config", …): the words
    // of `message` that say why become the failed step's reason. Each failed step keeps its reason
    // until it passes (`clearFailedStep`) or a run begins (an empty title clears them all).
    void noteFailedStep(const QString &title, const QString &message);
    void clearFailedStep(const QString &title);
    // Every step that failed and why, in the order they failed; the last is `failedStep`.
    const QList<std::pair<QString, QString>> &failedSteps() const { return m_failedSteps; }
    // What of a failure's message says why: its lines that name an error, else its last line;
    // redacted, at most three lines.
    static QString failureReason(const QString &message);

    // The engine calls of the guided run; tests put a table of outcomes in their place.
    std::shared_ptr<GuidedSetupActions> guidedSetupActions;

private:
    std::optional<GuidedSetupPlan> guidedSetupPlan();
    QList<std::pair<QString, QString>> m_failedSteps;
    // What the guided run writes of other features as it ends, on the main thread.
    friend class GuidedSetupRun;
    void setHasExistingOpenClawSetup(bool present) { m_models.setHasExistingOpenClawSetup(present); }
    void setSelectedChatModel(const QString &model) { m_models.setSelectedChatModel(model); }
    void loadTokenFromConfig() { m_dependencies.loadTokenFromConfig(); }

public:
    // --- The install screens' services
    // The options screen's backend choice and its "Fix first issue" link, which the model choice
    // carries out.
    void selectInferenceMode(ModelsController::InferenceMode mode) { m_models.selectInferenceModeFromUser(mode); }
    void openProviderURL() { m_models.openProviderURL(); }
    // The four component versions one probe reads, in probe order.
    struct InstalledVersions
    {
        VersionInfo openclaw;
        QString brew;
        QString node;
        QString lmStudio;
        bool npmMissing = false;
    };
    // Probes the installed versions on a worker and publishes them when no newer refresh has started.
    Q_INVOKABLE void refreshVersions();
    // The start-up's refresh: where LM Studio has only its own tool to say its version (Linux),
    // that tool is started only when LM Studio serves the chat; a later refresh always asks it.
    void refreshVersionsAtStart();
    void applyInstalledVersions(const InstalledVersions &versions);
    // The probes of refreshVersions; tests put answers of their own in their place.
    std::function<InstalledVersions()> installedVersionsProbe;

    // Opens LM Studio on a worker: by its application name on macOS, else from where it is found
    // (the outcome goes to lmStudioOpenMessage).
    Q_INVOKABLE void openLMStudio();
    // The engine call of the LM Studio launch; tests count and hold it. It returns what the user is
    // told (empty: nothing).
    std::function<QString()> lmStudioOpener;

    // Free bytes for important use on the home folder's volume; none when unknown. Tests set
    // installDiskSpaceOverride.
    std::optional<qint64> installDiskSpaceBytes() const;
    std::optional<std::optional<qint64>> installDiskSpaceOverride;

private:
    void refreshVersions(bool atStart);
    qint64 m_versionRefreshGeneration = 0;
    bool m_lmStudioOpening = false;

    // --- Uninstall
    QUILLMERE_FIELD(bool, isUninstalling, setIsUninstalling, nullptr) = false;
    QUILLMERE_FIELD(QString, uninstallLogs, setUninstallLogs, nullptr);
    QUILLMERE_FIELD(bool, uninstallLMStudioSelected, setUninstallLMStudioSelected, nullptr) = false;
    QUILLMERE_FIELD(bool, uninstallModelsSelected, setUninstallModelsSelected, nullptr) = false;
    QUILLMERE_FIELD(bool, uninstallOpenClawSelected, setUninstallOpenClawSelected, nullptr) = false;
    QUILLMERE_FIELD(bool, uninstallNodeSelected, setUninstallNodeSelected, nullptr) = false;
    QUILLMERE_FIELD(bool, uninstallHomebrewSelected, setUninstallHomebrewSelected, nullptr) = false;
    QUILLMERE_FIELD(bool, uninstallConfigsSelected, setUninstallConfigsSelected, nullptr) = false;
    QUILLMERE_FIELD(bool, hasLMStudioInstalled, setHasLMStudioInstalled, nullptr) = false;
    QUILLMERE_FIELD(bool, hasLocalModelsInstalled, setHasLocalModelsInstalled, nullptr) = false;
    QUILLMERE_FIELD(bool, hasOpenClawInstalled, setHasOpenClawInstalled, nullptr) = false;
    QUILLMERE_FIELD(bool, hasNodeInstalled, setHasNodeInstalled, nullptr) = false;
    QUILLMERE_FIELD(bool, hasHomebrewInstalled, setHasHomebrewInstalled, nullptr) = false;
    QUILLMERE_FIELD(bool, hasConfigCacheInstalled, setHasConfigCacheInstalled, nullptr) = false;
    // The inventory is being taken: the screen says it is checking rather than "Not installed".
    QUILLMERE_FIELD(bool, uninstallInventoryChecking, setUninstallInventoryChecking, nullptr) = false;

public:
    // Asks the user to confirm a removal: the uninstall centre draws it as a critical alert whose
    // final button needs the typed confirmation word. `answer` runs once, on the main thread.
    class UninstallConfirmation
    {
    public:
        virtual ~UninstallConfirmation() = default;
        virtual void ask(const ConfirmationRequest &request, std::function<void(bool confirmed)> answer) = 0;
    };
    // Without one nothing is confirmed.
    std::shared_ptr<UninstallConfirmation> uninstallConfirmation;

    // Looks on a worker for what is installed and publishes the six inventory fields in order.
    Q_INVOKABLE void refreshUninstallInventory();
    Q_INVOKABLE QList<UninstallSelectionItem> selectedUninstallItems() const;
    Q_INVOKABLE QString uninstallPrimaryButtonTitle() const;
    Q_INVOKABLE void resetUninstallSelection();
    void confirmSelectedUninstall(const QList<UninstallSelectionItem> &items, std::function<void(bool confirmed)> answer);
    // Removes the selected groups on a worker; returns at once.
    Q_INVOKABLE void runSelectedUninstall();
    // The run's halves on the main thread: one log entry, and the inventory in field order.
    void uninstallAppend(const QString &entry);
    void applyUninstallInventory(const UninstallCatalogue::Inventory &found);
    // A survey's answer: the inventory, and the LM Studio files the confirmation lists and a run removes.
    void applyUninstallSurvey(const UninstallCatalogue::Survey &survey);

private:
    // Advanced by every inventory look-up; an older one's answer is dropped.
    int m_uninstallInventoryGeneration = 0;
    QStringList m_uninstallLMStudioFiles;

    ApplicationCore &m_core;
    ModelsController &m_models;
    LocalModelsController &m_localModels;
    UpdatesController &m_updates;
    const Dependencies m_dependencies;
    const std::shared_ptr<InstallerEngine> engine;
};
