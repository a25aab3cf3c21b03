// The transcript loop's fold of what was appended: ten times the lines must take about ten times as
// long, not a hundred (the step list never grows past twelve).
#include "developer/DeveloperActivity.h"
#include "developer/DeveloperActivityTranscript.h"

#include "support/LinearTime.h"

#include <gtest/gtest.h>

namespace developer_activity_scaling_test {

// Tool calls and their results, with a text reply between them, as OpenClaw appends them.
QByteArray transcriptLines(int lines)
{
    QByteArray bytes;
    for (int line = 0; line < lines; ++line) {
        const QByteArray id = "call_" + QByteArray::number(line / 3);
        switch (line % 3) {
        case 0:
            bytes += R"({"type":"message","message":{"role":"assistant","timestamp":1797096919572,"content":[{"type":"toolCall","id":")"
                     + id + R"(","name":"exec","arguments":{"command":"npm test -- src/App.test.jsx"}}]}})" "\n";
            break;
        case 1:
            bytes += R"({"type":"message","message":{"role":"toolResult","toolCallId":")" + id + R"(","isError":false}})" "\n";
            break;
        default:
            bytes += R"({"type":"message","message":{"role":"assistant","content":[{"type":"text","text":"All tests pass."}]}})" "\n";
        }
    }
    return bytes;
}

QList<DeveloperActivityEvent> foldAll(const QByteArray &bytes)
{
    DeveloperActivityTranscript::LineSplitter splitter;
    QList<DeveloperActivityEvent> events;
    for (const QString &line : splitter.take(bytes))
        events = DeveloperActivityParser::applying(line, events, QStringLiteral("/Users/me/shop"));
    return events;
}

TEST(DeveloperActivityScaling, TenTimesTheLinesTakeAtMostTwelveTimesTheTime)
{
    keepLargeBlocksOnTheHeap();
    const QByteArray thousand = transcriptLines(1000);
    const QByteArray tenThousand = transcriptLines(10000);
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(tenfoldLinearBound, [&] { foldAll(thousand); }, [&] { foldAll(tenThousand); }, &times, 2))
        << "1,000 lines " << times.first / 1e6 << " ms, 10,000 lines " << times.second / 1e6 << " ms";
    const QList<DeveloperActivityEvent> events = foldAll(tenThousand);
    ASSERT_EQ(events.size(), 12);
    EXPECT_EQ(events.last().id, QStringLiteral("call_3333"));
}

} // namespace developer_activity_scaling_test
