// Remembering a project folder: the record it makes or refreshes, selected and stored.
#include "developer/DeveloperWorld.h"
#include "support/ControllerFixture.h"

#include "developer/DeveloperProjectNaming.h"
#include "developer/DeveloperProjectStore.h"
#include "platform/RecordCoding.h"

namespace {

using DeveloperProjectsState = ControllerFixture;

// Gives every listed record the same icon, colour and creation date. Those differ from what a new
// record gets (curlybraces.square, red, the current time), so a test can tell a refreshed record
// from a freshly made one.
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

// Each case runs against its own world: the list is put in place, one folder is remembered, and
// the first record is then checked. The remembered record must come first whether it was made or
// only refreshed, so the checks read the front of the list.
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
        // Size of the list afterwards. It grows by one for an unknown path and stays the same when
        // the cleaned path matches a listed record.
        int count;
    };
    // A is the record opened longer ago, yet remembering it or B must put that one first.
    const QList<DeveloperProject> two{stored("A", "Site", "/p/site", 50), stored("B", "Other", "/p/other", 90)};
    // Matching goes by cleaned path, not by name: "/p/./site/" becomes "/p/site" and finds A,
    // which then takes the new name "Site 2". A name that is blank after trimming is replaced by
    // the last part of the path, so "/p//other/" yields "other".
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
        // The preferences belong to the fixture and outlive the world of each case. Without
        // clearing both keys, the list and selection of one case would still be stored when the
        // next one starts.
        preferences().remove(QString::fromLatin1(DeveloperProjectStore::projectsKey.name));
        preferences().remove(QString::fromLatin1(DeveloperProjectStore::selectedProjectKey.name));
        DeveloperWorld world;
        world.developer.setDeveloperProjects(c.before);
        // Taken before the call, so a refreshed opening date can't be earlier. The listed dates 50
        // and 90 lie far below it and would fail the comparison.
        const platform::ReferenceDate started = platform::ReferenceDate::now();

        world.developer.rememberDeveloperProject(c.givenName, c.givenPath);

        const QList<DeveloperProject> &projects = world.developer.developerProjects();
        // Fatal on purpose: constFirst() below must not be called on an empty list.
        ASSERT_EQ(projects.size(), c.count);
        const DeveloperProject &first = projects.constFirst();
        EXPECT_EQ(first.name, c.shownName);
        EXPECT_EQ(first.path, QDir::cleanPath(c.givenPath));
        EXPECT_GE(first.lastOpenedAt, started);
        if (c.rememberedID.isEmpty()) {
            // A new record gets a generated id, so only its form can be checked, not its value.
            EXPECT_TRUE(platform::RecordCoding::isUpperCaseUuidText(first.id)) << first.id.toStdString();
            EXPECT_EQ(first.icon, QStringLiteral("curlybraces.square"));
            EXPECT_EQ(first.colorName, QStringLiteral("red"));
            // Both dates of a new record must come from one reading of the clock; two readings
            // could differ and break this equality.
            EXPECT_EQ(first.createdAt, first.lastOpenedAt);
        } else {
            EXPECT_EQ(first.id, c.rememberedID);
            EXPECT_EQ(first.icon, QStringLiteral("globe")); // only the name, path and date change
            EXPECT_EQ(first.createdAt, platform::ReferenceDate{10});
        }
        EXPECT_EQ(world.developer.selectedDeveloperProjectID(), first.id);
        EXPECT_EQ(preferences().get(DeveloperProjectStore::selectedProjectKey), first.id);
        // Reads the stored list back and compares it whole, so a change made only in memory, or
        // stored in another order, fails here.
        EXPECT_EQ(DeveloperProjectStore::restoreDeveloperProjects(preferences()), projects);
    }
}

} // namespace

