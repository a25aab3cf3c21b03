#pragma once

#include <QtCore/QSet>
#include <QtCore/QString>

// How a name becomes a folder or repository name: the one slug rule that project folders, GitHub
// repository names and the preview's package name all follow.
class DeveloperProjectNaming
{
public:
    DeveloperProjectNaming() = delete;

    // Case and diacritics folded (an accented letter becomes its base letter); letters, marks and
    // numbers of any script, "-" and "_" kept; every other character a separator; runs of
    // separators one "-", none at either end. "my-app" when nothing is left.
    static QString slugifyProjectName(const QString &name);

    // The text with case and diacritics folded: what the slug and the request matching compare.
    static QString folded(const QString &text);

    // `baseName` when its slug is not taken, else "<baseName> 2" ... "<baseName> 999", the first
    // whose slug is free; when all are taken, the base name and the current Unix time.
    static QString nextDeveloperProjectName(const QSet<QString> &existingSlugs, const QString &baseName);
    // The same against the names of the folders directly in `folder` (none when it cannot be listed).
    static QString nextDeveloperProjectName(const QString &folder, const QString &baseName);
};
