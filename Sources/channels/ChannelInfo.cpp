/*
 * Turns each entry of the default catalogue into a channel record marked installed, leaving
 * accounts, run state and the optional fields at their defaults.
 */
#include "channels/ChannelInfo.h"

#include "channels/ChannelCatalog.h"

QList<ChannelInfo> ChannelInfo::seededChannels()
{
    QList<ChannelInfo> channels;
    for (const ChannelCatalogEntry &entry : ChannelCatalog::defaultChannelCatalog()) {
        ChannelInfo channel;
        channel.id = entry.id;
        channel.label = entry.label;
        channel.detailLabel = entry.detailLabel;
        channel.systemImage = entry.systemImage;
        channel.origin = entry.origin;
        channel.installed = true;
        channels.append(channel);
    }
    return channels;
}
