#include "home/HomeController.h"

#include "agents/SkillsController.h"
#include "automation/CronController.h"
#include "channels/ChannelsController.h"
#include "core/ApplicationCore.h"
#include "engine/GatewayStatusService.h"
#include "home/HomeDashboardRules.h"
#include "modelchoice/ModelsController.h"
#include "models/BudgetEstimate.h"
#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>

#include <algorithm>

// The Home dashboard's refresh, its on-demand machine sample and its token-usage summary.

HomeController::GatewayAndModel
HomeController::readGatewayAndModel(const InstallerEngine &engine,
                                    std::optional<std::chrono::steady_clock::time_point> notBefore)
{
    GatewayAndModel reading;
    const GatewayStatusService::Answer status =
        notBefore ? GatewayStatusService::status(engine, *notBefore) : GatewayStatusService::status(engine);
    // A failed probe says nothing about health, whatever its output looks like.
    reading.gatewayHealthy = status.healthy;
    reading.gatewayNotAnswering = status.timedOut;
    reading.gatewayAskedAt = status.askedAt;
    reading.currentModel = engine.getCurrentModel();
    return reading;
}

void HomeController::publishGatewayAndModel(const GatewayAndModel &reading)
{
    m_core.publishGatewayHealth(reading.gatewayHealthy, reading.gatewayAskedAt, reading.gatewayNotAnswering);
    m_core.setCurrentModel(reading.currentModel);
    if (reading.currentModel.startsWith(QLatin1String("openrouter/")))
        setSelectedControlModel(reading.currentModel);
}

void HomeController::refreshHomeDashboard(bool loadsChannels)
{
    if (m_isRefreshingHome)
        return;
    setIsRefreshingHome(true);
    if (loadsChannels)
        GatewayStatusService::readServiceFacts(false);
    // A status another screen asked for, under way or answered moments ago, serves this refresh too.
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), [] {
                                 return readGatewayAndModel(InstallerEngine(), std::nullopt);
                             }),
                             [this, loadsChannels](const GatewayAndModel &reading) {
                                 publishGatewayAndModel(reading);
                                 // Each list is loaded once by Home; later its own screen keeps it.
                                 // Only while Home is shown: a user who has gone on (to the chat,
                                 // say, right after a start) would have each list's start of the
                                 // tool, seconds of a processor, beside what they wait for; the next
                                 // showing of Home loads them.
                                 const QString notLoaded = QStringLiteral("Not loaded");
                                 const bool shown = m_core.screen() == Navigation::Screen::Home;
                                 if (shown && loadsChannels && m_channels.channelsStatus() == notLoaded)
                                     m_channels.refreshChannels();
                                 if (shown && m_skills.skillsStatus() == notLoaded)
                                     m_skills.refreshSkills();
                                 if (shown && m_cron.cronJobsStatus() == notLoaded)
                                     m_cron.refreshCronJobs(false);
                                 m_core.refreshRuntimeSnapshot();
                                 setIsRefreshingHome(false);
                             });
}

void HomeController::refreshMachineUsageSnapshot()
{
    // The gauges appear before the sample, which takes a moment.
    setHasMachineUsageSnapshot(true);
    const int generation = m_machineSampleGeneration;
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), [] {
                                 return InstallerEngine().getSystemUsage();
                             }),
                             [this, generation](const SystemUsageSnapshot &usage) {
                                 if (generation != m_machineSampleGeneration)
                                     return;
                                 publishMachineUsage(usage);
                             });
}

void HomeController::stopHomePerformanceMonitoring()
{
    ++m_machineSampleGeneration;
    setHasMachineUsageSnapshot(false);
    publishMachineUsage({});
}

HomeController::HomeUsageSummary HomeController::selectedHomeUsageSummary() const
{
    // Both window enumerations list the same four windows in the same order.
    return ModelUsage::usageSummary(m_modelUsageRecords, ModelUsage::UsageWindow(int(m_selectedHomeUsageWindow)),
                                    QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
}

void HomeController::copyHomeUsageSummary()
{
    m_core.copyText(
        homeUsageSummaryShareText(selectedHomeUsageSummary(), m_selectedHomeUsageWindow, m_modelUsageRecords));
    setUsageLogs(QStringLiteral("Copied token summary to clipboard"));
}

QString HomeController::homeUsageSummaryShareText(const HomeUsageSummary &summary, UsageWindow window,
                                                  const QList<ModelUsageRecord> &records)
{
    QStringList windowWords = rawValue(window).split(QLatin1Char(' '));
    for (QString &word : windowWords)
        if (!word.isEmpty())
            word[0] = word[0].toUpper();

    QStringList models;
    for (const ModelUsageRecord &record : records) {
        const QString model = record.model.trimmed();
        if (!model.isEmpty())
            models.append(model);
    }
    // Plain code-point order, so upper case sorts before lower case.
    std::sort(models.begin(), models.end());
    models.erase(std::unique(models.begin(), models.end()), models.end());
    const QString modelList = models.isEmpty() ? QStringLiteral("none recorded") : models.mid(0, 5).join(QStringLiteral(", "));

    return QStringList{
        QStringLiteral("Quillmere token summary"),
        QStringLiteral("Window: ") + windowWords.join(QLatin1Char(' ')),
        QStringLiteral("Total tokens: ") + ModelUsage::formatTokenCount(summary.totalTokens),
        QStringLiteral("Input: ") + ModelUsage::formatTokenCount(summary.inputTokens),
        QStringLiteral("Output: ") + ModelUsage::formatTokenCount(summary.outputTokens),
        QStringLiteral("Usage: ") + HomeDashboardRules::requestsText(summary.requestCount),
        QStringLiteral("Models: ") + modelList,
    }
        .join(QLatin1Char('\n'));
}

void HomeController::refreshUsageCostEstimate()
{
    const BudgetEstimate estimate = BudgetEstimate::compute(m_models.selectedOpenRouterModel(), m_estimatedMonthlyTokensM);
    setEstimatedMonthlyCostUSD(estimate.monthlyCostUSD);
    setCostAdvice(estimate.advice);
    setUsageLogs(estimate.logLine);
}
