/*
 * Writes fixed values into the developer and chat parts of the view model, so that each developer
 * page can be shown without a request, a Git command or a project of the user. Pages reach the
 * methods through the DeveloperStates singleton, and each call overwrites just the properties it
 * names, so what an earlier call set elsewhere stays. Apart from showActivity, the show methods
 * first replace the workspace refreshers with empty ones. Paths that must exist on disk come from
 * one temporary root shared by all calls.
 */
#include "shell/harness/DeveloperGalleryStates.h"

#include "shell/InstallerViewModel.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlEngine>

namespace viewtest {

void DeveloperGalleryStates::registerForPages()
{
    // The initializer of a function-local static runs once, so later calls skip the registration
    // and the type is not registered twice for the same module and name.
    static const bool registered = [] {
        // The engine calls the factory when a page first uses the singleton, and it owns the
        // returned object, so nothing here deletes it.
        qmlRegisterSingletonType<DeveloperGalleryStates>(
            "Quillmere.ViewTest", 1, 0, "DeveloperStates",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new DeveloperGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

void DeveloperGalleryStates::showActivity(InstallerViewModel *state, int steps, int elapsedSeconds)
{
    const QStringList titles{u"Reading src/App.jsx"_qs, u"Editing src/styles.css"_qs, u"Installing project dependencies"_qs,
                             u"Building the project"_qs, u"Running project tests"_qs};
    // Counted back from now, so a clock measured from it goes on running while the page is open.
    // With elapsedSeconds at 200 the request is already past the limit of 180 set below.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-elapsedSeconds);
    QList<DeveloperActivityEvent> events;
    for (int index = 0; index < steps; ++index) {
        using State = DeveloperActivityEvent::State;
        // The last index is tested first, so a single step is running and none has failed. With
        // three steps, index 0 succeeded, 1 failed and 2 is running. Titles wrap after five: index
        // 5 is "Reading src/App.jsx" again.
        const State stepState = index == steps - 1 ? State::running : index == steps - 2 ? State::failed : State::succeeded;
        events << DeveloperActivityEvent{QString::number(index), titles.value(index % titles.size()), {}, start, stepState};
    }
    state->developer()->setDeveloperActivityStartedAt(start);
    // The phase repeats the title of the running step: three steps give index 2, "Installing
    // project dependencies". With no steps there is no such title, and index -1 must not be looked
    // up, so a general text is used.
    state->developer()->setDeveloperActivityPhase(steps > 0 ? titles.value((steps - 1) % titles.size()) : u"OpenClaw is working in My App"_qs);
    state->developer()->setDeveloperActivityModel(u"GPT-5.4 Mini"_qs);
    state->developer()->setDeveloperActivityTimeoutSeconds(180);
    state->developer()->setDeveloperActivityEvents(events);
}

namespace {

// The pages show the states set here: the screen's own refreshes change nothing.
void quietDeveloperGallery(InstallerViewModel *state)
{
    // Empty lambdas give each refresher something to call that returns at once. Nothing in these
    // methods puts the former refreshers back, so the state object keeps the empty ones
    // afterwards.
    state->developer()->developerWorkspaceRefreshers = {[] {}, [] {}, [] {}, [] {}, [] {}};
}

// Returns a folder of that name under the temporary root and creates it if needed. The same name
// gives the same folder with whatever earlier calls wrote into it.
QString developerGalleryFolder(const QString &name)
{
    // Static, so the root is created on the first call and removed with its contents when the
    // program ends normally. A local object would delete the folders on return, while the state
    // still holds their paths.
    static QTemporaryDir root;
    const QString path = root.filePath(name);
    QDir().mkpath(path);
    return path;
}

} // namespace

void DeveloperGalleryStates::showNoProject(InstallerViewModel *state)
{
    // Done before any value is set, here and in the methods below, so that a refresh set off by a
    // setter cannot replace the values.
    quietDeveloperGallery(state);
    state->developer()->setDeveloperProjects({});
    state->developer()->setSelectedDeveloperProjectID({});
    state->developer()->setEditingDeveloperProjectID({});
    state->developer()->setDeveloperChatMessages({});
    state->chat()->setDeveloperInput({});
    state->chat()->setDeveloperImagePath({});
    state->developer()->setDeveloperGitStatus({});
    state->chat()->setChatIsSending(false);
    state->chat()->setChatStatus(u"Ready"_qs);
    state->developer()->setDeveloperProjectName(u"My App"_qs);
}

void DeveloperGalleryStates::showProjects(InstallerViewModel *state)
{
    quietDeveloperGallery(state);
    // The flag decides the path: true gives a real folder named after the project, such as
    // "landing-page" for "Landing page", and false gives a path that is not there.
    const struct
    {
        const char *id, *name, *icon, *color;
        bool exists;
    } records[] = {{"A1", "Landing page", "globe", "blue", true},
                   {"B2", "Shop", "curlybraces.square", "red", true},
                   {"C3", "Weather widget", "bolt", "orange", true},
                   {"D4", "Deleted on disk", "folder", "gray", false}};
    QList<DeveloperProject> projects;
    for (const auto &record : records) {
        DeveloperProject project;
        project.id = QString::fromLatin1(record.id);
        project.name = QString::fromLatin1(record.name);
        project.icon = QString::fromLatin1(record.icon);
        project.colorName = QString::fromLatin1(record.color);
        project.path = record.exists ? developerGalleryFolder(project.name.toLower().replace(u' ', u'-'))
                                     : u"/nonexistent/deleted-on-disk"_qs;
        projects << project;
    }
    state->developer()->setDeveloperProjects(projects);
    state->developer()->setSelectedDeveloperProjectID(u"B2"_qs);
    // Index 1 is the record with ID "B2" selected above. Path and name are set to match it, so
    // reordering the records means changing these three lines together.
    state->developer()->setDeveloperProjectPath(projects.at(1).path);
    state->developer()->setDeveloperProjectName(u"Shop"_qs);
    state->developer()->setEditingDeveloperProjectName(u"Weather widget v2"_qs);
    // The ID picks the project being renamed. Its entry in the list still says "Weather widget",
    // while the edit field holds "Weather widget v2".
    state->developer()->setEditingDeveloperProjectID(u"C3"_qs);
    state->developer()->setDeveloperProjectsPanelVisible(true);
}

void DeveloperGalleryStates::showTranscript(InstallerViewModel *state)
{
    quietDeveloperGallery(state);
    const QString image = developerGalleryFolder(u"images"_qs) + u"/header-sketch.png"_qs;
    // A real picture is written to disk, because the message and the composer refer to it only by
    // path. It is saved before either of them receives that path.
    QImage sketch(64, 48, QImage::Format_RGB32);
    sketch.fill(QColor(0x4f, 0x7c, 0xd9));
    sketch.save(image);
    state->developer()->setDeveloperChatMessages(
        {ChatMessage::make(u"user"_qs, u"Make the header sticky and match this sketch."_qs, std::nullopt, std::nullopt, image),
         ChatMessage::make(u"assistant"_qs,
                           u"Done: the header now stays at the top while scrolling, and its colours follow the sketch. I changed src/App.jsx and src/styles.css."_qs,
                           u"openrouter • 41.2s"_qs, u"GPT-5.4 Mini"_qs),
         ChatMessage::make(u"assistant"_qs, u"Updated the accent colour to teal in src/styles.css."_qs,
                           u"local quick edit • no model call"_qs, u"Quillmere"_qs),
         ChatMessage::make(u"error"_qs, u"OpenClaw agent timed out after 180 seconds."_qs, std::nullopt, u"GPT-5.4 Mini"_qs)});
    state->chat()->setDeveloperImagePath(image);
    state->chat()->setDeveloperInput(u"Now add a dark mode toggle"_qs);
}

void DeveloperGalleryStates::showRequest(InstallerViewModel *state)
{
    quietDeveloperGallery(state);
    state->developer()->setDeveloperChatMessages({ChatMessage::make(u"user"_qs, u"Add a dark mode toggle to the header."_qs)});
    state->chat()->setDeveloperImagePath({});
    state->chat()->setDeveloperInput({});
}

void DeveloperGalleryStates::showGit(InstallerViewModel *state, int changes)
{
    quietDeveloperGallery(state);
    DeveloperGitStatus git;
    // A negative count means a plain folder: the other fields keep their defaults. Zero is a
    // repository with a clean working tree.
    git.isRepository = changes >= 0;
    if (git.isRepository) {
        git.branch = u"main"_qs;
        git.remoteURL = u"https://github.com/quillmere-user/shop.git"_qs;
        git.repoSlug = u"quillmere-user/shop"_qs;
        git.ahead = 2;
        git.lastCommit = u"3f9c2ab Add the product grid"_qs;
        git.message = changes > 0 ? QString::number(changes) + u" changed files"_qs : u"Working tree clean"_qs;
        for (int index = 0; index < changes; ++index)
            git.changedFiles << (index % 3 ? u" M src/components/Card%1.jsx"_qs : u"?? src/pages/Page%1.jsx"_qs).arg(index);
    }
    state->developer()->setDeveloperGitStatus(git);
    state->developer()->setDeveloperGitHubRepos({u"quillmere-user/shop"_qs, u"quillmere-user/landing-page"_qs});
    state->developer()->setDeveloperGitHubRepoListStatus(u"Loaded 2 repositories"_qs);
    state->developer()->setDeveloperGitActionStatus(changes >= 0 ? u"Cloned quillmere-user/shop"_qs : u"Create failed: gh is not signed in"_qs);
    state->developer()->setDeveloperActiveTab(u"github"_qs);
}

void DeveloperGalleryStates::showFiles(InstallerViewModel *state, int files)
{
    quietDeveloperGallery(state);
    // The count is part of the name, so a call for 3 files does not find the files left by an
    // earlier call for 50.
    const QString folder = developerGalleryFolder(u"files-%1"_qs.arg(files));
    if (files > 0)
        QDir().mkpath(folder + u"/src"_qs);
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The index is padded to three digits, so module007.js sorts before
    // module010.js by name.
    for (int index = 0; index < files; ++index)
        QFile(folder + u"/src/module%1.js"_qs.arg(index, 3, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    state->developer()->setDeveloperProjectPath(folder);
    state->developer()->setDeveloperActiveTab(u"files"_qs);
}

} // namespace viewtest
