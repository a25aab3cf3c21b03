#include "developer/DeveloperController.h"

#include "chat/ChatController.h"
#include "developer/DeveloperPreviewScaffold.h"
#include "engine/InstallerEngine.h"
#include "platform/DefaultBrowser.h"
#include "platform/WorkerCall.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>

// The one preview server: preparing the project, starting its dev server, following its output,
// whether it runs, and ending it.

void DeveloperController::developerStopPreview()
{
    // The shell, npm and the dev server share one group: all of them go, or the port stays held.
    // Ending them takes up to two seconds, which the window does not wait for.
    if (std::shared_ptr<DeveloperPreviewServer> server = std::exchange(developerPreviewProcess.server, nullptr))
        QThreadPool::globalInstance()->start([server = std::move(server)] { server->stop(); });
    setDeveloperPreviewStatus(QStringLiteral("Preview stopped"));
}

bool DeveloperController::developerPreviewIsRunning() const
{
    return developerPreviewProcess && developerPreviewProcess.server->isRunning();
}

void DeveloperController::developerRunPreview(bool updatePrompt)
{
    syncDeveloperProjectFolder(true); // its own status says how it went; the run goes on
    setDeveloperPreviewRefreshID(QUuid::createUuid());
    setDeveloperPreviewStatus(QStringLiteral("Starting preview..."));
    if (std::shared_ptr<DeveloperPreviewServer> previous = std::exchange(developerPreviewProcess.server, nullptr))
        QThreadPool::globalInstance()->start([previous = std::move(previous)] { previous->stop(); });

    const QString folder = m_developerProjectPath;
    const bool hadPackage = QFileInfo::exists(QDir(folder).filePath(QStringLiteral("package.json")));
    QString error;
    if (!DeveloperPreviewScaffold::createDeveloperPreviewScaffold(folder, m_developerProjectName, error)) {
        setDeveloperPreviewStatus(QStringLiteral("Could not prepare preview project: ") + error);
        if (updatePrompt)
            m_chat.setDeveloperInput(QStringLiteral("Create or fix a runnable web preview for ") + folder
                              + QStringLiteral(". Add package.json scripts if needed, then report the preview URL."));
        return;
    }
    if (!hadPackage) {
        setDeveloperPreviewStatus(QStringLiteral("Created a runnable preview project..."));
        m_chat.appendChatSystemMessageOnce(QStringLiteral("Created a minimal web app scaffold so Preview can run."));
    }

    if (std::shared_ptr<DeveloperPreviewServer> server =
            DeveloperPreviewServer::start(folder, InstallerEngine::shellPathPrefix(), error)) {
        followDeveloperPreviewServer(std::move(server));
        setDeveloperPreviewURL(QStringLiteral("http://localhost:5173"));
        setDeveloperPreviewStatus(QStringLiteral("Preview running in Quillmere"));
        setDeveloperActiveTab(QStringLiteral("preview"));
    } else {
        setDeveloperPreviewStatus(QStringLiteral("Preview failed: ") + error);
    }
    if (updatePrompt)
        m_chat.setDeveloperInput(QStringLiteral("Start or verify the local preview for ") + folder
                          + QStringLiteral(". If a dev server is needed, use the existing project scripts and "
                                           "report the local URL."));
}

void DeveloperController::followDeveloperPreviewServer(std::shared_ptr<DeveloperPreviewServer> server)
{
    developerPreviewProcess.server = server;
    const std::weak_ptr<DeveloperPreviewServer> run = server;
    // A chunk with the address it names, which the worker finds: the chunk may be long.
    using Chunk = std::pair<QString, QString>;
    const auto show = WorkerCall::reporter<Chunk>(this, [this, run](const Chunk &chunk) {
        // A stopped or replaced server may still write into its pipe: only the held one counts.
        const std::shared_ptr<DeveloperPreviewServer> current = run.lock();
        if (!current || current != developerPreviewProcess.server)
            return;
        const auto &[text, address] = chunk;
        setDeveloperPreviewStatus(DeveloperPreviewServer::statusOfChunk(text));
        if (address.isEmpty())
            return;
        setDeveloperPreviewURL(address);
        setDeveloperPreviewRefreshID(QUuid::createUuid());
        setDeveloperActiveTab(QStringLiteral("preview"));
    });
    QThreadPool::globalInstance()->start([server = std::move(server), show] {
        server->collect([&show](const QString &text) { show({text, DeveloperPreviewServer::findAddress(text)}); });
    });
}

void DeveloperController::developerOpenExternalPreview()
{
    const QUrl url(m_developerPreviewURL, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    platform::openInDefaultBrowser(m_developerPreviewURL);
}

void DeveloperController::developerCopyPreviewURL()
{
    m_core.copyText(m_developerPreviewURL);
    m_chat.appendChatSystemMessageOnce(QStringLiteral("Preview URL copied."));
}
