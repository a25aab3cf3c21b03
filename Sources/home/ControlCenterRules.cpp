/*
 * Turns machine readings, process figures and the model catalogue into texts, colour names and
 * widths a view can show as they are. The gauge's colour and its fill width both go through
 * gaugeRatio, so neither works with a ratio outside 0 to 1. The other functions depend on their
 * arguments alone, and nothing is kept between calls.
 */
#include "home/ControlCenterRules.h"

#include <algorithm>
#include <cmath>

double ControlCenterRules::gaugeRatio(double ratio)
{
    // std::clamp would hand NaN back unchanged, because its comparisons are false for it, so that
    // case is caught first.
    return std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 1.0);
}

QString ControlCenterRules::gaugeTint(double ratio)
{
    const double clamped = gaugeRatio(ratio);
    if (clamped >= 0.85)
        return QStringLiteral("red");
    if (clamped >= 0.65)
        return QStringLiteral("orange");
    return QStringLiteral("green");
}

double ControlCenterRules::gaugeFillWidth(double width, double ratio)
{
    // On a gauge 200 wide, a ratio of 0.01 would give 2 and is raised to 4, while 0.5 gives 100.
    return std::max(4.0, width * gaugeRatio(ratio));
}

QString ControlCenterRules::cpuText(double percent)
{
    return QString::asprintf("%.1f %%", percent);
}

QString ControlCenterRules::memoryText(double used, double total)
{
    return QString::asprintf("%.1f / %.1f GB", used, std::max(total, 0.1));
}

QString ControlCenterRules::availableText(double available)
{
    return QString::asprintf("%.1f GB", available);
}

QString ControlCenterRules::swapText(double used, double total)
{
    // With no swap configured the used figure is left out instead of being set against a total of
    // zero.
    if (total > 0)
        return QString::asprintf("%.2f / %.2f GB", used, total);
    return QStringLiteral("0 GB");
}

QString ControlCenterRules::processPid(qint64 pid)
{
    return QString::asprintf("%lld", static_cast<long long>(pid));
}

QString ControlCenterRules::processCpu(double percent)
{
    return QString::asprintf("%.1f%%", percent);
}

QString ControlCenterRules::processMemory(qint64 megabytes)
{
    return QString::asprintf("%lld MB", static_cast<long long>(megabytes));
}

QList<ControlCenterRules::ModelEntry> ControlCenterRules::modelEntries(const QList<OpenRouterModel> &catalogue,
                                                                       const QString &selected)
{
    if (catalogue.isEmpty())
        return {{QStringLiteral("No OpenRouter catalog loaded"), selected}};
    QList<ModelEntry> entries;
    entries.reserve(catalogue.size());
    for (const OpenRouterModel &model : catalogue)
        entries.append({model.displayName, model.id});
    return entries;
}

QString ControlCenterRules::modelCountText(qsizetype count)
{
    return QString::asprintf("%lld models", static_cast<long long>(count));
}
