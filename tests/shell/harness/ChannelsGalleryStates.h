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

    // A connected Telegram with two accounts, probe OK and a last activity; a running Discord whose
    // probe failed with an error; a configured Slack; an installed WhatsApp; an absent IRC.
    static QList<ChannelInfo> channelsAfterARun();
    Q_INVOKABLE void showChannelsAfterARun(InstallerViewModel *state);
};

} // namespace viewtest
