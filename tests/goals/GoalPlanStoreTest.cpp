/*
 * Checks how plans are kept in the preferences: one JSON object under a single key, with one
 * member for each discussion. The tests write through the store, then look both through its
 * reading calls and at the raw bytes, because an entry that cannot be read is hidden from the
 * first and must survive in the second. Each test makes its own preferences in memory, so nothing
 * carries over between them.
 */
#include "GoalPlanSamples.h"

#include "goals/GoalPlanStore.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

using platform::Preferences;

namespace {

GoalExecutionPlan planFor(const QString &sessionID, double updatedAt)
{
    GoalExecutionPlan plan = sampleGoalPlan({GoalPlanStepStatus::pending, GoalPlanStepStatus::pending});
    plan.sessionID = sessionID;
    // This time is what the list of session ids is sorted by.
    plan.updatedAt = {updatedAt};
    return plan;
}

// Reads the value past the store, so a test also sees entries that load() refuses.
QByteArray storedBytes(Preferences &preferences)
{
    return preferences.value(QString::fromLatin1(GoalPlanStore::executionPlansKey.name)).toByteArray();
}

} // namespace

TEST(GoalPlanStore, nothingStoredReadsAsNothingAndRemoveWritesNothing)
{
    const auto preferences = Preferences::makeInMemory();
    EXPECT_FALSE(GoalPlanStore::load(QStringLiteral("a"), *preferences));
    EXPECT_TRUE(GoalPlanStore::sessionIDsByMostRecentUpdate(*preferences).isEmpty());
    GoalPlanStore::remove(QStringLiteral("a"), *preferences);
    // Asks for the key itself, because an empty object written by remove() would also read as no
    // plan.
    EXPECT_FALSE(preferences->contains(QString::fromLatin1(GoalPlanStore::executionPlansKey.name)));
}

TEST(GoalPlanStore, savesReplacesListsAndRemovesByDiscussion)
{
    const auto preferences = Preferences::makeInMemory();
    GoalPlanStore::save(planFor(QStringLiteral("A"), 36000), *preferences);
    GoalPlanStore::save(planFor(QStringLiteral("B"), 36300), *preferences);
    // The newest comes first: 36300 before 36000. Saving A again with 36600 below moves it to the
    // front without adding a second entry.
    EXPECT_EQ(GoalPlanStore::sessionIDsByMostRecentUpdate(*preferences), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));

    GoalExecutionPlan replaced = planFor(QStringLiteral("A"), 36600);
    replaced.objective = QStringLiteral("Another objective");
    GoalPlanStore::save(replaced, *preferences);
    EXPECT_EQ(GoalPlanStore::load(QStringLiteral("A"), *preferences), replaced);
    EXPECT_EQ(GoalPlanStore::sessionIDsByMostRecentUpdate(*preferences), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // Compact UTF-8 JSON, one member per discussion.
    const QByteArray bytes = storedBytes(*preferences);
    EXPECT_FALSE(bytes.contains('\n'));
    // QJsonObject returns its keys sorted, so this order says nothing about which plan is newer.
    EXPECT_EQ(QJsonDocument::fromJson(bytes).object().keys(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    GoalPlanStore::remove(QStringLiteral("nobody"), *preferences);
    // Removing an unknown id leaves the stored value the same byte for byte.
    EXPECT_EQ(storedBytes(*preferences), bytes);
    GoalPlanStore::remove(QStringLiteral("A"), *preferences);
    EXPECT_FALSE(GoalPlanStore::load(QStringLiteral("A"), *preferences));
    EXPECT_EQ(GoalPlanStore::sessionIDsByMostRecentUpdate(*preferences), QStringList{QStringLiteral("B")});
}

TEST(GoalPlanStore, anUnreadablePlanHidesNoOtherAndIsKeptAsItWas)
{
    const auto preferences = Preferences::makeInMemory();
    QJsonObject bad = planFor(QStringLiteral("B"), 100).toJson();
    // The JSON classes hand out copies, so the changed step has to be put back into the array and
    // the array into the plan.
    QJsonArray steps = bad.value(QLatin1String("steps")).toArray();
    QJsonObject step = steps.at(0).toObject();
    // No step status has this text, and one such step makes the whole plan unreadable.
    step.insert(QLatin1String("status"), QStringLiteral("finished"));
    steps[0] = step;
    bad.insert(QLatin1String("steps"), steps);
    // Compact like the stored value, so these bytes can be looked up inside it.
    const QByteArray badBytes = QJsonDocument(bad).toJson(QJsonDocument::Compact);
    const QJsonObject stored{{QStringLiteral("A"), planFor(QStringLiteral("A"), 50).toJson()},
                             {QStringLiteral("B"), bad},
                             {QStringLiteral("C"), planFor(QStringLiteral("C"), 150).toJson()}};
    preferences->setValue(QString::fromLatin1(GoalPlanStore::executionPlansKey.name),
                          QJsonDocument(stored).toJson(QJsonDocument::Compact));

    EXPECT_TRUE(GoalPlanStore::load(QStringLiteral("A"), *preferences));
    EXPECT_FALSE(GoalPlanStore::load(QStringLiteral("B"), *preferences));
    EXPECT_TRUE(GoalPlanStore::load(QStringLiteral("C"), *preferences));
    // By its time of 100, B would stand between C (150) and A (50), but it is left out.
    EXPECT_EQ(GoalPlanStore::sessionIDsByMostRecentUpdate(*preferences), (QStringList{QStringLiteral("C"), QStringLiteral("A")}));

    GoalPlanStore::save(planFor(QStringLiteral("D"), 200), *preferences);
    // Saving D writes the whole object anew, so the unreadable member has to be carried along
    // unchanged; the removal of A below must do the same.
    EXPECT_TRUE(storedBytes(*preferences).contains("\"B\":" + badBytes));
    GoalPlanStore::remove(QStringLiteral("A"), *preferences);
    EXPECT_TRUE(storedBytes(*preferences).contains("\"B\":" + badBytes));
    EXPECT_EQ(GoalPlanStore::sessionIDsByMostRecentUpdate(*preferences), (QStringList{QStringLiteral("D"), QStringLiteral("C")}));
}

TEST(GoalPlanStore, aSaveOverAStoredValueThatIsNoObjectKeepsItAsideAndStoresThePlan)
{
    const auto preferences = Preferences::makeInMemory();
    const QString key = QString::fromLatin1(GoalPlanStore::executionPlansKey.name);
    preferences->setValue(key, QByteArray("not json"));
    // A value that is not JSON reads as no plan. Moving it aside is left to the save that follows.
    EXPECT_FALSE(GoalPlanStore::load(QStringLiteral("C"), *preferences));
    GoalPlanStore::save(planFor(QStringLiteral("C"), 10), *preferences);
    EXPECT_TRUE(GoalPlanStore::load(QStringLiteral("C"), *preferences));
    EXPECT_EQ(preferences->value(key + QLatin1String(".unreadable")).toByteArray(), QByteArray("not json"));
}

TEST(GoalPlanStore, theSelectedDiscussionIsTextUnderItsOwnKey)
{
    // Saved values are found again under these exact names, so changing one would leave existing
    // data behind under the old key.
    EXPECT_STREQ(GoalPlanStore::selectedSessionKey.name, "quillmere.goal.selectedSessionID");
    EXPECT_STREQ(GoalPlanStore::executionPlansKey.name, "quillmere.goal.executionPlans.v1");
    const auto preferences = Preferences::makeInMemory();
    // With nothing stored, the typed key gives an empty text.
    EXPECT_EQ(preferences->get(GoalPlanStore::selectedSessionKey), QString());
}
