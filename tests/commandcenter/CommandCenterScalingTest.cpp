// The passes every line of a gateway command goes through stay linear: ten times the output, or
// ten times the lines past the log's cap, take about ten times as long, not a hundred.
#include "CommandCenterFixture.h"

#include "commandcenter/CommandOutputLines.h"
#include "support/CommandOutputSample.h"
#include "support/LinearTime.h"

namespace command_center_scaling_test {

TEST(CommandCenterScaling, LineCuttingOfTenTimesTheOutputTakesAtMostTwelveTimesTheTime)
{
    const auto cut = [](const QByteArray &output) {
        qint64 lines = 0;
        CommandOutputLines splitter([&lines](const QString &) { ++lines; });
        for (qsizetype at = 0; at < output.size(); at += 64 * 1024)
            splitter.append(output.sliced(at, std::min<qsizetype>(64 * 1024, output.size() - at)));
        splitter.finish();
        return lines;
    };
    const QByteArray small = commandOutputSample(1 << 20).toUtf8();
    const QByteArray large = commandOutputSample(10 << 20).toUtf8();
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(
        tenfoldLinearBound, [&] { cut(small); }, [&] { cut(large); }, &times, 3))
        << "1 MB " << times.first / 1e6 << " ms, 10 MB " << times.second / 1e6 << " ms";
}

TEST(CommandCenterScaling, TenTimesTheLinesPastTheCapTakeAtMostTwelveTimesTheTime)
{
    CommandCenterViewModel model;
    const QString line = QStringLiteral("[gateway] listening on ws://127.0.0.1:18789 (PID 4242) in 1830 ms");
    const auto add = [&model, &line](int count) {
        for (int i = 0; i < count; ++i)
            model.addLog(CommandCenterLogEntry::LogLevel::Info, line);
    };
    add(CommandCenterLog::capacity);
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(
        tenfoldLinearBound, [&] { add(500); }, [&] { add(5000); }, &times, 3))
        << "500 lines " << times.first / 1e6 << " ms, 5,000 lines " << times.second / 1e6 << " ms";
    EXPECT_EQ(model.log().entries().size(), CommandCenterLog::capacity);
}

} // namespace command_center_scaling_test
