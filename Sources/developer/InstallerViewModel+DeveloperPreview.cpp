#include "shell/InstallerViewModel.h"

#include <QtCore/QThreadPool>

// The one preview server: whether it runs, and ending it.

void InstallerViewModel::developerStopPreview()
{
    // The shell, npm and the dev server share one group: all of them go, or the port stays held.
    // Ending them takes up to two seconds, which the window does not wait for.
    if (std::shared_ptr<platform::ChildProcess> process = std::exchange(developerPreviewProcess, nullptr))
        QThreadPool::globalInstance()->start([process = std::move(process)] { process->stopGroup(); });
    setDeveloperPreviewStatus(QStringLiteral("Preview stopped"));
}

bool InstallerViewModel::developerPreviewIsRunning() const
{
    return developerPreviewProcess && developerPreviewProcess->isRunning();
}
