/*
 * Translates workloads and fits to and from their display labels. Each enum has one table that is
 * searched in both directions, so a changed label changes what is shown and what is recognised
 * together. Sorting of fits relies on the order of the enum instead.
 */
#include "models/LocalModelMatch.h"

#include <array>

namespace {

struct WorkloadName
{
    LocalModelWorkload workload;
    const char *raw;
};

// The order here is the display order. A new workload needs an entry and a larger array size;
// without an entry its label is empty and it is not listed.
constexpr std::array<WorkloadName, 6> workloadNames = {{
    {LocalModelWorkload::Automatic, "Automatic"},
    {LocalModelWorkload::General, "General"},
    {LocalModelWorkload::Coding, "Coding"},
    {LocalModelWorkload::Reasoning, "Reasoning"},
    {LocalModelWorkload::LongContext, "Long context"},
    {LocalModelWorkload::Fast, "Fast replies"},
}};

struct FitName
{
    LocalModelFit fit;
    const char *raw;
};

constexpr std::array<FitName, 5> fitNames = {{
    {LocalModelFit::Great, "Great fit"},
    {LocalModelFit::Good, "Fits"},
    {LocalModelFit::Tight, "Tight fit"},
    {LocalModelFit::TooLarge, "Too large"},
    {LocalModelFit::Unsupported, "Apple Silicon required"},
}};

} // namespace

QString rawValue(LocalModelWorkload workload)
{
    for (const WorkloadName &name : workloadNames) {
        if (name.workload == workload)
            return QString::fromLatin1(name.raw);
    }
    return {};
}

std::optional<LocalModelWorkload> localModelWorkloadFromRawValue(const QString &raw)
{
    // The whole label must match: "Fast replies" is found, "Fast" is not.
    for (const WorkloadName &name : workloadNames) {
        if (raw == QLatin1String(name.raw))
            return name.workload;
    }
    return std::nullopt;
}

QList<LocalModelWorkload> allLocalModelWorkloads()
{
    QList<LocalModelWorkload> all;
    for (const WorkloadName &name : workloadNames)
        all.append(name.workload);
    return all;
}

QString rawValue(LocalModelFit fit)
{
    for (const FitName &name : fitNames) {
        if (name.fit == fit)
            return QString::fromLatin1(name.raw);
    }
    return {};
}

std::optional<LocalModelFit> localModelFitFromRawValue(const QString &raw)
{
    for (const FitName &name : fitNames) {
        if (raw == QLatin1String(name.raw))
            return name.fit;
    }
    return std::nullopt;
}

// Great gives 0 and Unsupported 4, so reordering the enumerators changes the sorting.
int rank(LocalModelFit fit)
{
    return int(fit);
}
