/*
 * Mirrors the controller's pending deletion for a view. The model stores no copy of the job: each
 * getter reads the controller again, and the controller's signals are passed on as the single
 * changed signal.
 */
#include "automation/views/CronDeleteSheetModel.h"

#include "automation/views/CronScreenRules.h"

void CronDeleteSheetModel::setState(CronController *state)
{
    if (!m_state.relink(state))
        return;
    if (m_state) {
        for (auto signal : {&CronController::cronDeleteCandidateChanged, &CronController::cronDeleteConfirmTextChanged,
                            &CronController::cronDeleteIsRunningChanged})
            connect(m_state.get(), signal, this, &CronDeleteSheetModel::changed);
    }
    // A null controller also gets here, so that bindings read again and fall back to empty texts
    // and a disabled button.
    emit stateChanged();
    emit changed();
}

QString CronDeleteSheetModel::jobName() const
{
    return hasCandidate() ? m_state->cronDeleteCandidate()->name : QString();
}

QString CronDeleteSheetModel::jobID() const
{
    return hasCandidate() ? m_state->cronDeleteCandidate()->id : QString();
}

QString CronDeleteSheetModel::jobSummary() const
{
    return hasCandidate() ? m_state->cronDeleteCandidate()->detailSummary() : QString();
}

bool CronDeleteSheetModel::deleteEnabled() const
{
    // The pointer is tested first, so nothing can be deleted without a controller.
    return m_state && CronScreenRules::deleteEnabled(m_state->cronDeleteConfirmText(), m_state->cronDeleteIsRunning());
}

QString CronDeleteSheetModel::deleteLabel() const
{
    return CronScreenRules::deleteButtonLabel(m_state && m_state->cronDeleteIsRunning());
}
