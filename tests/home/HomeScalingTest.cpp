// The Home dashboard recomputes its activity feed on every change of the five logs: ten times the
// log takes at most twelve times the time (the feed reads only a log's end, so it hardly grows at
// all). The counts over skills and jobs are a single pass each; bench/HomeBench.cpp measures them.
#include "home/HomeDashboardRules.h"
#include "support/ActivityLogSample.h"
#include "support/LinearTime.h"

#include <gtest/gtest.h>

TEST(HomeScaling, TheFeedGrowsAtMostLinearly)
{
    keepLargeBlocksOnTheHeap();
    const QString oneMegabyte = activityLogSample(1 << 20);
    const QString tenMegabytes = activityLogSample(10 << 20);
    const HomeDashboardRules::FeedTexts small{oneMegabyte, oneMegabyte, oneMegabyte, oneMegabyte, oneMegabyte};
    const HomeDashboardRules::FeedTexts large{tenMegabytes, tenMegabytes, tenMegabytes, tenMegabytes, tenMegabytes};
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(
        tenfoldLinearBound, [&] { HomeDashboardRules::activityFeed(small); }, [&] { HomeDashboardRules::activityFeed(large); }, &times))
        << "feed: " << times.first << " ns for 1 MB, " << times.second << " ns for 10 MB";

    // A log of blank lines is read to its start: still linear.
    const QString blankSmall(1 << 20, QLatin1Char('\n'));
    const QString blankLarge(10 << 20, QLatin1Char('\n'));
    EXPECT_TRUE(scalesWithin(
        tenfoldLinearBound, [&] { HomeDashboardRules::activityFeed({blankSmall, {}, {}, {}, {}}); },
        [&] { HomeDashboardRules::activityFeed({blankLarge, {}, {}, {}, {}}); }, &times, 3))
        << "blank feed: " << times.first << " ns for 1 MB, " << times.second << " ns for 10 MB";
}
