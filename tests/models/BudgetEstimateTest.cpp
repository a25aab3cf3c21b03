// The monthly budget estimate: the price the model's name suggests, the cost at the expected
// volume, the advice at its thresholds and the log line.
#include "models/BudgetEstimate.h"

#include <gtest/gtest.h>

namespace {

TEST(BudgetEstimateTest, TheInitialVolumeWithTheInitialModel)
{
    const BudgetEstimate estimate = BudgetEstimate::compute(QStringLiteral("openrouter/openai/gpt-5.4-mini"), 2.0);
    EXPECT_DOUBLE_EQ(estimate.pricePerMillionUSD, 1.5);
    EXPECT_DOUBLE_EQ(estimate.monthlyCostUSD, 3.0);
    EXPECT_EQ(estimate.advice, QStringLiteral("Cost is low. Current setup is efficient."));
    EXPECT_EQ(estimate.logLine, QStringLiteral("Estimated 2.0M tokens/month at $1.50/M => $3.00"));
}

TEST(BudgetEstimateTest, ThePriceFollowsTheFirstNameRuleThatMatches)
{
    const struct
    {
        const char *model;
        double price;
    } cases[] = {
        {"openrouter/openai/gpt-4o", 8},
        {"openrouter/anthropic/Claude-Sonnet-4.6", 8}, // letter case does not matter
        {"openrouter/google/gemini-3-pro", 2.5},
        {"openrouter/moonshotai/kimi-k3", 2.5},
        {"openrouter/qwen/qwen3.8-max", 2.5},
        {"openrouter/qwen/gpt-4-qwen", 8}, // "gpt-4" comes first
        {"openrouter/deepseek/deepseek-v4-flash", 1.5},
        {"", 1.5},
    };
    for (const auto &row : cases)
        EXPECT_DOUBLE_EQ(BudgetEstimate::compute(QString::fromUtf8(row.model), 1).pricePerMillionUSD, row.price) << row.model;
}

TEST(BudgetEstimateTest, TheAdviceChangesAfterTenAndAfterFiftyDollars)
{
    const QString low = QStringLiteral("Cost is low. Current setup is efficient.");
    const QString moderate = QStringLiteral("Cost is moderate. Consider cheaper model for low-value tasks.");
    const QString high = QStringLiteral(
        "Cost is high. Route routine tasks to a cheaper model and keep premium models for high-value prompts.");
    EXPECT_EQ(BudgetEstimate::adviceFor(10), low);
    EXPECT_EQ(BudgetEstimate::adviceFor(10.01), moderate);
    EXPECT_EQ(BudgetEstimate::adviceFor(50), moderate);
    EXPECT_EQ(BudgetEstimate::adviceFor(50.01), high);

    const BudgetEstimate claude = BudgetEstimate::compute(QStringLiteral("openrouter/anthropic/claude-opus-4.6"), 50);
    EXPECT_DOUBLE_EQ(claude.monthlyCostUSD, 400);
    EXPECT_EQ(claude.advice, high);
    EXPECT_EQ(claude.logLine, QStringLiteral("Estimated 50.0M tokens/month at $8.00/M => $400.00"));
}

} // namespace
