// The two recovery sheets' models, included in the class body of InstallerViewModel. Which sheet
// the window presents, and the failure text it shows, is the core's recovery controller's.
// The storage sheet's model lives as long as the state object: its last measurement and message
// stay between openings. The plugin sheet's model is new for each presentation.
Q_PROPERTY(StorageRecoveryModel *storageRecoveryModel READ storageRecoveryModel CONSTANT)
Q_PROPERTY(PluginRecoveryModel *pluginRecoveryModel READ pluginRecoveryModel NOTIFY pluginRecoveryModelChanged)

public:
    StorageRecoveryModel *storageRecoveryModel() const { return m_storageRecoveryModel; }
    PluginRecoveryModel *pluginRecoveryModel() const { return m_pluginRecoveryModel; }
    Q_SIGNAL void pluginRecoveryModelChanged();

private:
    // A fresh plugin model for each opening; closing stops the old one's watch. Follows the
    // recovery controller's showPluginRecovery.
    void followPluginRecoveryPresentation();

    StorageRecoveryModel *const m_storageRecoveryModel = new StorageRecoveryModel(QDir::homePath(), this);
    PluginRecoveryModel *m_pluginRecoveryModel = new PluginRecoveryModel(this);
    bool m_pluginRecoveryPresented = false;
