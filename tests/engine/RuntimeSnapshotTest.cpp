// The runtime snapshot as a value: its placeholder, the labels the dashboard shows and its JSON form.
#include "engine/RuntimeSnapshot.h"

#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

namespace runtime_snapshot_test {

using platform::ReferenceDate;

// routeLine joins its four parts with this middle dot, one blank on each side. The expected lines
// are built from it, so a changed separator fails the route tests.
const QString dot = QStringLiteral(" \u00B7 ");

// The route, JSON and equality tests start from this value. It is returned by value, so a test can
// change its own copy, and loadedLocalModel is set so that the JSON form includes its one optional
// key.
RuntimeSnapshot capturedSnapshot()
{
    RuntimeSnapshot snapshot = RuntimeSnapshot::checking();
    // A half second has an exact double form, so the JSON test can compare it with plain equality
    // and would notice a time cut to whole seconds.
    snapshot.capturedAt = ReferenceDate{800000000.5};
    snapshot.health = RuntimeHealth::Attention;
    snapshot.gatewayReady = true;
    snapshot.gatewayDetail = QStringLiteral("Gateway running and RPC healthy");
    snapshot.openClawInstalled = true;
    snapshot.openClawVersion = QStringLiteral("OpenClaw 2026.9.6 (eb377ac)");
    snapshot.route = RuntimeRoute::Local;
    snapshot.modelID = QStringLiteral("lmstudio/qwen/qwen3-4b");
    snapshot.modelReady = true;
    snapshot.authReady = true;
    snapshot.authLabel = QStringLiteral("Model available");
    snapshot.lmStudioInstalled = true;
    snapshot.loadedLocalModel = QStringLiteral("google/gemma-4-e2b");
    snapshot.connectedChannels = 2;
    snapshot.issues = {{QStringLiteral("local-load"), QStringLiteral("Local model is not loaded"),
                        QStringLiteral("Quillmere can load it on demand, but the first request may take longer."),
                        RuntimeIssue::Severity::Warning}};
    return snapshot;
}

TEST(RuntimeSnapshotModel, PlaceholderLabels)
{
    const RuntimeSnapshot placeholder = RuntimeSnapshot::checking();
    // distantPast marks a snapshot that was never taken. The freshness label answers it with words
    // of its own instead of counting the minutes since then.
    EXPECT_EQ(placeholder.capturedAt, RuntimeSnapshot::distantPast);
    EXPECT_EQ(placeholder.statusTitle(), QStringLiteral("Checking your setup"));
    EXPECT_EQ(placeholder.freshnessLabel(), QStringLiteral("Not checked yet"));
    // The parts come in a fixed order: model, route, authorization, gateway. The gateway part is
    // shorter than gatewayDetail, which is checked separately below.
    EXPECT_EQ(placeholder.routeLine(), QStringLiteral("Next request: Checking...") + dot + QStringLiteral("Not configured")
                                           + dot + QStringLiteral("Checking...") + dot + QStringLiteral("Checking Gateway..."));
    EXPECT_EQ(placeholder.gatewayDetail, QStringLiteral("Checking OpenClaw Gateway..."));
    EXPECT_TRUE(placeholder.issues.isEmpty());
    EXPECT_EQ(placeholder.loadedLocalModel, std::nullopt);
}

TEST(RuntimeSnapshotModel, StatusTitleByHealthAndIssueCount)
{
    // Title and detail stay empty because statusTitle is expected to use only the number of
    // issues, not their text.
    const RuntimeIssue issue{QStringLiteral("local-load"), {}, {}, RuntimeIssue::Severity::Warning};
    struct Case
    {
        RuntimeHealth health;
        int issues;
        const char *expected;
    };
    // Among these rows the count shows only under Attention, where one is spelled out and other
    // counts are digits. Blocked has an issue too, but its title gives no number.
    const Case cases[] = {
        {RuntimeHealth::Checking, 0, "Checking your setup"},
        {RuntimeHealth::Ready, 0, "Ready to use"},
        {RuntimeHealth::Attention, 1, "Ready with one recommendation"},
        {RuntimeHealth::Attention, 2, "Ready with 2 recommendations"},
        {RuntimeHealth::Attention, 0, "Ready with 0 recommendations"}, // only a decoded value can say so
        {RuntimeHealth::Blocked, 1, "Action required"},
    };
    for (const Case &c : cases) {
        RuntimeSnapshot snapshot;
        snapshot.health = c.health;
        snapshot.issues = QList<RuntimeIssue>(c.issues, issue);
        EXPECT_EQ(snapshot.statusTitle(), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST(RuntimeSnapshotModel, FreshnessInWholeSecondsThenMinutes)
{
    struct Case
    {
        double age;
        const char *expected;
    };
    // Ages are in seconds and fractions are dropped, not rounded: 59.9 reads 59s, and 119 / 60 =
    // 1.98 reads 1m. A capture time ahead of the clock (-30) reads as now, and minutes are not
    // turned into hours, so 7200 gives 120m.
    const Case cases[] = {
        {-30, "Checked now"}, {0, "Checked now"},        {4.9, "Checked now"},       {5, "Checked 5s ago"},
        {59.9, "Checked 59s ago"}, {60, "Checked 1m ago"}, {119, "Checked 1m ago"}, {7200, "Checked 120m ago"},
    };
    const ReferenceDate capturedAt{800000000};
    RuntimeSnapshot snapshot;
    snapshot.capturedAt = capturedAt;
    for (const Case &c : cases)
        EXPECT_EQ(snapshot.freshnessLabel(capturedAt.addingSeconds(c.age)), QString::fromUtf8(c.expected)) << c.age;
}

// The words' next change is exactly when the wait ends: the same just before it, others at it. Past a
// minute that is the next whole minute since the capture, so a clock on screen wakes once a minute.
TEST(RuntimeSnapshotModel, FreshnessChangesExactlyWhenItsWaitEnds)
{
    const ReferenceDate capturedAt{800000000};
    RuntimeSnapshot snapshot;
    snapshot.capturedAt = capturedAt;
    // The walk crosses all three ranges of the label: now below 5 seconds, seconds up to 60,
    // minutes after that. The uneven step puts most ages between whole seconds, where a rounding
    // mistake would show.
    for (double age = -3; age < 200; age += 0.37) {
        const ReferenceDate now = capturedAt.addingSeconds(age);
        const std::optional<double> until = snapshot.secondsUntilFreshnessChanges(now);
        ASSERT_TRUE(until) << age;
        // A wait of zero would make a timer fire again at once without new words to show.
        ASSERT_GT(*until, 0) << age;
        EXPECT_EQ(snapshot.freshnessLabel(now.addingSeconds(*until - 0.01)), snapshot.freshnessLabel(now)) << age;
        // The small margin past the end absorbs rounding: near 800000000 neighbouring doubles are
        // about 0.0000001 apart.
        EXPECT_NE(snapshot.freshnessLabel(now.addingSeconds(*until + 0.001)), snapshot.freshnessLabel(now)) << age;
    }
    // The next whole minute after 61.5 is 120, and 120 - 61.5 = 58.5. Likewise 7230 waits for
    // 7260, which is 30 seconds away.
    EXPECT_DOUBLE_EQ(*snapshot.secondsUntilFreshnessChanges(capturedAt.addingSeconds(61.5)), 58.5);
    EXPECT_DOUBLE_EQ(*snapshot.secondsUntilFreshnessChanges(capturedAt.addingSeconds(7230)), 30);
    // The placeholder's words do not depend on the time, so there is no wait to report.
    EXPECT_FALSE(RuntimeSnapshot::checking().secondsUntilFreshnessChanges(capturedAt));
}

TEST(RuntimeSnapshotModel, RouteLine)
{
    RuntimeSnapshot snapshot = capturedSnapshot();
    EXPECT_EQ(snapshot.routeLine(), QStringLiteral("Next request: lmstudio/qwen/qwen3-4b") + dot + QStringLiteral("Local LLM")
                                        + dot + QStringLiteral("Model available") + dot + QStringLiteral("Gateway online"));
    // A model ID made only of white space counts as no model, the same as an empty one would look
    // on screen.
    snapshot.modelID = QStringLiteral(" \n\t ");
    snapshot.gatewayReady = false;
    EXPECT_TRUE(snapshot.routeLine().startsWith(QStringLiteral("Next request: No model") + dot));
    EXPECT_TRUE(snapshot.routeLine().endsWith(QStringLiteral("Gateway offline")));
    // A status that ran out of its time never reads as offline.
    snapshot.gatewayNotAnswering = true;
    // gatewayReady is still false from above, so this shows that the not-answering flag wins over
    // the offline words.
    EXPECT_TRUE(snapshot.routeLine().endsWith(QStringLiteral("Gateway not answering")));
}

TEST(RuntimeSnapshotModel, JsonRoundTripAndRequiredKeys)
{
    const RuntimeSnapshot snapshot = capturedSnapshot();
    const QJsonObject json = snapshot.toJson();
    // Health and route are stored as the words people read, while severity is a lower-case key.
    // Rewording either label therefore also changes the JSON form.
    EXPECT_EQ(json.value(QLatin1String("health")).toString(), QStringLiteral("Needs attention"));
    EXPECT_EQ(json.value(QLatin1String("route")).toString(), QStringLiteral("Local LLM"));
    EXPECT_EQ(json.value(QLatin1String("capturedAt")).toDouble(), 800000000.5);
    EXPECT_EQ(json.value(QLatin1String("issues")).toArray().at(0).toObject().value(QLatin1String("severity")).toString(),
              QStringLiteral("warning"));
    // fromJson returns an optional, and an empty one never equals a snapshot, so a refused read
    // fails here as well.
    EXPECT_EQ(RuntimeSnapshot::fromJson(json), snapshot);

    // Absent loaded model: left out on writing, none on reading.
    RuntimeSnapshot unloaded = snapshot;
    unloaded.loadedLocalModel.reset();
    EXPECT_FALSE(unloaded.toJson().contains(QLatin1String("loadedLocalModel")));
    EXPECT_EQ(RuntimeSnapshot::fromJson(unloaded.toJson()), unloaded);

    // Every other key is required and typed.
    for (const QString &key : json.keys()) {
        if (key == QLatin1String("loadedLocalModel"))
            continue;
        // The keys come from the written object itself, so a field newly added to toJson is tested
        // here without a change to this loop.
        QJsonObject missing = json;
        missing.remove(key);
        EXPECT_EQ(RuntimeSnapshot::fromJson(missing), std::nullopt) << key.toStdString();
        QJsonObject mistyped = json;
        // A null is not taken as absent or as a default: the whole snapshot is refused.
        mistyped.insert(key, QJsonValue(QJsonValue::Null));
        EXPECT_EQ(RuntimeSnapshot::fromJson(mistyped), std::nullopt) << key.toStdString();
    }
    QJsonObject unknownRoute = json;
    // Only the stored words are understood. "Local LLM" is read back, "local" is not.
    unknownRoute.insert(QStringLiteral("route"), QStringLiteral("local"));
    EXPECT_EQ(RuntimeSnapshot::fromJson(unknownRoute), std::nullopt);
    QJsonObject badIssue = json;
    // One incomplete issue refuses the whole snapshot; it is not dropped from the list.
    badIssue.insert(QStringLiteral("issues"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}}});
    EXPECT_EQ(RuntimeSnapshot::fromJson(badIssue), std::nullopt);
}

TEST(RuntimeSnapshotModel, EqualityCoversTheCaptureTime)
{
    // Two checks with the same outcome at different times are different values, so comparing
    // snapshots does not hide that a new check was made.
    RuntimeSnapshot later = capturedSnapshot();
    later.capturedAt = later.capturedAt.addingSeconds(1);
    EXPECT_NE(later, capturedSnapshot());
}

} // namespace runtime_snapshot_test
