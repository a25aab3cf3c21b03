// Goal readiness and model choice: the model a goal would run on, the local model recommended for
// goals, the readiness card's verdict and its two actions. Included in the class body of
// InstallerViewModel.
public:
    // The model id a goal would run on ("lmstudio/…" for a local goal); "" when none.
    QString selectedGoalModelID() const;
    // The first reasoning recommendation that fits well, uses tools well (4.0) and holds 32K.
    std::optional<LocalModelRecommendation> recommendedGoalLocalModel() const;
    // The catalog's rating of the selected goal model; none when the catalog does not know it.
    std::optional<LocalModelRecommendation> selectedGoalLocalRecommendation() const;
    // Computed afresh on every read from published fields and the in-memory catalog.
    GoalRuntimeReadiness goalRuntimeReadiness() const;

    // Switches the backend for goal work and applies it to OpenClaw; a local switch goes on once
    // LM Studio's model list has been re-read.
    Q_INVOKABLE void selectGoalInferenceMode(InferenceMode mode);
    // Switches to the recommended goal model: downloads it, or loads an installed one and
    // configures OpenClaw. Nothing changes when there is no recommendation.
    Q_INVOKABLE void prepareRecommendedGoalLocalModel();

    // The models feature's actions that the readiness card calls; tests record them.
    struct GoalModelActions
    {
        std::function<void(InferenceMode)> selectInferenceModeFromUser;
        std::function<void()> prepareCloudModelSelection;
        std::function<void()> prepareOAuthModelSelection;
        std::function<void(std::function<void()>)> refreshLocalLMStudioModels;
        std::function<void()> applyInferenceModeSwitch;
        std::function<void(const LocalModelRecommendation &)> selectOrDownloadLocalModel;
        std::function<void(const QString &, LocalModelSetupSource)> autoSetupLocalLMStudioModel;
    };
    void replaceGoalModelActions(GoalModelActions actions) { m_goalModelActions = std::move(actions); }

private:
    GoalModelActions realGoalModelActions();
    static std::optional<LocalModelRecommendation>
    recommendedGoalLocalModel(const QList<LocalModelRecommendation> &recommendations);
    std::optional<LocalModelRecommendation>
    selectedGoalLocalRecommendation(const QList<LocalModelRecommendation> &recommendations) const;
    GoalRuntimeReadiness localGoalReadiness(const QString &modelID) const;
    void continueLocalGoalInferenceMode(int request);

    GoalModelActions m_goalModelActions = realGoalModelActions();
    // Advanced by each goal mode switch; a local switch whose LM Studio answer comes after a
    // newer switch does not go on.
    int m_goalInferenceModeRequest = 0;
