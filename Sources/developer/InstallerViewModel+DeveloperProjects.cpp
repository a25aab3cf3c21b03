/*
 * Gives the folder for developer projects under the user's home, and records a project as
 * remembered and selected, both in memory and in the preferences.
 */
#include "shell/InstallerViewModel.h"

#include "developer/DeveloperProjectStore.h"

// The developer project list: which folder is the current project, and remembering one.

QString InstallerViewModel::developerProjectsRoot()
{
    return QDir::homePath() + QStringLiteral("/.openclaw/workspace/projects");
}

void InstallerViewModel::rememberDeveloperProject(const QString &name, const QString &path)
{
    platform::Preferences &preferences = platform::Preferences::standard();
    const DeveloperProjectStore::Remembered remembered = DeveloperProjectStore::rememberedDeveloperProject(
        m_developerProjects, name, path, platform::ReferenceDate::now());
    // Set before persisting, because the next line writes `m_developerProjects` and not
    // `remembered.projects`; the other way round, the old list would be saved.
    setDeveloperProjects(remembered.projects);
    DeveloperProjectStore::persistDeveloperProjects(preferences, m_developerProjects);
    setSelectedDeveloperProjectID(remembered.selectedID);
    preferences.set(DeveloperProjectStore::selectedProjectKey, remembered.selectedID);
}
