// Reading the sign-in plan's usage from OpenClaw's report, and the labels made of it.
#include "models/OAuthUsageSnapshot.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

// The default hint is the provider id that most cases look for; a test passes another one to
// change which provider is chosen.
std::optional<OAuthUsageSnapshot> readUsage(const char *json, const char *hint = "openai-codex")
{
    return OAuthUsageSnapshot::fromJSON(QByteArray(json), QString::fromUtf8(hint));
}

// A fixed time in UTC, so that the labels depend neither on the machine's clock nor on its time
// zone.
QDateTime usageClock()
{
    return QDateTime(QDate(2026, 9, 10), QTime(12, 0), Qt::UTC);
}

} // namespace

// An entry whose id equals the hint wins, then the first one whose display name contains "codex"
// in any case, then the first entry of the list.
TEST(OAuthUsageSnapshot, ChoosesTheProviderByHintThenCodexThenFirst)
{
    const char *twoProviders = R"({"usage":{"providers":[{"provider":"anthropic","displayName":"Claude"},
        {"provider":"openai-codex","displayName":"ChatGPT"}]}})";
    EXPECT_EQ(readUsage(twoProviders)->provider, QStringLiteral("openai-codex"));

    // No id here equals the hint, so the display names decide: "b" is taken before "c" because it
    // comes earlier, although "c" is named exactly "Codex".
    const char *byName = R"({"providers":[{"provider":"a","displayName":"Claude"},{"provider":"b","displayName":"OpenAI CODEX"},
        {"provider":"c","displayName":"Codex"}]})";
    EXPECT_EQ(readUsage(byName)->provider, QStringLiteral("b")); // read from the top level

    // Nothing matches, so the first entry is used. It has no id and its name is a number, so both
    // fields have to be filled in.
    const std::optional<OAuthUsageSnapshot> first = readUsage(R"({"providers":[{"displayName":7},{"provider":"x"}]})");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->provider, QStringLiteral("openai-codex")); // the hint stands in
    EXPECT_EQ(first->displayName, QStringLiteral("Codex"));

    // None of these gives a snapshot. The second shows that one entry that is not an object spoils
    // the whole list, even after a usable one.
    for (const char *none : {R"({"usage":{"providers":[]}})", R"({"providers":[{"provider":"x"}, 3]})",
                             R"({"usage":{}})", R"([1,2])", R"({"providers":{"provider":"x"}})", ""})
        EXPECT_FALSE(readUsage(none)) << none;
}

