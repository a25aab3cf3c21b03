/*
 * Classifies a failure text by searching a lower-cased copy for fixed English phrases.
 */
#include "goals/GoalSessionMaintenance.h"

bool GoalSessionMaintenance::isTimeoutMessage(const QString &text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("timed out before")) || lower.contains(QLatin1String("request timed out"))
        || lower.contains(QLatin1String("deadline exceeded"));
}

bool GoalSessionMaintenance::isContextOverflowMessage(const QString &text)
{
    const QString lower = text.toLower();
    // The last pair may stand apart and in either order: "exceeds the context length" matches,
    // while "context length is 4096" does not.
    return lower.contains(QLatin1String("context overflow")) || lower.contains(QLatin1String("prompt too large"))
        || (lower.contains(QLatin1String("context length")) && lower.contains(QLatin1String("exceed")));
}