namespace {

using namespace Qt::StringLiterals;

// The projects root and the default workspace of the temporary home, and a recorder of what the
// workspace refreshes.
class DeveloperFoldersState : public ControllerFixture
{
protected:
    // Replaces the refreshers with ones that append a word to one list. That list shows which
    // refreshers ran, how often and in what order, without doing their real work. The lambdas hold
    // the fixture's own pointer, so they may be called only while it lives.
    DeveloperFoldersState()
    {
        DeveloperController::DeveloperWorkspaceRefreshers &refresh = world.developer.developerWorkspaceRefreshers;
        refresh.chatInfo = [this] { refreshed << u"chat info"_s; };
        refresh.localModels = [this] { refreshed << u"local models"_s; };
        refresh.cloudModels = [this] { refreshed << u"cloud models"_s; };
        refresh.reconcileModel = [this] { refreshed << u"reconcile model"_s; };
        refresh.gitStatus = [this] { refreshed << u"git status"_s; };
    }

    // Only builds the path and creates nothing. Tests that expect the folder to be absent depend
    // on that.
    QString root() const { return home.filePath(u".openclaw/workspace/projects"_s); }
    // Takes the folder form of a name, such as "my-app" for "My App"; nothing is converted here.
    QString folder(const QString &slug) const { return root() + u'/' + slug; }
    // A failed ASSERT returns from this helper only, so the calling test is marked as failed but
    // carries on.
    void makeFolder(const QString &path) const { ASSERT_TRUE(QDir().mkpath(path)); }
    // Looks a record up by id, since its place in the list changes as projects are opened. The
    // result is null for an unknown id and points into the controller's list, so look it up again
    // after a change instead of keeping it.
    const DeveloperProject *record(const QString &id) const
    {
        for (const DeveloperProject &project : world.developer.developerProjects())
            if (project.id == id)
                return &project;
        return nullptr;
    }

