#include "platform/DefaultBrowser.h"

#include "platform/ChildProcess.h"
#include "platform/ToolPaths.h"

#include <QtCore/QThreadPool>

void platform::openInDefaultBrowser(const QString &address)
{
    QThreadPool::globalInstance()->start([address] {
        const QString opener = ToolPaths::path(Tool::Open);
        ChildProcess browser;
        if (!opener.isEmpty() && browser.start({opener, {address}}))
            browser.collect();
    });
}
