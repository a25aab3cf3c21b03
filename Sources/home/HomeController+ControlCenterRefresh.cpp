#include "home/HomeController.h"

#include "modelchoice/ModelsController.h"

#include "core/ApplicationCore.h"
#include "engine/GatewayStatusService.h"
#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>

// The control centre's refresh: the gateway's health, the configured model, the machine's usage
// and its busiest processes, read on a worker; a later refresh supersedes an earlier one.

namespace {

struct ControlCenterReading
{
    HomeController::GatewayAndModel gateway;
    SystemUsageSnapshot usage;
    QList<ProcessUsageItem> processes;
};

ControlCenterReading readControlCenter(GatewayStatusService::Clock::time_point notBefore)
{
    InstallerEngine engine;
    ControlCenterReading reading;
    reading.gateway = HomeController::readGatewayAndModel(engine, notBefore);
    reading.usage = engine.getSystemUsage();
    reading.processes = engine.topProcesses(10);
    return reading;
}

} // namespace

void HomeController::refreshControlCenter(std::function<void()> then)
{
    const int request = ++m_controlCenterRequest;
    // Actions that change the gateway end with this refresh: only a status asked from now on tells.
    const auto notBefore = GatewayStatusService::Clock::now();
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(),
                                                     [notBefore] { return readControlCenter(notBefore); }),
                             [this, request, then](const ControlCenterReading &reading) {
                                 if (request != m_controlCenterRequest)
                                     return;
                                 publishGatewayAndModel(reading.gateway);
                                 m_models.refreshOpenRouterModels();
                                 publishMachineUsage(reading.usage);
                                 setTopProcesses(reading.processes);
                                 m_core.refreshRuntimeSnapshot();
                                 if (then)
                                     then();
                             });
}

void HomeController::refreshControlCenterOnRequest()
{
    // Asked after the refresh's own status: when the probe does not answer, the two share one run.
    refreshControlCenter();
    GatewayStatusService::readServiceFacts(false);
}

void HomeController::publishMachineUsage(const SystemUsageSnapshot &usage)
{
    setMachineCPUPercent(usage.cpuPercent);
    setMachineMemoryUsedGB(usage.memoryUsedGB);
    setMachineMemoryAvailableGB(usage.memoryAvailableGB);
    setMachineMemoryTotalGB(usage.memoryTotalGB);
    setMachineSwapUsedGB(usage.swapUsedGB);
    setMachineSwapTotalGB(usage.swapTotalGB);
    setMachineLMStudioMB(int(usage.lmStudioMemoryMB));
    setMachineOpenclawMB(int(usage.openclawMemoryMB));
    setMachineNodeMB(int(usage.nodeMemoryMB));
}