    DeveloperWorld world;
    QStringList refreshed;
};

// Checks the naming first on plain sets of folder names and then on a real directory. The proposed
// name is compared in its folder form, so "My App" is taken when "my-app" is in the set.
TEST_F(DeveloperFoldersState, NextFreeNames)
{
    // Fills every name the search may try: "my-app" and then the numbers 2 to 999, which makes 998
    // numbered names.
    QSet<QString> all{u"my-app"_s};
    for (int n = 2; n <= 999; ++n)
        all << u"my-app-%1"_s.arg(n);
    // The search starts at 2 and stops at the first free number. With "my-app" and "my-app-3"
    // taken it gives 2, not 4. An entry spelled "My App" is not in folder form and blocks nothing.
    const struct
    {
        const char *name;
        QSet<QString> taken;
        QString next;
    } cases[] = {
        {"nothing taken", {}, u"My App"_s},
        {"the next number", {u"my-app"_s, u"my-app-2"_s}, u"My App 3"_s},
        {"a gap is filled", {u"my-app"_s, u"my-app-3"_s}, u"My App 2"_s},
        {"other folders do not count", {u"My App"_s, u"other"_s}, u"My App"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeveloperProjectNaming::nextDeveloperProjectName(c.taken, u"My App"_s), c.next) << c.name;
    // Whole seconds read before the call, so the number in the name can be equal or greater but
    // not smaller.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QString timed = DeveloperProjectNaming::nextDeveloperProjectName(all, u"My App"_s);
    // "My App " is seven characters long, so mid(7) below leaves just the number. Text that is no
    // number would convert to 0 and fail the comparison.
    ASSERT_TRUE(timed.startsWith(u"My App "_s));
    EXPECT_GE(timed.mid(7).toLongLong(), before) << "all 998 taken: the current time";

    // This overload takes a directory and reads the taken names from it. A directory that doesn't
    // exist counts as having none.
    EXPECT_EQ(DeveloperProjectNaming::nextDeveloperProjectName(root(), u"My App"_s), u"My App"_s) << "no root";
    makeFolder(folder(u"my-app"_s));
    makeFolder(folder(u"my-app-2"_s));
    // The two folders take "My App" and "My App 2". A plain file called my-app-3 doesn't take the
    // third name, so the answer stays "My App 3".
    home.write(u".openclaw/workspace/projects/my-app-3"_s, "a file, not a project");
    EXPECT_EQ(DeveloperProjectNaming::nextDeveloperProjectName(root(), u"My App"_s), u"My App 3"_s);
}

// A visit may choose a session and a path but must not touch the disk or the project list. Both
// happen only once the folder is really asked for.
TEST_F(DeveloperFoldersState, PreparingTheDefaultWorkspaceNamesItsOwnFolderAndMakesNothing)
{
    // OpenClaw is not installed: a visit leaves its folder as it was, absent.
    const QString statusBefore = world.developer.developerPreviewStatus();
    world.developer.prepareDeveloperWorkspace();
    EXPECT_FALSE(world.developer.activeDeveloperChatSessionID().isEmpty());
    EXPECT_EQ(world.developer.developerProjectPath(), folder(u"my-app"_s));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u".openclaw"_s)));
    EXPECT_EQ(world.developer.developerPreviewStatus(), statusBefore);
    EXPECT_TRUE(world.developer.developerProjects().isEmpty());
    // The order counts as well as the content, because the lists are compared element by element.
    const QStringList visit{u"chat info"_s, u"local models"_s, u"cloud models"_s, u"reconcile model"_s, u"git status"_s};
    EXPECT_EQ(refreshed, visit);

    // Shown again: still nothing made, the lists refresh.
    refreshed.clear();
    world.developer.prepareDeveloperWorkspace();
    EXPECT_EQ(world.developer.developerProjectPath(), folder(u"my-app"_s));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(u".openclaw"_s)));
    EXPECT_EQ(refreshed, visit);

    // The first request to the agent makes the folder it works in, and remembers the project.
    ASSERT_TRUE(world.developer.makeDeveloperProjectFolderIfMissing());
    EXPECT_TRUE(QFileInfo(folder(u"my-app"_s)).isDir());
    // The record appears together with the folder; before this call the list was empty even though
    // the path was already set.
    ASSERT_EQ(world.developer.developerProjects().size(), 1);
    EXPECT_EQ(world.developer.developerProjects().constFirst().name, u"My App"_s);
    EXPECT_EQ(world.developer.developerProjects().constFirst().path, folder(u"my-app"_s));
}

// Counterpart of the test before: when the folder is already on disk, the visit alone reports it
// as ready and remembers it as a project.
TEST_F(DeveloperFoldersState, PreparingTheDefaultWorkspaceTakesAFolderThatIsThere)
{
    makeFolder(folder(u"my-app"_s));
    world.developer.prepareDeveloperWorkspace();
    EXPECT_EQ(world.developer.developerProjectPath(), folder(u"my-app"_s));
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Project folder ready: my-app"_s);
    ASSERT_EQ(world.developer.developerProjects().size(), 1);
    EXPECT_EQ(world.developer.developerProjects().constFirst().name, u"My App"_s);
}

