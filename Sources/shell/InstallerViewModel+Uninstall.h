// Uninstall, included in the class body of InstallerViewModel.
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
