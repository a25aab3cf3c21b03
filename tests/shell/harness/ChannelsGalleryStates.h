#pragma once

#include "channels/ChannelInfo.h"

#include <QtCore/QObject>

class InstallerViewModel;

namespace viewtest {

// Fills the state object with the channels that the Channels gallery pages and view checks show;
// nothing runs. Registered for the pages as the singleton ChannelsStates of Quillmere.ViewTest.
class ChannelsGalleryStates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static void registerForPages();

    // A record of these flags: "i" installed, "f" configured, "r" running, "c" connected.
    static ChannelInfo channelWithFlags(const char *id, const char *label, const char *symbol, const char *flags);

    // A connected Telegram with two accounts, probe OK and a last activity; a running Discord whose
    // probe failed with an error; a configured Slack; an installed WhatsApp; an absent IRC.
    static QList<ChannelInfo> channelsAfterARun();
    Q_INVOKABLE void showChannelsAfterARun(InstallerViewModel *state);
    // The seeded kinds before any inventory, no action and both panels closed: the pages share one
    // state object.
    Q_INVOKABLE void showSeededChannels(InstallerViewModel *state);
    // The credential panel of the seeded kind `id`, opened as its card's Connect opens it, in one
    // of three phases: "empty" (just opened), "saving" (values typed, the save running) or
    // "failed" (the save answered with OpenClaw's error).
    Q_INVOKABLE void showCredentialPanel(InstallerViewModel *state, const QString &id, const QString &phase);
    // Telegram's panel as its card's Connect opens it before a token is saved: "idle", or
    // "running" with a token typed and its save running.
    Q_INVOKABLE void showTelegramPanel(InstallerViewModel *state, const QString &phase);
};

} // namespace viewtest
