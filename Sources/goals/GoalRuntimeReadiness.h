#pragma once

#include <QtCore/QString>

#include <optional>

enum class GoalReadinessLevel { ready, caution, blocked };

// "ready", "caution", "blocked".
QString goalRawValue(GoalReadinessLevel level);

// The goal screen's readiness card: whether a goal may be planned and run with the chosen model.
struct GoalRuntimeReadiness
{
    GoalReadinessLevel level = GoalReadinessLevel::blocked;
    QString title;
    QString detail;
    std::optional<QString> recommendation; // a goal-capable local model to suggest
    bool canStart = false;

    friend bool operator==(const GoalRuntimeReadiness &, const GoalRuntimeReadiness &) = default;
};