// Setting the name changes no folder by itself; the sync that follows compares it with the current
// path and moves, adopts or falls back. The steps build on each other, so their order matters.
TEST_F(DeveloperFoldersState, SyncFollowsARenameOnDisk)
{
    makeFolder(folder(u"shop"_s));
    home.write(u".openclaw/workspace/projects/shop/index.html"_s, "<h1>Shop</h1>");
    world.developer.developerChooseFolder(folder(u"shop"_s));
    // A copy of the id, needed later because the selection moves on to another record.
    const QString shopID = world.developer.selectedDeveloperProjectID();

    world.developer.setDeveloperProjectName(u"Web Shop"_s);
    ASSERT_TRUE(world.developer.syncDeveloperProjectFolder(true));
    EXPECT_EQ(world.developer.developerProjectPath(), folder(u"web-shop"_s));
    EXPECT_TRUE(QFileInfo::exists(folder(u"web-shop"_s) + u"/index.html"_s)) << "the files moved with it";
    EXPECT_FALSE(QFileInfo::exists(folder(u"shop"_s)));
    // Records are matched by path, and web-shop is a new path. The move therefore adds a second
    // record and leaves the one for shop alone.
    ASSERT_EQ(world.developer.developerProjects().size(), 2);
    const DeveloperProject &moved = world.developer.developerProjects().constFirst();
    EXPECT_NE(moved.id, shopID);
    EXPECT_EQ(moved.name, u"Web Shop"_s);
    EXPECT_EQ(world.developer.selectedDeveloperProjectID(), moved.id);
    // Fatal, since the next line reads through the pointer.
    ASSERT_TRUE(record(shopID));
    EXPECT_EQ(record(shopID)->path, folder(u"shop"_s)) << "the old record stays as it was";
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Project folder ready: web-shop"_s);

    // A folder of the new name already there becomes the current one; nothing moves.
    makeFolder(folder(u"blog"_s));
    world.developer.setDeveloperProjectName(u"Blog"_s);
    ASSERT_TRUE(world.developer.syncDeveloperProjectFolder(true));
    EXPECT_EQ(world.developer.developerProjectPath(), folder(u"blog"_s));
    // The page is still in web-shop: had the sync moved that folder onto the existing blog folder,
    // this would fail.
    EXPECT_TRUE(QFileInfo::exists(folder(u"web-shop"_s) + u"/index.html"_s));

    // A name of punctuation only.
    world.developer.setDeveloperProjectName(u"!!!"_s);
    ASSERT_TRUE(world.developer.syncDeveloperProjectFolder(false));
    // "!!!" leaves no character a folder name could use, so the default folder name takes over.
    EXPECT_EQ(world.developer.developerProjectPath(), folder(u"my-app"_s));
}

// A folder the user keeps elsewhere must not be moved or renamed to fit the project's name. Only
// the record changes its name.
TEST_F(DeveloperFoldersState, SyncKeepsAFolderOutsideTheRoot)
{
    const QString site = home.filePath(u"code/site"_s);
    home.write(u"code/site/index.html"_s, "mine");
    world.developer.developerChooseFolder(site);
    world.developer.setDeveloperProjectName(u"Site Two"_s);
    // Drops what choosing the folder recorded, so that the list at the end holds the sync's own
    // refreshes alone.
    refreshed.clear();

    ASSERT_TRUE(world.developer.syncDeveloperProjectFolder(true));
    EXPECT_EQ(world.developer.developerProjectPath(), site);
    EXPECT_FALSE(QFileInfo::exists(folder(u"site-two"_s)));
    ASSERT_EQ(world.developer.developerProjects().size(), 1);
    // The path is unchanged, so the existing record is found and renamed and no second one is
    // added.
    EXPECT_EQ(world.developer.developerProjects().constFirst().name, u"Site Two"_s);
    // The status names the folder, not the project, which is why it says "site" and not "Site
    // Two".
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Project folder ready: site"_s);
    EXPECT_EQ(refreshed, QStringList{u"git status"_s});
}

