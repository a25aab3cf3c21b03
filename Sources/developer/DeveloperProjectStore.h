#pragma once

#include "developer/DeveloperProject.h"
#include "platform/Preferences.h"

#include <QtCore/QList>

#include <optional>

// The developer project list in the preferences, and the rule that keeps one record per folder.
class DeveloperProjectStore
{
public:
    DeveloperProjectStore() = delete;

    static const platform::PreferenceKey<QByteArray> projectsKey;
    static const platform::PreferenceKey<QString> selectedProjectKey;
    static const platform::PreferenceKey<QString> projectNameKey;
    static const platform::PreferenceKey<bool> projectsPanelVisibleKey;
    // Whether a developer request starts a fresh agent context.
    static const platform::PreferenceKey<bool> freshContextKey;
    // The selected developer chat session (the sessions live with the chat).
    static const platform::PreferenceKey<QString> selectedChatSessionKey;

    static void persistDeveloperProjects(platform::Preferences &preferences, const QList<DeveloperProject> &projects);
    // The stored list deduplicated, already written back; none when nothing readable is stored. A
    // record that cannot be read is left out, the stored bytes kept aside first.
    static std::optional<QList<DeveloperProject>> restoreDeveloperProjects(platform::Preferences &preferences);

    // Newest opened first (stable on equal dates); of several records for one folder the first
    // of that order stays; records without a folder are dropped.
    static QList<DeveloperProject> deduplicatedDeveloperProjects(QList<DeveloperProject> projects);

    struct Remembered
    {
        QList<DeveloperProject> projects;
        QString selectedID;
    };
    // The list with the folder of `path` opened `now` under `name` (a blank name: the folder's own
    // name): its first record renamed, or a new record at the front; deduplicated, so it comes
    // first. The id is the remembered record's.
    static Remembered rememberedDeveloperProject(QList<DeveloperProject> projects, const QString &name,
                                                 const QString &path, platform::ReferenceDate now);
};
