/*
 * Loads, saves and updates the list of developer projects, with deduplication as the step that
 * both loading and remembering pass through. Restoring reads the list, reduces it to one record
 * per folder and writes it back. Remembering only computes a new list and the id to select, so the
 * caller has to persist the result.
 */
#include "developer/DeveloperProjectStore.h"

#include "platform/RecordCoding.h"
#include "platform/StoredData.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <algorithm>

using platform::StoredData;

// The key strings identify values already in the preferences; changing one leaves the stored value
// behind.
const platform::PreferenceKey<QByteArray> DeveloperProjectStore::projectsKey{"quillmere.developer.projects.v1", {}};
const platform::PreferenceKey<QString> DeveloperProjectStore::selectedProjectKey{
    "quillmere.developer.selectedProject.v1", {}};
const platform::PreferenceKey<QString> DeveloperProjectStore::projectNameKey{"quillmere.developer.projectName.v1",
                                                                             QStringLiteral("My App")};
const platform::PreferenceKey<bool> DeveloperProjectStore::projectsPanelVisibleKey{
    "quillmere.developer.projectsPanelVisible.v1", true};
const platform::PreferenceKey<bool> DeveloperProjectStore::freshContextKey{"quillmere.developer.freshContext.v1", true};
const platform::PreferenceKey<QString> DeveloperProjectStore::selectedChatSessionKey{
    "quillmere.developer.selectedSession.v1", {}};

void DeveloperProjectStore::persistDeveloperProjects(platform::Preferences &preferences,
                                                     const QList<DeveloperProject> &projects)
{
    StoredData::writeList(preferences, projectsKey, projects);
}

std::optional<QList<DeveloperProject>> DeveloperProjectStore::restoreDeveloperProjects(platform::Preferences &preferences)
{
    std::optional<QList<DeveloperProject>> stored =
        StoredData::readList<DeveloperProject>(preferences, projectsKey, &DeveloperProject::fromJson);
    if (!stored)
        return std::nullopt;
    QList<DeveloperProject> projects = deduplicatedDeveloperProjects(std::move(*stored));
    // Written back at once so that storage matches the list the caller now holds.
    persistDeveloperProjects(preferences, projects);
    return projects;
}

// For example, "/p/app" opened at 100 and "/p/app/" opened at 200 share the key "/p/app". The
// record from 200 sorts first and stays; the other goes, along with its id.
QList<DeveloperProject> DeveloperProjectStore::deduplicatedDeveloperProjects(QList<DeveloperProject> projects)
{
    std::stable_sort(projects.begin(), projects.end(), [](const DeveloperProject &a, const DeveloperProject &b) {
        return a.lastOpenedAt > b.lastOpenedAt;
    });
    QSet<QString> seen;
    QList<DeveloperProject> result;
    for (DeveloperProject &project : projects) {
        const QString key = project.folderKey();
        // Trimming serves only the blank test; the set holds the untrimmed key, so folder names
        // that differ in spaces stay distinct.
        if (key.trimmed().isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        result.append(std::move(project));
    }
    return result;
}

DeveloperProjectStore::Remembered DeveloperProjectStore::rememberedDeveloperProject(QList<DeveloperProject> projects,
                                                                                   const QString &name,
                                                                                   const QString &path,
                                                                                   platform::ReferenceDate now)
{
    // A temporary record lends its folderKey(), so the search and the stored path follow the same
    // rule as deduplication.
    const QString folder = DeveloperProject{.path = path}.folderKey();
    const QString trimmedName = name.trimmed();
    const QString displayName = trimmedName.isEmpty() ? QFileInfo(folder).fileName() : trimmedName;

    QString selectedID;
    // Takes the first match in the order given, so `now` should be no older than the dates in the
    // list. Otherwise a newer duplicate could outlive the record whose id is returned.
    const auto existing = std::find_if(projects.begin(), projects.end(),
                                       [&folder](const DeveloperProject &project) { return project.folderKey() == folder; });
    if (existing != projects.end()) {
        // The id, creation date, icon and colour of a known project are left as they were.
        existing->name = displayName;
        existing->path = folder;
        existing->lastOpenedAt = now;
        selectedID = existing->id;
    } else {
        DeveloperProject project;
        project.id = platform::RecordCoding::uuidText(QUuid::createUuid());
        project.name = displayName;
        project.path = folder;
        project.createdAt = now;
        project.lastOpenedAt = now;
        // The id is copied before the record is moved into the list.
        selectedID = project.id;
        // At the front, the new record stays ahead of others with an equal date, because the sort
        // is stable.
        projects.prepend(std::move(project));
    }
    return {deduplicatedDeveloperProjects(std::move(projects)), selectedID};
}
