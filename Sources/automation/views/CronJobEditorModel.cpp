#include "automation/views/CronJobEditorModel.h"

namespace {

// Writes one field of the job form, which the scheduled jobs' controller holds.
template <void (CronController::*setter)(const QString &)>
void writeForm(InstallerViewModel &state, const QString &value)
{
    (state.cron()->*setter)(value);
}

} // namespace

CronJobEditorModel::CronJobEditorModel(QObject *parent)
    : ScheduleFormModel({&writeForm<&CronController::setCronCreateAgentID>,
                         &writeForm<&CronController::setCronCreateScheduleKind>,
                         &writeForm<&CronController::setCronCreateScheduleValue>,
                         &writeForm<&CronController::setCronCreateTimeZoneID>,
                         &writeForm<&CronController::setCronCreateDeliveryMode>,
                         &writeForm<&CronController::setCronCreateDeliveryChannel>,
                         &writeForm<&CronController::setCronCreateDeliveryTo>},
                        {}, parent)
{
}

void CronJobEditorModel::followed(InstallerViewModel *state)
{
    for (auto signal : {&CronController::cronEditingJobIDChanged, &CronController::cronCreateIsRunningChanged,
                        &CronController::cronCreateAgentIDChanged, &CronController::cronCreateScheduleKindChanged,
                        &CronController::cronCreateScheduleValueChanged, &CronController::cronCreateAtDateChanged,
                        &CronController::cronCreateTimeZoneIDChanged, &CronController::cronCreateDeliveryModeChanged,
                        &CronController::cronCreateDeliveryChannelChanged, &CronController::cronCreateDeliveryAccountChanged,
                        &CronController::cronCreateDeliveryToChanged})
        connect(state->cron(), signal, this, &CronJobEditorModel::changed);
    connect(state->agents(), &AgentsController::agentsIsLoadingChanged, this, &CronJobEditorModel::changed);
}

ScheduleFormModel::Fields CronJobEditorModel::fields() const
{
    const CronController &form = *m_state->cron();
    return {form.cronCreateAgentID(),      form.cronCreateScheduleKind(),  form.cronCreateScheduleValue(),
            form.cronCreateAtDate(),       form.cronCreateTimeZoneID(),    form.cronCreateDeliveryMode(),
            form.cronCreateDeliveryChannel(), form.cronCreateDeliveryTo()};
}

CronEditorRules::SheetTexts CronJobEditorModel::texts() const
{
    return m_state ? CronEditorRules::sheetTexts(m_state->cron()->cronEditingJobID(), m_state->cron()->cronCreateIsRunning())
                   : CronEditorRules::sheetTexts(QString(), false);
}

CronEditorRules::SelectedAgent CronJobEditorModel::agent() const
{
    if (!m_state)
        return {};
    const AgentsController &agents = *m_state->agents();
    return CronEditorRules::selectedAgent(m_state->cron()->cronCreateAgentID(), agents.agents(), agents.agentsIsLoading());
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
    m_state->cron()->setShowCronJobCreator(false);
    m_state->cron()->resetCronJobCreator();
}
