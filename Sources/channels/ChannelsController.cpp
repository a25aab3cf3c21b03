/*
 * Builds the channel list from several sources and publishes it in one step. A worker runs the
 * list and status commands and gathers the configuration snapshots and known destinations into a
 * ChannelSources. The completion merges them, replaces the published list and then has the core
 * refresh its runtime snapshot. Setup and row actions call the refresh when they finish.
 */
#include "channels/ChannelsController.h"

#include "channels/ChannelCommandLines.h"
#include "channels/ChannelInventory.h"
#include "channels/TelegramDefaultAccount.h"
#include "core/OpenClawAction.h"

#include <utility>

// The channel inventory. Channels load when a screen, an action or an editor needs them, never at
// start-up.

namespace {

// What the worker collects; the merge itself runs on the main thread.
struct ChannelSources
{
    ShellResult list;
    ShellResult status;
    ChannelConfigSnapshots snapshots;
    QList<CronDeliveryDestination> destinations;
};

} // namespace

ChannelsController::ChannelsController(ApplicationCore &core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
    setChannels(ChannelInfo::seededChannels());
}

void ChannelsController::appendChannelLog(const QString &line)
{
    setChannelSetupLogs(OpenClawAction::appendedLine(m_channelSetupLogs, line));
}

void ChannelsController::refreshChannels()
{
    // A call during a running inventory is dropped, not queued. The flag is set before the worker
    // starts and cleared first in the completion.
    if (m_channelsIsLoading)
        return;
    setChannelsIsLoading(true);
    setChannelsStatus(QStringLiteral("Checking channels..."));
    appendChannelLog(QStringLiteral("Running channel inventory..."));
    OpenClawAction::start(
        this,
        [](InstallerEngine &) {
            // Comes before both commands and the snapshots, so they all read what this step leaves
            // behind.
            TelegramDefaultAccount::ensureTelegramDefaultAccountToken();
            ChannelSources sources;
            const int limit = OpenClawAction::limits().listing;
            sources.list = OpenClawAction::run(ChannelCommandLines::listChannels(), limit);
            sources.status = OpenClawAction::run(ChannelCommandLines::channelsStatus(), limit);
            sources.snapshots = ChannelInventory::configuredChannelSnapshots();
            sources.destinations = TelegramDestinations::knownCronDeliveryDestinations();
            return sources;
        },
        [this](const ChannelSources &sources) {
            setChannelsIsLoading(false);
            setCronDeliveryDestinations(sources.destinations);
            // Each output travels with its exit code, so a failed command is judged by
            // `reportedObject` instead of ending the inventory here.
            const QList<ChannelInfo> merged = ChannelInventory::mergedChannels(
                ChannelInventory::reportedObject(sources.list.exitCode, sources.list.output),
                ChannelInventory::reportedObject(sources.status.exitCode, sources.status.output), sources.snapshots);
            setChannels(merged);
            setChannelsStatus(ChannelInventory::inventoryStatus(merged));
            appendChannelLog(QStringLiteral("Channel inventory refreshed."));
            m_core.refreshRuntimeSnapshot();
        });
}
