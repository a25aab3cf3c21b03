#pragma once

#include "automation/views/ScheduleFormModel.h"

// The job editor sheet over the job form the scheduled jobs hold: beyond the sections it shares with the
// card editor, its texts by mode, the selected agent's badges and the delivery summary; and Cancel.
class CronJobEditorModel : public ScheduleFormModel
{
    Q_OBJECT
    QML_ELEMENT

    // The scheduled jobs' controller, which holds the job form.
    Q_PROPERTY(CronController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(QString scheduleHelp READ scheduleHelp NOTIFY changed)
    Q_PROPERTY(bool agentFound READ agentFound NOTIFY changed)
    Q_PROPERTY(QVariantList agentBadges READ agentBadges NOTIFY changed)
    Q_PROPERTY(QString agentModelLine READ agentModelLine NOTIFY changed)
    Q_PROPERTY(bool showsAgentsLoading READ showsAgentsLoading NOTIFY changed)
    Q_PROPERTY(QString deliverySummary READ deliverySummary NOTIFY changed)

public:
    explicit CronJobEditorModel(QObject *parent = nullptr);

    CronController *state() const { return m_jobs.get(); }
    void setState(CronController *state);

    QString title() const { return texts().title; }
    QString subtitle() const { return texts().subtitle; }
    QString saveLabel() const { return texts().saveLabel; }
    QString scheduleHelp() const
    {
        return CronEditorRules::scheduleHelp(m_jobs ? m_jobs->cronCreateScheduleKind() : QString());
    }
    bool agentFound() const { return agent().found; }
    QVariantList agentBadges() const;
    QString agentModelLine() const { return agent().modelLine; }
    bool showsAgentsLoading() const { return agent().showsLoading; }
    QString deliverySummary() const { return m_jobs ? m_jobs->cronDeliverySummary() : QString(); }

signals:
    void stateChanged();

public:
    // Closes the sheet, then resets the form; never waits for a running save.
    Q_INVOKABLE void cancel();

protected:
    Fields fields() const override;

private:
    CronEditorRules::SheetTexts texts() const;
    CronEditorRules::SelectedAgent agent() const;
};
