#include "automation/views/CronJobEditorModel.h"

CronJobEditorModel::CronJobEditorModel(QObject *parent)
    : ScheduleFormModel({&InstallerViewModel::setCronCreateAgentID, &InstallerViewModel::setCronCreateScheduleKind,
                         &InstallerViewModel::setCronCreateScheduleValue, &InstallerViewModel::setCronCreateTimeZoneID,
                         &InstallerViewModel::setCronCreateDeliveryMode, &InstallerViewModel::setCronCreateDeliveryChannel,
                         &InstallerViewModel::setCronCreateDeliveryTo},
                        {&InstallerViewModel::cronEditingJobIDChanged, &InstallerViewModel::cronCreateIsRunningChanged,
                         &InstallerViewModel::cronCreateAgentIDChanged, &InstallerViewModel::cronCreateScheduleKindChanged,
                         &InstallerViewModel::cronCreateScheduleValueChanged, &InstallerViewModel::cronCreateAtDateChanged,
                         &InstallerViewModel::cronCreateTimeZoneIDChanged, &InstallerViewModel::cronCreateDeliveryModeChanged,
                         &InstallerViewModel::cronCreateDeliveryChannelChanged, &InstallerViewModel::cronCreateDeliveryAccountChanged,
                         &InstallerViewModel::cronCreateDeliveryToChanged},
                        parent)
{
}

void CronJobEditorModel::followed(InstallerViewModel *state)
{
    connect(state->agents(), &AgentsController::agentsIsLoadingChanged, this, &CronJobEditorModel::changed);
}

ScheduleFormModel::Fields CronJobEditorModel::fields() const
{
    const InstallerViewModel &form = *m_state.get();
    return {form.cronCreateAgentID(),      form.cronCreateScheduleKind(),  form.cronCreateScheduleValue(),
            form.cronCreateAtDate(),       form.cronCreateTimeZoneID(),    form.cronCreateDeliveryMode(),
            form.cronCreateDeliveryChannel(), form.cronCreateDeliveryTo()};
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
    const AgentsController &agents = *m_state->agents();
    return CronEditorRules::selectedAgent(m_state->cronCreateAgentID(), agents.agents(), agents.agentsIsLoading());
}

QVariantList CronJobEditorModel::agentBadges() const
{
    QVariantList badges;
    for (const AgentScreenRules::Badge &badge : agent().badges)
        badges << badge.toVariant();
    return badges;
}

void CronJobEditorModel::cancel()
{
    if (!m_state)
        return;
    m_state->setShowCronJobCreator(false);
    m_state->resetCronJobCreator();
}
