// A project with many uncommitted changes: ten times the change lines must take about ten times as
// long to read, not a hundred.
#include "developer/DeveloperGit.h"

#include "support/LinearTime.h"

#include <gtest/gtest.h>

namespace {

QString statusWithChanges(int changes)
{
    QString output = QStringLiteral("__BRANCH__main\n__REMOTE__git@github.com:owner/shop.git\n__AHEAD_BEHIND__0 0\n");
    for (int change = 0; change < changes; ++change)
        output += QStringLiteral("__CHANGE__?? node_modules/package-%1/index.js\n").arg(change);
    return output;
}

TEST(DeveloperGitScaling, TenTimesTheChangeLinesTakeAtMostTwelveTimesTheTime)
{
    keepLargeBlocksOnTheHeap();
    const QString thousand = statusWithChanges(1000);
    const QString tenThousand = statusWithChanges(10000);
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(tenfoldLinearBound, [&] { DeveloperGit::parseDeveloperGitStatus(thousand); },
                             [&] { DeveloperGit::parseDeveloperGitStatus(tenThousand); }, &times))
        << "1,000 lines " << times.first / 1e6 << " ms, 10,000 lines " << times.second / 1e6 << " ms";
    EXPECT_EQ(DeveloperGit::parseDeveloperGitStatus(tenThousand).message, QStringLiteral("10000 changed files"));
}

} // namespace
