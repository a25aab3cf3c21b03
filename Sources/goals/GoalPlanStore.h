#pragma once

#include "goals/GoalExecutionPlan.h"
#include "platform/Preferences.h"

#include <QtCore/QStringList>

#include <optional>

// Every goal discussion's plan, draft or approved, in one stored object keyed by the discussion's
// session id. Nothing is cached: each operation reads the stored value afresh, so the last writer
// wins. Plans decode one by one: a member that cannot be read is invisible to load and to the list,
// and save and remove carry it over as it was, so one damaged plan hides and loses no other.
class GoalPlanStore
{
public:
    GoalPlanStore() = delete;

    static const platform::PreferenceKey<QByteArray> executionPlansKey;
    // The goal screen's selected discussion (no version suffix in its key).
    static const platform::PreferenceKey<QString> selectedSessionKey;

    static std::optional<GoalExecutionPlan> load(const QString &sessionID,
                                                 platform::Preferences &preferences = platform::Preferences::standard());
    static void save(const GoalExecutionPlan &plan,
                     platform::Preferences &preferences = platform::Preferences::standard());
    static void remove(const QString &sessionID, platform::Preferences &preferences = platform::Preferences::standard());
    // The sessions that have a readable plan, the most recently changed first.
    static QStringList sessionIDsByMostRecentUpdate(platform::Preferences &preferences = platform::Preferences::standard());
};
