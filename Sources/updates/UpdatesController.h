#pragma once

#include "core/ApplicationCore.h"
#include "core/PublishedField.h"
#include "engine/InstallerEngine.h"
#include "engine/StepResult.h"
#include "updates/InstallerUpdateDownload.h"
#include "updates/InstallerUpdateManifest.h"
#include "updates/UpdateScreenRules.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class ModelsController;

// The versions and updates: the installed and latest versions of OpenClaw, Homebrew, Node and LM
// Studio with their up-to-date flags, the application's own version and build, the release
// manifest, the Updates screen's actions and the application's own update. The installed versions
// are probed by the install screens' refresh, which writes them here; the release manifest is read
// here. The recovery points and sheets come from the core. The update actions read and rewrite the
// model choice it is given; what they need of the features above (the step runner, the chat's
// gateway) comes through its dependencies.
class UpdatesController : public QObject
{
    Q_OBJECT

public:
    using InstallerUpdateManifest = ::InstallerUpdateManifest;

    // What the version check and the update actions reach of the features above them.
    struct Dependencies
    {
        // Probes the installed versions on a worker and publishes them here (the version check):
        // the probe is the install controller's, which is built on this one.
        std::function<void()> refreshVersions;
        // Runs `action` on a worker as the named install step, publishing and logging its state;
        // `done` receives the result on the main thread: the step runner is the install
        // controller's, which is built on this one.
        std::function<void(const QString &name, std::function<StepResult()> action,
                           std::function<void(const StepResult &)> done)>
            runStep;
    };

    UpdatesController(ApplicationCore &core, ModelsController &models, Dependencies dependencies,
                      QObject *parent = nullptr);

    // The core it was given: the Updates screen shows its log and navigates through it.
    Q_PROPERTY(ApplicationCore *core READ core CONSTANT)
    ApplicationCore *core() const { return &m_core; }

private:
    QUILLMERE_FIELD(QString, openclawLatestVersion, setOpenclawLatestVersion, nullptr) = QStringLiteral("Checking...");
    QUILLMERE_FIELD(QString, openclawUpdateStatus, setOpenclawUpdateStatus, nullptr) = QStringLiteral("Checking...");
    QUILLMERE_FIELD(QString, brewVersion, setBrewVersion, nullptr) = QStringLiteral("Checking...");
    QUILLMERE_FIELD(QString, nodeVersion, setNodeVersion, nullptr) = QStringLiteral("Checking...");
    QUILLMERE_FIELD(QString, lmStudioVersion, setLmStudioVersion, nullptr) = QStringLiteral("Checking...");
    QUILLMERE_FIELD(QString, installerCurrentVersion, setInstallerCurrentVersion, nullptr); // from the bundle
    QUILLMERE_FIELD(QString, installerBuildNumber, setInstallerBuildNumber, nullptr);       // from the bundle
    QUILLMERE_FIELD(QString, installerLatestVersion, setInstallerLatestVersion, nullptr) = QStringLiteral("Checking...");
    QUILLMERE_FIELD(QString, installerLatestBuild, setInstallerLatestBuild, nullptr);
    QUILLMERE_FIELD(QString, installerUpdateStatus, setInstallerUpdateStatus, nullptr) = QStringLiteral("Checking...");
    QUILLMERE_FIELD(QString, installerDownloadURL, setInstallerDownloadURL, nullptr);
    QUILLMERE_FIELD(QString, installerExpectedSHA256, setInstallerExpectedSHA256, nullptr);
    QUILLMERE_FIELD(QString, quillmereBuildLabel, setQuillmereBuildLabel, nullptr) = QStringLiteral("build unknown");
    QUILLMERE_FIELD(bool, brewUpToDate, setBrewUpToDate, nullptr) = false;
    QUILLMERE_FIELD(bool, nodeUpToDate, setNodeUpToDate, nullptr) = false;
    QUILLMERE_FIELD(bool, lmStudioUpToDate, setLmStudioUpToDate, nullptr) = false;

public:
    // Fetches the release manifest on a worker and applies it, or its failure, when it answers.
    Q_INVOKABLE void refreshInstallerManifest();
    // The manifest location: QUILLMERE_INSTALLER_UPDATE_URL when set at all, else the built-in one.
    QString installerUpdateManifestURL() const;
    // The release on offer, rebuilt from the published fields.
    InstallerUpdateManifest pendingInstallerRelease() const;
    bool hasAvailableUpdates() const;
    bool isCheckingUpdates() const;
    // The published fields, and what else the Updates screen reads, that it derives its rows and
    // panels from.
    UpdateScreenRules::Inputs updateScreenInputs() const;
    // The model identifiers that the installed OpenClaw version calls for: the chosen chat model's
    // and the runtime's current one.
    void rewriteModelIdentifiersForInstalledOpenClaw();
    // The version check: the installed versions probed again, the release manifest with them.
    Q_INVOKABLE void refreshVersions();

