#pragma once

#include <QtCore/QString>

// The Usage screen's rough monthly budget: a price per million tokens guessed from the selected
// OpenRouter model's name, the monthly cost at the volume the user expects, one line of advice and
// one log line. Pure; separate from the prices of recorded runs.
struct BudgetEstimate
{
    double pricePerMillionUSD = 0;
    double monthlyCostUSD = 0;
    QString advice;
    QString logLine;

    static BudgetEstimate compute(const QString &model, double monthlyTokensM);
    // The advice for a monthly cost: low up to 10 dollars, moderate up to 50, high beyond.
    static QString adviceFor(double monthlyCostUSD);
};
