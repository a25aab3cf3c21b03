// Ten times the listed jobs cost about ten times the time: reading, parsing and sorting the
// inventory (on a worker, at every refresh). The benchmark shows about 10.5 times alone; beside
// other tests the larger input loses more to the shared caches, and the sort's comparisons grow a
// little faster than the jobs, so the bound here is the one of the other decode-and-sort passes.
#include "automation/CronJobInfo.h"
#include "support/CronListSample.h"
#include "support/LinearTime.h"

#include <gtest/gtest.h>

TEST(CronScaling, ReadingTheInventoryGrowsLinearly)
{
    keepLargeBlocksOnTheHeap();
    const QString small = cronListSample(1000);
    const QString large = cronListSample(10000);
    ASSERT_EQ(CronInventory::read(large)->jobs.size(), 10000);
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(
        tenfoldLinearBound, [&] { CronInventory::read(small); }, [&] { CronInventory::read(large); }, &times))
        << "read: " << times.first << " ns for 1,000, " << times.second << " ns for 10,000";
}