// A plain file stands where the projects directory would have to be, so no folder can be made
// below it. Path, list and selection must then stay as they were.
TEST_F(DeveloperFoldersState, ASyncThatCannotMakeTheFolderChangesNothing)
{
    home.write(u".openclaw/workspace/projects"_s, "a file in the way");
    const QString before = world.developer.developerProjectPath();
    EXPECT_FALSE(world.developer.syncDeveloperProjectFolder(true));
    EXPECT_TRUE(world.developer.developerPreviewStatus().startsWith(u"Could not prepare project folder: "_s))
        << world.developer.developerPreviewStatus().toStdString();
    // The fixed prefix is 34 characters long, so a longer text means that a reason follows it.
    EXPECT_GT(world.developer.developerPreviewStatus().size(), 34);
    EXPECT_EQ(world.developer.developerProjectPath(), before);
    EXPECT_TRUE(world.developer.developerProjects().isEmpty());
    EXPECT_TRUE(world.developer.selectedDeveloperProjectID().isEmpty());

    // A new project then stops at the failure: the current project keeps its name and no
    // request would send the agent into it.
    world.developer.setDeveloperProjectName(u"Current"_s);
    world.developer.developerNewApp();
    EXPECT_EQ(world.developer.developerProjectName(), u"Current"_s);
    EXPECT_EQ(world.developer.developerProjectPath(), before);
    EXPECT_TRUE(world.chat().developerInput().isEmpty());
    EXPECT_TRUE(world.developer.developerProjects().isEmpty());
    // The screen must not switch either, as there is no new project to show.
    EXPECT_NE(world.core().screen(), ApplicationCore::Screen::Developer);
    EXPECT_TRUE(world.developer.developerPreviewStatus().startsWith(u"Could not prepare project folder: "_s));
}

// Starting an app goes through naming, folder, session, request and screen in one call. The second
// call shows that the name depends on the folders the first one left.
TEST_F(DeveloperFoldersState, NewAppsGetAFreshSessionAFolderAndAPreparedRequest)
{
    world.developer.ensureDeveloperChatSession();
    const QString earlier = world.developer.selectedDeveloperChatSessionID();
    // Unfinished text from the earlier session; the prepared request must replace it, not be added
    // to it.
    world.chat().setDeveloperInput(u"half-typed"_s);

    world.developer.developerNewApp();
    // The new session is expected at the front of the list. This reference is read only before the
    // second new app, which may change that list.
    const ChatSession &fresh = world.chat().chatSessions().constFirst();
    EXPECT_TRUE(fresh.isDeveloper());
    EXPECT_NE(fresh.id, earlier);
    EXPECT_EQ(world.developer.selectedDeveloperChatSessionID(), fresh.id);
    EXPECT_EQ(world.developer.developerProjectName(), u"My App"_s);
    EXPECT_EQ(world.developer.developerProjectPath(), folder(u"my-app"_s));
    EXPECT_TRUE(QFileInfo(folder(u"my-app"_s)).isDir());
    EXPECT_EQ(world.chat().developerInput(), u"Create a new web app named My App in "_s + folder(u"my-app"_s)
                                                 + u". Set up a minimal runnable project, then tell me how to preview it "
                                                   u"locally inside Quillmere."_s);
    EXPECT_EQ(world.core().screen(), ApplicationCore::Screen::Developer);
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Project folder ready: my-app"_s);

    // The folder my-app now exists, so the next free name is "My App 2" with the folder my-app-2.
    world.developer.developerNewApp();
    EXPECT_EQ(world.developer.developerProjectName(), u"My App 2"_s);
    EXPECT_EQ(world.developer.developerProjectPath(), folder(u"my-app-2"_s));
    ASSERT_EQ(world.developer.developerProjects().size(), 2);
    EXPECT_EQ(world.developer.developerProjects().constFirst().path, folder(u"my-app-2"_s));
}

