#include "platform/ByteCountFormatter.h"
#include "platform/NumericStringOrder.h"

#include <gtest/gtest.h>

#include <limits>

using platform::ByteCountFormatter;
using platform::NumericStringOrder;

TEST(ByteCountFormatter, ShowsSizesTheWayTheFinderDoes)
{
    const struct
    {
        quint64 bytes;
        const char *shown;
    } cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"}, // rounds up to 1,000 KB: shown in the next unit
        {1'500'000, "1.5 MB"},
        {2'000'000'000, "2 GB"},
        {2'147'483'648, "2.15 GB"},
        {2'100'000'000, "2.1 GB"},
        {1'234'567'890'123, "1.23 TB"},
        {std::numeric_limits<quint64>::max(), "9.22 EB"}, // clamped to the largest signed 64-bit number
    };
    for (const auto &c : cases)
        EXPECT_EQ(ByteCountFormatter::fileStyle(c.bytes), QString::fromUtf8(c.shown)) << c.bytes;
}

TEST(NumericStringOrder, ComparesDigitRunsByValue)
{
    const struct
    {
        const char *left;
        const char *right;
        int order;
    } cases[] = {
        {"2026.10.1", "2026.9.7", 1},
        {"2026.8.1", "2026.8.1", 0},
        {"2026.7.30", "2026.8.1", -1},
        {"2026.8.1-beta", "2026.8.1", 1}, // a longer text after its own beginning
        {"2026.08.1", "2026.8.1", 0},     // leading zeros do not count
        {"99999999999999999999.1", "2026.8.1", 1}, // a run longer than any integer type
        {"v2026.9.1", "2026.9.1", 1},     // 'v' after '2' in character order
        {"", "1", -1},
    };
    for (const auto &c : cases) {
        const QString left = QString::fromUtf8(c.left);
        const QString right = QString::fromUtf8(c.right);
        EXPECT_EQ(NumericStringOrder::compare(left, right), c.order) << c.left << " vs " << c.right;
        EXPECT_EQ(NumericStringOrder::compare(right, left), -c.order) << c.right << " vs " << c.left;
    }
}
