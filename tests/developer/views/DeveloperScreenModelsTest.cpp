// The developer screen's lists and its screen model: the transcript grows by rows, the projects
// column hides missing folders, the files are walked on a worker, the changed files stop at 16,
// and the controls call what they should — a model pick applies once, a shown picker only
// reconciles.
#include "developer/DeveloperPreviewServer.h"
#include "developer/DeveloperWorld.h"
#include "developer/views/DeveloperChangedFilesModel.h"
#include "developer/views/DeveloperFilesModel.h"
#include "developer/views/DeveloperProjectListModel.h"
#include "developer/views/DeveloperScreenModel.h"
#include "developer/views/DeveloperScreenRules.h"
#include "developer/views/DeveloperTranscriptModel.h"
#include "shell/ScriptedTurnActions.h"
#include "support/LinearTime.h"
#include "support/ControllerFixture.h"
#include "support/FakeToolFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;

namespace developer_screen_models_test {

// Fixture for tests that push in one direction and read in the other: they write to `world` and
// check a list's rows, or they call the screen model and check `world` and `calls`. Models are
// made as locals of the test body, so they are destroyed before the `world` they point to and
// before the `calls` that the recorded lambdas write to.
class DeveloperScreenModelsTest : public ControllerFixture
{
protected:

    // Sets only the three fields that tests compare. Colour and icon keep the record's defaults,
    // and the projects column test relies on that when it reads "accent" for a colour nobody set.
    static DeveloperProject project(const QString &id, const QString &name, const QString &path)
    {
        DeveloperProject record;
        record.id = id;
        record.name = name;
        record.path = path;
        return record;
    }

    // A screen model whose outside calls are recorded.
    void record(DeveloperScreenModel &screen)
    {
        // The actions are matched by position: prepare, git, reconcile, apply, shell, reveal,
        // open. Several share a signature, so swapping two of them would still compile and only
        // show up as wrong words in `calls`. Each lambda captures the fixture, so the screen must
        // not outlive it.
        screen.setActions({[this] { calls << u"prepare"_s; }, [this] { calls << u"git"_s; },
                           [this] { calls << u"reconcile"_s; },
                           [this](bool developer) { calls << (developer ? u"apply developer"_s : u"apply chat"_s); },
                           [this](const QString &command) { calls << u"shell "_s + command; },
                           [this](const QString &path) { calls << u"reveal "_s + path; },
                           [this](const QString &path) { calls << u"open "_s + path; }});
        follow(screen);
    }

    // The screen follows the workspace, the chat and the model choice, as the QML sets them.
    void follow(DeveloperScreenModel &screen)
    {
        // Used without record() when a test wants the screen's own outside calls to run, as the
        // system opener test does. The screen gets addresses of objects that `world` keeps.
        screen.setState(&world.developer);
        screen.setChat(&world.chat());
        screen.setModels(&world.models());
        screen.setLocalModels(&world.localModels());
    }

