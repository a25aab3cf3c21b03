// LM Studio, application side, included in the class body of InstallerViewModel.
QUILLMERE_FIELD(QStringList, localLMStudioModels, setLocalLMStudioModels, nullptr);
QUILLMERE_FIELD(QString, selectedLocalLMStudioModel, setSelectedLocalLMStudioModel, nullptr);
// Held apart from the selection, because the model in use and the one chosen can differ.
QUILLMERE_FIELD(QString, activeLocalLMStudioModel, setActiveLocalLMStudioModel, nullptr);
// No value means the context length is not known, which is not the same as 0.
QUILLMERE_FIELD(std::optional<int>, activeLocalLMStudioContext, setActiveLocalLMStudioContext, nullptr);
QUILLMERE_FIELD(QString, localLMStudioSetupStatus, setLocalLMStudioSetupStatus, nullptr);
QUILLMERE_FIELD(QString, localLMStudioSetupLog, setLocalLMStudioSetupLog, nullptr);
QUILLMERE_FIELD(bool, localLMStudioSetupInProgress, setLocalLMStudioSetupInProgress, nullptr) = false;
// Separate from the setup flag, so ending one leaves the other standing.
QUILLMERE_FIELD(bool, localLMStudioRepairInProgress, setLocalLMStudioRepairInProgress, nullptr) = false;
