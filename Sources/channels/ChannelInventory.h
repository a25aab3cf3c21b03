#pragma once

#include "channels/ChannelInfo.h"
#include "platform/Environment.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMap>

#include <optional>

// What openclaw.json says of one channel: it exists only for a channel that is configured there.
struct ChannelConfigSnapshot
{
    bool configured = true;
    QStringList accounts; // sorted; ["default"] for a channel configured at its top level only
    std::optional<QString> tokenSource; // "tokenFile", "config" or none
    friend bool operator==(const ChannelConfigSnapshot &, const ChannelConfigSnapshot &) = default;
};

using ChannelConfigSnapshots = QMap<QString, ChannelConfigSnapshot>;

// The channel inventory: OpenClaw's channel list and status, openclaw.json and the catalogue merged
// into one sorted list. Everything here is pure but the reading of the configuration file.
namespace ChannelInventory {

// The largest openclaw.json read.
constexpr qint64 configurationReadLimit = 16 * 1024 * 1024;

// The `channels` section of a parsed configuration.
ChannelConfigSnapshots configuredChannelSnapshots(const QJsonObject &root);
// The same of the file (the selected profile's openclaw.json without a path); empty when it cannot
// be located, read or parsed. Any thread.
ChannelConfigSnapshots configuredChannelSnapshots(const std::optional<QString> &configPath = std::nullopt);
ChannelConfigSnapshots configuredChannelSnapshots(const std::optional<QString> &configPath, const QString &home,
                                                  const platform::Environment &environment);

// A command's answer as a document: its first JSON value when it exited 0 and that value is an
// object; empty otherwise.
QJsonObject reportedObject(int exitCode, const QString &output);

// Every catalogue kind and every other channel with evidence of configuration, merged and sorted.
QList<ChannelInfo> mergedChannels(const QJsonObject &listDocument, const QJsonObject &statusDocument,
                                  const ChannelConfigSnapshots &snapshots);
// Active first, then configured, catalogue rank, installed, label.
void sortChannels(QList<ChannelInfo> &channels);
// "1 active · 2 configured · 22 available"
QString inventoryStatus(const QList<ChannelInfo> &channels);

// The display name of a channel id without a label: six known names, else the id in words.
QString fallbackChannelName(const QString &id);

} // namespace ChannelInventory
