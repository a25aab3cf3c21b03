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
