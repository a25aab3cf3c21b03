/*
 * Runs the selected OpenRouter model and the expected monthly token volume through one estimate,
 * then publishes its cost, advice and log line.
 */
#include "shell/InstallerViewModel.h"

#include "models/BudgetEstimate.h"

void InstallerViewModel::refreshUsageCostEstimate()
{
    const BudgetEstimate estimate = BudgetEstimate::compute(m_models->selectedOpenRouterModel(), m_home->estimatedMonthlyTokensM());
    m_home->setEstimatedMonthlyCostUSD(estimate.monthlyCostUSD);
    m_home->setCostAdvice(estimate.advice);
    m_home->setUsageLogs(estimate.logLine);
}

