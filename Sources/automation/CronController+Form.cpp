/*
 * Fills the job form from defaults, from what it last held or from a listed job, and turns its
 * delivery fields into a summary and command options. Each way of filling it first raises the form
 * generation, by which the answer to an earlier save learns that the form has moved on. Default
 * agent and channel come from the lists the neighbouring controllers hold at that moment. The form
 * is shown before missing lists are asked for, so opening it does not depend on their answer.
 */
#include "automation/CronController.h"

#include "agents/AgentsController.h"
#include "automation/CronSchedule.h"
#include "channels/ChannelsController.h"

#include "automation/CronCommandLines.h"
#include "channels/ChannelInventory.h"

// The scheduled-job form: opening it for a new or a listed job, the one-shot time that follows the
// kind, date and zone, and the delivery choice with its summary and command options.

namespace {

QString cronFormSystemZone()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

// The agent OpenClaw marks as default, else "main".
QString cronFormDefaultAgent(const QList<AgentInfo> &agents)
{
    for (const AgentInfo &agent : agents) {
        if (agent.isDefault)
            return agent.id;
    }
    return QStringLiteral("main");
}

QDateTime cronFormHourAhead()
{
    // An instant in UTC; the zone matters only when it is written out. At 10:00 UTC this is 11:00
    // UTC, which a zone two hours ahead shows as 13:00+02:00.
    return QDateTime::currentDateTimeUtc().addSecs(3600);
}

QString cronFormChannelName(const QList<ChannelInfo> &active, const QString &channel)
{
    // Only the given active channels are searched, so one that is no longer active gets a name
    // made from its id.
    for (const ChannelInfo &info : active) {
        if (info.id == channel)
            return info.label;
    }
    return ChannelInventory::fallbackChannelName(channel); // "my_custom-chat" reads "My Custom Chat"
}

} // namespace

void CronController::applyCronScheduleKind()
{
    // The exchange stores the new kind and yields the old one, so the time is preset only on the
    // change into `at`. A further call while the kind stays `at` keeps the date already chosen.
    const QString previous = std::exchange(m_cronPreviousScheduleKind, m_cronCreateScheduleKind);
    if (m_cronCreateScheduleKind == QLatin1String("at") && previous != QLatin1String("at")) {
        // The date goes first, because the value is formatted from it.
        setCronCreateAtDate(cronFormHourAhead());
        setCronCreateScheduleValue(cronAtDateString(m_cronCreateAtDate, m_cronCreateTimeZoneID));
    }
}

QList<ChannelInfo> CronController::activeCronDeliveryChannels() const
{
    QList<ChannelInfo> active;
    for (const ChannelInfo &channel : m_channels.channels()) {
        // One of the three is enough, so a channel that is set up but stopped is still offered.
        // The order is kept, and the first entry becomes the form's preselected channel.
        if (channel.configured || channel.running || channel.connected)
            active.append(channel);
    }
    return active;
}

QList<CronDeliveryDestination> CronController::activeCronDeliveryDestinations(const QString &channel) const
{
    QList<CronDeliveryDestination> matching;
    for (const CronDeliveryDestination &destination : m_channels.cronDeliveryDestinations()) {
        if (destination.channel == channel)
            matching.append(destination);
    }
    return matching;
}

