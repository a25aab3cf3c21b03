// Machine details, included in the class body of InstallerViewModel: a few facts about the
// computer for the sidebar's Machine section and for copying into a support request.
QUILLMERE_FIELD(QString, machineDetails, setMachineDetails, nullptr);

public:
    // Where copied text goes; tests put a clipboard of their own here.
    std::shared_ptr<TextClipboard> clipboard = TextClipboard::system();

    // Reads the facts on a worker and rebuilds machineDetails when they answer; returns at once.
    Q_INVOKABLE void refreshMachineDetails();
    // The sidebar's Refresh: the machine details and the installed versions (the OpenClaw version
    // it shows), each read again on a worker.
    Q_INVOKABLE void refreshSidebarDetails();
    // Copies "Machine", the chip, the memory and the details to the clipboard.
    Q_INVOKABLE void copyMachineDetails();

    // The estimated model year of a Mac, from its identifier or, failing that, its name.
    static std::optional<QString> machineYear(const QString &modelIdentifier, const QString &modelName);
    // The details text: a line per known fact, in a fixed order; empty when nothing is known.
    static QString machineDetailsText(const platform::MachineFacts &facts);

private:
    // Advanced by each refresh; an older refresh's answer is dropped.
    int m_machineDetailsRequest = 0;
