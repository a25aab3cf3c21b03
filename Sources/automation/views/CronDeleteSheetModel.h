#pragma once

#include "automation/CronController.h"
#include "core/FollowedObject.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

// What the delete sheet shows of the job the scheduled jobs hold for deletion, and whether its
// Delete button may start.
class CronDeleteSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(CronController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool hasCandidate READ hasCandidate NOTIFY changed)
    Q_PROPERTY(QString jobName READ jobName NOTIFY changed)
    Q_PROPERTY(QString jobID READ jobID NOTIFY changed)
    Q_PROPERTY(QString jobSummary READ jobSummary NOTIFY changed)
    Q_PROPERTY(bool deleteEnabled READ deleteEnabled NOTIFY changed)
    Q_PROPERTY(QString deleteLabel READ deleteLabel NOTIFY changed)
    Q_PROPERTY(bool dismissible READ dismissible NOTIFY changed)

public:
    using QObject::QObject;

    CronController *state() const { return m_state.get(); }
    void setState(CronController *state);

    bool hasCandidate() const { return m_state && m_state->cronDeleteCandidate().has_value(); }
    QString jobName() const;
    QString jobID() const;
    QString jobSummary() const;
    bool deleteEnabled() const;
    QString deleteLabel() const;
    // Whether the sheet may be closed (Cancel, Escape): not while the deletion runs, so that its
    // outcome is shown where it was asked for.
    bool dismissible() const { return !m_state || !m_state->cronDeleteIsRunning(); }

signals:
    void stateChanged();
    void changed();

private:
    FollowedObject<CronController> m_state{this};
};
