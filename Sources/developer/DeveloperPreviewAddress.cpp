/*
 * Turns typed preview addresses into URLs and compares them with the shown page to decide on a
 * load.
 */
#include "developer/DeveloperPreviewAddress.h"

QUrl DeveloperPreviewAddress::normalizedURL(const QString &urlString)
{
    QString text = urlString.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://")))
        text.prepend(QLatin1String("http://"));
    // Strict parsing rejects malformed text instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

bool DeveloperPreviewAddress::shouldLoad(const QUrl &shown, const QString &urlString)
{
    const QUrl wanted = normalizedURL(urlString);
    // Both sides use the fully encoded form, so spelling differences in escapes do not cause a
    // reload.
    const QString shownText = shown.isEmpty() ? QString() : shown.toString(QUrl::FullyEncoded);
    const QString wantedText = wanted.isEmpty() ? QString() : wanted.toString(QUrl::FullyEncoded);
    if (shownText.isEmpty() && wantedText.isEmpty())
        return false;
    // An empty or unreadable address leaves the shown page alone.
    return shownText != wantedText && !wanted.isEmpty();
}
