#pragma once

#include "goals/GoalExecutionPlan.h"

#include <QtCore/QString>

#include <optional>

// Takes the last progress block ("<quillmere_progress>" JSON "</quillmere_progress>") out of a work
// turn's reply. Pure; never fails.
class GoalProgressParser
{
public:
    GoalProgressParser() = delete;

    struct Result
    {
        std::optional<GoalStepProgressReport> report; // none: no usable checkpoint this turn
        QString cleanedText;                          // the reply without the last block, trimmed
    };

    // Only the last block counts; an earlier one stays in the text. A last block that does not
    // decode strictly gives no report but is still removed from the text.
    static Result parse(const QString &reply);
};