// Halves round away from zero: 12.5 gives 13 and -0.5 gives -1. Text may carry spaces and a
// percent sign. Negative numbers pass through here, as the limits of 0 and 100 are applied when a
// window is built.
TEST(OAuthUsageSnapshot, PercentValues)
{
    const struct
    {
        QJsonValue value;
        std::optional<qint64> percent;
    } cases[] = {
        {85, 85},
        {QStringLiteral("85% "), 85},
        {QStringLiteral(" 12.5 %"), 13},
        {84.5, 85},
        {-0.5, -1},
        {QStringLiteral("abc"), std::nullopt},
        {true, std::nullopt},
        {1e30, std::nullopt}, // beyond 64 bits: no value
        {QJsonValue(QJsonValue::Null), std::nullopt},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(OAuthUsageSnapshot::intFromUsageValue(testCase.value), testCase.percent)
            << QJsonDocument(QJsonArray{testCase.value}).toJson(QJsonDocument::Compact).toStdString();
}

// A remaining share is turned into a used one before clamping: 30 left gives 100 - 30 = 70 used.
// 1e18 still fits 64 bits, so 100 - 1e18 is clamped to 0, while -1e30 does not fit and leaves no
// window at all. A window without a label is dropped as well.
TEST(OAuthUsageSnapshot, WindowsClampAndFallBackToTheRemainingShare)
{
    const struct
    {
        const char *window;
        std::optional<qint64> used;
    } cases[] = {
        {R"({"label":"5h","usedPercent":"85% "})", 85},
        {R"({"label":"5h","remainingPercent":30})", 70},
        {R"({"label":"5h","leftPercent":"30%"})", 70},
        {R"({"label":"5h","usedPercent":120})", 100},
        {R"({"label":"5h","usedPercent":-5})", 0},
        {R"({"label":"5h","usagePercent":84.5})", 85},
        {R"({"label":"5h","remainingPercent":-1e30})", std::nullopt},
        {R"({"label":"5h","remainingPercent":1e18})", 0},
        {R"({"label":"5h","usedPercent":"x","percentUsed":40})", std::nullopt}, // only the first key counts
        {R"({"label":"5h"})", std::nullopt},
        {R"({"usedPercent":10})", std::nullopt},
    };
    for (const auto &testCase : cases) {
        const std::optional<OAuthUsageWindow> window
            = OAuthUsageSnapshot::usageWindow(QJsonDocument::fromJson(testCase.window).object());
        // Wrapping the number in an optional lets a missing window compare as none, without
        // dereferencing it.
        EXPECT_EQ(window ? std::optional(window->usedPercent) : std::nullopt, testCase.used) << testCase.window;
    }
}

// Digits are read alike as a number or as text, and their size tells seconds from milliseconds.
// Other text must be an ISO time with an offset or "Z" and without fractions of a second. 14:00 at
// +02:00 equals 12:00 UTC because QDateTime compares moments, not the way they are written.
TEST(OAuthUsageSnapshot, TimeValues)
{
    const QDateTime epochSeconds = QDateTime::fromSecsSinceEpoch(1789000000, Qt::UTC);
    const struct
    {
        QJsonValue value;
        std::optional<QDateTime> time;
    } cases[] = {
        {1789000000000.0, epochSeconds},                 // thirteen digits: milliseconds
        {QStringLiteral("1789000000000"), epochSeconds},
        {1789000000, epochSeconds},                      // ten digits: seconds
        {QStringLiteral("1789000000"), epochSeconds},
        {QStringLiteral("2026-09-10T14:00:00+02:00"), QDateTime(QDate(2026, 9, 10), QTime(12, 0), Qt::UTC)},
        {QStringLiteral("2026-09-10T12:00:00.250Z"), std::nullopt},
        {QStringLiteral("2026-09-10T12:00:00"), std::nullopt},
        {QStringLiteral("tomorrow"), std::nullopt},
        {1e300, std::nullopt},
        {QJsonObject{}, std::nullopt},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(OAuthUsageSnapshot::dateFromUsageValue(testCase.value), testCase.time)
            << QJsonDocument(QJsonArray{testCase.value}).toJson(QJsonDocument::Compact).toStdString();
}

// Seconds are cut off, not rounded, so 3599 gives 59m. The minutes shown are at least 1, which is
// why 30 seconds reads "1m" and exactly two hours reads "2h 1m". A time that is now or past gives
// "resets now".
TEST(OAuthUsageSnapshot, ResetAndDetailLabelsOnAFixedClock)
{
    const struct
    {
        qint64 seconds;
        const char *label;
    } cases[] = {{30, "resets 1m"}, {3599, "resets 59m"}, {7200, "resets 2h 1m"}, {7320, "resets 2h 2m"},
                 {0, "resets now"}, {-600, "resets now"}};
    for (const auto &testCase : cases) {
        const OAuthUsageWindow window{QStringLiteral("5h"), QStringLiteral("5h"), 30, usageClock().addSecs(testCase.seconds)};
        EXPECT_EQ(window.resetLabel(usageClock()), QString::fromUtf8(testCase.label)) << testCase.seconds;
    }
    // Built directly, this window skips the clamping done when JSON is read, so the label itself
    // must keep 100 - 130 from showing as a negative share. Without a reset time the reset part is
    // left out.
    const OAuthUsageWindow timeless{QStringLiteral("Week"), QStringLiteral("Week"), 130, std::nullopt};
    EXPECT_FALSE(timeless.resetLabel(usageClock()));
    EXPECT_EQ(timeless.detailLabel(usageClock()), QStringLiteral("Week \u00b7 0% left"));
}

TEST(OAuthUsageSnapshot, ButtonAndTooltipLabels)
{
    OAuthUsageSnapshot snapshot{QStringLiteral("openai"), QStringLiteral("ChatGPT"), QStringLiteral("Plus"), {}, std::nullopt, std::nullopt};
    EXPECT_EQ(snapshot.buttonLabel(), QStringLiteral("Usage"));
    // The optional is set here but its text is empty. That has to count as no error, or the button
    // would have nothing to show.
    snapshot.error = QString();
    EXPECT_EQ(snapshot.buttonLabel(), QStringLiteral("Usage"));
    snapshot.error = QStringLiteral("Usage unavailable");
    EXPECT_EQ(snapshot.buttonLabel(), QStringLiteral("Usage unavailable"));
    EXPECT_EQ(snapshot.tooltipLabel(usageClock()), QStringLiteral("ChatGPT \u00b7 Plus \u00b7 Usage unavailable"));

    snapshot.error.reset();
    // The button shows the 5h window, 100 - 100 = 0% left, rather than the 80% of the week. In the
    // tooltip, 1800 seconds become "resets 30m", and the week goes straight from its label to its
    // share because it has no reset time.
    snapshot.windows = {{QStringLiteral("5h"), QStringLiteral("5h"), 100, usageClock().addSecs(1800)},
                        {QStringLiteral("Week"), QStringLiteral("Week"), 20, std::nullopt}};
    EXPECT_EQ(snapshot.buttonLabel(), QStringLiteral("Usage 0% left"));
    EXPECT_EQ(snapshot.tooltipLabel(usageClock()),
              QStringLiteral("ChatGPT \u00b7 Plus \u00b7 5h \u00b7 resets 30m \u00b7 0% left \u00b7 Week \u00b7 80% left \u00b7 100% used"));
}

// A provider that has an error and no windows still gives a snapshot, so the error can reach the
// button.
TEST(OAuthUsageSnapshot, ReadsTheFormOpenClawWrites)
{
    // What 2026.9.6 answers for a signed-out provider: no windows, an error text, epoch milliseconds.
    const std::optional<OAuthUsageSnapshot> snapshot = readUsage(
        R"({"usage":{"updatedAt":1789000000123,"providers":[{"provider":"openai","displayName":"OpenAI",
            "windows":[],"error":"Usage unavailable"}]}})",
        "openai");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->provider, QStringLiteral("openai"));
    EXPECT_TRUE(snapshot->windows.isEmpty());
    EXPECT_EQ(snapshot->error, QStringLiteral("Usage unavailable"));
    // The time stands beside "providers", not inside an entry, and its last 123 milliseconds must
    // survive.
    EXPECT_EQ(snapshot->updatedAt, QDateTime::fromMSecsSinceEpoch(1789000000123, Qt::UTC));
    EXPECT_EQ(snapshot->buttonLabel(), QStringLiteral("Usage unavailable"));

    // Fields of the wrong type are each treated as absent and the entry is still used, unlike an
    // entry that is no object at all.
    const std::optional<OAuthUsageSnapshot> typed = readUsage(
        R"({"providers":[{"provider":"openai-codex","plan":3,"windows":"none","error":false}]})");
    ASSERT_TRUE(typed);
    EXPECT_FALSE(typed->plan);
    EXPECT_FALSE(typed->error);
    EXPECT_TRUE(typed->windows.isEmpty());
}
