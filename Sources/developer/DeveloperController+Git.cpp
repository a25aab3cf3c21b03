#include "developer/DeveloperController.h"

#include "developer/DeveloperCommand.h"
#include "developer/DeveloperGit.h"
#include "platform/WorkerCall.h"

#include <QtCore/QThreadPool>

// The git state of the open project folder, read by one script on a worker.

void DeveloperController::refreshDeveloperGitStatus()
{
    // Numbered: a slow refresh of the previous project must not overwrite the current one's.
    const int request = ++m_developerGitRefreshRequest;
    setDeveloperGitIsRefreshing(true);
    const QString script = DeveloperGit::statusScript(m_developerProjectPath);
    const QFuture<DeveloperGitStatus> status = WorkerCall::start(*QThreadPool::globalInstance(), [script] {
        return DeveloperGit::parseDeveloperGitStatus(DeveloperCommand::run(script).output);
    });
    WorkerCall::whenAnswered(this, status, [this, request](const DeveloperGitStatus &answer) {
        if (request != m_developerGitRefreshRequest)
            return;
        setDeveloperGitStatus(answer);
        setDeveloperGitIsRefreshing(false);
    });
}
