#pragma once

#include "goals/GoalExecutionPlan.h"

#include <QtCore/QString>

// The message of one work turn: the objective, the approved output contract, the plan with each
// step's state, the current step with its checkpoint, a disk check of the output location and the
// fixed working rules ending in the progress block the model must return. Stored texts go in as
// they are, neither escaped nor cut. Reads the disk through the output verifier; otherwise pure.
class GoalWorkPrompt
{
public:
    GoalWorkPrompt() = delete;

    // `starting`: the first turn of a run ("Begin") rather than a continuation ("Continue").
    static QString make(const GoalExecutionPlan &plan, bool starting);
};
