#pragma once

#include "commandcenter/HealthCheckItem.h"
#include "engine/RuntimeSnapshot.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The rules the Control Center screen shows: status words, colours, gauges, tiles and what the
// next-actions button offers. Pure, so that each is checked as a table. Colours are named by the
// palette's own names ("green", "orange", "red", "blue", "accent", "muted"), which the views look up
// in the palette.
namespace CommandCenterScreenRules {

// "Checking", "Ready", "Needs attention", "Blocked".
QString runtimeStatusLabel(RuntimeHealth health);
QString runtimeHealthColor(RuntimeHealth health);
// Tested on the text in this order, case-sensitive: "failed", "warning", "passed", else muted.
QString healthCheckSummaryColor(const QString &summary);
// Only a failed item offers the repair; warnings alone never do.
bool showsRepairFailedItems(const QList<HealthCheckItem> &items);

// One resource gauge as drawn.
struct Gauge
{
    QString label;
    QString valueText;
    double ratio = 0; // clamped to 0...1
    QString color;

    friend bool operator==(const Gauge &, const Gauge &) = default;
};

double clampedRatio(double ratio);
// Red from 0.85, orange from 0.65, green below; of the clamped ratio.
QString gaugeColor(double ratio);
Gauge cpuGauge(double cpuPercent);
Gauge memoryGauge(double usedGB, double totalGB);
Gauge swapGauge(double usedGB, double totalGB);
// The fill's width on a track: never less than a 3-point stub.
double gaugeFillWidth(double trackWidth, double ratio);

// One tile of the system health grid.
struct HealthTile
{
    QString title;
    QString value;
    QString icon;
    QString color;

    friend bool operator==(const HealthTile &, const HealthTile &) = default;
};

// The six tiles, row by row: Gateway, LLM route, Monitor; Active model, OpenClaw, Authentication.
QList<HealthTile> healthTiles(const RuntimeSnapshot &snapshot, bool isMonitoring);

// The next-actions main button, chosen by the status word.
struct MainAction
{
    bool repair = false; // true: switch to Operations and Logs, then repair; false: verify
    QString icon;
    QString title;
    QString subtitle;
    QString color;

    friend bool operator==(const MainAction &, const MainAction &) = default;
};

MainAction nextActionsMain(const RuntimeSnapshot &snapshot);

} // namespace CommandCenterScreenRules
