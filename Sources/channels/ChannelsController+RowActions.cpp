/*
 * Restarts the gateway and probes a channel, or sends a test message through it, as one background
 * job at a time. Each action claims the shared `channelActionInProgress` slot, then gives
 * OpenClawAction::start a worker function and a completion. The worker uses only captured values
 * and static helpers, not the controller's state. The completion frees the slot, writes the
 * outcome to the status and the setup log, and asks for a fresh inventory.
 */
#include "channels/ChannelsController.h"

#include "channels/ChannelCommandLines.h"
#include "channels/ChannelCredentialProfile.h"
#include "channels/TelegramDefaultAccount.h"
#include "engine/GatewayStatusService.h"
#include "platform/GatewayServiceManager.h"
#include "core/OpenClawAction.h"

// The row actions of a channel: repair (restart and probe) and the outbound test message. One runs
// at a time over every channel; `channelActionInProgress` names it.

namespace {

// Carries one test from the worker to the completion, which must look at `needsTarget` before it
// reads anything else.
struct TestMessageResult
{
    std::optional<CronDeliveryDestination> destination;
    // When true the worker returned early, so `send` and `probe` hold no command's result.
    bool needsTarget = false;
    ShellResult send;
    // Output only: the probe adds detail to the log but does not decide whether the test passed.
    QString probe;
};

} // namespace

ShellResult ChannelsController::restartGatewayForChannels(const InstallerEngine &engine, int limitSeconds)
{
    if (platform::GatewayServiceManager::current() == platform::GatewayServiceManagerKind::Supervised)
        return engine.gatewayCLI(QStringLiteral("gateway restart 2>&1"), limitSeconds);
    // Must stay a named local: it then lives until the restart command has returned, while an
    // unnamed temporary would be destroyed before the command began.
    const GatewayStatusService::Change change(true, GatewayStatusService::Intent::Start);
    return OpenClawAction::run(ChannelCommandLines::gatewayRestart(), limitSeconds);
}

// The slot is shared by all channels and both kinds, so a running repair of one channel also
// blocks a test of another. Kind "repair:" with id " telegram " stores "repair:telegram" and
// returns "telegram". A caller that gets an id back owns the slot and must clear it in its
// completion; one that gets an empty string must stop without touching it.
QString ChannelsController::startChannelRowAction(const QString &kind, const ChannelInfo &channel, const QString &startLine)
{
    const QString channelID = channel.id.trimmed();
    if (channelID.isEmpty() || !m_channelActionInProgress.isEmpty())
        return {};
    setChannelActionInProgress(kind + channelID);
    setChannelsStatus(startLine);
    appendChannelLog(startLine);
    return channelID;
}

void ChannelsController::repairChannelConnection(const ChannelInfo &channel)
{
    const QString channelID =
        startChannelRowAction(QStringLiteral("repair:"), channel, QStringLiteral("Repairing ") + channel.label + QStringLiteral("..."));
    if (channelID.isEmpty())
        return;
    OpenClawAction::start(
        this,
        [channelID](InstallerEngine &engine) {
            if (channelID == QLatin1String("telegram"))
                TelegramDefaultAccount::ensureTelegramDefaultAccountToken();
            const int limit = OpenClawAction::limits().listing;
            // Only the text of both commands is kept, and the probe runs whatever the restart
            // returned. "Repair finished" therefore means the steps ended; the details tell how
            // they went.
            const QString restart = restartGatewayForChannels(engine, limit).output;
            const QString probe = OpenClawAction::run(ChannelCommandLines::probeChannel(channelID, 8000), limit).output;
            return OpenClawAction::shown(ChannelMessages::joinedLines({restart, probe}));
        },
        [this, label = channel.label](const QString &details) {
            setChannelActionInProgress(QString());
            setChannelsStatus(label + QStringLiteral(" repair finished"));
            setChannelSetupLogs(m_channelSetupLogs + QLatin1Char('\n') + label + QStringLiteral(" repair finished."));
            if (!details.isEmpty())
                setChannelSetupLogs(m_channelSetupLogs + QLatin1Char('\n') + details);
            // This call replaces the status text at once unless an inventory is already running,
            // so the log lines written above are the lasting record.
            refreshChannels();
        });
}

