// The version check's release manifest, the update actions and the application's own update.
// Included in the class body of InstallerViewModel; the version fields are in the versions group.
public:
    using InstallerUpdateManifest = ::InstallerUpdateManifest;

    // -1, 0 or 1 as `a` is a lower, equal or higher dotted version (non-numbers count as 0).
    static int compareVersion(const QString &a, const QString &b);
    // Fetches the release manifest on a worker and applies it, or its failure, when it answers.
    Q_INVOKABLE void refreshInstallerManifest();
    // The manifest location: QUILLMERE_INSTALLER_UPDATE_URL when set at all, else the built-in one.
    QString installerUpdateManifestURL() const;
    // The release on offer, rebuilt from the published fields.
    InstallerUpdateManifest pendingInstallerRelease() const;
    bool hasAvailableUpdates() const;
    bool isCheckingUpdates() const;
    // The published fields the Updates screen derives its rows and panels from.
    UpdateScreenRules::Inputs updateScreenInputs() const;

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

private:
    using UpdateStepList = QList<QPair<QString, std::function<StepResult()>>>;
    std::shared_ptr<UpdateStepActions> currentUpdateStepActions() const;
    // Runs the steps one after the other, publishing each; `failed` gets the first failure's name
    // and result, `finished` is called after the last.
    void runUpdateSteps(UpdateStepList steps, qsizetype index,
                        std::function<void(const QString &name, const StepResult &result)> failed,
                        std::function<void()> finished);
    // Resets the goal controller on a worker, then continues on the main thread.
    void resetGoalControllerThen(std::function<void()> next);
    void applyInstallerManifest(const InstallerUpdateManifest &manifest);
    void rewriteModelIdentifiersForInstalledOpenClaw();
    void reportInstallerUpdateFailure(const QString &message);
