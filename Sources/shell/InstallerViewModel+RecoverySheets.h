// The two recovery sheets, included in the class body of InstallerViewModel: storage recovery for a
// full disk and the plugin permission review, each with the failure text it shows under its
// details. presentMaintenanceFailure opens the one a failure calls for; the window presents a
// sheet while its show flag is set and clears the flag when the sheet closes.
QUILLMERE_FIELD(bool, showStorageRecovery, setShowStorageRecovery, nullptr) = false;
QUILLMERE_FIELD(QString, storageRecoveryDiagnostic, setStorageRecoveryDiagnostic, nullptr);
QUILLMERE_FIELD(bool, showPluginRecovery, setShowPluginRecovery, &InstallerViewModel::followPluginRecoveryPresentation) = false;
QUILLMERE_FIELD(QString, pluginRecoveryDiagnostic, setPluginRecoveryDiagnostic, nullptr);
// The storage sheet's model lives as long as the state object: its last measurement and message
// stay between openings. The plugin sheet's model is new for each presentation.
Q_PROPERTY(StorageRecoveryModel *storageRecoveryModel READ storageRecoveryModel CONSTANT)
Q_PROPERTY(PluginRecoveryModel *pluginRecoveryModel READ pluginRecoveryModel NOTIFY pluginRecoveryModelChanged)

public:
    StorageRecoveryModel *storageRecoveryModel() const { return m_storageRecoveryModel; }
    PluginRecoveryModel *pluginRecoveryModel() const { return m_pluginRecoveryModel; }
    Q_SIGNAL void pluginRecoveryModelChanged();

    // Opens the plugin sheet or the storage sheet when a maintenance failure text calls for one,
    // with the redacted text as its diagnostic; any other text changes nothing. Main thread.
    Q_INVOKABLE void presentMaintenanceFailure(const QString &failure);

private:
    // A fresh plugin model for each opening; closing stops the old one's watch.
    void followPluginRecoveryPresentation();

    StorageRecoveryModel *const m_storageRecoveryModel = new StorageRecoveryModel(QDir::homePath(), this);
    PluginRecoveryModel *m_pluginRecoveryModel = new PluginRecoveryModel(this);
    bool m_pluginRecoveryPresented = false;
