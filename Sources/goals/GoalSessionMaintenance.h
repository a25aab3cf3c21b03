#pragma once

#include <QtCore/QString>

// Recognises the failure texts of a work turn that end a goal run as a limit rather than an error.
class GoalSessionMaintenance
{
public:
    GoalSessionMaintenance() = delete;

    static bool isTimeoutMessage(const QString &text);
    static bool isContextOverflowMessage(const QString &text);
};
