// Guards the linear time of the two passes that every command output goes through: finding its
// JSON document and masking its secrets. Ten times the output may take at most twelve times as
// long; a pass that rescans from every bracket or every match start takes a hundred times.
#include "engine/InstallerEngine.h"
#include "engine/SecretRedactor.h"
#include "support/CommandOutputSample.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

constexpr double allowedRatio = 12.0;

// The time of one run, as the best of five rounds. A round of the small text runs it ten times in
// a row, so that both sizes are timed over about the same span and a busy moment of the machine
// spoils one round rather than the comparison; the rounds of both sizes are interleaved.
std::pair<double, double> bestTimes(const std::function<void(const QString &)> &pass, const QString &small,
                                    const QString &large)
{
    constexpr int smallRepeats = 10;
    double bestSmall = std::numeric_limits<double>::max();
    double bestLarge = std::numeric_limits<double>::max();
    QElapsedTimer timer;
    for (int round = 0; round < 5; ++round) {
        timer.start();
        for (int i = 0; i < smallRepeats; ++i)
            pass(small);
        bestSmall = std::min(bestSmall, double(timer.nsecsElapsed()) / smallRepeats);
        timer.start();
        pass(large);
        bestLarge = std::min(bestLarge, double(timer.nsecsElapsed()));
    }
    return {bestSmall, bestLarge};
}

class CommandOutputScaling : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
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
        const auto [small, large] = bestTimes(pass, *s_small, *s_large);
        EXPECT_LE(large, allowedRatio * small)
            << "0.5 MB took " << small / 1e6 << " ms, 5 MB took " << large / 1e6 << " ms";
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

// Shapes that no real output has but that would make a rescanning pass take minutes for half a
// megabyte; each must come back within seconds.
TEST(CommandOutputPathologies, FinishQuickly)
{
    constexpr qint64 limitMs = 3000;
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
    QElapsedTimer timer;
    for (const QString &text : texts) {
        timer.start();
        InstallerEngine::firstJSONData(text);
        SecretRedactor::redactConfigText(text);
        EXPECT_LT(timer.elapsed(), limitMs) << text.left(12).toStdString();
    }
}

} // namespace
