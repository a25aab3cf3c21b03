/*
 * Keeps plans as members of one JSON object under a single preference key. Each operation starts
 * by reading that object through the same helper. When it yields none, the lookups answer with
 * nothing, remove leaves the store untouched and save starts a new object. The two changing
 * operations then write the whole object back.
 */
#include "goals/GoalPlanStore.h"

#include "platform/StoredData.h"

#include <QtCore/QJsonObject>

#include <algorithm>

using platform::Preferences;
using platform::StoredData;

const platform::PreferenceKey<QByteArray> GoalPlanStore::executionPlansKey{"quillmere.goal.executionPlans.v1", {}};
const platform::PreferenceKey<QString> GoalPlanStore::selectedSessionKey{"quillmere.goal.selectedSessionID", {}};

namespace {

// The stored object, none when nothing usable is stored (a value that is not a JSON object is
// kept under the backup key by the reader).
std::optional<QJsonObject> storedGoalPlans(Preferences &preferences)
{
    return StoredData::readObject(preferences, GoalPlanStore::executionPlansKey);
}

} // namespace

std::optional<GoalExecutionPlan> GoalPlanStore::load(const QString &sessionID, Preferences &preferences)
{
    const std::optional<QJsonObject> plans = storedGoalPlans(preferences);
    if (!plans)
        return std::nullopt;
    const QJsonValue member = plans->value(sessionID);
    // An absent member is told apart from a stored JSON null: only the absent one is answered
    // here, while a null goes on to fromJson like other values.
    return member.isUndefined() ? std::nullopt : GoalExecutionPlan::fromJson(member);
}

void GoalPlanStore::save(const GoalExecutionPlan &plan, Preferences &preferences)
{
    // Every other member, readable or not, goes back as it was read.
    QJsonObject plans = storedGoalPlans(preferences).value_or(QJsonObject());
    // The plan's own session id is the key, so saving again replaces the earlier plan of that
    // session.
    plans.insert(plan.sessionID, plan.toJson());
    StoredData::write(preferences, executionPlansKey, plans);
}

void GoalPlanStore::remove(const QString &sessionID, Preferences &preferences)
{
    std::optional<QJsonObject> plans = storedGoalPlans(preferences);
    if (!plans)
        return;
    plans->remove(sessionID);
    StoredData::write(preferences, executionPlansKey, *plans);
}

QStringList GoalPlanStore::sessionIDsByMostRecentUpdate(Preferences &preferences)
{
    const std::optional<QJsonObject> plans = storedGoalPlans(preferences);
    if (!plans)
        return {};
    QList<std::pair<platform::ReferenceDate, QString>> dated;
    for (auto member = plans->constBegin(); member != plans->constEnd(); ++member)
        if (const std::optional<GoalExecutionPlan> plan = GoalExecutionPlan::fromJson(member.value()))
            dated.append({plan->updatedAt, plan->sessionID});
    // The newest come first. The sort is stable and QJsonObject iterates in key order, so plans
    // with equal times stay in the order of their keys: times 5, 9, 5 under a, b, c are listed as
    // b, a, c.
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList sessionIDs;
    sessionIDs.reserve(dated.size());
    for (const auto &entry : dated)
        sessionIDs.append(entry.second);
    return sessionIDs;
}
