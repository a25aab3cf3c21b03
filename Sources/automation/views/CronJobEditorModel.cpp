#include "automation/views/CronJobEditorModel.h"

#include "automation/CronSchedule.h"

namespace {

template <typename Choice>
int cronEditorIndexOf(const QList<Choice> &choices, const QString &value)
{
    for (int index = 0; index < choices.size(); ++index) {
        if (choices.at(index).value == value)
            return index;
    }
    return -1;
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
    const QStringList kinds = CronEditorRules::scheduleKinds();
    if (m_state && index >= 0 && index < kinds.size())
        m_state->setCronCreateScheduleKind(kinds.at(index));
}

void CronJobEditorModel::chooseAgent(int index)
{
    const QList<CronEditorRules::Option> choices = agentChoices();
    if (m_state && index >= 0 && index < choices.size())
        m_state->setCronCreateAgentID(choices.at(index).value);
}

void CronJobEditorModel::chooseZone(int index)
{
    const QList<CronEditorRules::Option> choices = zoneChoices();
    if (m_state && index >= 0 && index < choices.size())
        m_state->setCronCreateTimeZoneID(choices.at(index).value);
}

void CronJobEditorModel::chooseDeliveryMode(int index)
{
    const QStringList modes = CronEditorRules::deliveryModes();
    if (m_state && index >= 0 && index < modes.size())
        m_state->setCronCreateDeliveryMode(modes.at(index));
}

void CronJobEditorModel::chooseChannel(int index)
{
    const QList<CronEditorRules::Option> choices = channelChoices();
    if (m_state && index >= 0 && index < choices.size())
        m_state->setCronCreateDeliveryChannel(choices.at(index).value);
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
