#pragma once

#include "goals/GoalExecutionPlan.h"

#include <QtCore/QString>

#include <optional>

// Reads the plan out of a model's planning reply: the text from the first "{" to the last "}" as
// one JSON object, read leniently (a member of the wrong type becomes an empty text or list, for
// the approval rules to report). The plan is a draft; nothing here judges it.
class GoalPlanParser
{
public:
    GoalPlanParser() = delete;

    static constexpr qsizetype maximumSteps = 8;

    // None when the reply holds no object, the object does not parse, or it has no "steps" array
    // of objects. Steps beyond the eighth are dropped.
    static std::optional<GoalExecutionPlan> parse(const QString &reply, const QString &sessionID,
                                                  const QString &objective,
                                                  const GoalClock &clock = platform::ReferenceDate::now);
};
