/*
 * Connects the shared schedule form to the job fields that the controller holds. The constructor
 * hands the base class one setter per field, fields() reads the values back, and the controller's
 * signals are merged into changed. The sheet texts and the selected agent are worked out anew by
 * CronEditorRules on each call, so this code caches nothing.
 */
#include "automation/views/CronJobEditorModel.h"

CronJobEditorModel::CronJobEditorModel(QObject *parent)
    : ScheduleFormModel(parent)
{
    // Each writes one field of the job form, which the scheduled jobs' controller holds.
    const auto form = [this](void (CronController::*setter)(const QString &)) {
        // The controller is looked up when the setter runs, not when it is made, so the setters
        // outlast a change of controller. One must be set by the time a setter is called.
        return [this, setter](const QString &value) { (m_jobs.get()->*setter)(value); };
    };
    // The setters are matched by position and share one signature, so swapping two would still
    // compile and write the wrong field.
    setSetters({form(&CronController::setCronCreateAgentID), form(&CronController::setCronCreateScheduleKind),
                form(&CronController::setCronCreateScheduleValue), form(&CronController::setCronCreateTimeZoneID),
                form(&CronController::setCronCreateDeliveryMode), form(&CronController::setCronCreateDeliveryChannel),
                form(&CronController::setCronCreateDeliveryTo)});
}

void CronJobEditorModel::setState(CronController *state)
{
    if (!followJobs(state))
        return;
    if (state) {
        for (auto signal : {&CronController::cronEditingJobIDChanged, &CronController::cronCreateIsRunningChanged,
                            &CronController::cronCreateAgentIDChanged, &CronController::cronCreateScheduleKindChanged,
                            &CronController::cronCreateScheduleValueChanged, &CronController::cronCreateAtDateChanged,
                            &CronController::cronCreateTimeZoneIDChanged, &CronController::cronCreateDeliveryModeChanged,
                            &CronController::cronCreateDeliveryChannelChanged,
                            &CronController::cronCreateDeliveryAccountChanged, &CronController::cronCreateDeliveryToChanged})
            connect(state, signal, this, &CronJobEditorModel::changed);
        // The loading flag belongs to the agents' controller and needs a connection of its own;
        // without it the loading state shown could go stale.
        connect(state->agents(), &AgentsController::agentsIsLoadingChanged, this, &CronJobEditorModel::changed);
    }
    emit stateChanged();
    emit changed();
}

ScheduleFormModel::Fields CronJobEditorModel::fields() const
{
    // Needs a controller, as the pointer is dereferenced unchecked. The order follows the setters,
    // with the one-shot date added after the schedule value.
    const CronController &form = *m_jobs.get();
    return {form.cronCreateAgentID(),      form.cronCreateScheduleKind(),  form.cronCreateScheduleValue(),
            form.cronCreateAtDate(),       form.cronCreateTimeZoneID(),    form.cronCreateDeliveryMode(),
            form.cronCreateDeliveryChannel(), form.cronCreateDeliveryTo()};
}

CronEditorRules::SheetTexts CronJobEditorModel::texts() const
{
    // Without a controller the sheet reads as an idle new job.
    return m_jobs ? CronEditorRules::sheetTexts(m_jobs->cronEditingJobID(), m_jobs->cronCreateIsRunning())
                   : CronEditorRules::sheetTexts(QString(), false);
}

CronEditorRules::SelectedAgent CronJobEditorModel::agent() const
{
    if (!m_jobs)
        return {};
    const AgentsController &agents = *m_jobs->agents();
    return CronEditorRules::selectedAgent(m_jobs->cronCreateAgentID(), agents.agents(), agents.agentsIsLoading());
}

QVariantList CronJobEditorModel::agentBadges() const
{
    QVariantList badges;
    // The loop may run over the temporary's list because badges is a data member, which keeps the
    // whole temporary alive; a getter returning a reference would not.
    for (const AgentScreenRules::Badge &badge : agent().badges)
        badges << badge.toVariant();
    return badges;
}

void CronJobEditorModel::cancel()
{
    if (!m_jobs)
        return;
    // The sheet is hidden before the form is reset, so the fields are cleared with the flag
    // already off.
    m_jobs->setShowCronJobCreator(false);
    m_jobs->resetCronJobCreator();
}
