// Messaging channels, included in the class body of InstallerViewModel. `channels` is seeded from
// the built-in catalogue during construction.
QUILLMERE_FIELD(QList<ChannelInfo>, channels, setChannels, nullptr);
// Starts as "Not loaded" although `channels` is already seeded, so a filled list does not show
// that a load has happened.
QUILLMERE_FIELD(QString, channelsStatus, setChannelsStatus, nullptr) = QStringLiteral("Not loaded");
QUILLMERE_FIELD(bool, channelsIsLoading, setChannelsIsLoading, nullptr) = false;
QUILLMERE_FIELD(QString, channelSetupLogs, setChannelSetupLogs, nullptr);
QUILLMERE_FIELD(bool, showTelegramSetupPanel, setShowTelegramSetupPanel, nullptr) = false;
QUILLMERE_FIELD(QString, telegramSetupToken, setTelegramSetupToken, nullptr);
QUILLMERE_FIELD(QString, telegramSetupPairingCode, setTelegramSetupPairingCode, nullptr);
// The Telegram panel has its own status and running flag, apart from the credential panel's, so
// neither overwrites the other's progress.
QUILLMERE_FIELD(QString, telegramSetupStatus, setTelegramSetupStatus, nullptr);
QUILLMERE_FIELD(bool, telegramSetupIsRunning, setTelegramSetupIsRunning, nullptr) = false;
QUILLMERE_FIELD(bool, showChannelCredentialPanel, setShowChannelCredentialPanel, nullptr) = false;
QUILLMERE_FIELD(QString, channelCredentialID, setChannelCredentialID, nullptr);
QUILLMERE_FIELD(QString, channelCredentialLabel, setChannelCredentialLabel, nullptr);
QUILLMERE_FIELD(QString, channelCredentialIcon, setChannelCredentialIcon, nullptr)
    = QStringLiteral("bubble.left.and.bubble.right");
// Starts as the literal account name "default", not as an empty string, unlike the display name
// below.
QUILLMERE_FIELD(QString, channelCredentialAccount, setChannelCredentialAccount, nullptr) = QStringLiteral("default");
QUILLMERE_FIELD(QString, channelCredentialDisplayName, setChannelCredentialDisplayName, nullptr);
// The setter takes the whole map: to change one entry, copy the map, edit the copy and assign it
// back, or the other entries are lost.
QUILLMERE_FIELD(TextMap, channelCredentialValues, setChannelCredentialValues, nullptr);
QUILLMERE_FIELD(QString, channelCredentialStatus, setChannelCredentialStatus, nullptr);
QUILLMERE_FIELD(bool, channelCredentialIsRunning, setChannelCredentialIsRunning, nullptr) = false;
// Text where the neighbouring fields use a bool, so it can say which action is running; it starts
// empty.
QUILLMERE_FIELD(QString, channelActionInProgress, setChannelActionInProgress, nullptr);
