/*
 * Recomputes the budget from the selected model and the expected volume, then passes cost, advice
 * and log line to their setters.
 */
#include "shell/InstallerViewModel.h"

#include "models/BudgetEstimate.h"

void InstallerViewModel::refreshUsageCostEstimate()
{
    const BudgetEstimate estimate = BudgetEstimate::compute(m_selectedOpenRouterModel, m_estimatedMonthlyTokensM);
    setEstimatedMonthlyCostUSD(estimate.monthlyCostUSD);
    setCostAdvice(estimate.advice);
    setUsageLogs(estimate.logLine);
}

