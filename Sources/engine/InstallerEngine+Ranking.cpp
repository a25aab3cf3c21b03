// Which local models suit this machine, and how they rank for a kind of work. Pure arithmetic.
#include "engine/InstallerEngine.h"

#include "platform/HostSystem.h"

#include <QtCore/QStringBuilder>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct WorkloadWeights
{
    double quality;
    double coding;
    double reasoning;
    double speed;
    double toolUse;
    bool addsContextTerm;
};

WorkloadWeights weightsFor(LocalModelWorkload workload)
{
    switch (workload) {
    case LocalModelWorkload::Automatic:
        return {0.25, 0.2, 0.2, 0.2, 0.15, false};
    case LocalModelWorkload::General:
        return {0.45, 0.1, 0.15, 0.2, 0.1, false};
    case LocalModelWorkload::Coding:
        return {0.1, 0.5, 0.15, 0.1, 0.15, false};
    case LocalModelWorkload::Reasoning:
        return {0.1, 0.1, 0.55, 0.1, 0.15, false};
    case LocalModelWorkload::LongContext:
        return {0.15, 0.1, 0.15, 0.05, 0.1, true};
    case LocalModelWorkload::Fast:
        return {0.15, 0.1, 0.1, 0.55, 0.1, false};
    }
    return {};
}

// Thousands of tokens the estimate assumes for a workload on this machine.
int targetContextK(LocalModelWorkload workload, int memoryGB)
{
    switch (workload) {
    case LocalModelWorkload::Automatic:
        return memoryGB <= 16 ? 8 : memoryGB <= 32 ? 16 : 32;
    case LocalModelWorkload::General:
        return 16;
    case LocalModelWorkload::Coding:
    case LocalModelWorkload::Reasoning:
        return 32;
    case LocalModelWorkload::LongContext:
        return 128;
    case LocalModelWorkload::Fast:
        return 8;
    }
    return 8;
}

int fitBonus(LocalModelFit fit)
{
    switch (fit) {
    case LocalModelFit::Great:
        return 12;
    case LocalModelFit::Good:
        return 6;
    case LocalModelFit::Tight:
        return -12;
    case LocalModelFit::TooLarge:
        return -60;
    case LocalModelFit::Unsupported:
        return -100;
    }
    return 0;
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1); // always with a point, whatever the locale
}

// Built in place with one allocation: a catalog of thousands of models gets one sentence each.
QString rationaleFor(const LocalModelMatch &match, LocalModelWorkload workload)
{
    const double headroom = std::max(match.estimatedHeadroomGB, 0.0);
    switch (match.fit) {
    case LocalModelFit::Great:
    case LocalModelFit::Good:
        return rawValue(workload) % QLatin1String(" focus with about ") % oneDecimal(match.estimatedWorkingMemoryGB)
            % QLatin1String(" GB working memory and ") % oneDecimal(headroom) % QLatin1String(" GB estimated headroom.");
    case LocalModelFit::Tight:
        return QLatin1String("Strong capability, but it may use swap with only ") % oneDecimal(headroom)
            % QLatin1String(" GB estimated headroom.");
    case LocalModelFit::TooLarge:
        return QLatin1String("Needs about ") % oneDecimal(match.estimatedWorkingMemoryGB)
            % QLatin1String(" GB working memory; choose a smaller model for ") % platform::thisMachine() % QLatin1Char('.');
    case LocalModelFit::Unsupported:
        return QLatin1String("LM Studio currently requires Apple Silicon on macOS. Use Cloud or OAuth on ")
            % platform::thisMachine() % QLatin1Char('.');
    }
    return {};
}

// Reorders `order` stably by the small key each element has (0 to keyCount - 1), in time linear in
// the number of elements.
template <typename KeyOf>
void stableCountingSort(std::vector<std::uint32_t> &order, std::size_t keyCount, KeyOf keyOf)
{
    std::vector<std::size_t> starts(keyCount + 1, 0);
    for (const std::uint32_t element : order)
        ++starts[keyOf(element) + 1];
    for (std::size_t key = 0; key < keyCount; ++key)
        starts[key + 1] += starts[key];
    std::vector<std::uint32_t> sorted(order.size());
    for (const std::uint32_t element : order)
        sorted[starts[keyOf(element)]++] = element;
    order.swap(sorted);
}