TEST_F(DeveloperFoldersState, OpeningAndChoosingFolders)
{
    // Put second in the list below, so that moving to the front on opening can be seen.
    const DeveloperProject listed = stored("L", "Listed", "/p/listed", 5);
    world.developer.setDeveloperProjects({stored("O", "Other", "/p/other", 90), listed});
    world.developer.openDeveloperProject(listed);
    EXPECT_EQ(world.developer.developerProjectName(), u"Listed"_s);
    EXPECT_EQ(world.developer.developerProjectPath(), u"/p/listed"_s);
    EXPECT_EQ(world.developer.selectedDeveloperProjectID(), u"L"_s);
    EXPECT_EQ(preferences().get(DeveloperProjectStore::selectedProjectKey), u"L"_s);
    EXPECT_EQ(world.developer.developerProjects().constFirst().id, u"L"_s) << "opened now: first";
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Project opened. Run preview to load it."_s);
    EXPECT_EQ(refreshed, QStringList{u"git status"_s});

    // A cancelled panel changes nothing.
    world.developer.setDeveloperActiveTab(u"files"_s);
    // An empty path stands for the cancelled panel. The tab was set to "files" first because a
    // real choice switches it to "preview".
    world.developer.developerChooseFolder({});
    EXPECT_EQ(world.developer.developerProjectPath(), u"/p/listed"_s);
    EXPECT_EQ(world.developer.developerActiveTab(), u"files"_s);

    const QString chosen = home.filePath(u"work/Tool Box"_s);
    // The separator at the end must be dropped before the name is taken from the last part of the
    // path; otherwise that part would be empty.
    world.developer.developerChooseFolder(chosen + u'/');
    EXPECT_EQ(world.developer.developerProjectPath(), chosen);
    EXPECT_EQ(world.developer.developerProjectName(), u"Tool Box"_s);
    EXPECT_EQ(world.developer.developerProjects().constFirst().path, chosen);
    EXPECT_EQ(world.developer.selectedDeveloperProjectID(), world.developer.developerProjects().constFirst().id);
    EXPECT_EQ(world.developer.developerActiveTab(), u"preview"_s);
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"App opened. Run preview to load it."_s);
    EXPECT_EQ(world.chat().developerInput(),
              u"Use this project folder as context: "_s + chosen + u". Inspect it and suggest the next development step."_s);
}

// Names are edited through a pending id and text that a commit applies and then clears. Styles are
// changed directly by id.
TEST_F(DeveloperFoldersState, RenamingAndRestylingInPlace)
{
    world.developer.setDeveloperProjects({stored("A", "Site", "/p/site", 50), stored("B", "Other", "/p/other", 40)});
    world.developer.setSelectedDeveloperProjectID(u"A"_s);
    world.developer.setDeveloperProjectName(u"Site"_s);
    const QString sixty = QString(60, u'n');
    // The rows share one world and run in order, so each expects the names left by the rows before
    // it. In the first, 64 characters lose their outer spaces and the remaining 60 are cut to 48.
    const struct
    {
        const char *name;
        QString id;
        QString text;
        QString siteName;
        QString otherName;
    } renames[] = {
        {"sixty characters keep 48", u"A"_s, u"  "_s + sixty + u" "_s, QString(48, u'n'), u"Other"_s},
        {"a blank name is ignored", u"B"_s, u" \n "_s, QString(48, u'n'), u"Other"_s},
        {"an unselected record", u"B"_s, u"Blog"_s, QString(48, u'n'), u"Blog"_s},
        {"a record that is gone", u"Z"_s, u"Ghost"_s, QString(48, u'n'), u"Blog"_s},
    };
    for (const auto &c : renames) {
        SCOPED_TRACE(c.name);
        world.developer.setEditingDeveloperProjectID(c.id);
        world.developer.setEditingDeveloperProjectName(c.text);
        world.developer.commitEditingDeveloperProject();
        EXPECT_EQ(record(u"A"_s)->name, c.siteName);
        EXPECT_EQ(record(u"B"_s)->name, c.otherName);
        // Only A is selected, so renaming B to "Blog" must leave the current project's name alone.
        EXPECT_EQ(world.developer.developerProjectName(), c.siteName) << "the selected project's name follows";
        // The pending edit ends even when nothing was renamed, as with a blank name or an unknown
        // id.
        EXPECT_TRUE(world.developer.editingDeveloperProjectID().isEmpty());
        EXPECT_TRUE(world.developer.editingDeveloperProjectName().isEmpty());
        EXPECT_EQ(DeveloperProjectStore::restoreDeveloperProjects(preferences()), world.developer.developerProjects());
    }

    // A missing value means "leave as it is": B gets a new icon and keeps blue, A gets a new
    // colour and keeps its globe. The id Z matches no record and changes neither.
    world.developer.updateDeveloperProjectStyle(u"B"_s, u"globe.americas"_s, std::nullopt);
    world.developer.updateDeveloperProjectStyle(u"A"_s, std::nullopt, u"green"_s);
    world.developer.updateDeveloperProjectStyle(u"Z"_s, u"star"_s, u"pink"_s);
    EXPECT_EQ(record(u"B"_s)->icon, u"globe.americas"_s);
    EXPECT_EQ(record(u"B"_s)->colorName, u"blue"_s);
    EXPECT_EQ(record(u"A"_s)->icon, u"globe"_s);
    EXPECT_EQ(record(u"A"_s)->colorName, u"green"_s);
    EXPECT_EQ(DeveloperProjectStore::restoreDeveloperProjects(preferences()), world.developer.developerProjects());
}

