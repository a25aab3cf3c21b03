// Guards the linear time of the passes that every command output goes through: finding its JSON
// document (or, in update output, every JSON object) and masking its secrets. Ten times the output
// stays within the linear bound; a pass that rescans from every bracket or every match start takes a
// hundred times. (Qt's own string and JSON work already takes eleven to twelve times as long for ten
// times the text, as its buffers grow past the caches.)
#include "engine/InstallerEngine.h"
#include "engine/SecretRedactor.h"
#include "maintenance/OpenClawUpdateResult.h"
#include "support/CommandOutputSample.h"
#include "support/LinearTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr double allowedRatio = tenfoldLinearBound;

class CommandOutputScaling : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        keepLargeBlocksOnTheHeap();
        s_small = new QString(commandOutputSample(500'000));
        s_large = new QString(commandOutputSample(5'000'000));
    }
    static void TearDownTestSuite()
    {
        delete s_small;
        delete s_large;
    }

    static void expectLinear(const std::function<void(const QString &)> &pass)
    {
        expectLinear(pass, *s_small, *s_large);
    }

    // The same for any two texts, the large one ten times the small one. The small pass goes over
    // ten copies in turn, so that both sizes read as much memory per round: a small text read again
    // straight from the cache would make a large one that does not fit there look superlinear on a
    // machine busy with other work.
    static void expectLinear(const std::function<void(const QString &)> &pass, const QString &smallText,
                             const QString &largeText)
    {
        std::vector<QString> copies;
        for (int copy = 0; copy < 10; ++copy)
            copies.emplace_back(smallText.constData(), smallText.size());
        std::size_t next = 0;
        std::pair<double, double> times;
        const auto small = [&] { pass(copies[next++ % copies.size()]); };
        if (!scalesWithin(allowedRatio, small, [&] { pass(largeText); }, &times))
            ADD_FAILURE() << smallText.size() << " characters took " << times.first / 1e6 << " ms, "
                          << largeText.size() << " took " << times.second / 1e6 << " ms";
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
