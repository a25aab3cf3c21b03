/*
 * Hands an address or path to the system's opener as one argument, on a pool thread, so the caller
 * never waits and gets no word of a failure.
 */
#include "platform/DefaultBrowser.h"

#include "platform/ChildProcess.h"
#include "platform/ToolPaths.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>

namespace {

void runDefaultBrowserOpener(const QStringList &arguments)
{
    QThreadPool::globalInstance()->start([arguments] {
        const QString opener = platform::ToolPaths::path(platform::Tool::Open);
        platform::ChildProcess child;
        // Collecting waits for the opener to exit; destroying the child while it still runs would
        // kill its whole group.
        if (!opener.isEmpty() && child.start({opener, arguments}))
            child.collect();
    });
}

} // namespace

void platform::openInDefaultBrowser(const QString &address)
{
    runDefaultBrowserOpener({address});
}

void platform::openWithDefaultApplication(const QString &path)
{
    runDefaultBrowserOpener({path});
}

void platform::revealInFileBrowser(const QString &path)
{
#if defined(Q_OS_MACOS)
    runDefaultBrowserOpener({QStringLiteral("-R"), path});
#else
    runDefaultBrowserOpener({QFileInfo(path).absolutePath()});
#endif
}
