// Guards the linear time of reading the goal controller's lines: a line arrives in 8 KiB reads,
// and each byte is searched once for its line feed. A reader that searched the whole buffer after
// every read would take a hundred times as long for ten times the line.
#include "goals/GoalControllerProtocol.h"
#include "support/LinearTime.h"

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Sends one line of `bytes` bytes through a pipe and reads it back; only the reading thread's
// time counts.
void readOneGoalLine(qsizetype bytes)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const QByteArray line = QByteArray(bytes, 'x') + '\n';
    std::thread writer([&] {
        qsizetype written = 0;
        while (written < line.size()) {
            const ssize_t n = ::write(ends[1], line.constData() + written,
                                      size_t(std::min<qsizetype>(GoalControllerLineReader::chunkBytes, line.size() - written)));
            if (n <= 0)
                break;
            written += n;
        }
    });
    GoalControllerLineReader reader;
    const std::optional<QByteArray> read = reader.readLine(ends[0], GoalControllerLineReader::now() + 30);
    writer.join();
    ::close(ends[0]);
    ::close(ends[1]);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), bytes);
}

} // namespace

TEST(GoalControllerLineScaling, ReadingALineInChunksIsLinear)
{
    keepLargeBlocksOnTheHeap();
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(tenfoldLinearBound, [] { readOneGoalLine(100 * 1024); }, [] { readOneGoalLine(1024 * 1024); }, &times))
        << "100 KiB took " << times.first / 1e6 << " ms, 1 MiB took " << times.second / 1e6 << " ms";
}
