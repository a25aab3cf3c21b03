// Guards the linear time of the passes that every command output goes through: finding its JSON
// document (or, in update output, every JSON object) and masking its secrets. Ten times the output
// may take at most twelve times as long; a pass that rescans from every bracket or every match
// start takes a hundred times.
#include "engine/InstallerEngine.h"
#include "engine/SecretRedactor.h"
#include "maintenance/OpenClawUpdateResult.h"
#include "support/CommandOutputSample.h"

#include <gtest/gtest.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <tuple>

namespace {

constexpr double allowedRatio = 12.0;

// CPU time of the calling thread, in nanoseconds: time the thread spends waiting for a core while
// other tests run beside it does not count.
double threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// The time of one run, as the best of five rounds. A round of the small text runs it ten times in
// a row, so that both sizes are timed over about the same span and a disturbance spoils one round
// rather than the comparison; the rounds of both sizes are interleaved.
std::pair<double, double> bestTimes(const std::function<void(const QString &)> &pass, const QString &small,
                                    const QString &large)
{
    constexpr int smallRepeats = 10;
    double bestSmall = std::numeric_limits<double>::max();
    double bestLarge = std::numeric_limits<double>::max();
    for (int round = 0; round < 5; ++round) {
        double started = threadCpuNanoseconds();
        for (int i = 0; i < smallRepeats; ++i)
            pass(small);
        bestSmall = std::min(bestSmall, (threadCpuNanoseconds() - started) / smallRepeats);
        started = threadCpuNanoseconds();
        pass(large);
        bestLarge = std::min(bestLarge, threadCpuNanoseconds() - started);
    }
    return {bestSmall, bestLarge};
}

class CommandOutputScaling : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
#ifdef __GLIBC__
        // glibc hands out blocks above a threshold that starts at 128 KiB as fresh pages, so the
        // large text's working lists would pay page faults that the small one's never do: that
        // is the allocator's first touch, not the pass. Keep every block on the reused heap.
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
        s_small = new QString(commandOutputSample(500'000));
        s_large = new QString(commandOutputSample(5'000'000));
    }
    static void TearDownTestSuite()
    {
        delete s_small;
        delete s_large;
    }

    // Measured up to three times: tests that stream through memory beside this one can slow the
    // large text more than the small one for a while, but not every time, whereas a pass that is
    // not linear is a hundred times slower every time.
    static void expectLinear(const std::function<void(const QString &)> &pass)
    {
        expectLinear(pass, *s_small, *s_large);
    }

    // The same for any two texts, the large one ten times the small one.
    static void expectLinear(const std::function<void(const QString &)> &pass, const QString &smallText,
                             const QString &largeText)
    {
        double small = 0;
        double large = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::tie(small, large) = bestTimes(pass, smallText, largeText);
            if (large <= allowedRatio * small)
                return;
        }
        ADD_FAILURE() << smallText.size() << " characters took " << small / 1e6 << " ms, " << largeText.size()
                      << " took " << large / 1e6 << " ms";
    }

    static inline QString *s_small = nullptr;
    static inline QString *s_large = nullptr;
};

TEST_F(CommandOutputScaling, FindingTheJSONDocumentIsLinear)
{
    const std::optional<QByteArray> found = InstallerEngine::firstJSONData(*s_small);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->startsWith("{\"gateway\":"));
    expectLinear([](const QString &text) { InstallerEngine::firstJSONData(text); });
}

TEST_F(CommandOutputScaling, RedactionIsLinear)
{
    const QString redacted = SecretRedactor::redactConfigText(*s_small);
    EXPECT_FALSE(redacted.contains(QStringLiteral("sk-or-v1-")));
    EXPECT_FALSE(redacted.contains(QStringLiteral("6f1d0c9e")));
    expectLinear([](const QString &text) { SecretRedactor::redactConfigText(text); });
}

TEST_F(CommandOutputScaling, FindingEveryObjectOfUpdateOutputIsLinear)
{
    EXPECT_EQ(OpenClawUpdateResult::objects(*s_small).size(), 1);
    expectLinear([](const QString &text) { OpenClawUpdateResult::objects(text); });
}

// Shapes a fuzzer finds: brackets nested a million deep that never parse (each a candidate of its
// own), brackets nested deeper than the parser takes, a million escapes in a string that never
// ends, and openers that each scan but their own reads inside a string. Every pass stays linear on
// them too.
TEST_F(CommandOutputScaling, NestedBracketsAndEscapesAreLinear)
{
    const std::function<QString(int)> shapes[] = {
        [](int n) { return QStringLiteral("[1").repeated(n) + QString(n, QLatin1Char(']')); },
        [](int n) { return QString(n, QLatin1Char('[')) + QString(n, QLatin1Char(']')); },
        [](int n) { return QStringLiteral("{\"a\": \"") + QStringLiteral("\\\"").repeated(n); },
        // Every opener but the first read inside a string by every earlier scan.
        [](int n) { return QStringLiteral("[\"\\\"").repeated(n / 4); },
    };
    for (const auto &shape : shapes) {
        // Both beyond any cache, as the sample texts are.
        const QString small = shape(200'000);
        const QString large = shape(2'000'000);
        SCOPED_TRACE(small.left(8).toStdString());
        expectLinear([](const QString &text) { InstallerEngine::firstJSONData(text); }, small, large);
        expectLinear([](const QString &text) { OpenClawUpdateResult::objects(text); }, small, large);
        expectLinear([](const QString &text) { SecretRedactor::redactConfigText(text); }, small, large);
    }
}

// Shapes that no real output has but that would make a rescanning pass take minutes for half a
// megabyte; each must come back within seconds.
TEST(CommandOutputPathologies, FinishQuickly)
{
    constexpr double limitNanoseconds = 3e9;
    const QStringList texts = {
        QString(QStringLiteral("{")).repeated(250'000),
        QString(QStringLiteral("{\"")).repeated(125'000),
        QString(QStringLiteral("{[x]")).repeated(125'000),
        QString(QStringLiteral("eyJ-")).repeated(125'000),
        QString(QStringLiteral("a-")).repeated(125'000) + QStringLiteral("TOKEN"),
        QString(QStringLiteral("TOKEN")).repeated(100'000),
        QString(QStringLiteral("\"x")).repeated(125'000),
        QString(QStringLiteral("sk-")).repeated(80'000),
    };
    for (const QString &text : texts) {
        const double started = threadCpuNanoseconds();
        InstallerEngine::firstJSONData(text);
        OpenClawUpdateResult::objects(text);
        SecretRedactor::redactConfigText(text);
        EXPECT_LT(threadCpuNanoseconds() - started, limitNanoseconds) << text.left(12).toStdString();
    }
}

} // namespace
