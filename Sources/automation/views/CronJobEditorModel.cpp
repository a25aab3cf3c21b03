#include "automation/views/CronJobEditorModel.h"

#include "automation/CronSchedule.h"

namespace {

template <typename Choice>
QStringList cronEditorValues(const QList<Choice> &choices)
{
    QStringList values;
    for (const Choice &choice : choices)
        values << choice.value;
    return values;
}

template <typename Choice>
int cronEditorIndexOf(const QList<Choice> &choices, const QString &value)
{
    return int(cronEditorValues(choices).indexOf(value));
}

// What a picker's index chooses; none outside the list.
std::optional<QString> cronEditorValueAt(const QStringList &values, int index)
{
    if (index < 0 || index >= values.size())
        return std::nullopt;
    return values.at(index);
}

} // namespace

void CronJobEditorModel::setState(InstallerViewModel *state)
{
    if (!m_state.relink(state))
        return;
    if (m_state) {
        InstallerViewModel *linked = m_state.get();
        for (auto signal : {&InstallerViewModel::cronEditingJobIDChanged, &InstallerViewModel::cronCreateIsRunningChanged,
                            &InstallerViewModel::cronCreateAgentIDChanged, &InstallerViewModel::cronCreateScheduleKindChanged,
                            &InstallerViewModel::cronCreateScheduleValueChanged, &InstallerViewModel::cronCreateAtDateChanged,
                            &InstallerViewModel::cronCreateTimeZoneIDChanged, &InstallerViewModel::cronCreateDeliveryModeChanged,
                            &InstallerViewModel::cronCreateDeliveryChannelChanged, &InstallerViewModel::cronCreateDeliveryAccountChanged,
                            &InstallerViewModel::cronCreateDeliveryToChanged, &InstallerViewModel::cronDeliveryDestinationsChanged,
                            &InstallerViewModel::agentsIsLoadingChanged, &InstallerViewModel::channelsChanged})
            connect(linked, signal, this, &CronJobEditorModel::changed);
        connect(linked->agentsModel(), &QAbstractItemModel::modelReset, this, &CronJobEditorModel::changed);
    }
    emit stateChanged();
    emit changed();
}

CronEditorRules::SheetTexts CronJobEditorModel::texts() const
{
    return m_state ? CronEditorRules::sheetTexts(m_state->cronEditingJobID(), m_state->cronCreateIsRunning())
                   : CronEditorRules::sheetTexts(QString(), false);
}

CronEditorRules::SelectedAgent CronJobEditorModel::agent() const
{
    if (!m_state)
        return {};
    return CronEditorRules::selectedAgent(m_state->cronCreateAgentID(), m_state->agents(), m_state->agentsIsLoading());
}

QList<CronEditorRules::Option> CronJobEditorModel::agentChoices() const
{
    return CronEditorRules::agentOptions(m_state ? m_state->agents() : QList<AgentInfo>());
}

QList<CronEditorRules::Option> CronJobEditorModel::channelChoices() const
{
    return CronEditorRules::channelOptions(m_state ? m_state->activeCronDeliveryChannels() : QList<ChannelInfo>());
}

QList<CronEditorRules::Option> CronJobEditorModel::zoneChoices() const
{
    return CronEditorRules::zoneOptions(CronSchedule::scheduleTimeZoneOptions(),
                                        m_state ? m_state->cronCreateAtDate() : QDateTime::currentDateTimeUtc());
}

QList<CronEditorRules::Pill> CronJobEditorModel::presetChoices() const
{
    return m_state ? CronEditorRules::presetPills(m_state->cronCreateScheduleKind(), m_state->cronCreateScheduleValue())
                   : QList<CronEditorRules::Pill>();
}

QList<CronEditorRules::Pill> CronJobEditorModel::destinationChoices() const
{
    if (!m_state)
        return {};
    return CronEditorRules::destinationPills(m_state->activeCronDeliveryDestinations(m_state->cronCreateDeliveryChannel()),
                                             m_state->cronCreateDeliveryTo());
}

