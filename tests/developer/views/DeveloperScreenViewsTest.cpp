// The developer screen offscreen: the whole screen and every side view in both appearances with no
// warning, the tabs and the Tools menu, the Git panel's one refresh per showing, the Files panel
// after a turn, the project menu, a row's menu down to the removal alert (its rename typed), the
// keys of the editor, and a long transcript and project list.
#include "developer/views/DeveloperScreenModel.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/FakeToolFolder.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace developer_screen_views_test {

// Qt 6.4 names three of its own types this way when the preview's view imports QtWebEngine.
bool isWebEngineImportNotice(const QString &message)
{
    // Both parts must match, so any other warning that starts with the same type names still fails
    // a test.
    return message.startsWith(u"QWebEngine"_s) && message.contains(u"You should not use it as a QML type."_s);
}

// Shows QML pieces through the harness on the application's own state and acts on them as a user
// would, with presses, menu entries and keys. What happens is read from the state, from the items'
// properties or from `calls`, and `log` gathers the warnings that came up along the way.
class DeveloperScreenViewsTest : public ::testing::Test
{
protected:
    // Runs before the members are destroyed, so a worker that is still reading a folder finishes
    // while the state and the temporary folders exist.
    ~DeveloperScreenViewsTest() override { QThreadPool::globalInstance()->waitForDone(); }

    InstallerViewModel &state() { return harness.state(); }

    // The refreshers are set before anything is shown, because showing the screen is what runs
    // them. The project folder is really created, as an empty one, so the Files panel starts with
    // nothing to list.
    void SetUp() override
    {
        // The preparation's outside refreshes are counted, not run.
        state().developer()->developerWorkspaceRefreshers = {[] {}, [] {}, [] {}, [] {}, [this] { ++preparedGitRefreshes; }};
        state().developer()->setDeveloperProjectPath(projects.filePath(u"my-app"_s));
        QDir().mkpath(state().developer()->developerProjectPath());
    }

