#pragma once

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <utility>

// glibc hands out blocks above a threshold that starts at 128 KiB as fresh pages, so the large case
// would pay page faults that the small one never does: that is the allocator's first touch, not
// the pass. Keeps every block on the reused heap for the rest of the process.
inline void keepLargeBlocksOnTheHeap()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
}

// The bound of the tests that guard linear time, for ten times the input: linear work takes about
// ten times as long, a sort thirteen (the growth of its logarithm), and a busy machine slows the
// large case more than the small one (its data no longer fits in caches that other processes
// share), measured at up to twice as much again on two loaded processors. A pass that is quadratic
// takes a hundred times as long, so it still fails, with room to spare.
inline constexpr double tenfoldLinearBound = 30.0;

// Timing for the tests that guard linear time. CPU time of the calling thread, so that time spent
// waiting for a core while other tests run beside it does not count.
inline double threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// The time of one run of each, as the best of up to five rounds. A round runs the small case
// `repeats` times in a row, so that both sizes are timed over about the same span and a disturbance
// spoils one round rather than the comparison; the rounds of both sizes are interleaved. With a
// `ratio`, the rounds stop once two of them show the large case within it: the best times only
// improve with more rounds, and linear work is far inside the bound.
inline std::pair<double, double> bestTimes(const std::function<void()> &small, const std::function<void()> &large,
                                           int repeats = 10, double ratio = 0)
{
    double bestSmall = std::numeric_limits<double>::max();
    double bestLarge = std::numeric_limits<double>::max();
    for (int round = 0; round < 5; ++round) {
        double started = threadCpuNanoseconds();
        for (int i = 0; i < repeats; ++i)
            small();
        bestSmall = std::min(bestSmall, (threadCpuNanoseconds() - started) / repeats);
        started = threadCpuNanoseconds();
        large();
        bestLarge = std::min(bestLarge, threadCpuNanoseconds() - started);
        if (ratio > 0 && round >= 1 && bestLarge <= ratio * bestSmall)
            break;
    }
    return {bestSmall, bestLarge};
}

// Whether the large case takes at most `ratio` times the small one, measured up to five times:
// work streaming through memory beside the test (the real tool's tests run alongside) can slow the
// large case more than the small one for a while, but not every time, whereas a pass that is not
// linear is slower every time. The last times measured come back through `times` for the failure
// message.
inline bool scalesWithin(double ratio, const std::function<void()> &small, const std::function<void()> &large,
                         std::pair<double, double> *times, int repeats = 10)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        *times = bestTimes(small, large, repeats, ratio);
        if (times->second <= ratio * times->first)
            return true;
    }
    return false;
}
