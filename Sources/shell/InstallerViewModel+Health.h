// The install mode and the model screens' status, included in the class body of InstallerViewModel.
// Home's health and usage fields live in its controller.
QUILLMERE_FIELD(InstallMode, mode, setMode, nullptr) = InstallMode::OpenClawOnly;
QUILLMERE_FIELD(QString, modelsApplyStatus, setModelsApplyStatus, nullptr);
QUILLMERE_FIELD(bool, modelsApplyInProgress, setModelsApplyInProgress, nullptr) = false;
QUILLMERE_FIELD(LocalModelWorkload, modelsRecommendationFilter, setModelsRecommendationFilter, nullptr)
    = LocalModelWorkload::Automatic;
QUILLMERE_FIELD(bool, modeSwitchInProgress, setModeSwitchInProgress, nullptr) = false;
QUILLMERE_FIELD(QString, modeSwitchStatus, setModeSwitchStatus, nullptr);
// Whether the finished action behind modeSwitchStatus succeeded; publishModeSwitchStatus sets both,
// so the top bar never shows a failure as a success.
QUILLMERE_FIELD(bool, modeSwitchSucceeded, setModeSwitchSucceeded, nullptr) = false;

public:
    // Publishes a finished action's status line with its outcome.
    void publishModeSwitchStatus(const QString &status, bool succeeded);
