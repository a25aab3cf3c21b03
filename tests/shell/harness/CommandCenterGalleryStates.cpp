#include "shell/harness/CommandCenterGalleryStates.h"

#include "commandcenter/CommandCenterScreenModel.h"

#include <QtQml/QQmlEngine>

namespace viewtest {

void CommandCenterGalleryStates::registerForPages()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<CommandCenterGalleryStates>(
            "Quillmere.ViewTest", 1, 0, "CommandCenterStates",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new CommandCenterGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

void CommandCenterGalleryStates::showMonitoring(CommandCenterScreenModel *screen)
{
    if (!screen)
        return;
    SystemUsageSnapshot usage;
    usage.cpuPercent = 42.5;
    usage.memoryUsedGB = 11.2;
    usage.memoryAvailableGB = 4.8;
    usage.memoryTotalGB = 16;
    usage.swapUsedGB = 1.75;
    usage.swapTotalGB = 2;
    usage.lmStudioMemoryMB = 5120;
    usage.openclawMemoryMB = 312;
    usage.nodeMemoryMB = 540;
    QList<ProcessUsageItem> items;
    for (int i = 0; i < 12; ++i)
        items.append({QUuid::createUuid(), 41000 + 17 * i, 38.4 - 3 * i, 2400 - 180 * i,
                      QStringLiteral("/Applications/Busy Helper %1.app/Contents/MacOS/helper --serve").arg(i + 1)});
    CommandCenterViewModel *model = screen->viewModel();
    const CommandCenterViewModel::PerformanceRating rating = CommandCenterViewModel::performanceRating(usage);
    model->setUsageSnapshot(usage);
    model->setHeavyProcesses(items);
    model->setPerfHealthLabel(rating.label);
    model->setPerfHealthColor(rating.color);
    model->setPerfAdvice(rating.advice);
    model->setIsMonitoring(true);
}

void CommandCenterGalleryStates::showStartFailed(CommandCenterScreenModel *screen)
{
    if (!screen)
        return;
    screen->viewModel()->setGatewayProgress(GatewayActionProgress::outcome(GatewayActionProgress::start, 
        QStringLiteral("Gateway start failed (exit 1)"), QStringLiteral("red"),
        {QStringLiteral("Gateway service disabled."), QStringLiteral("Tip: openclaw gateway install")}));
}

void CommandCenterGalleryStates::showCheckWithFailures(CommandCenterScreenModel *screen)
{
    if (!screen)
        return;
    const auto item = [](const char *title, const char *detail, HealthCheckItem::State state, const char *hint) {
        HealthCheckItem check;
        check.title = QString::fromUtf8(title);
        check.detail = QString::fromUtf8(detail);
        check.state = state;
        if (hint)
            check.repairHint = QString::fromUtf8(hint);
        return check;
    };
    screen->viewModel()->setHealthChecks(
        {item("Gateway", "Gateway is not answering on port 18789.", HealthCheckItem::State::Failed,
              "Use Repair OpenClaw Connection."),
         item("OpenClaw CLI", "OpenClaw 2026.3.1", HealthCheckItem::State::Ok, nullptr),
         item("Config", "~/.openclaw/openclaw.json", HealthCheckItem::State::Ok, nullptr),
         item("Gateway token", "No gateway token in the configuration.", HealthCheckItem::State::Failed,
              "Run Fix Auth from Advanced."),
         item("Node", "v20.11.0 is older than the recommended 22, and this detail runs on long enough to be cut at "
                      "the end of its second line when the window is narrow, as the row allows at most two.",
              HealthCheckItem::State::Warning, "Install Node 22 or newer."),
         item("LM Studio", "Server answering on 1234", HealthCheckItem::State::Ok, nullptr),
         item("Machine resources", "Memory 70% used", HealthCheckItem::State::Ok, nullptr)});
    screen->viewModel()->setHealthCheckSummary(QStringLiteral("2 failed · 1 warning"));
}

void CommandCenterGalleryStates::fillLog(CommandCenterScreenModel *screen)
{
    if (!screen)
        return;
    using Level = CommandCenterViewModel::LogLevel;
    CommandCenterViewModel *model = screen->viewModel();
    for (int i = 0; i < CommandCenterLog::capacity; ++i)
        model->addLog(Level::Info, QStringLiteral("gateway: heartbeat %1 ok").arg(i));
    model->addLog(Level::Command, QStringLiteral("Repairing OpenClaw connection..."));
    model->addLog(Level::Info, QStringLiteral("Creating an offline backup of ~/.openclaw"));
    model->addLog(Level::Warning, QStringLiteral("Gateway answered slowly (2.4 s)"));
    model->addLog(Level::Error, QStringLiteral("RPC health check failed: connect ECONNREFUSED 127.0.0.1:18789"));
    model->addLog(Level::Success, QStringLiteral("Repair completed and the Gateway passed version and RPC checks."));
}

} // namespace viewtest
