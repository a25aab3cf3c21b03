#include "shell/InstallerViewModel.h"

#include "models/ModelUsage.h"

// What the chat reaches of the features above it: Home's usage records through its table, and Help,
// the install screens and the updates through its neighbour hooks (the developer workspace fills
// its own as it is made). The
// model choice it runs on it was given; what every feature shares (the versions, the logs, the
// clipboard) is the core's.

ChatController::Dependencies InstallerViewModel::chatDependencies()
{
    ChatController::Dependencies dependencies;
    dependencies.recordModelUsage = [this](const QString &model, std::optional<qint64> input, std::optional<qint64> output,
                                           std::optional<qint64> total) {
        if (!m_home->tokenMonitoringEnabled())
            return;
        QList<ModelUsageRecord> records = m_home->modelUsageRecords();
        if (ModelUsage::recordModelUsage(records, model, input, output, total))
            m_home->setModelUsageRecords(records);
    };
    return dependencies;
}

void InstallerViewModel::connectChatNeighbourHooks()
{
    ChatController::ChatNeighbourHooks &hooks = m_chat->chatNeighbourHooks;
    // Maintenance that changes the runtime stops the goal controller before and after its work, so
    // that the next goal action starts one for the runtime as it is then. Called on a worker.
    hooks.runHealthCheck = [this] { m_home->runHealthCheck(); };
    // A failed chat turn's recovery can ask for the runtime update and a fresh version check.
    hooks.refreshVersions = [this] { m_install->refreshVersions(); };
    hooks.updateOpenClawRuntime = [this] { m_updates->updateOpenClawRuntime(); };
}