    // The one shared state of a test. A change made through a model is read back here, and a
    // change made here has to reach the model.
    DeveloperWorld world;
    // Outside calls in the order they were made, each a word with its argument if it has one.
    // Comparing the whole list therefore checks order, arguments and the absence of further calls.
    QStringList calls;
};

TEST_F(DeveloperScreenModelsTest, TranscriptInsertsANewMessageAsOneRow)
{
    DeveloperTranscriptModel model;
    // Watches the model's signals and ends the process on a broken row contract, such as a count
    // that does not match the announced insert. It must exist before the first change to see them
    // all.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setState(&world.developer);
    model.setChat(&world.chat());
    EXPECT_EQ(model.rowCount(), 0);

    // The user's message carries a model name on purpose: the empty name read below then comes
    // from the role and not from missing data.
    world.developer.setDeveloperChatMessages({ChatMessage::make(u"user"_s, u"Make the header blue"_s, std::nullopt, u"GPT"_s)});
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex first = model.index(0);
    EXPECT_EQ(first.data(DeveloperTranscriptModel::LabelRole).toString(), u"You"_s);
    EXPECT_EQ(first.data(DeveloperTranscriptModel::ModelNameRole).toString(), QString()); // never for the user

    // The spies start after the first message, so they count only what the second and third lists
    // cause.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The new list begins with the message already shown and adds one at its end. That shared
    // beginning is what lets the model announce an insert instead of starting over.
    QList<ChatMessage> messages = world.developer.developerChatMessages();
    messages << ChatMessage::make(u"assistant"_s, u"Done."_s, u"local quick edit \u2022 no model call"_s, u" Quillmere "_s);
    world.developer.setDeveloperChatMessages(messages);
    // One insert and no reset matter to the view: a reset makes it drop its rows and its scroll
    // position, which would be visible with each reply.
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    const QModelIndex reply = model.index(1);
    EXPECT_EQ(reply.data(DeveloperTranscriptModel::KindRole).toString(), u"agent"_s);
    // The stored name has a blank on either side, " Quillmere ", and the role hands it out
    // trimmed.
    EXPECT_EQ(reply.data(DeveloperTranscriptModel::ModelNameRole).toString(), u"Quillmere"_s);
    EXPECT_EQ(reply.data(DeveloperTranscriptModel::MetadataRole).toString(), u"local quick edit \u2022 no model call"_s);

    // Other messages (another session, a cleared one) replace the rows.
    world.developer.setDeveloperChatMessages({ChatMessage::make(u"user"_s, u"Start over"_s)});
    // This list does not continue the earlier one, so the reset count goes from 0 to 1 and the
    // rows from 2 to 1.
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(DeveloperScreenModelsTest, ProjectsColumnListsExistingFoldersAndMarksTheCurrentOne)
{
    QTemporaryDir root;
    // Both of these folders are created, while "gone" below is only a path. Existence on disk is
    // thus what separates the listed projects from the hidden one.
    const QString a = root.filePath(u"a"_s), b = root.filePath(u"b"_s);
    QDir().mkpath(a);
    QDir().mkpath(b);
    DeveloperProjectListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setState(&world.developer);
    EXPECT_EQ(model.count(), 0);

    world.developer.setDeveloperProjects({project(u"A"_s, u"Alpha"_s, a), project(u"GONE"_s, u"Gone"_s, root.filePath(u"gone"_s)),
                                 project(u"B"_s, u"Beta"_s, b)});
    // The id names A while the path names b. Row 0 is marked by its id and row 1 by its folder, so
    // each rule is seen working without the other.
    world.developer.setSelectedDeveloperProjectID(u"A"_s);
    world.developer.setDeveloperProjectPath(b);
    ASSERT_EQ(model.count(), 2); // the missing folder's record stays stored, unlisted
    EXPECT_EQ(world.developer.developerProjects().size(), 3);
    // Selected by id and by folder at once.
    EXPECT_TRUE(model.index(0).data(DeveloperProjectListModel::SelectedRole).toBool());
    EXPECT_TRUE(model.index(1).data(DeveloperProjectListModel::SelectedRole).toBool());
    EXPECT_EQ(model.index(0).data(DeveloperProjectListModel::ColorRole).toString(), u"accent"_s); // "red"

    // Row 1 is Beta, although Beta is the third stored record. A listed row has to be mapped to
    // its record first; taking 1 as a position in the stored list would restyle the hidden
    // project.
    model.setColor(1, u"purple"_s);
    EXPECT_EQ(model.index(1).data(DeveloperProjectListModel::ColorRole).toString(), u"purple"_s);
    model.setIcon(1, u"globe"_s);
    EXPECT_EQ(model.index(1).data(DeveloperProjectListModel::IconRole).toString(), u"globe"_s);

    // Starting a rename copies the present name into the shared editing field, so the editor opens
    // with "Alpha" in it.
    model.startRename(0);
    EXPECT_TRUE(model.index(0).data(DeveloperProjectListModel::EditingRole).toBool());
    EXPECT_EQ(world.developer.editingDeveloperProjectName(), u"Alpha"_s);
    // A row being renamed does not open.
    model.open(0);
    // Opening row 0 would have moved the path to folder a, so a path still at b shows that the
    // call was ignored.
    EXPECT_EQ(world.developer.developerProjectPath(), b);
    model.setEditingName(u"  "_s);
    model.commitRename(); // blank: the name stays, edit mode ends
    EXPECT_EQ(model.index(0).data(DeveloperProjectListModel::NameRole).toString(), u"Alpha"_s);
    EXPECT_FALSE(model.index(0).data(DeveloperProjectListModel::EditingRole).toBool());

    // Asking only fills in the candidate's id and name. The record stays until the screen model's
    // confirmRemove() runs.
    model.requestRemove(1);
    EXPECT_EQ(world.developer.developerProjectDeleteCandidateID(), u"B"_s);
    EXPECT_EQ(world.developer.developerProjectDeleteCandidateName(), u"Beta"_s);
}

TEST_F(DeveloperScreenModelsTest, FilesAreWalkedOnAWorkerWhileShownAndStopAt120)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath(u"src"_s));
    // 130 files and their folder make 131 entries, more than the list shows. The numbers are
    // padded to three digits so that sorting by name gives file000, file001 and so on. Opening for
    // writing is enough to create each file.
    for (int index = 0; index < 130; ++index)
        QFile(root.filePath(u"src/file%1.js"_s.arg(index, 3, 10, QLatin1Char('0')))).open(QIODevice::WriteOnly);
    DeveloperFilesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    world.developer.setDeveloperProjectPath(root.path());
    model.setState(&world.developer);
    model.setChat(&world.chat());
    // Gives a walk started by mistake the time to deliver rows; checking the count at once would
    // pass even then.
    settle();
    EXPECT_EQ(model.count(), 0); // not shown: not walked