    // The two import lines go in front, so the given QML may begin with further imports of its
    // own. A view that fails to load is reported with the engine's errors and comes back as null.
    QQuickItem *show(const QByteArray &qml = "DeveloperCenter { width: 1400; height: 900 }")
    {
        QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Developer\n" + qml);
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    // The screen's model, its outside calls recorded from now on.
    DeveloperScreenModel *recordedWorkspace(QQuickItem *view)
    {
        // The screen makes its model itself, so it is taken from the view's property. Replacing
        // the actions here leaves out whatever the showing already called; `preparedGitRefreshes`
        // covers that part. Reconcile, apply, shell and open do nothing.
        auto *workspace = view->property("workspace").value<DeveloperScreenModel *>();
        EXPECT_NE(workspace, nullptr);
        workspace->setActions({[this] { calls << u"prepare"_s; }, [this] { calls << u"git"_s; }, [] {}, [](bool) {},
                               [](const QString &) {}, [this](const QString &path) { calls << u"reveal "_s + path; },
                               [](const QString &) {}});
        return workspace;
    }
    // Records the failure and goes on, because an ASSERT of GoogleTest works only in functions
    // that return nothing. A test that needs the item for more than one check can assert on the
    // result.
    QQuickItem *item(QQuickItem *view, const QString &name)
    {
        QQuickItem *found = viewtest::findItem(view, name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Menu entries live in their menu's popup, not under the view: they are reached as objects.
    void trigger(QObject *view, const QString &name)
    {
        QObject *entry = view->findChild<QObject *>(name);
        ASSERT_NE(entry, nullptr) << name.toStdString();
        // Emits the entry's signal by name, as choosing it would, without opening the menu. The
        // render afterwards lets bindings and layout catch up before the next check.
        ASSERT_TRUE(QMetaObject::invokeMethod(entry, "triggered"));
        harness.render();
    }
    // Everything logged so far except the import notice above, so a test calls it at its end.
    QStringList warnings() const
    {
        QStringList found;
        for (const QString &message : log.messages()) {
            if (!isWebEngineImportNotice(message))
                found << message;
        }
        return found;
    }
    QString text(QQuickItem *view, const QString &name) { return item(view, name)->property("text").toString(); }

    // Members are built in this order and destroyed in reverse. The temporary home thus exists
    // before the harness makes its state and outlasts it, and the log is already listening when
    // the harness starts.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    QTemporaryDir projects;
    // Counts calls of the last of the five refreshers, which makes it the number of times the
    // screen was prepared.
    int preparedGitRefreshes = 0;
    QStringList calls;
};

TEST_F(DeveloperScreenViewsTest, EverySideViewLoadsInBothAppearancesWithoutWarnings)
{
    DeveloperGitStatus git;
    git.isRepository = true;
    git.branch = u"main"_s;
    git.repoSlug = u"me/app"_s;
    git.remoteURL = u"https://github.com/me/app.git"_s;
    // Twenty files are more than the panel's 16 rows, so the shortened list is loaded as well.
    for (int index = 0; index < 20; ++index)
        git.changedFiles << u" M src/file%1.js"_s.arg(index);
    for (const char *appearance : {"light", "dark"}) {
        harness.setAppearance(QString::fromLatin1(appearance));
        for (const bool repository : {false, true}) {
            // Only the flag changes: branch, address and files stay filled in, so the view without
            // a repository is also tried with leftover values.
            git.isRepository = repository;
            state().developer()->setDeveloperGitStatus(git);
            // Two appearances, two repository states and seven ids make 28 showings. The last id,
            // "Files", is unknown and falls back to the preview.
            for (const char *tab : {"preview", "files", "github", "database", "deploy", "logs", "Files"}) {
                state().developer()->setDeveloperActiveTab(QString::fromLatin1(tab));
                QQuickItem *view = show();
                ASSERT_NE(view, nullptr);
                harness.render();
            }
        }
    }
    // Workers have to finish and their queued results have to be delivered before the log is read,
    // or a warning caused by a late result would be missed.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(DeveloperScreenViewsTest, ShowingPreparesOnceAndTheGitPanelRefreshesOncePerShowing)
{
    QQuickItem *view = show();
    // Counted through the refresher from SetUp(), because the recorded actions are put in only
    // after the screen has prepared itself.
    EXPECT_EQ(preparedGitRefreshes, 1);
    DeveloperScreenModel *workspace = recordedWorkspace(view);
    EXPECT_TRUE(viewtest::findItem(view, u"developerPreviewWebPanel"_s)->isVisible());
    EXPECT_TRUE(item(view, u"refreshPreviewButton"_s)->isVisible());
    EXPECT_TRUE(item(view, u"previewActionsButton"_s)->isVisible());
    EXPECT_EQ(text(view, u"previewButton"_s), u"Run preview"_s);
    EXPECT_TRUE(item(view, u"previewStopped"_s)->isVisible());

    ASSERT_TRUE(harness.press(view, u"gitTab"_s));
    EXPECT_EQ(calls, QStringList{u"git"_s});
    EXPECT_NE(viewtest::findItem(view, u"developerGitHubPanel"_s), nullptr);
    EXPECT_TRUE(item(view, u"refreshSourceControlButton"_s)->isVisible());
    EXPECT_FALSE(item(view, u"refreshPreviewButton"_s)->isVisible());
    // Pressing the tab that is already open does not show the panel anew, so no second refresh
    // follows.
    ASSERT_TRUE(harness.press(view, u"gitTab"_s));
    EXPECT_EQ(calls.size(), 1);

    // From another tab the "Source control" item refreshes, and so does the panel it shows.
    ASSERT_TRUE(harness.press(view, u"filesTab"_s));
    // Drops the call from the first showing, so that the next comparison covers the status item
    // alone.
    calls.clear();
    ASSERT_TRUE(harness.press(view, u"statusItem1"_s));
    EXPECT_EQ(calls, (QStringList{u"git"_s, u"git"_s}));

    trigger(view, u"toolsDeploy"_s);
    EXPECT_EQ(state().developer()->developerActiveTab(), u"deploy"_s);
    EXPECT_NE(viewtest::findItem(view, u"developerDeployPanel"_s), nullptr);
    // A tab from the Tools menu is outside the main row: no main tab looks active, and the refresh
    // buttons of the preview and the source control are hidden.
    EXPECT_TRUE(workspace->secondaryTabActive());
    EXPECT_FALSE(item(view, u"refreshSourceControlButton"_s)->isVisible());
    EXPECT_FALSE(item(view, u"previewTab"_s)->property("active").toBool());
    trigger(view, u"toolsDatabase"_s);
    EXPECT_NE(viewtest::findItem(view, u"developerDatabasePanel"_s), nullptr);
    trigger(view, u"toolsLogs"_s);
    EXPECT_EQ(text(view, u"codeText"_s), u"cd "_s + state().developer()->developerProjectPath() + u"\nnpm run dev\nnpm run build\nnpm test"_s);

    // A second showing prepares again.
    show();
    EXPECT_EQ(preparedGitRefreshes, 2);
}

// The Files panel reads the folder again when a reply switches to it while it already shows, and
// when a turn ends while it shows.
TEST_F(DeveloperScreenViewsTest, TheFilesPanelFollowsWhatATurnWrote)
{
    state().developer()->setDeveloperActiveTab(u"files"_s);
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    QQuickItem *list = item(view, u"fileList"_s);
    ASSERT_NE(list, nullptr);
    // Waits until the list has the expected number of rows and the empty notice is visible exactly
    // when that number is 0. It renders on each round, since the rows come from a worker and the
    // items follow only with a frame.
    const auto lists = [&](int count) {
        return MainThreadWait::until([&] {
            harness.render();
            return list->property("count").toInt() == count && item(view, u"noFiles"_s)->isVisible() == (count == 0);
        });
    };
    EXPECT_TRUE(lists(0));

    struct Case
    {
        const char *name;
        bool switchesToFiles; // the reply names the files tab, as one without package.json does
    };
    // Names the files and gives the expected count at once: the first case writes file1.js and
    // expects 1 row, the second writes file2.js and expects 2.
    int written = 0;
    for (const Case &c : {Case{"a reply that switches to the panel shown", true}, Case{"a turn that ends", false}}) {
        SCOPED_TRACE(c.name);
        state().chat()->setChatIsSending(true);
        QFile file(QDir(state().developer()->developerProjectPath()).filePath(u"file%1.js"_s.arg(++written)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        if (c.switchesToFiles) {
            // The tab is "files" already, so its value does not change and the panel must read the
            // folder all the same. The turn is still marked as sending here, so its end cannot be
            // what brought the new row.
            state().developer()->setDeveloperActiveTab(u"files"_s);
            EXPECT_TRUE(lists(written));
        }
        // In the second case this is the only thing that can make the panel read again, since the
        // tab was not touched.
        state().chat()->setChatIsSending(false);
        EXPECT_TRUE(lists(written));
    }
}

TEST_F(DeveloperScreenViewsTest, ProjectMenuHidesAndShowsTheColumnAndMakesProjects)
{
    state().developer()->setDeveloperProjectsPanelVisible(true);
    QQuickItem *view = show();
    recordedWorkspace(view);
    EXPECT_EQ(view->findChild<QObject *>(u"toggleProjectsItem"_s)->property("text").toString(), u"Hide projects"_s);
    // Both widths are taken while the column is visible, to compare with the layout after it is
    // hidden.
    const qreal chatWidth = item(view, u"developerChatPanel"_s)->width();
    const qreal sideWidth = item(view, u"developerSideColumn"_s)->width();
    EXPECT_EQ(item(view, u"developerProjectsColumn"_s)->width(), 230);

    trigger(view, u"toggleProjectsItem"_s);
    EXPECT_FALSE(state().developer()->developerProjectsPanelVisible());
    EXPECT_FALSE(item(view, u"developerProjectsColumn"_s)->isVisible());
    EXPECT_EQ(view->findChild<QObject *>(u"toggleProjectsItem"_s)->property("text").toString(), u"Show projects"_s);
    // The chat keeps its limits; the side column takes the room.
    EXPECT_LE(item(view, u"developerChatPanel"_s)->width(), 500);
    // The chat may grow a little but not past 500, so most of the freed 230 can only go to the
    // side column.
    EXPECT_GE(item(view, u"developerChatPanel"_s)->width(), chatWidth);
    EXPECT_GT(item(view, u"developerSideColumn"_s)->width(), sideWidth);
    ASSERT_TRUE(harness.press(view, u"statusItem0"_s));
    EXPECT_TRUE(state().developer()->developerProjectsPanelVisible());

    // Compared with the count before, because the list need not be empty when the screen is shown.
    const qsizetype before = state().developer()->developerProjects().size();
    trigger(view, u"newProjectItem"_s);
    EXPECT_EQ(state().developer()->developerProjects().size(), before + 1);
    // The new project becomes the current one at once, and its folder is there on disk.
    EXPECT_TRUE(QFileInfo(state().developer()->developerProjectPath()).isDir());

    // The folder panel cancelled changes nothing.
    const QString path = state().developer()->developerProjectPath();
    QObject *panel = view->findChild<QObject *>(u"developerFolderPanel"_s);
    ASSERT_NE(panel, nullptr);
    // Opens and rejects the dialog by method name, which is what pressing Cancel amounts to, so no
    // real file dialog has to be operated.
    QMetaObject::invokeMethod(panel, "open");
    QMetaObject::invokeMethod(panel, "reject");
    harness.render();
    EXPECT_EQ(state().developer()->developerProjectPath(), path);

    // Synchronising keeps the current folder and ends on the preview tab.
    trigger(view, u"syncProjectItem"_s);
    EXPECT_EQ(state().developer()->developerProjectPath(), path);
    EXPECT_EQ(state().developer()->developerActiveTab(), u"preview"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// Squeezed, the request chat keeps 360 of its own; the screen's card casts its shadow below it on
// the window's background, as every screen's card does.
TEST_F(DeveloperScreenViewsTest, TheChatKeepsItsLeastWidthAndTheCardCastsAShadow)
{
    harness.setAppearance(u"light"_s);
    state().developer()->setDeveloperProjectsPanelVisible(true);
    // The card lies at 20, 20 and measures 700 by 600, so its lower edge is at 620. The
    // surrounding rectangle is larger, which leaves plain background below for the shadow to fall
    // on.
    QQuickItem *view = show("import Quillmere.Shell\nRectangle { width: 800; height: 700; color: UI.bg\n"
                            "DeveloperCenter { objectName: \"center\"; x: 20; y: 20; width: 700; height: 600 } }");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(item(view, u"developerChatPanel"_s)->width(), 360);
    const QImage image = harness.render();
    // Just below the card's edge, halfway along it, against the background far from it.
    const QColor under = image.pixelColor(image.width() * 370 / 800, image.height() * 621 / 700);
    // Points are given in the scene's 800 by 700 units and scaled to the image, which may have
    // more pixels: at 1600 wide, 370 becomes 740. Column 370 is the card's middle, row 621 is just
    // below its edge, and row 690 is 70 units below it.
    const QColor away = image.pixelColor(image.width() * 370 / 800, image.height() * 690 / 700);
    EXPECT_LT(under.lightness(), away.lightness()) << under.name().toStdString() << " over " << away.name().toStdString();
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(DeveloperScreenViewsTest, ARowsMenuRenamesRestylesRevealsAndAsksBeforeRemoving)
{
    const QString folder = projects.filePath(u"shop"_s);
    QDir().mkpath(folder);
    state().developer()->rememberDeveloperProject(u"Shop"_s, folder);
    state().developer()->setDeveloperProjectsPanelVisible(true);
    QQuickItem *view = show();
    recordedWorkspace(view);
    harness.render();
    EXPECT_EQ(text(view, u"projectName"_s), u"Shop"_s);
    // A row's menu belongs to its row, which the list makes anew when the project changes.
    const auto row = [&] { return static_cast<QObject *>(item(view, u"projectRow"_s)); };
    ASSERT_NE(row(), nullptr);

    // Renaming is typed into the row's own field: Enter keeps the name, Escape drops it. While
    // the field shows, a click on the row does not open the project.
    const QString current = state().developer()->developerProjectPath();
    // One full rename: open the editor, click on the row beside it, replace the text and end with
    // the given key. The checks in between hold for both endings; only the stored name afterwards
    // differs, and the callers check that.
    const auto rename = [&](const QString &typed, Qt::Key end) {
        trigger(row(), u"renameProject"_s);
        QQuickItem *editor = item(view, u"projectNameEditor"_s);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->isEnabled());
        // The field must take the focus by itself, since the keys below are sent to the window and
        // go to whatever has it.
        EXPECT_TRUE(editor->hasActiveFocus());
        EXPECT_FALSE(item(view, u"projectName"_s)->isVisible());
        EXPECT_TRUE(item(view, u"projectMenuButton"_s)->isEnabled());
        // On the folder line, away from the field and the menu.
        QQuickItem *rowItem = item(view, u"projectRow"_s);
        // A point 12 from the left and 6 above the row's lower edge, turned into scene coordinates
        // because the mouse event is sent to the window.
        const QPoint folderLine = rowItem->mapToScene({12, rowItem->height() - 6}).toPoint();
        QTest::mouseClick(view->window(), Qt::LeftButton, {}, folderLine);
        harness.render();
        EXPECT_EQ(state().developer()->developerProjectPath(), current);
        EXPECT_TRUE(editor->hasActiveFocus());
        // Selects the old name, so that the typed one replaces it instead of being added to it.
        QTest::keyClick(view->window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar key : typed)
            QTest::keyClick(view->window(), key.toLatin1());
        // The typed text reaches the shared state before any ending key, so Escape has something
        // to throw away.
        EXPECT_EQ(state().developer()->editingDeveloperProjectName(), typed);
        QTest::keyClick(view->window(), end);
        harness.render();
        EXPECT_TRUE(state().developer()->editingDeveloperProjectID().isEmpty());
        EXPECT_TRUE(item(view, u"projectName"_s)->isVisible());
    };
    rename(u"Shop Two"_s, Qt::Key_Return);
    EXPECT_EQ(state().developer()->developerProjects().constFirst().name, u"Shop Two"_s);
    EXPECT_EQ(text(view, u"projectName"_s), u"Shop Two"_s);
    // The editing field held "Shop Three" until Escape, yet the stored name is still the one from
    // the rename before.
    rename(u"Shop Three"_s, Qt::Key_Escape);
    EXPECT_EQ(state().developer()->developerProjects().constFirst().name, u"Shop Two"_s);
    EXPECT_EQ(text(view, u"projectName"_s), u"Shop Two"_s);

    trigger(row(), u"projectIcon-globe"_s);
    trigger(row(), u"projectColor-green"_s);
    EXPECT_EQ(state().developer()->developerProjects().constFirst().icon, u"globe"_s);
    EXPECT_EQ(state().developer()->developerProjects().constFirst().colorName, u"green"_s);

    trigger(row(), u"revealProject"_s);
    // The list holds just this entry, so renaming and restyling made no recorded outside call.
    EXPECT_EQ(calls, QStringList{u"reveal "_s + state().developer()->developerProjects().constFirst().path});

    trigger(row(), u"removeProject"_s);
    EXPECT_EQ(state().developer()->developerProjectDeleteCandidateName(), u"Shop Two"_s);
    // The alert reads the candidate from the shared state, so it can be shown by itself after the
    // row's menu has set it.
    QQuickItem *alert = show("DeveloperRemoveAlert {}");
    EXPECT_EQ(text(alert, u"alertMessage"_s),
              u"This removes \"Shop Two\" from Quillmere's Developer list. The project folder and files are not deleted."_s);
    // Taken before confirming, because the record is gone afterwards. The loop below compares
    // folders, so it also holds for an empty list.
    const QString path = state().developer()->developerProjects().constFirst().path;
    ASSERT_TRUE(harness.press(alert, u"confirmRemoveButton"_s));
    for (const DeveloperProject &project : state().developer()->developerProjects())
        EXPECT_NE(project.path, path);
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(state().developer()->developerProjectDeleteCandidateID().isEmpty());
}

TEST_F(DeveloperScreenViewsTest, ReturnBreaksTheLineAndCtrlReturnSendsWithoutOne)
{
    QQuickItem *view = show();
    QQuickItem *area = item(view, u"promptTextArea"_s);
    area->forceActiveFocus();
    harness.render();
    QTest::keyClick(area->window(), Qt::Key_A);
    QTest::keyClick(area->window(), Qt::Key_Return);
    // Shows two things: plain Return puts a line break into the text, and what is typed reaches
    // the chat's state.
    EXPECT_EQ(state().chat()->developerInput(), u"a\n"_s);

    state().chat()->setDeveloperInput(u"   "_s);
    harness.render();
    // The text must stay three blanks exactly. A line break at the end would mean that the
    // shortcut had also been handled as an ordinary Return.
    QTest::keyClick(area->window(), Qt::Key_Return, Qt::ControlModifier);
    // The send ran and took nothing: blanks are not a request.
    EXPECT_EQ(state().chat()->developerInput(), u"   "_s);
    EXPECT_FALSE(state().chat()->chatIsSending());
    EXPECT_TRUE(item(view, u"developerSendButton"_s)->isEnabled());

    state().chat()->setDeveloperInput(QString());
    harness.render();
    // Empty text disables the button, while the blanks a moment before left it enabled.
    EXPECT_FALSE(item(view, u"developerSendButton"_s)->isEnabled());
    ASSERT_TRUE(harness.press(view, u"projectChecksButton"_s));
    EXPECT_EQ(state().chat()->developerInput(),
              u"Run the project checks for "_s + state().developer()->developerProjectPath() + u" and summarize failures with fixes."_s);
}

TEST_F(DeveloperScreenViewsTest, LongTranscriptAndProjectListLoadAndScroll)
{
    QList<ChatMessage> messages;
    messages.reserve(10000);
    // Even numbers are the user's messages and odd ones the replies, so both kinds of bubble are
    // built.
    for (int index = 0; index < 10000; ++index)
        messages << ChatMessage::make(index % 2 ? u"assistant"_s : u"user"_s, u"Message %1"_s.arg(index), std::nullopt,
                                      u"GPT-5.4 Mini"_s);
    state().developer()->setDeveloperChatMessages(messages);
    QList<DeveloperProject> list;
    for (int index = 0; index < 1000; ++index) {
        DeveloperProject project;
        project.id = QString::number(index);
        project.name = u"Project %1"_s.arg(index);
        project.path = projects.filePath(QString::number(index));
        // Each folder has to exist, because the column leaves out projects whose folder is missing
        // and would otherwise come up empty.
        QDir().mkpath(project.path);
        list << project;
    }
    state().developer()->setDeveloperProjects(list);
    state().developer()->setDeveloperProjectsPanelVisible(true);

    QQuickItem *view = show();
    for (const QString &name : {u"developerTranscript"_s, u"projectList"_s}) {
        QQuickItem *flickable = item(view, name);
        ASSERT_NE(flickable, nullptr);
        // The count is the number of rows in the model, 10,000 and 1,000 here, not the number of
        // items built. Jumping to the end and back with a render each time makes the view build
        // rows at both ends.
        EXPECT_GT(flickable->property("count").toInt(), 900) << name.toStdString();
        QMetaObject::invokeMethod(flickable, "positionViewAtEnd");
        harness.render();
        QMetaObject::invokeMethod(flickable, "positionViewAtBeginning");
        harness.render();
    }
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// In the running window: the sidebar's entry shows the screen and prepares it once per showing, and
// a removal asked for in the projects column is confirmed in the window's alert, which any closing
// clears.
TEST_F(DeveloperScreenViewsTest, TheWindowShowsTheScreenFromTheSidebarAndAsksBeforeRemoving)
{
    // Loads the real main window with the harness's engine, so that changes made through state()
    // show up in it.
    QQmlComponent component(&harness.engine(), QUrl(u"qrc:/qt/qml/Quillmere/Shell/Main.qml"_s));
    std::unique_ptr<QQuickWindow> window(
        qobject_cast<QQuickWindow *>(component.createWithInitialProperties({{u"runsStartup"_s, false}})));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    state().core()->setScreen(InstallerViewModel::Screen::Home);
    // Grabbing the window draws a frame even though it is not on screen, which lets bindings and
    // layout settle before items are looked up.
    window->grabWindow();
    QQuickItem *root = window->contentItem();
    const auto click = [&](const QString &name) {
        QQuickItem *button = viewtest::findItem(root, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QMetaObject::invokeMethod(button, "clicked");
        window->grabWindow();
    };

    click(u"sidebarEntry:Developer"_s);
    EXPECT_EQ(state().core()->screen(), InstallerViewModel::Screen::Developer);
    EXPECT_EQ(viewtest::findItem(root, u"screenTitle"_s)->property("text").toString(), u"Developer"_s);
    EXPECT_EQ(preparedGitRefreshes, 1);
    // Leaving and coming back counts as a new showing, so the number of preparations goes from 1
    // to 2.
    click(u"sidebarEntry:Home"_s);
    click(u"sidebarEntry:Developer"_s);
    EXPECT_EQ(preparedGitRefreshes, 2);

    const QString folder = projects.filePath(u"kept"_s);
    QDir().mkpath(folder);
    state().developer()->rememberDeveloperProject(u"Kept"_s, folder);
    window->grabWindow();
    QObject *alert = window->findChild<QObject *>(u"developerProjectRemoval"_s);
    ASSERT_NE(alert, nullptr);
    state().developer()->setDeveloperProjectDeleteCandidateName(u"Kept"_s);
    // The name is set before the id, so whatever reacts to the id already finds the name for its
    // message.
    state().developer()->setDeveloperProjectDeleteCandidateID(state().developer()->developerProjects().constFirst().id);
    window->grabWindow();
    // A Qt popup reports "opened" only once it is fully open but "visible" from the start, so
    // either one will do.
    EXPECT_TRUE(alert->property("opened").toBool() || alert->property("visible").toBool());
    // Escape, or any other closing, clears both candidates and removes nothing.
    QMetaObject::invokeMethod(alert, "close");
    window->grabWindow();
    EXPECT_TRUE(state().developer()->developerProjectDeleteCandidateID().isEmpty());
    EXPECT_TRUE(state().developer()->developerProjectDeleteCandidateName().isEmpty());
    // The project is still first in the list: closing cleared the question, not the record.
    EXPECT_EQ(state().developer()->developerProjects().constFirst().path, folder);

    state().developer()->setDeveloperProjectDeleteCandidateName(u"Kept"_s);
    state().developer()->setDeveloperProjectDeleteCandidateID(state().developer()->developerProjects().constFirst().id);
    window->grabWindow();
    // An open popup's items hang in the window's overlay below the content item, so the button is
    // found from there and not from the screen's view.
    QQuickItem *confirm = viewtest::findItem(window->contentItem(), u"confirmRemoveButton"_s);
    ASSERT_NE(confirm, nullptr);
    QMetaObject::invokeMethod(confirm, "clicked");
    window->grabWindow();
    for (const DeveloperProject &project : state().developer()->developerProjects())
        EXPECT_NE(project.path, folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Confirming also closes the alert, besides removing the record and keeping the folder.
    EXPECT_FALSE(alert->property("visible").toBool());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

} // namespace developer_screen_views_test
