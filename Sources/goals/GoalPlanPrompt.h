#pragma once

#include <QtCore/QString>

// The planning message sent into a goal discussion: the objective, the user's output preference
// and the fixed instructions for the JSON plan the model must return. Pure.
class GoalPlanPrompt
{
public:
    GoalPlanPrompt() = delete;

    // The objective and the hint go in trimmed, neither escaped nor cut; a blank hint asks the model
    // to propose the deliverable.
    static QString make(const QString &objective, const QString &outputHint);
};