    model.setActive(true);
    // Loading has to be true as soon as setActive() returns. Otherwise the wait below could end
    // before the walk had begun and the count would be read too early.
    EXPECT_TRUE(model.loading());
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    ASSERT_EQ(model.count(), DeveloperFilesModel::shownEntries);
    // A folder comes before what it holds: row 0 is src and row 1 its first file. The path role is
    // relative to the project folder, so it reads "src/file000.js" without the temporary root.
    EXPECT_TRUE(model.index(0).data(DeveloperFilesModel::IsDirectoryRole).toBool());
    EXPECT_EQ(model.index(0).data(DeveloperFilesModel::NameRole).toString(), u"src"_s);
    EXPECT_EQ(model.index(1).data(DeveloperFilesModel::RelativePathRole).toString(), u"src/file000.js"_s);

    // Another project is walked again; a missing folder lists nothing.
    world.developer.setDeveloperProjectPath(root.filePath(u"missing"_s));
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    // The count has to fall from the full list to 0, so rows of the earlier project must not stay
    // behind when the new folder cannot be read.
    EXPECT_EQ(model.count(), 0);
}

TEST_F(DeveloperScreenModelsTest, ListingAHugeFolderKeepsTheWindowTicking)
{
    QTemporaryDir root;
    // 100 folders with 1,000 files each make 100,000 files, so a walk on the window thread could
    // not hide within one tick.
    for (int folder = 0; folder < 100; ++folder) {
        const QString path = root.filePath(u"f%1"_s.arg(folder));
        QDir().mkpath(path);
        for (int index = 0; index < 1000; ++index)
            QFile(path + u"/n%1"_s.arg(index)).open(QIODevice::WriteOnly);
    }
    world.developer.setDeveloperProjectPath(root.path());
    DeveloperFilesModel model;
    model.setState(&world.developer);
    model.setChat(&world.chat());

    // The window thread's own processor time between two ticks of a 16 ms timer: a walk of the
    // 100,000 entries on that thread would hold it for far more than 100 ms in one go, while waiting
    // for a processor on a busy machine costs it none.
    double last = threadCpuNanoseconds(), worst = 0;
    QTimer ui;
    ui.setInterval(16);
    // Each tick takes the processor time used since the tick before and keeps the largest value.
    // `last` has to move on every time, or the differences would add up to the total instead of
    // the longest single stretch.
    QObject::connect(&ui, &QTimer::timeout, [&] {
        const double now = threadCpuNanoseconds();
        worst = std::max(worst, now - last);
        last = now;
    });
    // The timer runs before the model is activated, so the work of starting the walk is measured
    // too.
    ui.start();
    model.setActive(true);
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    EXPECT_EQ(model.count(), DeveloperFilesModel::shownEntries);
    // The times are in nanoseconds, so dividing by 1e6 gives milliseconds: 5,000,000 becomes 5.0,
    // well within the limit of 100.
    EXPECT_LT(worst / 1e6, 100.0) << "milliseconds of the window thread's processor time between two ticks";
}

