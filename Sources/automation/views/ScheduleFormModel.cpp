/*
 * Turns a job controller's lists and an editor's own fields into the choices of a schedule form,
 * and turns a picked index back into a field write. Reading goes from fields() and the followed
 * controller through the CronEditorRules builders. Writing rebuilds the same list, takes the entry
 * at the index and hands its value to one of the editor's setters. The shared state is m_jobs:
 * while it is null, fields() is not read and no choice is written. An editor has to call
 * setSetters before a choice can be written, because calling an empty std::function throws.
 */
#include "automation/views/ScheduleFormModel.h"

#include "automation/CronSchedule.h"

bool ScheduleFormModel::followJobs(CronController *jobs)
{
    // False leaves the existing connections alone, so following the same controller twice does not
    // connect the signals twice.
    if (!m_jobs.relinkWithNeighbours(jobs, &CronController::neighbours))
        return false;
    // With no controller there are no neighbours to connect to, and the switch still counts as a
    // change.
    if (m_jobs) {
        // The options follow their lists, so a refresh that ends while the sheet is open shows at once.
        for (auto signal : {&ChannelsController::cronDeliveryDestinationsChanged, &ChannelsController::channelsChanged})
            connect(m_jobs->channels(), signal, this, &ScheduleFormModel::changed);
        connect(m_jobs->agents()->agentsModel(), &QAbstractItemModel::modelReset, this, &ScheduleFormModel::changed);
    }
    return true;
}

QString ScheduleFormModel::runOnceCaption() const
{
    if (!m_jobs)
        return {};
    const Fields form = fields();
    return CronEditorRules::runOnceCaption(form.value, form.timeZoneID, form.atDate);
}

QList<CronEditorRules::Option> ScheduleFormModel::agentChoices() const
{
    return CronEditorRules::agentOptions(m_jobs ? m_jobs->agents()->agents() : QList<AgentInfo>());
}

QList<CronEditorRules::Option> ScheduleFormModel::zoneChoices() const
{
    // The zone options are built for one instant: the form's own date, or the current time while
    // there is no controller to read a date from.
    return CronEditorRules::zoneOptions(CronSchedule::scheduleTimeZoneOptions(),
                                        m_jobs ? fields().atDate : QDateTime::currentDateTimeUtc());
}

QList<CronEditorRules::Option> ScheduleFormModel::channelChoices() const
{
    return CronEditorRules::channelOptions(m_jobs ? m_jobs->activeCronDeliveryChannels() : QList<ChannelInfo>());
}

QList<CronEditorRules::Pill> ScheduleFormModel::presetChoices() const
{
    if (!m_jobs)
        return {};
    const Fields form = fields();
    return CronEditorRules::presetPills(form.kind, form.value);
}

QList<CronEditorRules::Pill> ScheduleFormModel::destinationChoices() const
{
    if (!m_jobs)
        return {};
    const Fields form = fields();
    // The known destinations depend on the channel chosen in the form, so the same index can mean
    // another destination once the channel changes.
    return CronEditorRules::destinationPills(m_jobs->activeCronDeliveryDestinations(form.deliveryChannel),
                                             form.deliveryTo);
}

void ScheduleFormModel::chooseScheduleKind(int index)
{
    // An index without an option yields no value and writes nothing; the other option pickers
    // below rely on the same test.
    if (const auto kind = CronEditorRules::optionValueAt(CronEditorRules::scheduleKinds(), index); kind && m_jobs)
        write(m_setters.kind, *kind);
}

void ScheduleFormModel::chooseAgent(int index)
{
    if (const auto agent = CronEditorRules::optionValueAt(agentChoices(), index); agent && m_jobs)
        write(m_setters.agentID, *agent);
}

void ScheduleFormModel::chooseZone(int index)
{
    if (const auto zone = CronEditorRules::optionValueAt(zoneChoices(), index); zone && m_jobs)
        write(m_setters.timeZoneID, *zone);
}

void ScheduleFormModel::chooseDeliveryMode(int index)
{
    if (const auto mode = CronEditorRules::optionValueAt(CronEditorRules::deliveryModes(), index); mode && m_jobs)
        write(m_setters.deliveryMode, *mode);
}

void ScheduleFormModel::chooseChannel(int index)
{
    if (const auto channel = CronEditorRules::optionValueAt(channelChoices(), index); channel && m_jobs)
        write(m_setters.deliveryChannel, *channel);
}

void ScheduleFormModel::choosePreset(int index)
{
    // The pills are taken once, before the first write: they are built from the kind and value
    // that the two writes change, so both writes must come from the same pill. With three pills,
    // index 2 is written while -1 and 3 return.
    const QList<CronEditorRules::Pill> pills = presetChoices();
    if (!m_jobs || index < 0 || index >= pills.size())
        return;
    write(m_setters.kind, pills.at(index).kind);
    write(m_setters.value, pills.at(index).value);
}

void ScheduleFormModel::chooseDestination(int index)
{
    const QList<CronEditorRules::Pill> pills = destinationChoices();
    if (m_jobs && index >= 0 && index < pills.size())
        write(m_setters.deliveryTo, pills.at(index).value);
}
