// The shared log grows for the life of the process: ten times the lines must take about ten times
// as long, not a hundred (a log copied whole at every line).
#include "core/ApplicationCore.h"
#include "support/ControllerFixture.h"
#include "support/LinearTime.h"

namespace {

using SharedLogScaling = ControllerFixture;

TEST_F(SharedLogScaling, TenTimesTheLinesTakeAtMostTwelveTimesTheTime)
{
    ApplicationCore core(nullptr);
    const QString line = QStringLiteral("Downloading qwen3-8b-Q4_K_M.gguf: 45.5% of 4.9 GB at 32 MB/s");
    const auto appendLines = [&core, &line](int count) {
        core.setLogs(QString());
        for (int index = 0; index < count; ++index)
            core.append(line);
    };
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(tenfoldLinearBound, [&] { appendLines(1000); }, [&] { appendLines(10000); }, &times, 1))
        << "1,000 lines " << times.first / 1e6 << " ms, 10,000 lines " << times.second / 1e6 << " ms";
    EXPECT_EQ(core.logs().size(), 10000 * (line.size() + 1) - 1);
}

} // namespace