// A number's bits arranged so that unsigned order is numeric order (negative numbers below
// positive ones), for sorting by digits.
std::uint64_t orderedBits(double value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    return (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

} // namespace

QList<LocalModelMatch> InstallerEngine::rankLocalModels(const QList<LocalModelScoringInput> &models,
                                                        const HardwareProfile &hardware, LocalModelWorkload workload)
{
    const double memory = hardware.memoryGB;
    const int target = targetContextK(workload, hardware.memoryGB);
    // What is left for a model after a fifth of the machine, at least 4 GB, for everything else.
    const double budget = std::max(memory - std::max(0.2 * memory, 4.0), 1.0);
    const WorkloadWeights weights = weightsFor(workload);

    // The figures first, then the order, then the matches with their texts: the models are sorted
    // by small keys rather than by moving whole matches around.
    struct Estimate
    {
        int score;
        int fitRank;
        double fileSizeGB;
        qsizetype index;
        LocalModelFit fit;
        int contextK;
        double working;
        double headroom;
    };
    std::vector<Estimate> estimates;
    estimates.reserve(size_t(models.size()));
    for (qsizetype i = 0; i < models.size(); ++i) {
        const LocalModelScoringInput &model = models[i];
        Estimate estimate{};
        estimate.index = i;
        estimate.fileSizeGB = model.fileSizeGB;
        estimate.contextK = std::min(model.maxContextK, target);
        estimate.working = 1.15 * model.fileSizeGB
            + (estimate.contextK / 32.0) * (0.45 + 0.45 * std::min(model.fileSizeGB / 30.0, 1.0))
            + (model.multimodal ? 0.45 : 0.0);
        estimate.headroom = budget - estimate.working;

        if (!hardware.isAppleSilicon)
            estimate.fit = LocalModelFit::Unsupported;
        else if (estimate.working <= 0.72 * budget)
            estimate.fit = LocalModelFit::Great;
        else if (estimate.working <= budget)
            estimate.fit = LocalModelFit::Good;
        else if (estimate.working <= 0.9 * memory)
            estimate.fit = LocalModelFit::Tight;
        else
            estimate.fit = LocalModelFit::TooLarge;
        estimate.fitRank = rank(estimate.fit);

        double capability = weights.quality * model.quality + weights.coding * model.coding
            + weights.reasoning * model.reasoning + weights.speed * model.speed + weights.toolUse * model.toolUse;
        if (weights.addsContextTerm)
            capability += 0.45 * std::min(1.0 + std::log2(std::max(model.maxContextK, 16) / 16.0), 5.0);
        const double headroomRatio = std::clamp(estimate.headroom / budget, -1.0, 1.0);
        const double score = std::round(8 * headroomRatio + 17 * capability + fitBonus(estimate.fit));
        estimate.score = int(std::clamp(score, 0.0, 100.0));
        estimates.push_back(estimate);
    }

    // Higher score first, then the better fit, then the smaller file, then input order: a stable
    // sort by each key from the last to the first. Every key is small or split into bytes, so the
    // order takes time linear in the number of models (a catalogue of thousands is ranked while
    // the user types).
    std::vector<std::uint32_t> order(estimates.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = std::uint32_t(i);
    for (int shift = 0; shift < 64; shift += 8) {
        stableCountingSort(order, 256, [&](std::uint32_t i) {
            return std::size_t((orderedBits(estimates[i].fileSizeGB) >> shift) & 0xff);
        });
    }
    stableCountingSort(order, 8, [&](std::uint32_t i) { return std::size_t(estimates[i].fitRank); });
    stableCountingSort(order, 101, [&](std::uint32_t i) { return std::size_t(100 - estimates[i].score); });

    QList<LocalModelMatch> ranked;
    ranked.reserve(models.size());
    for (const std::uint32_t i : order) {
        const Estimate &estimate = estimates[i];
        LocalModelMatch match{models[estimate.index], estimate.score, estimate.fit, estimate.working, estimate.headroom,
                              estimate.contextK, QString()};
        match.rationale = rationaleFor(match, workload);
        ranked.append(std::move(match));
    }
    return ranked;
}

const QList<LocalModelScoringInput> &InstallerEngine::builtInRecommendationModels()
{
    static const QList<LocalModelScoringInput> table = {
        {QStringLiteral("Qwen 3.8 27B"), 16.1, 262, 5.0, 5.0, 5.0, 3.2, 5.0, true},
        {QStringLiteral("Qwen 3.5 2B"), 1.7, 256, 3.0, 3.2, 2.9, 5.0, 3.5, true},
        {QStringLiteral("Qwen 3.5 4B"), 2.7, 256, 3.6, 3.9, 3.6, 4.8, 4.1, true},
        {QStringLiteral("Nemotron 3 Nano 4B"), 4.2, 256, 3.9, 4.0, 4.1, 4.4, 4.2, false},
        {QStringLiteral("Qwen 3.5 9B"), 5.3, 256, 4.3, 4.6, 4.4, 4.2, 4.6, true},
        {QStringLiteral("Gemma 4 26B-A4B"), 16.9, 256, 4.7, 4.5, 4.7, 3.8, 4.5, true},
        {QStringLiteral("Qwen 3.5 35B-A3B"), 22.0, 256, 4.9, 4.8, 4.9, 3.2, 4.8, true},
    };
    return table;
}

Recommendation InstallerEngine::recommend(const HardwareProfile &hardware)
{
    const QList<LocalModelMatch> ranked = rankLocalModels(builtInRecommendationModels(), hardware, LocalModelWorkload::Automatic);
    const int memory = hardware.memoryGB;
    const QString tier = memory < 12 ? QStringLiteral("Starter")
        : memory < 24                ? QStringLiteral("Balanced")
        : memory < 48                ? QStringLiteral("Power")
                                     : QStringLiteral("Ultra");
    return {tier, ranked.first().model.name, QStringLiteral("Q4_K_M"), ranked.first().rationale};
}
