#pragma once

#include <QtCore/QString>

// What the preview needs in a project folder before its own dev server can serve it: a small Vite
// and React app where the folder has no web app, a package.json beside a lone index.html, and a
// package.json completed with a name, a dev script and Vite. Files are the user's: they get the
// ordinary modes of the umask, an existing file keeps its own, and no existing source is replaced.
class DeveloperPreviewScaffold
{
public:
    DeveloperPreviewScaffold() = delete;

    // Prepares `folder` for `appName` (blank: the folder's own name). False on the first failure,
    // with `error` saying why; later files are then not written. A package.json that cannot be
    // read, is not JSON or is not an object is left as it is, without an error.
    static bool createDeveloperPreviewScaffold(const QString &folder, const QString &appName, QString &error);

    // The four files of the full scaffold, as written for a display name.
    static QByteArray fullPackageJson(const QString &slug);
    static QByteArray minimalPackageJson(const QString &slug);
    static QByteArray indexHtml(const QString &displayName);
    static QByteArray mainJsx(const QString &displayName);
    static QByteArray stylesCss();

    // The name as a JSON string literal, quotes included.
    static QString jsonName(const QString &displayName);
};
