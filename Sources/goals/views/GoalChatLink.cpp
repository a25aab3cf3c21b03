/*
 * Carries the chat's goal actions over to the goals controller and the goal model. Both are held
 * as QPointer, so they become null when their objects are destroyed and are tested before use. The
 * setters signal only on a real change.
 */
#include "goals/views/GoalChatLink.h"

#include "core/ApplicationCore.h"
#include "core/Navigation.h"
#include "goals/GoalPlanStore.h"

void GoalChatLink::setState(GoalsController *state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void GoalChatLink::setGoal(GoalCenterModel *goal)
{
    if (m_goal == goal)
        return;
    m_goal = goal;
    emit goalChanged();
}

bool GoalChatLink::planStored(const QString &sessionID) const
{
    return GoalPlanStore::load(sessionID).has_value();
}

void GoalChatLink::openDiscussion(const QString &sessionID)
{
    if (m_goal)
        m_goal->selectSession(sessionID);
}

void GoalChatLink::resumeAfterTimeout(const QString &sessionID, const QUuid &messageID)
{
    if (!m_state)
        return;
    // The message is removed and the screen switched even when no goal model is set; only the
    // resume is then skipped.
    m_state->removeGoalMessage(sessionID, messageID);
    m_state->core()->setScreen(Navigation::Screen::Goals);
    QPointer<GoalCenterModel> goals = m_goal;
    if (!goals)
        return;
    const std::shared_ptr<GoalRunHost> host = m_state->goalRunHost();
    // Selection, resume check and run are chained by callbacks. These hold the host by shared
    // pointer but the model weakly, hence the repeated tests.
    goals->selectSession(sessionID, std::nullopt, [goals, host] {
        if (!goals)
            return;
        goals->resumeForExecution(host, [goals, host](bool canRun) {
            if (goals && canRun)
                goals->startContinuousRun(host, false);
        });
    });
}
