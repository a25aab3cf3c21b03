// The guided install: the mode choice, setup validation, the step runners, the Homebrew consent
// and the guided setup run. Included in the class body of InstallerViewModel; the status fields
// live in the install status group.
public:
    // The local path's download query and the model id the run writes into OpenClaw's
    // configuration, decided once when a run starts.
    struct GuidedSetupPlan
    {
        bool requiresLMStudio = false;
        std::optional<QString> modelQuery;
        QString modelIdentifier;
    };

    // Prepares a new install of `mode` and shows its screen. Whether OpenClaw is already there is
    // asked on a worker and published when it answers.
    Q_INVOKABLE void chooseMode(InstallerViewModel::InstallMode mode);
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

    // The engine calls of the guided run; tests put a table of outcomes in their place.
    std::shared_ptr<GuidedSetupActions> guidedSetupActions;

private:
    std::optional<GuidedSetupPlan> guidedSetupPlan();
    // Advanced by every mode choice; an older choice's OpenClaw probe is dropped.
    int m_chooseModeGeneration = 0;

public:
    // --- The install screens' services
    // The four component versions one probe reads, in probe order.
    struct InstalledVersions
    {
        VersionInfo openclaw;
        QString brew;
        QString node;
        QString lmStudio;
    };
    // Probes the installed versions on a worker and publishes them when no newer refresh has started.
    Q_INVOKABLE void refreshVersions();
    // The start-up's refresh: where LM Studio has only its own tool to say its version (Linux),
    // that tool is started only when LM Studio serves the chat; a later refresh always asks it.
    void refreshVersionsAtStart();
    void applyInstalledVersions(const InstalledVersions &versions);
    // The probes of refreshVersions; tests put answers of their own in their place.
    std::function<InstalledVersions()> installedVersionsProbe;

    // Reads the gateway token, then opens the dashboard on a worker (the gateway start may take a
    // minute and a half); a failure goes to dashboardOpenMessage. A press while one is under way
    // starts nothing.
    Q_INVOKABLE void refreshTokenAndOpenDashboard();
    // Opens LM Studio on a worker: by its application name on macOS, else from where it is found
    // (the outcome goes to lmStudioOpenMessage).
    Q_INVOKABLE void openLMStudio();
    // The engine calls of the two launch actions; tests count and hold them. The LM Studio one
    // returns what the user is told (empty: nothing).
    std::function<StepResult()> dashboardOpener;
    std::function<QString()> lmStudioOpener;

    // Free bytes for important use on the home folder's volume; none when unknown. Tests set
    // installDiskSpaceOverride.
    std::optional<qint64> installDiskSpaceBytes() const;
    std::optional<std::optional<qint64>> installDiskSpaceOverride;

private:
    void refreshVersions(bool atStart);
    qint64 m_versionRefreshGeneration = 0;
    bool m_dashboardOpening = false;
    bool m_lmStudioOpening = false;