TEST_F(DeveloperScreenModelsTest, ChangedFilesShowTheFirstSixteenAndCountThemAll)
{
    DeveloperChangedFilesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setState(&world.developer);
    DeveloperGitStatus git;
    git.isRepository = true;
    for (int index = 0; index < 20; ++index)
        git.changedFiles << u"M f%1"_s.arg(index);
    world.developer.setDeveloperGitStatus(git);
    // The total counts the whole status while the rows stop at 16, so a panel can show the full
    // number above a shortened list.
    EXPECT_EQ(model.total(), 20);
    ASSERT_EQ(model.rowCount(), 16);
    // The last row is f15, the sixteenth entry counted from f0. It shows that the beginning of the
    // list is kept in its order; keeping the end would give f19 here.
    EXPECT_EQ(model.index(15).data(DeveloperChangedFilesModel::EntryRole).toString(), u"M f15"_s);
}

TEST_F(DeveloperScreenModelsTest, ModelPickerReconcilesWhenShownAndAppliesOnlyAPick)
{
    DeveloperScreenModel screen;
    record(screen);
    screen.chatModelPickerShown();
    // A read-back or reconcile that changes the stored model applies nothing, and redraws.
    QSignalSpy changed(&screen, &DeveloperScreenModel::changed);
    world.models().setSelectedChatModel(u"someone/else"_s);
    // Still only the entry from showing the picker. Applying belongs to chooseChatModel() and not
    // to the stored model's change; if it hung on the change, reading the model back would start
    // an apply nobody asked for.
    EXPECT_EQ(calls, QStringList{u"reconcile"_s});
    EXPECT_FALSE(changed.isEmpty());

    ASSERT_GT(screen.chatModelChoices()->rowCount(), 0);
    screen.chooseChatModel(0);
    // "apply developer" means the action was called with true, so the pick is applied for the
    // developer side and not for the chat. It appears once, although the pick also changes the
    // stored model.
    EXPECT_EQ(calls, (QStringList{u"reconcile"_s, u"apply developer"_s}));
    EXPECT_EQ(world.models().selectedChatModel(), screen.chatModelChoices()->idAt(0));
    EXPECT_EQ(screen.chatModelIndex(), 0);
    // The first position before the list and the first one after it. Both must be ignored, and -1
    // is also what a Qt combo box reports when nothing is selected.
    screen.chooseChatModel(-1);
    screen.chooseChatModel(screen.chatModelChoices()->rowCount());
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(DeveloperScreenModelsTest, StatusItemsAndSideColumnCallsOfTheScreen)
{
    DeveloperScreenModel screen;
    record(screen);
    world.developer.setDeveloperProjectsPanelVisible(false);
    screen.showStatusItem(0);
    EXPECT_TRUE(world.developer.developerProjectsPanelVisible());
    screen.showStatusItem(0); // stays shown
    EXPECT_TRUE(world.developer.developerProjectsPanelVisible());
    // Unlike status item 0, which can only show the column, this call turns a visible column off.
    screen.toggleProjectsPanel();
    EXPECT_FALSE(world.developer.developerProjectsPanelVisible());

    screen.showStatusItem(1);
    EXPECT_EQ(world.developer.developerActiveTab(), u"github"_s);
    EXPECT_EQ(calls, QStringList{u"git"_s});
    // Leaves the github tab so that item 2 has something to change. Items 1 and 2 lead to the same
    // tab, but only item 1 asks for a git refresh, which is why the call count stays at 1.
    screen.showStatusItem(3);
    EXPECT_EQ(world.developer.developerActiveTab(), u"preview"_s);
    screen.showStatusItem(2);
    EXPECT_EQ(world.developer.developerActiveTab(), u"github"_s);
    EXPECT_EQ(calls.size(), 1);

    screen.selectTab(u"deploy"_s);
    EXPECT_TRUE(screen.secondaryTabActive());
    EXPECT_EQ(screen.tabContent(), u"deploy"_s);
    EXPECT_EQ(screen.trailingControls(), QString());

    // Refreshing is expressed as a new id. Only the difference counts, so the test compares with
    // the earlier value and expects no particular one.
    const QUuid before = world.developer.developerPreviewRefreshID();
    screen.refreshPreview();
    EXPECT_NE(world.developer.developerPreviewRefreshID(), before);
    EXPECT_FALSE(screen.previewRunning());
    EXPECT_EQ(screen.statusItems().at(3).toMap().value(u"value"_s).toString(), u"Stopped"_s);
}

TEST_F(DeveloperScreenModelsTest, PreparedRequestsReplaceTheComposerAndSendNothing)
{
    DeveloperScreenModel screen;
    record(screen);
    world.developer.setDeveloperProjectPath(u"/p/my app"_s);
    const struct
    {
        const char *kind;
        QString request;
    } cases[] = {
        {"gitSetup", u"Set up Git for this project and explain how to connect it to a GitHub repository safely."_s},
        {"database", u"Inspect database/storage needs for this project and propose the simplest local setup."_s},
        {"deploy", u"Prepare this project for deployment. Identify the platform, build command, output directory, and missing environment variables."_s},
        {"logs", u"Check recent project logs and summarize the actionable errors."_s},
    };
    for (const auto &c : cases) {
        // The draft is there to be lost: a request replaces what the composer holds. Preparing the
        // same kind twice must still leave the text once, so nothing is appended either.
        world.chat().setDeveloperInput(u"my own draft"_s);
        screen.prepareRequest(QString::fromLatin1(c.kind));
        screen.prepareRequest(QString::fromLatin1(c.kind));
        EXPECT_EQ(world.chat().developerInput(), c.request) << c.kind;
    }
    screen.prepareProjectChecks();
    EXPECT_EQ(world.chat().developerInput(), u"Run the project checks for /p/my app and summarize failures with fixes."_s);

    // Starts away from the developer screen, so that the switch made by reviewChanges() can be
    // seen.
    world.core().setScreen(ApplicationCore::Screen::Home);
    screen.reviewChanges();
    EXPECT_EQ(world.chat().developerInput(),
              u"Review the current Git changes in this project. Explain what changed, risks, and what should be tested before committing."_s);
    EXPECT_EQ(world.core().screen(), ApplicationCore::Screen::Developer);
    // The single git call comes from reviewing the changes. The prepared requests before it made
    // no outside call, and no message was added to the transcript.
    EXPECT_EQ(calls, QStringList{u"git"_s});
    EXPECT_TRUE(world.developer.developerChatMessages().isEmpty());
}

TEST_F(DeveloperScreenModelsTest, SendTakesTheComposerOnlyWhenItHoldsSomething)
{
    DeveloperScreenModel screen;
    record(screen);
    EXPECT_FALSE(screen.sendEnabled());
    world.chat().setDeveloperInput(u"   "_s);
    // The button looks at the raw text, so three blanks enable it. Whether there is anything to
    // send is decided later, and the draft is then left as it was.
    EXPECT_TRUE(screen.sendEnabled());
    screen.sendOrStop(); // blanks: the pipeline takes nothing
    EXPECT_EQ(world.chat().developerInput(), u"   "_s);
    EXPECT_FALSE(world.chat().chatIsSending());
    EXPECT_TRUE(world.developer.developerChatMessages().isEmpty());

    // With no model stored, the tooltip falls back to the label of OpenClaw's chat model.
    world.models().setSelectedChatModel(QString());
    EXPECT_EQ(screen.sendTooltip(), u"Send with "_s + world.models().openClawChatModelLabel());
}

TEST_F(DeveloperScreenModelsTest, PreviewCountsAsRunningOnlyWhileItsServerRuns)
{
    DeveloperScreenModel screen;
    record(screen);
    QSignalSpy changed(&screen, &DeveloperScreenModel::changed);
    QString error;
    // A shell that sleeps for 1.5 seconds stands for the server: long enough for the checks that
    // follow, and it then ends by itself without being stopped.
    const auto server = DeveloperPreviewServer::launch({.program = u"/bin/sh"_s, .arguments = {u"-c"_s, u"sleep 1.5"_s}}, error);
    ASSERT_TRUE(server) << error.toStdString();
    world.developer.followDeveloperPreviewServer(server);
    world.developer.setDeveloperPreviewStatus(u"Preview running in Quillmere"_s);
    EXPECT_TRUE(screen.previewRunning());
    const QVariantMap preview = screen.statusItems().at(3).toMap();
    EXPECT_EQ(preview.value(u"value"_s).toString(), u"Running"_s);
    EXPECT_EQ(preview.value(u"icon"_s).toString(), u"play.circle.fill"_s);
    EXPECT_EQ(preview.value(u"tint"_s).toString(), u"green"_s);

    // A server that ends on its own is noticed without any field changing.
    changed.clear();
    // Both conditions are needed. If previewRunning() turned false without the signal, the QML
    // bound to the screen would go on showing "Running".
    ASSERT_TRUE(waitUntil([&] { return !screen.previewRunning() && !changed.isEmpty(); }, 60000));
    EXPECT_EQ(screen.statusItems().at(3).toMap().value(u"value"_s).toString(), u"Stopped"_s);
}

TEST_F(DeveloperScreenModelsTest, PastedImageFillsTheDeveloperAttachmentOnly)
{
    // Offers a fresh 4 by 3 picture on each request and keeps the last text it was given, so one
    // object serves both the paste and the copy below.
    class ImageOnlyClipboard : public TextClipboard
    {
    public:
        void setPlainText(const QString &text) override { plainText = text; }
        QImage image() const override
        {
            QImage picture(4, 3, QImage::Format_ARGB32);
            picture.fill(QColor(10, 120, 200));
            return picture;
        }
        QString plainText;
    };
    auto clipboard = std::make_shared<ImageOnlyClipboard>();
    world.core().clipboard = clipboard;
    DeveloperScreenModel screen;
    record(screen);
    screen.pasteImage();
    // The path may arrive after pasteImage() has returned, so it is waited for. The clipboard held
    // only pixels, so the file found next must have been written by the paste.
    ASSERT_TRUE(waitUntil([&] { return !world.chat().developerImagePath().isEmpty(); }));
    EXPECT_TRUE(QFileInfo(world.chat().developerImagePath()).isFile());
    EXPECT_TRUE(world.chat().chatImagePath().isEmpty());
    EXPECT_TRUE(screen.showsImage());
    EXPECT_TRUE(screen.sendEnabled());

    // Copies are redacted.
    screen.copyText(u"token sk-or-v1-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s);
    // Looks for 20 characters out of the middle of the key. Finding them would mean that the key
    // had reached the clipboard, while whatever replaces it is left open.
    EXPECT_FALSE(clipboard->plainText.contains(u"0123456789abcdef0123"_s));
}

TEST_F(DeveloperScreenModelsTest, AnImageAloneIsSentAsTheDevelopersRequest)
{
    FakeToolFolder bin;
    // Has to happen before the send, so that a search of PATH finds the fake openclaw first.
    bin.putFirstOnPath();
    bin.tool(u"openclaw"_s);
    auto actions = std::make_shared<ScriptedTurnActions>();
    // The lambda keeps its own shared pointer, so the scripted actions live as long as the chat
    // holds the function.
    world.chat().chatTurnActions = [actions] { return actions; };
    QTemporaryDir folder;
    const QString image = folder.filePath(u"shot.png"_s);
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(image));
    world.developer.setDeveloperProjectPath(folder.path());
    world.chat().setDeveloperImagePath(image);
    DeveloperScreenModel screen;
    record(screen);
    ASSERT_TRUE(screen.sendEnabled());
    screen.sendOrStop();
    // The request is in the transcript as soon as sendOrStop() returns. The check must stop the
    // test on failure, because taking the first element of an empty list is not allowed.
    ASSERT_FALSE(world.developer.developerChatMessages().isEmpty());
    const ChatMessage request = world.developer.developerChatMessages().constFirst();
    EXPECT_EQ(request.role, u"user"_s);
    // An image without text gets this fixed text. The path moves into the message and the
    // composer's own attachment is emptied.
    EXPECT_EQ(request.text, u"Image attached"_s);
    EXPECT_EQ(request.imagePath, image);
    EXPECT_TRUE(world.chat().developerImagePath().isEmpty());
    // The turn has to end before the test does, since the fake tool and the image folder are
    // removed with the test's locals.
    ASSERT_TRUE(waitUntil([&] { return !world.chat().chatIsSending(); }));
}

TEST_F(DeveloperScreenModelsTest, GitHubPageRevealAndCopies)
{
    DeveloperScreenModel screen;
    record(screen);
    screen.openGitHub(); // no address: nothing runs
    EXPECT_TRUE(calls.isEmpty());
    DeveloperGitStatus git;
    git.isRepository = true;
    // The quote in the name is what makes the shell quoting visible.
    git.repoSlug = u"me/it's"_s;
    world.developer.setDeveloperGitStatus(git);
    screen.openGitHub();
    ASSERT_EQ(calls.size(), 1);
    // A quote cannot stand inside single quotes, so the word is closed after "it", a quote in
    // double quotes follows, and "s" opens a new part. The shell joins the three into one address.
    // The opener is asked for by name because it depends on the platform.
    EXPECT_EQ(calls.first(), u"shell "_s + DeveloperScreenRules::systemOpener() + u" 'https://github.com/me/it'\"'\"'s'"_s);

    screen.reveal(u"/p/a/src/x.js"_s);
    screen.openItem(u"/p/a/src"_s);
    EXPECT_EQ(calls.mid(1), (QStringList{u"reveal /p/a/src/x.js"_s, u"open /p/a/src"_s}));
}

TEST_F(DeveloperScreenModelsTest, RevealAndOpenGoToTheSystemOpenerWithoutAShell)
{
    FakeToolFolder bin;
    // The reference belongs to `bin`, which therefore has to live through the last check.
    FakeTool &opener = bin.standIn(platform::Tool::Open, u"open"_s);
    DeveloperScreenModel screen;
    follow(screen);
    // The path has a blank in it. It must arrive as one argument with no quotes around it, which
    // is the case when the program is started directly with a list of arguments.
    screen.reveal(u"/p/my app/src/x.js"_s);
    settle();
    screen.openItem(u"/p/my app/src"_s);
    settle();
    ASSERT_EQ(opener.calls().size(), 2);
#if defined(Q_OS_MACOS)
    // On macOS, -R makes the opener select the file in its folder. Elsewhere the containing folder
    // is opened instead, so /p/my app/src/x.js becomes /p/my app/src.
    EXPECT_EQ(opener.calls().at(0).arguments, (QStringList{u"-R"_s, u"/p/my app/src/x.js"_s}));
#else
    EXPECT_EQ(opener.calls().at(0).arguments, QStringList{u"/p/my app/src"_s});
#endif
    EXPECT_EQ(opener.calls().at(1).arguments, QStringList{u"/p/my app/src"_s});
}

TEST_F(DeveloperScreenModelsTest, RemovalAlertRemovesOnlyTheEntryAndAnyClosingClearsTheCandidates)
{
    QTemporaryDir root;
    const QString folder = root.filePath(u"keep"_s);
    QDir().mkpath(folder);
    // The second project's folder contains the first one's, and a second record also lets the test
    // see that only K disappears.
    world.developer.setDeveloperProjects({project(u"K"_s, u"Keep"_s, folder), project(u"O"_s, u"Other"_s, root.path())});
    DeveloperScreenModel screen;
    record(screen);

    world.developer.setDeveloperProjectDeleteCandidateID(u"K"_s);
    world.developer.setDeveloperProjectDeleteCandidateName(u"Keep"_s);
    EXPECT_EQ(screen.removeMessage(),
              u"This removes \"Keep\" from Quillmere's Developer list. The project folder and files are not deleted."_s);
    screen.closeRemoveAlert();
    EXPECT_EQ(world.developer.developerProjects().size(), 2);
    EXPECT_TRUE(world.developer.developerProjectDeleteCandidateID().isEmpty());
    EXPECT_TRUE(world.developer.developerProjectDeleteCandidateName().isEmpty());

    // Closing the alert emptied both candidates, so they have to be set again before confirming.
    world.developer.setDeveloperProjectDeleteCandidateID(u"K"_s);
    world.developer.setDeveloperProjectDeleteCandidateName(u"Keep"_s);
    screen.confirmRemove();
    ASSERT_EQ(world.developer.developerProjects().size(), 1);
    EXPECT_EQ(world.developer.developerProjects().constFirst().id, u"O"_s);
    // Confirming takes the record off the list but leaves the folder on disk, as the alert's
    // message promises.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(world.developer.developerProjectDeleteCandidateID().isEmpty());
    EXPECT_TRUE(world.developer.developerProjectDeleteCandidateName().isEmpty());
}

} // namespace developer_screen_models_test
