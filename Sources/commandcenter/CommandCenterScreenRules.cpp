/*
 * Turns a runtime snapshot, health check results and resource readings into the words, colour
 * names and numbers that a view draws. The functions keep no state and depend only on their
 * arguments, so they can be called in any order. The three gauge builders format their own text,
 * then share one helper that clamps the ratio and picks the colour. The main action is chosen
 * through the status word, which ties it to the label function.
 */
#include "commandcenter/CommandCenterScreenRules.h"

#include <algorithm>

namespace CommandCenterScreenRules {

QString runtimeStatusLabel(RuntimeHealth health)
{
    switch (health) {
    case RuntimeHealth::Checking:
        return QStringLiteral("Checking");
    case RuntimeHealth::Ready:
        return QStringLiteral("Ready");
    case RuntimeHealth::Attention:
        return QStringLiteral("Needs attention");
    case RuntimeHealth::Blocked:
        return QStringLiteral("Blocked");
    }
    // Reached only by a value outside the enumerators; the empty label also makes nextActionsMain
    // offer the verify action.
    return {};
}

QString runtimeHealthColor(RuntimeHealth health)
{
    switch (health) {
    case RuntimeHealth::Checking:
        return QStringLiteral("muted");
    case RuntimeHealth::Ready:
        return QStringLiteral("green");
    case RuntimeHealth::Attention:
        return QStringLiteral("orange");
    case RuntimeHealth::Blocked:
        return QStringLiteral("red");
    }
    return QStringLiteral("muted");
}

QString healthCheckSummaryColor(const QString &summary)
{
    // The worst word must be tested first, because one summary can hold several: "5 passed, 1
    // failed" is red, not green.
    if (summary.contains(QLatin1String("failed")))
        return QStringLiteral("red");
    if (summary.contains(QLatin1String("warning")))
        return QStringLiteral("orange");
    if (summary.contains(QLatin1String("passed")))
        return QStringLiteral("green");
    return QStringLiteral("muted");
}

bool showsRepairFailedItems(const QList<HealthCheckItem> &items)
{
    // An empty list gives false, so no repair is offered before there are results.
    return std::any_of(items.begin(), items.end(),
                       [](const HealthCheckItem &item) { return item.state == HealthCheckItem::State::Failed; });
}

double clampedRatio(double ratio)
{
    // NaN (a total of 0 read from a broken sample) counts as empty.
    if (!(ratio > 0))
        return 0;
    return std::min(ratio, 1.0);
}

QString gaugeColor(double ratio)
{
    // Clamping first makes a NaN ratio green, since it counts as 0, and a ratio of 1.4 red.
    const double clamped = clampedRatio(ratio);
    if (clamped >= 0.85)
        return QStringLiteral("red");
    if (clamped >= 0.65)
        return QStringLiteral("orange");
    return QStringLiteral("green");
}

namespace {

Gauge commandCenterGauge(const QString &label, const QString &valueText, double ratio)
{
    // Only the ratio is clamped, not the text: a CPU reading of 130 shows "130.0%" beside a full
    // red bar.
    return {label, valueText, clampedRatio(ratio), gaugeColor(ratio)};
}

} // namespace

Gauge cpuGauge(double cpuPercent)
{
    return commandCenterGauge(QStringLiteral("CPU"), QString::asprintf("%.1f%%", cpuPercent), cpuPercent / 100);
}

Gauge memoryGauge(double usedGB, double totalGB)
{
    // The 0.1 floor affects only the text. The ratio tests the real total, so 0 used of 0 reads
    // "0.0 / 0.1 GB" with an empty green bar.
    return commandCenterGauge(QStringLiteral("Memory"), QString::asprintf("%.1f / %.1f GB", usedGB, std::max(totalGB, 0.1)),
                              totalGB > 0 ? usedGB / totalGB : 0);
}

Gauge swapGauge(double usedGB, double totalGB)
{
    // A total of 0 is normal on a machine without swap; the guard avoids dividing by it and leaves
    // the gauge empty and green.
    return commandCenterGauge(QStringLiteral("Swap"), QString::asprintf("%.2f / %.2f GB", usedGB, totalGB),
                              totalGB > 0 ? usedGB / totalGB : 0);
}

double gaugeFillWidth(double trackWidth, double ratio)
{
    // On a track of 200, a ratio of 0.5 fills 100, while 0.01 would fill 2 and is raised to 3.
    return std::max(3.0, trackWidth * clampedRatio(ratio));
}

QList<HealthTile> healthTiles(const RuntimeSnapshot &snapshot, bool isMonitoring)
{
    const auto pick = [](bool condition, const char *yes, const char *no) {
        return QString::fromLatin1(condition ? yes : no);
    };
    // Only an answer that says the gateway is down reads "Offline".
    const HealthTile gateway = [&snapshot]() -> HealthTile {
        // Offline leaves the switch for the return below it, which also gives the lambda a result
        // on every path.
        switch (snapshot.gatewayState()) {
        case GatewayState::Checking:
            return {QStringLiteral("Gateway"), QStringLiteral("Checking..."), QStringLiteral("circle.dashed"),
                    QStringLiteral("muted")};
        case GatewayState::Online:
            return {QStringLiteral("Gateway"), QStringLiteral("Online"), QStringLiteral("checkmark.circle.fill"),
                    QStringLiteral("green")};
        case GatewayState::NotAnswering:
            return {QStringLiteral("Gateway"), QStringLiteral("Not answering"), QStringLiteral("clock"),
                    QStringLiteral("orange")};
        case GatewayState::Offline: break;
        }
        return {QStringLiteral("Gateway"), QStringLiteral("Offline"), QStringLiteral("xmark.circle.fill"),
                QStringLiteral("red")};
    }();
    // Value and colour come from separate fields, so a model that is not ready still shows its ID,
    // in orange.
    return {
        gateway,
        {QStringLiteral("LLM route"), rawValue(snapshot.route), QStringLiteral("switch.2"), QStringLiteral("accent")},
        {QStringLiteral("Monitor"), pick(isMonitoring, "Active", "Off"), pick(isMonitoring, "waveform", "waveform.slash"),
         pick(isMonitoring, "green", "muted")},
        {QStringLiteral("Active model"), snapshot.modelID, QStringLiteral("cpu.fill"),
         pick(snapshot.modelReady, "blue", "orange")},
        {QStringLiteral("OpenClaw"), snapshot.openClawVersion, QStringLiteral("terminal"),
         pick(snapshot.openClawInstalled, "green", "red")},
        {QStringLiteral("Authentication"), snapshot.authLabel, QStringLiteral("key.fill"),
         pick(snapshot.authReady, "green", "orange")},
    };
}

MainAction nextActionsMain(const RuntimeSnapshot &snapshot)
{
    // Compares the displayed word, so rewording "Blocked" in runtimeStatusLabel without changing
    // it here would replace the repair action with verify. Needs attention still gets verify.
    if (runtimeStatusLabel(snapshot.health) == QLatin1String("Blocked")) {
        return {true, QStringLiteral("wrench.and.screwdriver.fill"), QStringLiteral("Repair OpenClaw Connection"),
                QStringLiteral("Fix Gateway, restart service, and reopen dashboard"), QStringLiteral("orange")};
    }
    return {false, QStringLiteral("checkmark.shield.fill"), QStringLiteral("Verify Runtime Now"), snapshot.routeLine(),
            QStringLiteral("accent")};
}

} // namespace CommandCenterScreenRules
