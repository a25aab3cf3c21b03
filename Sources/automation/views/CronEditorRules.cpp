/*
 * Computes what the schedule editors display from plain values passed in, with no stored state.
 * The option functions pair a shown text with the value to write, and optionIndex and
 * optionValueAt translate between such a value and a picker's index. The pill functions do the
 * same for grids and also mark the current choice. The toVariant overloads turn the lists into
 * maps, whose key names are what a view has to read.
 */
#include "automation/views/CronEditorRules.h"

#include "automation/CronSchedule.h"
#include "platform/HostSystem.h"

namespace CronEditorRules {

QVariantList toVariant(const QList<Option> &options)
{
    QVariantList list;
    for (const Option &option : options)
        list << QVariantMap{{QStringLiteral("text"), option.text}, {QStringLiteral("value"), option.value}};
    return list;
}

// With duplicate values the first option is the one found. The -1 for an unknown value is outside
// the range optionValueAt accepts, so passing it back there chooses nothing.
int optionIndex(const QList<Option> &options, const QString &value)
{
    const auto found = std::find_if(options.cbegin(), options.cend(), [&value](const Option &option) { return option.value == value; });
    return found == options.cend() ? -1 : int(found - options.cbegin());
}

std::optional<QString> optionValueAt(const QStringList &values, int index)
{
    if (index < 0 || index >= values.size())
        return std::nullopt;
    return values.at(index);
}

std::optional<QString> optionValueAt(const QList<Option> &options, int index)
{
    if (index < 0 || index >= options.size())
        return std::nullopt;
    return options.at(index).value;
}

QList<Option> agentOptions(const QList<AgentInfo> &agents)
{
    // The list is never empty: without agents the picker still has one entry, and choosing it
    // writes "main".
    if (agents.isEmpty())
        return {{QStringLiteral("Main assistant"), QStringLiteral("main")}};
    QList<Option> options;
    for (const AgentInfo &agent : agents)
        options.append({agent.displayName() + (agent.isDefault ? QStringLiteral(" \u00B7 main") : QString()), agent.id});
    return options;
}

QString channelState(const ChannelInfo &channel)
{
    // Connected outranks running, so a channel that is both reads "Connected".
    if (channel.connected)
        return QStringLiteral("Connected");
    return channel.running ? QStringLiteral("Active") : QStringLiteral("Configured");
}

QList<Option> channelOptions(const QList<ChannelInfo> &activeChannels)
{
    // This entry is a placeholder, and choosing it writes an empty channel id.
    if (activeChannels.isEmpty())
        return {{QStringLiteral("No configured channel"), QString()}};
    QList<Option> options;
    for (const ChannelInfo &channel : activeChannels)
        options.append({channel.label + QStringLiteral(" \u00B7 ") + channelState(channel), channel.id});
    return options;
}

QList<Option> zoneOptions(const QStringList &zones, const QDateTime &at)
{
    QList<Option> options;
    // The offset belongs to the given date, not to today: Europe/Zurich reads +01:00 for a January
    // date and +02:00 for a July one.
    for (const QString &zone : zones)
        options.append({CronSchedule::timeZoneDisplayLabel(zone, at), zone});
    return options;
}

QString runOnceCaption(const QString &value, const QString &zoneID, const QDateTime &at)
{
    // Both texts go into one arg call, which fills the markers in a single pass; with chained
    // calls a "%2" inside the value would be replaced as well.
    return QStringLiteral("Runs once at %1 in %2").arg(value, CronSchedule::timeZoneDisplayLabel(zoneID, at));
}

QString scheduleHelp(const QString &kind)
{
    if (kind == QLatin1String("cron"))
        return QStringLiteral("Cron format: minute hour day month weekday. Example: 0 9 * * * means every day at 09:00.");
    if (kind == QLatin1String("at"))
        return QStringLiteral("Use 15m, 1h, 2d, or an ISO timestamp for one-shot jobs.");
    return QStringLiteral("Use simple intervals like 30m, 2h, or 1d.");
}

QString schedulePrompt(const QString &kind)
{
    // The "at" kind shares the interval placeholder, although scheduleHelp has a text of its own
    // for it.
    return kind == QLatin1String("cron") ? QStringLiteral("0 9 * * *") : QStringLiteral("30m, 2h, 1d");
}

QStringList scheduleKinds()
{
    // The order is the contract: scheduleKindIndex returns positions in this list, so moving an
    // entry changes which segment stands for which kind.
    return {QStringLiteral("every"), QStringLiteral("cron"), QStringLiteral("at")};
}

int scheduleKindIndex(const QString &kind)
{
    return int(scheduleKinds().indexOf(kind));
}

QStringList deliveryModes()
{
    // As with the schedule kinds, deliveryModeIndex depends on this order.
    return {QStringLiteral("last"), QStringLiteral("channel"), QStringLiteral("none")};
}

int deliveryModeIndex(const QString &mode)
{
    return int(deliveryModes().indexOf(mode));
}

SheetTexts sheetTexts(const QString &editingJobID, bool isRunning)
{
    const QString withoutTerminal = QStringLiteral(" without opening ") + platform::terminalWindowName() + QLatin1Char('.');
    // An id of blanks only is not empty and therefore gives the editing texts.
    if (editingJobID.isEmpty())
        return {QStringLiteral("New Cron Job"), QStringLiteral("Create a scheduled OpenClaw task") + withoutTerminal,
                isRunning ? QStringLiteral("Creating...") : QStringLiteral("Create Job")};
    return {QStringLiteral("Edit Cron Job"),
            QStringLiteral("Update the schedule, agent, message, or delivery") + withoutTerminal,
            isRunning ? QStringLiteral("Saving...") : QStringLiteral("Save Job")};
}

QVariantList toVariant(const QList<Pill> &pills)
{
    QVariantList list;
    for (const Pill &pill : pills)
        list << QVariantMap{{QStringLiteral("title"), pill.title},
                            {QStringLiteral("selected"), pill.selected},
                            {QStringLiteral("kind"), pill.kind},
                            {QStringLiteral("value"), pill.value}};
    return list;
}

QList<Pill> presetPills(const QString &kind, const QString &value)
{
    QList<Pill> pills;
    for (const CronSchedule::Preset &preset : CronSchedule::schedulePresets(kind))
        pills.append({preset.label, preset.kind == kind && preset.value == value, preset.kind, preset.value});
    return pills;
}

QList<Pill> destinationPills(const QList<CronDeliveryDestination> &destinations, const QString &deliveryTo)
{
    QList<Pill> pills;
    for (const CronDeliveryDestination &destination : destinations)
        pills.append({destination.displayLabel(), deliveryTo == destination.destination, destination.channel,
                      destination.destination});
    return pills;
}

SelectedAgent selectedAgent(const QString &agentID, const QList<AgentInfo> &agents, bool agentsIsLoading)
{
    const auto agent = std::find_if(agents.cbegin(), agents.cend(), [&](const AgentInfo &a) { return a.id == agentID; });
    // Loading is reported only when no agent matches; once one is found the flag stays false, even
    // while the list is being loaded again.
    if (agent == agents.cend())
        return {false, {}, {}, agentsIsLoading};
    const QString runtime = agent->runtimeLabel();
    SelectedAgent selected{true,
                           {{QStringLiteral("Agent: ") + agent->displayName(), QStringLiteral("person.crop.circle"), QStringLiteral("muted")},
                            {runtime,
                             runtime == QLatin1String("Local LLM") ? QStringLiteral("desktopcomputer") : QStringLiteral("cloud.fill"),
                             agent->runtimeTint()}},
                           agent->model.value_or(QString()),
                           false};
    return selected;
}

} // namespace CronEditorRules
