// Control centre and machine usage, included in the class body of InstallerViewModel.
QUILLMERE_FIELD(QString, controlCenterLogs, setControlCenterLogs, nullptr);
QUILLMERE_FIELD(QString, selectedControlModel, setSelectedControlModel, nullptr) = QStringLiteral("kimi");
QUILLMERE_FIELD(InstallMode, mode, setMode, nullptr) = InstallMode::OpenClawOnly;
QUILLMERE_FIELD(double, machineCPUPercent, setMachineCPUPercent, nullptr) = 0;
QUILLMERE_FIELD(double, machineMemoryUsedGB, setMachineMemoryUsedGB, nullptr) = 0;
QUILLMERE_FIELD(double, machineMemoryAvailableGB, setMachineMemoryAvailableGB, nullptr) = 0;
QUILLMERE_FIELD(double, machineMemoryTotalGB, setMachineMemoryTotalGB, nullptr) = 0;
QUILLMERE_FIELD(double, machineSwapUsedGB, setMachineSwapUsedGB, nullptr) = 0;
QUILLMERE_FIELD(double, machineSwapTotalGB, setMachineSwapTotalGB, nullptr) = 0;
QUILLMERE_FIELD(int, machineLMStudioMB, setMachineLMStudioMB, nullptr) = 0;
QUILLMERE_FIELD(int, machineOpenclawMB, setMachineOpenclawMB, nullptr) = 0;
QUILLMERE_FIELD(int, machineNodeMB, setMachineNodeMB, nullptr) = 0;
QUILLMERE_FIELD(QList<ProcessUsageItem>, topProcesses, setTopProcesses, nullptr);
QUILLMERE_FIELD(bool, hasMachineUsageSnapshot, setHasMachineUsageSnapshot, nullptr) = false;
QUILLMERE_FIELD(bool, isRefreshingHome, setIsRefreshingHome, nullptr) = false;

public:
    // Reads the gateway's health, the configured model and the machine's usage on a worker and
    // publishes them; also refreshes the OpenRouter list and the runtime snapshot.
    Q_INVOKABLE void refreshControlCenter() { refreshControlCenter({}); }
    // The same; `then` runs once this refresh's answer is applied (not when a later one superseded it).
    void refreshControlCenter(std::function<void()> then);
    // The nine machine fields from one sample.
    void publishMachineUsage(const SystemUsageSnapshot &usage);

private:
    int m_controlCenterRequest = 0;
