/*
 * Makes ready-to-use clocks, steps and plans for the goal tests. sampleGoalPlan fills the fields
 * that approval asks for and builds its steps with sampleGoalStep, numbered from 1 in the order of
 * the given statuses, so a test changes just what it is about.
 */
#pragma once

#include "goals/GoalExecutionPlan.h"

#include <initializer_list>

// A clock that reads 1000, 1001, 1002 … so each reading of "now" can be told apart.
inline GoalClock countingGoalClock(double start = 1000)
{
    // The count lives in the lambda, so each call of countingGoalClock begins again at its own
    // start.
    return [next = start]() mutable { return platform::ReferenceDate{next++}; };
}

inline GoalPlanStep sampleGoalStep(int number, GoalPlanStepStatus status = GoalPlanStepStatus::pending)
{
    return GoalPlanStep{
        .id = QStringLiteral("step-%1").arg(number),
        .title = QStringLiteral("Step %1").arg(number),
        .outcome = QStringLiteral("Outcome %1").arg(number),
        .completionCriteria = {QStringLiteral("Criterion %1").arg(number)},
        .status = status,
    };
}

// A defined plan whose steps have the given statuses, its output at `location`.
inline GoalExecutionPlan sampleGoalPlan(std::initializer_list<GoalPlanStepStatus> statuses,
                                        const QString &location = QStringLiteral("/tmp/quillmere-goal-output.html"))
{
    GoalExecutionPlan plan;
    plan.sessionID = QStringLiteral("quillmere-ui-chat-goal");
    plan.objective = QStringLiteral("Build a one-page timer");
    plan.output = GoalOutputContract{
        .type = QStringLiteral("Web page"),
        .format = QStringLiteral("HTML"),
        .location = location,
        .launch = QStringLiteral("Open it in a browser"),
        .completionCriteria = {QStringLiteral("The timer counts down")},
    };
    int number = 0;
    for (GoalPlanStepStatus status : statuses)
        plan.steps.append(sampleGoalStep(++number, status));
    // The fixed times 10 and 20 lie far below the clock's 1000, so a changed date is easy to tell
    // from an untouched one.
    plan.createdAt = {10};
    plan.updatedAt = {20};
    return plan;
}
