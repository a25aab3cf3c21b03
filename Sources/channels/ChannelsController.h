#pragma once

#include "channels/ChannelInfo.h"
#include "channels/TelegramDestinations.h"
#include "core/ApplicationCore.h"
#include "core/PublishedField.h"
#include "engine/InstallerEngine.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

// The Channels screen's state and actions: the messaging channels OpenClaw knows, their inventory,
// the credential panel, Telegram's own setup and the row actions. `channels` starts as the built-in
// catalogue. Channels load when a screen, an action or an editor needs them, never at start-up.
class ChannelsController : public QObject
{
    Q_OBJECT

public:
    using TextMap = QMap<QString, QString>;

    // The core's runtime status is read again once an inventory has landed.
    explicit ChannelsController(ApplicationCore &core, QObject *parent = nullptr);

    QUILLMERE_FIELD(QList<ChannelInfo>, channels, setChannels, nullptr);
    QUILLMERE_FIELD(QString, channelsStatus, setChannelsStatus, nullptr) = QStringLiteral("Not loaded");
    QUILLMERE_FIELD(bool, channelsIsLoading, setChannelsIsLoading, nullptr) = false;
    QUILLMERE_FIELD(QString, channelSetupLogs, setChannelSetupLogs, nullptr);
    QUILLMERE_FIELD(bool, showTelegramSetupPanel, setShowTelegramSetupPanel, nullptr) = false;
    QUILLMERE_FIELD(QString, telegramSetupToken, setTelegramSetupToken, nullptr);
    QUILLMERE_FIELD(QString, telegramSetupPairingCode, setTelegramSetupPairingCode, nullptr);
    QUILLMERE_FIELD(QString, telegramSetupStatus, setTelegramSetupStatus, nullptr);
    QUILLMERE_FIELD(bool, telegramSetupIsRunning, setTelegramSetupIsRunning, nullptr) = false;
    QUILLMERE_FIELD(bool, showChannelCredentialPanel, setShowChannelCredentialPanel, nullptr) = false;
    QUILLMERE_FIELD(QString, channelCredentialID, setChannelCredentialID, nullptr);
    QUILLMERE_FIELD(QString, channelCredentialLabel, setChannelCredentialLabel, nullptr);
    QUILLMERE_FIELD(QString, channelCredentialIcon, setChannelCredentialIcon, nullptr)
        = QStringLiteral("bubble.left.and.bubble.right");
    QUILLMERE_FIELD(QString, channelCredentialAccount, setChannelCredentialAccount, nullptr) = QStringLiteral("default");
    QUILLMERE_FIELD(QString, channelCredentialDisplayName, setChannelCredentialDisplayName, nullptr);
    QUILLMERE_FIELD(TextMap, channelCredentialValues, setChannelCredentialValues, nullptr);
    QUILLMERE_FIELD(QString, channelCredentialStatus, setChannelCredentialStatus, nullptr);
    QUILLMERE_FIELD(bool, channelCredentialIsRunning, setChannelCredentialIsRunning, nullptr) = false;
    QUILLMERE_FIELD(QString, channelActionInProgress, setChannelActionInProgress, nullptr);
    // The chats scheduled jobs can deliver to, replaced by every channel inventory.
    QUILLMERE_FIELD(QList<CronDeliveryDestination>, cronDeliveryDestinations, setCronDeliveryDestinations, nullptr);

public:
    // Lists and probes OpenClaw's channels and publishes them with the known destinations; nothing
    // while an inventory runs.
    Q_INVOKABLE void refreshChannels();

    // The credential panel of every channel kind but Telegram.
    void beginChannelCredentialSetup(const ChannelInfo &channel);
    Q_INVOKABLE void cancelChannelCredentialSetup();
    Q_INVOKABLE void saveChannelCredentialSetup();
    Q_INVOKABLE void checkChannelCredentialStatus();

    // One row action at a time over every channel.
    void repairChannelConnection(const ChannelInfo &channel);
    // The test goes to `target` when one is typed, else to the channel's first known chat; OpenClaw
    // sends to no channel without a recipient, so with neither the test says a target is needed.
    void sendChannelTestMessage(const ChannelInfo &channel, const QString &target = QString());

    // Telegram's own two steps: the bot token, then the pairing code.
    void beginTelegramSetup(const std::optional<ChannelInfo> &channel);
    Q_INVOKABLE void cancelTelegramSetup();
    Q_INVOKABLE void saveTelegramBotToken();
    Q_INVOKABLE void approveTelegramPairing();
    Q_INVOKABLE void restartTelegramAndRefresh();
    // With a service manager the tool restarts its own service; without one the application
    // supervises the gateway, and the restart goes through it. Blocks; worker only.
    static ShellResult restartGatewayForChannels(const InstallerEngine &engine, int limitSeconds);

private:
    void appendChannelLog(const QString &line);
    // Marks a row action of this kind ("repair:", "test:") for the channel's trimmed id and shows
    // its start; the id, or nothing when the id is blank or another row action runs.
    QString startChannelRowAction(const QString &kind, const ChannelInfo &channel, const QString &startLine);

    ApplicationCore &m_core;
};
