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