QVariantList CronJobEditorModel::agentOptions() const
{
    return CronEditorRules::toVariant(agentChoices());
}

int CronJobEditorModel::agentIndex() const
{
    return m_state ? cronEditorIndexOf(agentChoices(), m_state->cronCreateAgentID()) : -1;
}

QVariantList CronJobEditorModel::agentBadges() const
{
    QVariantList badges;
    for (const AgentScreenRules::Badge &badge : agent().badges)
        badges << badge.toVariant();
    return badges;
}

QVariantList CronJobEditorModel::zoneOptions() const
{
    return CronEditorRules::toVariant(zoneChoices());
}

int CronJobEditorModel::zoneIndex() const
{
    return m_state ? cronEditorIndexOf(zoneChoices(), m_state->cronCreateTimeZoneID()) : -1;
}

QString CronJobEditorModel::runOnceCaption() const
{
    return m_state ? CronEditorRules::runOnceCaption(m_state->cronCreateScheduleValue(), m_state->cronCreateTimeZoneID(),
                                                     m_state->cronCreateAtDate())
                   : QString();
}

QVariantList CronJobEditorModel::presets() const
{
    return CronEditorRules::toVariant(presetChoices());
}

int CronJobEditorModel::deliveryModeIndex() const
{
    return m_state ? CronEditorRules::deliveryModeIndex(m_state->cronCreateDeliveryMode()) : -1;
}

QVariantList CronJobEditorModel::channelOptions() const
{
    return CronEditorRules::toVariant(channelChoices());
}

int CronJobEditorModel::channelIndex() const
{
    return m_state ? cronEditorIndexOf(channelChoices(), m_state->cronCreateDeliveryChannel()) : -1;
}

QVariantList CronJobEditorModel::destinations() const
{
    return CronEditorRules::toVariant(destinationChoices());
}

void CronJobEditorModel::chooseScheduleKind(int index)
{
    if (const auto kind = cronEditorValueAt(CronEditorRules::scheduleKinds(), index); kind && m_state)
        m_state->setCronCreateScheduleKind(*kind);
}

void CronJobEditorModel::chooseAgent(int index)
{
    if (const auto agent = cronEditorValueAt(cronEditorValues(agentChoices()), index); agent && m_state)
        m_state->setCronCreateAgentID(*agent);
}

void CronJobEditorModel::chooseZone(int index)
{
    if (const auto zone = cronEditorValueAt(cronEditorValues(zoneChoices()), index); zone && m_state)
        m_state->setCronCreateTimeZoneID(*zone);
}

void CronJobEditorModel::chooseDeliveryMode(int index)
{
    if (const auto mode = cronEditorValueAt(CronEditorRules::deliveryModes(), index); mode && m_state)
        m_state->setCronCreateDeliveryMode(*mode);
}

void CronJobEditorModel::chooseChannel(int index)
{
    if (const auto channel = cronEditorValueAt(cronEditorValues(channelChoices()), index); channel && m_state)
        m_state->setCronCreateDeliveryChannel(*channel);
}

void CronJobEditorModel::choosePreset(int index)
{
    const QList<CronEditorRules::Pill> pills = presetChoices();
    if (!m_state || index < 0 || index >= pills.size())
        return;
    m_state->setCronCreateScheduleKind(pills.at(index).kind);
    m_state->setCronCreateScheduleValue(pills.at(index).value);
}

void CronJobEditorModel::chooseDestination(int index)
{
    const QList<CronEditorRules::Pill> pills = destinationChoices();
    if (m_state && index >= 0 && index < pills.size())
        m_state->setCronCreateDeliveryTo(pills.at(index).value);
}

void CronJobEditorModel::cancel()
{
    if (!m_state)
        return;
    m_state->setShowCronJobCreator(false);
    m_state->resetCronJobCreator();
}
