#include "shell/harness/ChannelsGalleryStates.h"

#include "channels/ChannelCredentialProfile.h"
#include "shell/InstallerViewModel.h"

#include <QtQml/qqml.h>

namespace viewtest {

ChannelInfo ChannelsGalleryStates::channelWithFlags(const char *id, const char *label, const char *symbol, const char *flags)
{
    ChannelInfo channel;
    channel.id = QString::fromLatin1(id);
    channel.label = QString::fromLatin1(label);
    channel.detailLabel = QStringLiteral("Bot API");
    channel.systemImage = QString::fromLatin1(symbol);
    const QString set = QString::fromLatin1(flags);
    channel.installed = set.contains(QLatin1Char('i'));
    channel.configured = set.contains(QLatin1Char('f'));
    channel.running = set.contains(QLatin1Char('r'));
    channel.connected = set.contains(QLatin1Char('c'));
    return channel;
}

void ChannelsGalleryStates::registerForPages()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<ChannelsGalleryStates>("Quillmere.ViewTest", 1, 0, "ChannelsStates",
                                                        [](QQmlEngine *, QJSEngine *) -> QObject * { return new ChannelsGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

QList<ChannelInfo> ChannelsGalleryStates::channelsAfterARun()
{
    ChannelInfo telegram = channelWithFlags("telegram", "Telegram", "paperplane.fill", "ifrc");
    telegram.accounts = {QStringLiteral("default"), QStringLiteral("family")};
    telegram.probeOK = true;
    telegram.lastActivity = QStringLiteral("2 min ago");
    ChannelInfo discord = channelWithFlags("discord", "Discord", "gamecontroller.fill", "ifr");
    discord.accounts = {QStringLiteral("default")};
    discord.probeOK = false;
    discord.lastError = QStringLiteral("401 Unauthorized: bot token rejected");
    ChannelInfo slack = channelWithFlags("slack", "Slack", "number", "if");
    slack.accounts = {QStringLiteral("work")};
    return {telegram, discord, slack, channelWithFlags("whatsapp", "WhatsApp", "message.fill", "i"),
            channelWithFlags("irc", "IRC", "terminal", "")};
}

void ChannelsGalleryStates::showChannelsAfterARun(InstallerViewModel *state)
{
    ChannelsController &channels = *state->channels();
    channels.setChannels(channelsAfterARun());
    channels.setChannelsIsLoading(false);
    channels.setChannelsStatus(QStringLiteral("2 active · 3 configured · 5 available"));
    channels.setChannelSetupLogs(QStringLiteral("Running channel inventory...\nChannel inventory refreshed."));
}

void ChannelsGalleryStates::showSeededChannels(InstallerViewModel *state)
{
    ChannelsController &channels = *state->channels();
    channels.setChannels(ChannelInfo::seededChannels());
    channels.setChannelsIsLoading(false);
    channels.setChannelsStatus(QStringLiteral("Not loaded"));
    channels.setChannelSetupLogs(QString());
    channels.setChannelActionInProgress(QString());
    channels.setShowTelegramSetupPanel(false);
    channels.setShowChannelCredentialPanel(false);
    channels.setChannelCredentialIsRunning(false);
    channels.setTelegramSetupIsRunning(false);
}

void ChannelsGalleryStates::showCredentialPanel(InstallerViewModel *state, const QString &id, const QString &phase)
{
    ChannelsController &channels = *state->channels();
    showSeededChannels(state);
    ChannelInfo channel;
    for (const ChannelInfo &seeded : ChannelInfo::seededChannels()) {
        if (seeded.id == id)
            channel = seeded;
    }
    channels.beginChannelCredentialSetup(channel);
    if (phase == QLatin1String("empty"))
        return;
    ChannelsController::TextMap values;
    for (const ChannelCredentialField &field : ChannelCredentialProfile::forChannel(channel.id, channel.label).fields)
        values.insert(field.id, field.secure ? QStringLiteral("xoxb-1234-secret") : QStringLiteral("auto"));
    channels.setChannelCredentialValues(values);
    channels.setChannelCredentialAccount(QStringLiteral("work"));
    if (phase == QLatin1String("saving")) {
        channels.setChannelCredentialIsRunning(true);
        channels.setChannelCredentialStatus(QStringLiteral("Saving ") + channel.label + QStringLiteral("..."));
        return;
    }
    channels.setChannelCredentialStatus(ChannelMessages::channelCredentialErrorMessage(
        channel.label, QStringLiteral("Error: the gateway refused the credentials (invalid_auth).")));
}

void ChannelsGalleryStates::showTelegramPanel(InstallerViewModel *state, const QString &phase)
{
    ChannelsController &channels = *state->channels();
    showSeededChannels(state);
    channels.beginTelegramSetup(std::nullopt);
    if (phase != QLatin1String("running"))
        return;
    channels.setTelegramSetupToken(QStringLiteral("123456789:AAHmadeUpTokenForTheGallery"));
    channels.setTelegramSetupIsRunning(true);
    channels.setTelegramSetupStatus(QStringLiteral("Saving Telegram token..."));
}

} // namespace viewtest
