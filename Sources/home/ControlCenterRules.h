#pragma once

#include "engine/SystemUsageSnapshot.h"
#include "models/OpenRouterModel.h"

#include <QtCore/QList>
#include <QtCore/QString>

// What the basic control centre shows of the machine fields, the heaviest processes and the model
// picker. Pure functions; tints are names of the palette's colours.
class ControlCenterRules
{
public:
    ControlCenterRules() = delete;

    // The ratio clamped to 0…1 (not a number counts as 0).
    static double gaugeRatio(double ratio);
    // Red from 0.85, orange from 0.65, else green, by the clamped ratio.
    static QString gaugeTint(double ratio);
    // The fill's width: max(4, width × clamped ratio), so an idle gauge shows a stub.
    static double gaugeFillWidth(double width, double ratio);

    static QString cpuText(double percent);
    // The total is shown as at least 0.1; the ratio uses the real one.
    static QString memoryText(double used, double total);
    static QString availableText(double available);
    static QString swapText(double used, double total);

    // A process row's three number columns.
    static QString processPid(qint64 pid);
    static QString processCpu(double percent);
    static QString processMemory(qint64 megabytes);

    // The processes a row is shown for.
    static constexpr int shownProcesses = 8;

    // The model menu: one entry per catalogue model, or the one placeholder holding the present
    // selection while no catalogue is loaded.
    struct ModelEntry
    {
        QString label;
        QString value;
        friend bool operator==(const ModelEntry &, const ModelEntry &) = default;
    };
    static QList<ModelEntry> modelEntries(const QList<OpenRouterModel> &catalogue, const QString &selected);
    static QString modelCountText(qsizetype count);
};
