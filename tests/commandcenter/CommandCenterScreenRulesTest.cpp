// The Control Center screen's rules: status words and colours, the summary colour, the gauges, the
// six tiles, when the repair of failed items shows and the next-actions main button.
#include "commandcenter/CommandCenterScreenRules.h"

#include <gtest/gtest.h>

namespace {

using namespace CommandCenterScreenRules;

// Plain values go into the screen's rule functions, and the labels, colours, ratios and tiles that
// come back are compared, with no view model or window involved. The tile() helper builds an
// expected HealthTile from literals, so that whole tiles can be compared at once. Tests of the
// tiles and of the main button start from RuntimeSnapshot::checking() and change selected fields,
// so a different result can be traced to the fields that were set. Colours are names such as
// "green" or "muted", not colour values.
HealthTile tile(const char *title, const char *value, const char *icon, const char *color)
{
    return {QString::fromUtf8(title), QString::fromUtf8(value), QString::fromUtf8(icon), QString::fromUtf8(color)};
}

TEST(CommandCenterScreenRulesTest, TheFourHealthWordsAndTheirColours)
{
    const struct
    {
        RuntimeHealth health;
        const char *label;
        const char *color;
    } cases[] = {
        {RuntimeHealth::Checking, "Checking", "muted"},
        {RuntimeHealth::Ready, "Ready", "green"},
        {RuntimeHealth::Attention, "Needs attention", "orange"},
        {RuntimeHealth::Blocked, "Blocked", "red"},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(runtimeStatusLabel(entry.health), QString::fromUtf8(entry.label));
        EXPECT_EQ(runtimeHealthColor(entry.health), QString::fromUtf8(entry.color));
    }
}

TEST(CommandCenterScreenRulesTest, TheSummaryColourIsCaseSensitiveAndFailedComesFirst)
{
    const struct
    {
        const char *summary;
        const char *color;
    } cases[] = {
        {"2 failed · 0 warning", "red"},
        {"1 warning", "orange"},
        {"All checks passed", "green"},
        {"Not checked yet", "muted"},
        {"Checking...", "muted"},
        {"2 Failed", "muted"},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(healthCheckSummaryColor(QString::fromUtf8(entry.summary)), QString::fromUtf8(entry.color)) << entry.summary;
}

TEST(CommandCenterScreenRulesTest, OnlyAFailedItemOffersTheRepair)
{
    // All three start from the default state, which must not count as failed: `ok` is never
    // assigned one.
    HealthCheckItem ok, warning, failed;
    warning.state = HealthCheckItem::State::Warning;
    failed.state = HealthCheckItem::State::Failed;
    EXPECT_FALSE(showsRepairFailedItems({}));
    EXPECT_FALSE(showsRepairFailedItems({ok, warning}));
    EXPECT_TRUE(showsRepairFailedItems({ok, warning, failed}));
}

TEST(CommandCenterScreenRulesTest, GaugesClampTheirRatioAndColourFromItsThresholds)
{
    const struct
    {
        double percent;
        double ratio;
        const char *color;
        const char *text;
    } cases[] = {
        {-5, 0, "green", "-5.0%"},    {0, 0, "green", "0.0%"},       {64.9, 0.649, "green", "64.9%"},
        {65, 0.65, "orange", "65.0%"}, {85, 0.85, "red", "85.0%"},    {100, 1, "red", "100.0%"},
        {250, 1, "red", "250.0%"},
    };
    for (const auto &entry : cases) {
        const Gauge gauge = cpuGauge(entry.percent);
        EXPECT_EQ(gauge.label, QStringLiteral("CPU"));
        EXPECT_DOUBLE_EQ(gauge.ratio, entry.ratio) << entry.percent;
        EXPECT_EQ(gauge.color, QString::fromUtf8(entry.color)) << entry.percent;
        EXPECT_EQ(gauge.valueText, QString::fromUtf8(entry.text));
    }
    // 11.2 / 16 is 0.7, which falls in the same orange band as 70 percent CPU; 0.5 / 2 is 0.25 and
    // green. Memory is shown with one decimal, swap with two.
    EXPECT_EQ(memoryGauge(11.2, 16), (Gauge{QStringLiteral("Memory"), QStringLiteral("11.2 / 16.0 GB"), 0.7, QStringLiteral("orange")}));
    EXPECT_EQ(swapGauge(0.5, 2), (Gauge{QStringLiteral("Swap"), QStringLiteral("0.50 / 2.00 GB"), 0.25, QStringLiteral("green")}));
}

TEST(CommandCenterScreenRulesTest, AGaugeWithATotalOfZeroIsEmptyAndStillShowsItsStub)
{
    // The text shows a total of 0.1, yet the ratio is 0. Dividing 3 by that 0.1 would give 30,
    // which clamps to a full red gauge, so a zero total has to be handled before the ratio is
    // worked out.
    EXPECT_EQ(memoryGauge(3, 0), (Gauge{QStringLiteral("Memory"), QStringLiteral("3.0 / 0.1 GB"), 0, QStringLiteral("green")}));
    EXPECT_EQ(swapGauge(0, 0), (Gauge{QStringLiteral("Swap"), QStringLiteral("0.00 / 0.00 GB"), 0, QStringLiteral("green")}));
    // An empty gauge keeps a fill 3 wide so that it stays visible. Otherwise the fill is width
    // times ratio, 200 × 0.5 = 100, and a ratio of 4 stops at the full width of 200.
    EXPECT_DOUBLE_EQ(gaugeFillWidth(200, 0), 3);
    EXPECT_DOUBLE_EQ(gaugeFillWidth(200, 0.5), 100);
    EXPECT_DOUBLE_EQ(gaugeFillWidth(200, 4), 200);
}

TEST(CommandCenterScreenRulesTest, TheSixTilesFollowTheSnapshotAndTheMonitor)
{
    RuntimeSnapshot snapshot = RuntimeSnapshot::checking();
    snapshot.modelID = QStringLiteral("lmstudio/qwen3");
    snapshot.openClawVersion = QStringLiteral("2026.3.1");
    snapshot.authLabel = QStringLiteral("Local (no key)");
    QList<HealthTile> tiles = healthTiles(snapshot, false);
    // An ASSERT rather than an EXPECT, since the lines below index the list up to 5.
    ASSERT_EQ(tiles.size(), 6);
    EXPECT_EQ(tiles[0], tile("Gateway", "Checking...", "circle.dashed", "muted"));
    EXPECT_EQ(tiles[1], tile("LLM route", "Not configured", "switch.2", "accent"));
    EXPECT_EQ(tiles[2], tile("Monitor", "Off", "waveform.slash", "muted"));
    EXPECT_EQ(tiles[3], tile("Active model", "lmstudio/qwen3", "cpu.fill", "orange"));
    EXPECT_EQ(tiles[4], tile("OpenClaw", "2026.3.1", "terminal", "red"));
    EXPECT_EQ(tiles[5], tile("Authentication", "Local (no key)", "key.fill", "orange"));

    // Sets all four flags and leaves the health as it was, so the next check shows that a ready
    // gateway reads "Online" even in a snapshot that still counts as checking.
    snapshot.gatewayReady = snapshot.modelReady = snapshot.openClawInstalled = snapshot.authReady = true;
    tiles = healthTiles(snapshot, true);
    EXPECT_EQ(tiles[0], tile("Gateway", "Online", "checkmark.circle.fill", "green"));
    // A captured snapshot: offline only when the status said so, not when it ran out of its time.
    RuntimeSnapshot captured = snapshot;
    // Leaving the checking state matters here: with it, a gateway that is not ready would read
    // "Checking..." as in the first set of tiles.
    captured.health = RuntimeHealth::Attention;
    captured.gatewayReady = false;
    EXPECT_EQ(healthTiles(captured, true)[0], tile("Gateway", "Offline", "xmark.circle.fill", "red"));
    // The health and gatewayReady stay the same, so this flag alone turns the red "Offline" into
    // the orange "Not answering".
    captured.gatewayNotAnswering = true;
    EXPECT_EQ(healthTiles(captured, true)[0], tile("Gateway", "Not answering", "clock", "orange"));
    // `tiles` still holds the list made with every flag set; the captured snapshots produced lists
    // of their own.
    EXPECT_EQ(tiles[2], tile("Monitor", "Active", "waveform", "green"));
    EXPECT_EQ(tiles[3].color, QStringLiteral("blue"));
    EXPECT_EQ(tiles[4].color, QStringLiteral("green"));
    EXPECT_EQ(tiles[5].color, QStringLiteral("green"));

    const struct
    {
        RuntimeRoute route;
        const char *value;
    } routes[] = {{RuntimeRoute::Cloud, "Cloud LLM"},   {RuntimeRoute::OAuth, "OAuth LLM"},
                  {RuntimeRoute::Local, "Local LLM"},   {RuntimeRoute::Custom, "Custom LLM"},
                  {RuntimeRoute::Unavailable, "Not configured"}};
    // The route decides the value of the second tile. Unavailable gives the same "Not configured"
    // that the placeholder snapshot showed at the start.
    for (const auto &entry : routes) {
        snapshot.route = entry.route;
        EXPECT_EQ(healthTiles(snapshot, false)[1].value, QString::fromUtf8(entry.value));
    }
}

TEST(CommandCenterScreenRulesTest, TheMainButtonVerifiesUnlessTheRuntimeIsBlocked)
{
    const RuntimeSnapshot placeholder = RuntimeSnapshot::checking();
    // The line under the title is the snapshot's own route line here, whereas the repair action
    // below carries a fixed sentence.
    EXPECT_EQ(nextActionsMain(placeholder),
              (MainAction{false, QStringLiteral("checkmark.shield.fill"), QStringLiteral("Verify Runtime Now"), placeholder.routeLine(),
                          QStringLiteral("accent")}));

    // A copy that differs in its health alone, so the switch to the repair action, and the first
    // field turning true, can only come from Blocked.
    RuntimeSnapshot blocked = placeholder;
    blocked.health = RuntimeHealth::Blocked;
    EXPECT_EQ(nextActionsMain(blocked),
              (MainAction{true, QStringLiteral("wrench.and.screwdriver.fill"), QStringLiteral("Repair OpenClaw Connection"),
                          QStringLiteral("Fix Gateway, restart service, and reopen dashboard"), QStringLiteral("orange")}));
}

} // namespace