QString CronController::cronDeliverySummary() const
{
    // The modes are told apart as in CronCommandLines::deliveryArguments, unfamiliar ones reading
    // as the last channel, so the sentence and the command agree. A change to one needs the same
    // change in the other.
    if (m_cronCreateDeliveryMode == QLatin1String("none"))
        return QStringLiteral("The job will run without sending the final result to a channel.");
    if (m_cronCreateDeliveryMode != QLatin1String("channel"))
        return QStringLiteral("Delivery: last active OpenClaw channel.");
    QStringList parts{QStringLiteral("Delivery: ") + cronFormChannelName(activeCronDeliveryChannels(), m_cronCreateDeliveryChannel)};
    if (!m_cronCreateDeliveryAccount.trimmed().isEmpty())
        parts << QStringLiteral("Account: ") + m_cronCreateDeliveryAccount.trimmed();
    const QString to = m_cronCreateDeliveryTo.trimmed();
    // A blank destination is named as missing, since createCronJobFromForm refuses to save without
    // one: `Delivery: Telegram · Destination required`.
    parts << (to.isEmpty() ? QStringLiteral("Destination required") : QStringLiteral("To: ") + to);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString CronController::cronDeliveryCommandArguments() const
{
    return CronCommandLines::deliveryArguments(m_cronCreateDeliveryMode, m_cronCreateDeliveryChannel,
                                               m_cronCreateDeliveryAccount, m_cronCreateDeliveryTo);
}

void CronController::resetCronJobCreator()
{
    ++m_cronFormGeneration;
    setCronEditingJobID(QString());
    setCronCreateName(QString());
    setCronCreateAgentID(cronFormDefaultAgent(m_agents.agents()));
    setCronCreateScheduleKind(QStringLiteral("every"));
    setCronCreateScheduleValue(QStringLiteral("30m"));
    setCronCreateAtDate(cronFormHourAhead());
    setCronCreateTimeZoneID(cronFormSystemZone());
    setCronCreateMessage(QString());
    setCronCreateDeliveryMode(QStringLiteral("last"));
    const QList<ChannelInfo> active = activeCronDeliveryChannels();
    // Only a preselection: while the mode is `last`, the channel is not part of the command.
    setCronCreateDeliveryChannel(active.isEmpty() ? QStringLiteral("telegram") : active.first().id);
    setCronCreateDeliveryAccount(QString());
    setCronCreateDeliveryTo(QString());
    setCronCreateError(QString());
}

void CronController::refreshChoicesForCronForm()
{
    // A list that is loaded and not empty is used as it is.
    if (m_agents.agents().isEmpty() || m_agents.agentsStatus() == QLatin1String("Not loaded"))
        m_agents.refreshAgents();
    if (m_channels.channels().isEmpty() || m_channels.channelsStatus() == QLatin1String("Not loaded"))
        m_channels.refreshChannels();
}

void CronController::prepareCronJobCreator()
{
    ++m_cronFormGeneration;
    // The empty id is what makes the save a `cron add`; one left over from an editor would change
    // that job instead.
    setCronEditingJobID(QString());
    // An agent chosen earlier is kept as long as it is still listed. With no agents loaded yet the
    // choice becomes `main`.
    const bool listed = std::any_of(m_agents.agents().cbegin(), m_agents.agents().cend(),
                                    [this](const AgentInfo &agent) { return agent.id == m_cronCreateAgentID; });
    if (!listed)
        setCronCreateAgentID(cronFormDefaultAgent(m_agents.agents()));
    const QList<ChannelInfo> active = activeCronDeliveryChannels();
    // With no active channel the earlier choice stays, unlike in the reset, which falls back to a
    // fixed one.
    if (!active.isEmpty())
        setCronCreateDeliveryChannel(active.first().id);
    setShowCronJobCreator(true);
    refreshChoicesForCronForm();
}

void CronController::prepareCronJobEditor(const CronJobInfo &job)
{
    ++m_cronFormGeneration;
    setCronEditingJobID(job.id);
    setCronCreateName(job.name);
    setCronCreateAgentID(job.agentID.value_or(cronFormDefaultAgent(m_agents.agents())));
    const QString kind = CronSchedule::formScheduleKind(job.scheduleKind, job.scheduleLabel);
    // applyCronScheduleKind writes a time an hour ahead when the kind becomes `at`, so the job's
    // own value has to be set after the kind.
    setCronCreateScheduleKind(kind);
    // An empty value would be refused when saving, so the default interval stands in.
    const QString value = job.scheduleValue.isEmpty() ? QStringLiteral("30m") : job.scheduleValue;
    setCronCreateScheduleValue(value);
    setCronCreateTimeZoneID(job.scheduleTimeZone.value_or(cronFormSystemZone()));
    if (kind == QLatin1String("at")) {
        // The job's own time, re-expressed in its zone; a relative value opens an hour ahead.
        setCronCreateAtDate(CronSchedule::cronAtDate(value).value_or(cronFormHourAhead()));
        // Needs the zone set above: 09:00 UTC in a zone one hour ahead is written as
        // 10:00:00+01:00.
        setCronCreateScheduleValue(cronAtDateString(m_cronCreateAtDate, m_cronCreateTimeZoneID));
    }
    // The message only: the payload label names a kind ("heartbeat"), and saving it would make it
    // the job's message.
    setCronCreateMessage(job.message);
    const QList<ChannelInfo> active = activeCronDeliveryChannels();
    // Tested first, so the mode `none` wins even when the job names a channel. That channel stays
    // preselected in case the user turns delivery on.
    if (!job.deliveryChannel || job.deliveryMode == QLatin1String("none")) {
        setCronCreateDeliveryMode(QStringLiteral("none"));
        setCronCreateDeliveryChannel(job.deliveryChannel.value_or(active.isEmpty() ? QStringLiteral("telegram") : active.first().id));
    } else if (*job.deliveryChannel == QLatin1String("last")) {
        setCronCreateDeliveryMode(QStringLiteral("last"));
        setCronCreateDeliveryChannel(QStringLiteral("last"));
    } else if (job.deliveryLabel && job.deliveryLabel->toLower().contains(QLatin1String("last"))) {
        // The label decides the mode here although the job names a channel; the channel is kept in
        // the form but not sent in this mode.
        setCronCreateDeliveryMode(QStringLiteral("last"));
        setCronCreateDeliveryChannel(*job.deliveryChannel);
    } else {
        setCronCreateDeliveryMode(QStringLiteral("channel"));
        setCronCreateDeliveryChannel(*job.deliveryChannel);
    }
    // Filled in whatever the mode, but sent only with `channel`.
    setCronCreateDeliveryAccount(job.deliveryAccount.value_or(QString()));
    setCronCreateDeliveryTo(job.deliveryTo.value_or(QString()));
    setCronCreateError(QString());
    setShowCronJobCreator(true);
    refreshChoicesForCronForm();
}
