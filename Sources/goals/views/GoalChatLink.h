#pragma once

#include "chat/views/ChatGoalLink.h"
#include "goals/GoalCenterModel.h"
#include "goals/controller/GoalsController.h"

#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

// The chat's goal actions as goal runs answer them: the goals controller's discussions and run
// host, and the goal model the Goals screen shows. The main view makes one for the chat's views.
class GoalChatLink : public ChatGoalLink
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(GoalsController *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(GoalCenterModel *goal READ goal WRITE setGoal NOTIFY goalChanged)

public:
    using ChatGoalLink::ChatGoalLink;

    GoalsController *state() const { return m_state; }
    void setState(GoalsController *state);
    GoalCenterModel *goal() const { return m_goal; }
    void setGoal(GoalCenterModel *goal);

    bool planStored(const QString &sessionID) const override;
    void openDiscussion(const QString &sessionID) override;
    void resumeAfterTimeout(const QString &sessionID, const QUuid &messageID) override;

signals:
    void stateChanged();
    void goalChanged();

private:
    QPointer<GoalsController> m_state;
    QPointer<GoalCenterModel> m_goal;
};
