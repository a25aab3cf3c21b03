/*
 * Prices a model by a fragment of its name, multiplies by the volume in millions of tokens, and
 * adds advice and a log line; no state is kept between calls.
 */
#include "models/BudgetEstimate.h"

#include <utility>

BudgetEstimate BudgetEstimate::compute(const QString &model, double monthlyTokensM)
{
    // The fragments must be lower case, since they are searched in a lowered name. The first match
    // wins, so order matters for a name that contains two of them.
    static const std::pair<QLatin1String, double> prices[] = {
        {QLatin1String("gpt-4"), 8},  {QLatin1String("claude"), 8}, {QLatin1String("gemini"), 2.5},
        {QLatin1String("kimi"), 2.5}, {QLatin1String("qwen"), 2.5},
    };
    const QString name = model.toLower();
    BudgetEstimate estimate;
    // Kept when no fragment matches, as for an empty name.
    estimate.pricePerMillionUSD = 1.5;
    for (const auto &[substring, price] : prices) {
        if (name.contains(substring)) {
            estimate.pricePerMillionUSD = price;
            break;
        }
    }
    // For example, "openai/gpt-4o" matches "gpt-4", so 2 million tokens cost 8 * 2 = 16 dollars,
    // which adviceFor calls moderate.
    estimate.monthlyCostUSD = estimate.pricePerMillionUSD * monthlyTokensM;
    estimate.advice = adviceFor(estimate.monthlyCostUSD);
    estimate.logLine = QString::asprintf("Estimated %.1fM tokens/month at $%.2f/M => $%.2f", monthlyTokensM,
                                         estimate.pricePerMillionUSD, estimate.monthlyCostUSD);
    return estimate;
}

QString BudgetEstimate::adviceFor(double monthlyCostUSD)
{
    if (monthlyCostUSD <= 10)
        return QStringLiteral("Cost is low. Current setup is efficient.");
    if (monthlyCostUSD <= 50)
        return QStringLiteral("Cost is moderate. Consider cheaper model for low-value tasks.");
    return QStringLiteral("Cost is high. Route routine tasks to a cheaper model and keep premium models for high-value prompts.");
}
