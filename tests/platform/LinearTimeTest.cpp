// The linear-time guard itself: its bound for ten times the input lets linear work through however
// busy the machine, and still stops a pass that is quadratic.
#include "support/LinearTime.h"

#include <gtest/gtest.h>

#include <numeric>
#include <unordered_set>
#include <vector>

namespace {

std::vector<int> distinctNumbers(int count)
{
    std::vector<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 0);
    return numbers;
}

// How many numbers repeat an earlier one: once through a hash set (linear), or by comparing each
// with every earlier one (quadratic), the shape of a pass that rescans what it has already read.
int repeatsByHash(const std::vector<int> &numbers)
{
    std::unordered_set<int> seen;
    int repeats = 0;
    for (const int number : numbers)
        repeats += seen.insert(number).second ? 0 : 1;
    return repeats;
}

int repeatsByRescan(const std::vector<int> &numbers)
{
    int repeats = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (numbers[j] == numbers[i]) {
                ++repeats;
                break;
            }
        }
    }
    return repeats;
}

} // namespace

TEST(LinearTime, TheTenfoldBoundPassesLinearWorkAndStopsAQuadraticPass)
{
    const std::vector<int> small = distinctNumbers(2000);
    const std::vector<int> large = distinctNumbers(20000);
    std::pair<double, double> times;
    EXPECT_TRUE(scalesWithin(tenfoldLinearBound, [&] { repeatsByHash(small); }, [&] { repeatsByHash(large); }, &times))
        << "linear: " << times.first << " ns, then " << times.second << " ns";

    // Distinct numbers: the rescan compares each with all the earlier ones, a hundred times the work
    // for ten times the numbers.
    const std::vector<int> quadraticSmall = distinctNumbers(300);
    const std::vector<int> quadraticLarge = distinctNumbers(3000);
    ASSERT_EQ(repeatsByRescan(quadraticLarge), repeatsByHash(quadraticLarge));
    EXPECT_FALSE(scalesWithin(tenfoldLinearBound, [&] { repeatsByRescan(quadraticSmall); },
                              [&] { repeatsByRescan(quadraticLarge); }, &times, 3))
        << "quadratic: " << times.first << " ns, then " << times.second << " ns";
}
