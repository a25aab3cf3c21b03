// Remembering a project folder: the record it makes or refreshes, selected and stored.
#include "shell/StateObjectFixture.h"

#include "developer/DeveloperProjectStore.h"
#include "platform/RecordCoding.h"

namespace {

using DeveloperProjectsState = StateObjectFixture;

DeveloperProject stored(const char *id, const char *name, const char *path, double lastOpenedAt)
{
    DeveloperProject project;
    project.id = QString::fromLatin1(id);
    project.name = QString::fromLatin1(name);
    project.path = QString::fromLatin1(path);
    project.icon = QStringLiteral("globe");
    project.colorName = QStringLiteral("blue");
    project.createdAt = {10};
    project.lastOpenedAt = {lastOpenedAt};
    return project;
}

TEST_F(DeveloperProjectsState, RememberingAFolder)
{
    struct Case
    {
        const char *name;
        QList<DeveloperProject> before;
        QString givenName;
        QString givenPath;
        QString rememberedID; // empty: a new record
        QString shownName;
        int count;
    };
    const QList<DeveloperProject> two{stored("A", "Site", "/p/site", 50), stored("B", "Other", "/p/other", 90)};
    const Case cases[] = {
        {"a new folder", {}, QStringLiteral("  Shop "), QStringLiteral("/p/shop"), QString(), QStringLiteral("Shop"), 1},
        {"a new folder beside others", two, QStringLiteral("Shop"), QStringLiteral("/p/shop"), QString(),
         QStringLiteral("Shop"), 3},
        {"a listed folder through ./ and a trailing separator", two, QStringLiteral("Site 2"),
         QStringLiteral("/p/./site/"), QStringLiteral("A"), QStringLiteral("Site 2"), 2},
        {"a blank name takes the folder's", two, QStringLiteral(" \n"), QStringLiteral("/p//other/"), QStringLiteral("B"),
         QStringLiteral("other"), 2},
        {"a blank name for a new folder", {}, QString(), QStringLiteral("/p/my app/"), QString(), QStringLiteral("my app"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preferences().remove(QString::fromLatin1(DeveloperProjectStore::projectsKey.name));
        preferences().remove(QString::fromLatin1(DeveloperProjectStore::selectedProjectKey.name));
        const auto state = makeState();
        state->setDeveloperProjects(c.before);
        const platform::ReferenceDate started = platform::ReferenceDate::now();

        state->rememberDeveloperProject(c.givenName, c.givenPath);

        const QList<DeveloperProject> &projects = state->developerProjects();
        ASSERT_EQ(projects.size(), c.count);
        const DeveloperProject &first = projects.constFirst();
        EXPECT_EQ(first.name, c.shownName);
        EXPECT_EQ(first.path, QDir::cleanPath(c.givenPath));
        EXPECT_GE(first.lastOpenedAt, started);
        if (c.rememberedID.isEmpty()) {
            EXPECT_TRUE(platform::RecordCoding::isUpperCaseUuidText(first.id)) << first.id.toStdString();
            EXPECT_EQ(first.icon, QStringLiteral("curlybraces.square"));
            EXPECT_EQ(first.colorName, QStringLiteral("red"));
            EXPECT_EQ(first.createdAt, first.lastOpenedAt);
        } else {
            EXPECT_EQ(first.id, c.rememberedID);
            EXPECT_EQ(first.icon, QStringLiteral("globe")); // only the name, path and date change
            EXPECT_EQ(first.createdAt, platform::ReferenceDate{10});
        }
        EXPECT_EQ(state->selectedDeveloperProjectID(), first.id);
        EXPECT_EQ(preferences().get(DeveloperProjectStore::selectedProjectKey), first.id);
        EXPECT_EQ(DeveloperProjectStore::restoreDeveloperProjects(preferences()), projects);
    }
}

} // namespace
