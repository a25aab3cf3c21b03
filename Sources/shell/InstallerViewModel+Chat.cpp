#include "shell/InstallerViewModel.h"

#include "developer/DeveloperQuickEdit.h"
#include "models/ModelUsage.h"

// What the chat reaches of the features above it: Home's usage records through its table, and the
// developer workspace, Help, the install screens and the updates through its neighbour hooks. The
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
    hooks.developerGitContext = [this] { return m_developer->developerGitContext(); };
    hooks.developerMemoryPreview = [this] { return m_developer->developerMemoryPreview(); };
    hooks.isSimpleDeveloperEdit = &DeveloperQuickEdit::isSimpleDeveloperEdit;
    hooks.developerRunPreview = [this] { m_developer->developerRunPreview(false); };
    hooks.applyQuickDeveloperColorEdit =
        [](const QString &projectPath, const QString &text) -> std::optional<ChatController::QuickDeveloperEditResult> {
        const std::optional<DeveloperQuickEdit::Result> edit =
            DeveloperQuickEdit::applyQuickDeveloperColorEdit(projectPath, text);
        if (!edit)
            return std::nullopt;
        return ChatController::QuickDeveloperEditResult{edit->themeName, edit->changedFiles};
    };
    hooks.beginDeveloperActivity = [this](const QUuid &requestID, const QString &model, int timeoutSeconds) {
        m_developer->beginDeveloperActivity(requestID, model, timeoutSeconds);
    };
    hooks.updateDeveloperActivityPhase = [this](const QString &phase, const QUuid &requestID) {
        m_developer->updateDeveloperActivityPhase(phase, requestID);
    };
    hooks.startDeveloperActivityMonitor = [this](const QString &sessionID, const QUuid &requestID) {
        m_developer->startDeveloperActivityMonitor(sessionID, requestID);
    };
    hooks.finishDeveloperActivity = [this] { m_developer->finishDeveloperActivity(); };
    hooks.continueDeveloperAfterTimeout = [this](const ChatMessage &message) {
        m_developer->continueDeveloperAfterTimeout(message);
    };
    // Maintenance that changes the runtime stops the goal controller before and after its work, so
    // that the next goal action starts one for the runtime as it is then. Called on a worker.
    hooks.runHealthCheck = [this] { m_home->runHealthCheck(); };
    // A failed chat turn's recovery can ask for the runtime update and a fresh version check.
    hooks.refreshVersions = [this] { m_install->refreshVersions(); };
    hooks.updateOpenClawRuntime = [this] { m_updates->updateOpenClawRuntime(); };
}
