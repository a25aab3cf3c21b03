/*
 * Forwards both calls unchanged to DeveloperPreviewAddress, making its address rules callable from
 * QML; the rules themselves live there.
 */
#include "DeveloperWebPreviewRules.h"

#include "developer/DeveloperPreviewAddress.h"

QUrl DeveloperWebPreviewRules::normalizedURL(const QString &urlString)
{
    return DeveloperPreviewAddress::normalizedURL(urlString);
}

bool DeveloperWebPreviewRules::shouldLoad(const QUrl &shown, const QString &urlString)
{
    return DeveloperPreviewAddress::shouldLoad(shown, urlString);
}
