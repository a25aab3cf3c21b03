/*
 * Registers a recorder as Qt's handler for file URLs and unregisters it when destroyed.
 */
#include "OpenedUrls.h"

#include <QtGui/QDesktopServices>

OpenedUrls::OpenedUrls()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

OpenedUrls::~OpenedUrls()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void OpenedUrls::open(const QUrl &url)
{
    urls.append(url);
}
