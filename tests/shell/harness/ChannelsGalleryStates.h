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
};

} // namespace viewtest
