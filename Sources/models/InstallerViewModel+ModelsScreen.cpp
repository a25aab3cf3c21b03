#include "shell/InstallerViewModel.h"

#include "models/BudgetEstimate.h"
#include "engine/InstallerEngine.h"
#include "shell/WorkerCall.h"

void InstallerViewModel::refreshUsageCostEstimate()
{
    const BudgetEstimate estimate = BudgetEstimate::compute(m_selectedOpenRouterModel, m_estimatedMonthlyTokensM);
    setEstimatedMonthlyCostUSD(estimate.monthlyCostUSD);
    setCostAdvice(estimate.advice);
    setUsageLogs(estimate.logLine);
}

void InstallerViewModel::openDashboardInBackground()
{
    WorkerCall::whenAnswered(this, startGatewayTokenProbe(), [this](const std::optional<QString> &token) {
        applyGatewayToken(token);
        // The dashboard step starts the gateway when it is down and waits for it.
        WorkerCall::start(*QThreadPool::globalInstance(), [] {
            InstallerEngine engine;
            engine.openDashboard();
        });
    });
}