void ChannelsController::sendChannelTestMessage(const ChannelInfo &channel, const QString &target)
{
    const QString channelID = startChannelRowAction(QStringLiteral("test:"), channel,
                                                    QStringLiteral("Sending test to ") + channel.label + QStringLiteral("..."));
    if (channelID.isEmpty())
        return;
    const QString message = QStringLiteral("Quillmere channel test: ") + channel.label
                            + QStringLiteral(" is able to send outbound messages.");
    OpenClawAction::start(
        this,
        [channelID, message, typed = target.trimmed()](InstallerEngine &) {
            TestMessageResult result;
            // A typed target wins: it fills `destination`, and the loop below stops on its first
            // pass. With nothing typed, the first known chat of this channel is taken, so a
            // Telegram test over a Discord chat, Telegram chat B and Telegram chat C goes to B.
            if (!typed.isEmpty())
                result.destination = CronDeliveryDestination{{}, channelID, typed, typed, std::nullopt};
            for (const CronDeliveryDestination &known : TelegramDestinations::knownCronDeliveryDestinations()) {
                if (result.destination)
                    break;
                if (known.channel == channelID)
                    result.destination = known;
            }
            // The tool refuses a send without `--target` ("Missing required option"), whatever the
            // channel: nothing is sent that could only fail.
            if (!result.destination) {
                result.needsTarget = true;
                return result;
            }
            const int limit = OpenClawAction::limits().listing;
            result.send = OpenClawAction::run(
                ChannelCommandLines::sendMessage(channelID, result.destination ? result.destination->destination : QString(),
                                                 message),
                limit);
            // Runs after a failed send too, so the log can show the channel's state beside the
            // error.
            result.probe = OpenClawAction::run(ChannelCommandLines::probeChannel(channelID, 5000), limit).output;
            return result;
        },
        [this, channelID, label = channel.label](const TestMessageResult &result) {
            setChannelActionInProgress(QString());
            if (result.needsTarget) {
                setChannelsStatus(label + QStringLiteral(" test needs a target"));
                setChannelSetupLogs(
                    m_channelSetupLogs
                    + (channelID == QLatin1String("telegram")
                           ? QStringLiteral("\nTelegram outbound test needs a known chat target. Send a message to "
                                            "the bot first, approve pairing if needed, refresh Channels, then retry.")
                           : QStringLiteral("\n") + label
                                 + QStringLiteral(" outbound test needs a target: OpenClaw sends only to a named "
                                                  "recipient. Type one beside Send test message (a channel, chat or "
                                                  "user id as ")
                                 + label + QStringLiteral(" names it), then retry.")));
                refreshChannels();
                return;
            }
            QString line;
            // The exit code of the send alone separates "sent" from "failed".
            if (result.send.exitCode == 0) {
                setChannelsStatus(label + QStringLiteral(" test sent"));
                line = label + QStringLiteral(" outbound test sent")
                       + (result.destination ? QStringLiteral(" to ") + result.destination->displayLabel() : QString())
                       + QLatin1Char('.');
            } else {
                setChannelsStatus(label + QStringLiteral(" test failed"));
                line = label + QStringLiteral(" outbound test failed.");
            }
            setChannelSetupLogs(m_channelSetupLogs + QLatin1Char('\n') + line);
            // Send output comes first, then the probe's; an output that is blank after trimming
            // adds no line.
            for (const QString &output : {result.send.output.trimmed(), result.probe.trimmed()}) {
                if (!output.isEmpty())
                    setChannelSetupLogs(m_channelSetupLogs + QLatin1Char('\n') + OpenClawAction::shown(output));
            }
            refreshChannels();
        });
}
