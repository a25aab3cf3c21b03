/*
 * Maps each readiness level to a fixed lower-case word, and a value outside the enum to an empty
 * string.
 */
#include "goals/GoalRuntimeReadiness.h"

QString goalRawValue(GoalReadinessLevel level)
{
    switch (level) {
    case GoalReadinessLevel::ready:
        return QStringLiteral("ready");
    case GoalReadinessLevel::caution:
        return QStringLiteral("caution");
    case GoalReadinessLevel::blocked:
        return QStringLiteral("blocked");
    }
    return {};
}
