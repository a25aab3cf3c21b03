/*
 * Builds, as plain strings, the shell command lines for the tool; nothing runs here. Free-form
 * values such as messages and ids go through quoted(), and the endings decide what a caller
 * learns: `2>&1` folds errors into the output, and `|| true` makes the exit status 0, leaving only
 * the text to judge by.
 */
#include "channels/ChannelCommandLines.h"

#include "platform/ShellQuote.h"

namespace ChannelCommandLines {

QString quoted(const QString &value)
{
    return platform::shellQuote(value, platform::QuoteStyle::DoubleQuoted);
}

QString listChannels()
{
    return QStringLiteral("openclaw --no-color channels list --all --json 2>&1");
}

QString channelsStatus()
{
    return QStringLiteral("openclaw --no-color channels status --json --probe --timeout 5000 2>&1");
}

// For "slack" this tries "slack" and, only if that fails, "@openclaw/slack". The scope is
// prepended before quoting, so both parts stay one shell word.
QString enablePluginQuietly(const QString &channelID)
{
    return QStringLiteral("openclaw --no-color plugins enable ") + quoted(channelID)
           + QStringLiteral(" >/dev/null 2>&1 || openclaw --no-color plugins enable ")
           + quoted(QStringLiteral("@openclaw/") + channelID) + QStringLiteral(" >/dev/null 2>&1 || true");
}

QString enablePlugin(const QString &plugin)
{
    return QStringLiteral("openclaw --no-color plugins enable ") + plugin + QStringLiteral(" 2>&1");
}

QString gatewayRestart()
{
    return QStringLiteral("openclaw --no-color gateway restart 2>&1");
}

QString probeChannel(const QString &channelID, int timeoutMilliseconds, bool exitCodeCounts)
{
    return QStringLiteral("openclaw --no-color channels status --channel ") + quoted(channelID)
           + QStringLiteral(" --probe --timeout ") + QString::number(timeoutMilliseconds)
           + (exitCodeCounts ? QStringLiteral(" 2>&1") : QStringLiteral(" 2>&1 || true"));
}

// A prefix: the trailing space lets the command follow as perl's arguments. The alarm survives
// `exec`, so the command itself is ended after that many seconds.
QString alarmed(int seconds)
{
    return QStringLiteral("perl -e 'alarm ") + QString::number(seconds) + QStringLiteral("; exec @ARGV' ");
}

// The shell, not perl, handles `|| true`, so a login ended by the alarm also exits 0.
QString login(const QString &channelID)
{
    return alarmed(loginAlarmSeconds) + QStringLiteral("openclaw --no-color channels login --channel ") + quoted(channelID)
           + QStringLiteral(" 2>&1 || true");
}

QString sendMessage(const QString &channelID, const QString &target, const QString &message)
{
    // An empty target drops the option altogether instead of passing an empty word.
    const QString targetPart = target.isEmpty() ? QString() : QStringLiteral(" --target ") + quoted(target);
    return QStringLiteral("openclaw --no-color message send --channel ") + quoted(channelID) + targetPart
           + QStringLiteral(" --message ") + quoted(message) + QStringLiteral(" 2>&1");
}

QString approveTelegramPairing(const QString &code)
{
    return QStringLiteral("openclaw --no-color pairing approve --channel telegram ") + quoted(code)
           + QStringLiteral(" --notify 2>&1");
}

QString addTelegramAccount(const QString &tokenFile)
{
    return QStringLiteral("openclaw --no-color channels add --channel telegram --account default --token-file ")
           + quoted(tokenFile) + QStringLiteral(" --name Telegram 2>&1");
}

} // namespace ChannelCommandLines
