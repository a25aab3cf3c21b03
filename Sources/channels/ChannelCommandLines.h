#pragma once

#include <QtCore/QString>

// The `openclaw` command lines of the channel features. Every value is one shell word; standard
// errors are joined to the output.
namespace ChannelCommandLines {

QString quoted(const QString &value);

QString listChannels();
QString channelsStatus();
// Tries the bare plugin id, then the scoped one; always succeeds and prints nothing.
QString enablePluginQuietly(const QString &channelID);
QString enablePlugin(const QString &plugin);
QString gatewayRestart();
// Ends in " || true" unless `exitCodeCounts`.
QString probeChannel(const QString &channelID, int timeoutMilliseconds, bool exitCodeCounts = false);
QString login(const QString &channelID);
QString sendMessage(const QString &channelID, const QString &target, const QString &message);
QString approveTelegramPairing(const QString &code);
QString addTelegramAccount(const QString &tokenFile);

// The seconds of the alarm wrapper of the add and the login.
constexpr int addAlarmSeconds = 180;
constexpr int loginAlarmSeconds = 300;
QString alarmed(int seconds);

} // namespace ChannelCommandLines
