#pragma once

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
};
