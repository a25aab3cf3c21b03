// Guards the time of the machine-side passes that run over whole lists: ranking a catalog and
// accounting the memory of every process. Ten times the input stays within the linear bound (a sort
// takes ten times as long times the growth of its logarithm); widening a process tree pass by pass
// takes a thousand times for a chain ten times deeper.
#include "engine/InstallerEngine.h"
#include "engine/SystemResourceMetrics.h"
#include "support/LinearTime.h"
#include "support/MachineSamples.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double allowedScaling = tenfoldLinearBound;

void expectScaling(const char *what, const std::function<void()> &thousand, const std::function<void()> &tenThousand,
                   double allowed = allowedScaling)
{
    keepLargeBlocksOnTheHeap();
    std::pair<double, double> times;
    if (!scalesWithin(allowed, thousand, tenThousand, &times))
        ADD_FAILURE() << what << ": 1,000 took " << times.first / 1e6 << " ms, 10,000 took " << times.second / 1e6 << " ms";
}

TEST(MachineScaling, RankingGrowsWithTheCatalog)
{
    const HardwareProfile hardware{QStringLiteral("Apple M4"), 32, true};
    const auto small = localModelCatalogSample(1000);
    const auto large = localModelCatalogSample(10000);
    ASSERT_EQ(InstallerEngine::rankLocalModels(large, hardware, LocalModelWorkload::Coding).size(), 10000);
    // Ranking ends in a sort, whose comparisons alone grow by 10 × log(10,000) / log(1,000), about
    // 13.3 times: the bound allows that growth, still far below the hundredfold of a quadratic pass.
    const double sortGrowth = std::log(10000.0) / std::log(1000.0);
    expectScaling(
        "ranking", [&] { InstallerEngine::rankLocalModels(small, hardware, LocalModelWorkload::Coding); },
        [&] { InstallerEngine::rankLocalModels(large, hardware, LocalModelWorkload::Coding); },
        allowedScaling * sortGrowth);
}

TEST(MachineScaling, AccountingGrowsWithTheProcessTable)
{
    const ProcessTable small = wideProcessTableSample(1000);
    const ProcessTable large = wideProcessTableSample(10000);
    expectScaling(
        "wide table", [&] { SystemResourceMetrics::processMemory(small); },
        [&] { SystemResourceMetrics::processMemory(large); });
}

TEST(MachineScaling, AccountingADeepChainStaysLinear)
{
    const ProcessTable small = deepChainSample(1000);
    const ProcessTable large = deepChainSample(10000);
    // Every process of the chain counts for the gateway.
    EXPECT_EQ(SystemResourceMetrics::processMemory(large).gateway, 10000 * 2048 / 1024);
    expectScaling(
        "deep chain", [&] { SystemResourceMetrics::processMemory(small); },
        [&] { SystemResourceMetrics::processMemory(large); });
}

} // namespace