// Removal takes the record out of the list and the stored preferences but leaves the folder, and
// also the path and name currently shown.
TEST_F(DeveloperFoldersState, RemovingKeepsTheFiles)
{
    const QString app = home.filePath(u"app"_s);
    home.write(u"app/index.html"_s, "kept");
    DeveloperProject first = stored("A", "App", "", 50);
    first.path = app;
    // Another record for the same folder, spelled with "/./" at the end. It must go along with A,
    // so three records become one.
    DeveloperProject twin = stored("T", "App again", "", 30);
    twin.path = app + u"/./"_s;
    world.developer.setDeveloperProjects({first, stored("B", "Other", "/p/other", 40), twin});
    world.developer.setSelectedDeveloperProjectID(u"A"_s);
    world.developer.setDeveloperProjectPath(app);
    world.developer.setDeveloperProjectName(u"App"_s);
    // A rename of A is under way, and removing A has to end it too.
    world.developer.setEditingDeveloperProjectID(u"A"_s);
    world.developer.setEditingDeveloperProjectName(u"Ap"_s);

    world.developer.setDeveloperProjectDeleteCandidateID(u"A"_s);
    world.developer.setDeveloperProjectDeleteCandidateName(u"App"_s);
    world.developer.deletePendingDeveloperProject();
    ASSERT_EQ(world.developer.developerProjects().size(), 1);
    EXPECT_EQ(world.developer.developerProjects().constFirst().id, u"B"_s);
    EXPECT_EQ(DeveloperProjectStore::restoreDeveloperProjects(preferences()), world.developer.developerProjects());
    EXPECT_TRUE(world.developer.selectedDeveloperProjectID().isEmpty());
    // The key must remain, holding an empty value. Reading the value alone could not tell this
    // from a key that was never written.
    EXPECT_TRUE(preferences().contains(QString::fromLatin1(DeveloperProjectStore::selectedProjectKey.name)));
    EXPECT_TRUE(preferences().get(DeveloperProjectStore::selectedProjectKey).isEmpty());
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Project removed from Quillmere list. Files were kept."_s);
    EXPECT_EQ(world.developer.developerProjectPath(), app);
    EXPECT_EQ(world.developer.developerProjectName(), u"App"_s);
    EXPECT_TRUE(world.developer.editingDeveloperProjectID().isEmpty());
    EXPECT_TRUE(world.developer.developerProjectDeleteCandidateID().isEmpty());
    EXPECT_TRUE(world.developer.developerProjectDeleteCandidateName().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(app + u"/index.html"_s));

    // Another project, not the current one: the status stays; an empty candidate does nothing.
    world.developer.setDeveloperPreviewStatus(u"Preview not running"_s);
    // B is neither selected nor at the current path, so removing it must not write the removal
    // message over the status.
    world.developer.setDeveloperProjectDeleteCandidateID(u"B"_s);
    world.developer.deletePendingDeveloperProject();
    EXPECT_TRUE(world.developer.developerProjects().isEmpty());
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Preview not running"_s);
    world.developer.deletePendingDeveloperProject();
    EXPECT_EQ(world.developer.developerPreviewStatus(), u"Preview not running"_s);
}

} // namespace
