#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

// How the preview's web view reads the address it is given, and when it loads it.
class DeveloperPreviewAddress
{
public:
    DeveloperPreviewAddress() = delete;

    // The address trimmed; "http://" put in front unless it begins with "http://" or "https://"
    // exactly as written (so a scheme in capitals gets a second one); an empty URL when nothing is
    // left or the text does not parse.
    static QUrl normalizedURL(const QString &urlString);

    // The view loads the address when the page it shows differs from it as text: a page that went
    // elsewhere is sent back, a trailing "/" counts. Nothing to load when both are empty.
    static bool shouldLoad(const QUrl &shown, const QString &urlString);
};