    // Updates what the last check marked as due: Node, the OpenClaw runtime, then the app.
    Q_INVOKABLE void updateAll();
    // The OpenClaw runtime alone, through the verified runtime update, after a recovery point.
    Q_INVOKABLE void updateOpenClawRuntime();
    // Homebrew, Node and LM Studio, without a recovery point.
    Q_INVOKABLE void updateDependenciesOnly();
    // Checks the release, then downloads, verifies and hands it to the self-update on a worker.
    void startInstallerUpdate(const InstallerUpdateManifest &release);
    // The app card's action: the release on offer at the moment of the click.
    Q_INVOKABLE void startPendingInstallerUpdate() { startInstallerUpdate(pendingInstallerRelease()); }
    // Carries a progress line from any thread into the shared log without waiting for it.
    std::function<void(const QString &line)> progressRelay();

    // The engine calls of the update actions' steps, each blocking on a worker; tests put fakes here.
    struct UpdateStepActions
    {
        std::function<StepResult()> upgradeNode;
        std::function<StepResult(const InstallerEngine::Progress &report)> updateOpenClaw;
        std::function<StepResult()> upgradeLMStudio;
        std::function<bool(const QString &name)> hasCommand;
        std::function<ShellResult(const QString &command)> runShell;
    };
    std::shared_ptr<UpdateStepActions> updateStepActions;

    // The app update's download settings (tests trust their loopback server and lower the limit),
    // its hand-over to the self-update and the quit that follows; tests record the last two.
    InstallerUpdateDownload::Options installerDownloadOptions;
    std::function<void(const QString &image, const QString &version, const QString &build)> installerHandOver;
    std::function<void()> applicationQuit;

Q_SIGNALS:
    // Something updateScreenInputs() reads beyond the fields here changed: the core's run flag or
    // gateway status (forwarded here), or whether a model switch blocks the actions (which the
    // owner, who knows the model switch, emits).
    void screenInputsChanged();

private:
    using UpdateStepList = QList<QPair<QString, std::function<StepResult()>>>;
    bool modelSwitchIsBlocked() const;
    std::shared_ptr<UpdateStepActions> currentUpdateStepActions() const;
    // Runs the steps one after the other, publishing each; `failed` gets the first failure's name
    // and result, `finished` is called after the last.
    void runUpdateSteps(UpdateStepList steps, qsizetype index,
                        std::function<void(const QString &name, const StepResult &result)> failed,
                        std::function<void()> finished);
    // Resets the goal controller on a worker, then continues on the main thread.
    void resetGoalControllerThen(std::function<void()> next);
    void applyInstallerManifest(const InstallerUpdateManifest &manifest);
    void reportInstallerUpdateFailure(const QString &message);

    ApplicationCore &m_core;
    ModelsController &m_models;
    const Dependencies m_dependencies;
};
