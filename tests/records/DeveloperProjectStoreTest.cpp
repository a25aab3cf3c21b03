/*
 * Checks how the developer project list is read, cleaned of duplicates and written back, using
 * in-memory preferences. Most tests place JSON or built records under one key, run a restore, then
 * compare the returned list and what the store now holds, because a restore also rewrites the
 * stored list. The table of cases calls the duplicate removal directly, without a store.
 */
#include "developer/DeveloperProjectStore.h"

#include "records/RecordFixtures.h"

#include <gtest/gtest.h>

namespace {

using platform::Preferences;

// Spelled out here and not taken from the store's header, so a change of key there, which would
// orphan lists already saved, makes these tests fail.
const char *const projectsKey = "quillmere.developer.projects.v1";

// The id doubles as the name and createdAt is the same for each project, so only path and
// lastOpenedAt can decide which record survives and where it lands.
DeveloperProject project(const char *id, const char *path, double lastOpenedAt)
{
    DeveloperProject made;
    made.id = QString::fromLatin1(id);
    made.name = QString::fromLatin1(id);
    made.path = QString::fromLatin1(path);
    made.createdAt = {1};
    made.lastOpenedAt = {lastOpenedAt};
    return made;
}

TEST(DeveloperProjects, StoredProjectsReadWithTheirDefaultsNewestOpenedFirst)
{
    auto preferences = Preferences::makeInMemory();
    preferences->setValue(QString::fromLatin1(projectsKey), recordFixture("developer-projects.json"));

    const auto projects = DeveloperProjectStore::restoreDeveloperProjects(*preferences);

    ASSERT_TRUE(projects.has_value());
    ASSERT_EQ(projects->size(), 2);
    EXPECT_EQ(projects->at(0).name, QStringLiteral("Game"));
    EXPECT_EQ(projects->at(0).icon, QStringLiteral("gamecontroller.fill"));
    const DeveloperProject &site = projects->at(1);
    EXPECT_EQ(site.icon, QStringLiteral("curlybraces.square"));
    EXPECT_EQ(site.colorName, QStringLiteral("red"));
    EXPECT_EQ(site.lastOpenedAt, platform::ReferenceDate{786000500.75});

    const QJsonArray written = storedArray(*preferences, projectsKey);
    ASSERT_EQ(written.size(), 2);
    const QJsonObject writtenSite = written.at(1).toObject();
    EXPECT_EQ(writtenSite.value(QLatin1String("icon")).toString(), QStringLiteral("curlybraces.square"));
    EXPECT_EQ(writtenSite.keys().size(), 7); // the unknown key is gone
    // Decoding the written object gives the restored project again, so a second start reads the
    // same values.
    EXPECT_EQ(DeveloperProject::fromJson(writtenSite), site);
}

TEST(DeveloperProjects, OneRecordPerFolderTheMostRecentlyOpened)
{
    struct Case
    {
        const char *name;
        QList<DeveloperProject> projects;
        QStringList kept;
    };
    // Paths are compared after cleaning: "/p/app/", "/p//app" and "/p/x/../app" all become
    // "/p/app". The newer record stands second in the first case and first in the next two, so
    // position alone cannot pass. A blank path is dropped even with the latest date, 9.
    const Case cases[] = {
        {"a trailing separator", {project("old", "/p/app/", 1), project("new", "/p/app", 2)}, {QStringLiteral("new")}},
        {"a ./ segment", {project("new", "/p/./app", 5), project("old", "/p//app", 1)}, {QStringLiteral("new")}},
        {"a .. segment", {project("new", "/p/x/../app", 5), project("old", "/p/app", 1)}, {QStringLiteral("new")}},
        {"equal dates: the first stored wins", {project("first", "/p/app", 3), project("second", "/p/app/", 3)},
         {QStringLiteral("first")}},
        {"no folder at all", {project("blank", "", 9), project("kept", "/p/app", 1)}, {QStringLiteral("kept")}},
        {"other folders in date order",
         {project("b", "/p/b", 1), project("c", "/p/c", 3), project("a", "/p/a", 2)},
         {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(DeveloperProjectStore::deduplicatedDeveloperProjects(c.projects)), c.kept);
    }
}

TEST(DeveloperProjects, DuplicatesAreGoneFromTheStoreAtOnce)
{
    auto preferences = Preferences::makeInMemory();
    DeveloperProjectStore::persistDeveloperProjects(*preferences, {project("old", "/p/app/", 1), project("new", "/p/app", 2)});

    // The returned list is ignored on purpose: what matters is that restoring alone, with no later
    // persist, leaves one record stored.
    DeveloperProjectStore::restoreDeveloperProjects(*preferences);

    const QJsonArray written = storedArray(*preferences, projectsKey);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.at(0).toObject().value(QLatin1String("id")).toString(), QStringLiteral("new"));
}

TEST(DeveloperProjects, AProjectWithoutItsDateIsLeftOutAndTheBytesKept)
{
    auto preferences = Preferences::makeInMemory();
    // A lacks lastOpenedAt, which is required, so the whole record goes. B's icon is a number,
    // which costs it only the icon: it falls back to the default.
    const QByteArray stored = R"([
      {"id": "A", "name": "A", "path": "/p/a", "createdAt": 1},
      {"id": "B", "name": "B", "path": "/p/b", "createdAt": 1, "lastOpenedAt": 2, "icon": 4}
    ])";
    preferences->setValue(QString::fromLatin1(projectsKey), stored);

    const auto projects = DeveloperProjectStore::restoreDeveloperProjects(*preferences);

    ASSERT_TRUE(projects.has_value());
    EXPECT_EQ(idsOf(*projects), QStringList{QStringLiteral("B")});
    EXPECT_EQ(projects->at(0).icon, QStringLiteral("curlybraces.square"));
    // The copy is the original text byte for byte, so A can still be recovered from it.
    EXPECT_EQ(storedBytes(*preferences, "quillmere.developer.projects.v1.unreadable"), stored);
}

} // namespace
