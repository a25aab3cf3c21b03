// The chat header's view controls and tools menu, the discussions panel's project styles, briefs,
// renaming and moves, and what the chat reads back of OpenClaw and LM Studio when it is shown.
#include "chat/ChatWorld.h"
#include "support/ControllerFixture.h"

#include "chat/views/ChatSidebarModel.h"
#include "chat/views/ChatViewControlsModel.h"
#include "shell/harness/ViewHarness.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtQuick/QQuickItem>

namespace {

using viewtest::findItem;

// The ids are held in a set, whose order is not fixed, so they are sorted before a test compares
// them as a list.
QStringList hiddenTools(const ChatController &chat)
{
    QStringList ids = chat.hiddenChatToolIDs().values();
    ids.sort();
    return ids;
}

// Writes each row as its kind and title, such as "project:Garden". The list keeps the model's
// order, so the position of an entry is also its row number, and the tests use it to find a row by
// its title.
QStringList sidebarRows(const ChatSidebarModel &sidebar)
{
    QStringList rows;
    for (int row = 0; row < sidebar.rowCount(); ++row)
        rows.append(sidebar.index(row).data(ChatSidebarModel::KindRole).toString() + QLatin1Char(':')
                    + sidebar.index(row).data(ChatSidebarModel::TitleRole).toString());
    return rows;
}

} // namespace

// The chat and the model choice under it, made alone.
class ChatScreenControls : public ControllerFixture
{
protected:
    // The fixture is the base class, so its home and preferences are ready before this member is
    // made, and they outlive it.
    ChatWorld world;
};

// The controls keep nothing that the test sets: each step changes either the controls or the chat
// and then reads the other side.
TEST_F(ChatScreenControls, ViewControlsFollowAndSwitchTheirFields)
{
    ChatViewControlsModel controls;
    controls.setState(&world.chat);
    const QList<ChatToolVisibilityOption> &options = ChatController::chatToolVisibilityOptions();
    // The counts below rest on these five categories, and first() needs at least one.
    ASSERT_EQ(options.size(), 5);

    // Clean view and the memory panel, each both ways.
    EXPECT_EQ(controls.cleanViewIcon(), QStringLiteral("eye"));
    EXPECT_EQ(controls.cleanViewTooltip(), QStringLiteral("Clean view"));
    controls.toggleCleanView();
    EXPECT_TRUE(world.chat.chatCleanViewEnabled());
    EXPECT_EQ(controls.cleanViewIcon(), QStringLiteral("eye.fill"));
    EXPECT_EQ(controls.cleanViewTooltip(), QStringLiteral("Clean view is on"));
    // Whether the panel starts shown is not assumed. The starting state is read, and both tooltips
    // are checked against it.
    const bool panelShown = world.chat.chatMemoryPanelVisible();
    EXPECT_EQ(controls.memoryPanelTooltip(), panelShown ? QStringLiteral("Hide Memory panel") : QStringLiteral("Show Memory panel"));
    controls.toggleMemoryPanel();
    EXPECT_EQ(world.chat.chatMemoryPanelVisible(), !panelShown);
    EXPECT_EQ(controls.memoryPanelTooltip(), panelShown ? QStringLiteral("Show Memory panel") : QStringLiteral("Hide Memory panel"));

    // The tools menu: nothing hidden, then all, then one shown again; clean view untouched.
    world.chat.setHiddenChatToolIDs({});
    EXPECT_FALSE(controls.toolsFiltered());
    EXPECT_EQ(controls.allToolsLabel(), QStringLiteral("Hide all tools"));
    controls.toggleAllTools();
    EXPECT_EQ(world.chat.hiddenChatToolIDs().size(), 5);
    EXPECT_TRUE(controls.toolsFiltered());
    EXPECT_EQ(controls.allToolsLabel(), QStringLiteral("Show all tools"));
    // An empty square marks a hidden tool and a ticked one a shown tool.
    for (const QVariant &tool : controls.tools())
        EXPECT_EQ(tool.toMap().value(QStringLiteral("icon")).toString(), QStringLiteral("square"));
    // Four of the five stay hidden here, so this one's icon must change on its own.
    controls.toggleTool(options.first().id);
    EXPECT_FALSE(world.chat.hiddenChatToolIDs().contains(options.first().id));
    EXPECT_EQ(controls.tools().first().toMap().value(QStringLiteral("icon")).toString(), QStringLiteral("checkmark.square.fill"));
    controls.toggleTool(options.first().id);
    EXPECT_TRUE(world.chat.hiddenChatToolIDs().contains(options.first().id));
    // With anything hidden, the switch for all tools shows them all. It hides them only when
    // nothing is hidden.
    controls.toggleAllTools();
    EXPECT_TRUE(world.chat.hiddenChatToolIDs().isEmpty());
    EXPECT_TRUE(world.chat.chatCleanViewEnabled());

    // A stored id that names no category still counts as a filter, and "Show all tools" clears it.
    world.chat.setHiddenChatToolIDs({QStringLiteral("retired-category")});
    // The filter state follows the stored ids and not the icons: here all five tools are ticked,
    // yet the controls report a filter, so the stray id can still be cleared.
    EXPECT_TRUE(controls.toolsFiltered());
    EXPECT_EQ(controls.allToolsLabel(), QStringLiteral("Show all tools"));
    for (const QVariant &tool : controls.tools())
        EXPECT_EQ(tool.toMap().value(QStringLiteral("icon")).toString(), QStringLiteral("checkmark.square.fill"));
    controls.toggleAllTools();
    EXPECT_EQ(hiddenTools(world.chat), QStringList());

    controls.openGoals();
    // The screen belongs to the core and not to the chat, so the change is read there.
    EXPECT_EQ(world.core().screen(), ApplicationCore::Screen::Goals);
}

// Names are matched exactly, capitals included, so "Gray" is unknown. An unknown or empty name
// falls back to the accent role, which is also the role of "red".
TEST_F(ChatScreenControls, ProjectColoursByName)
{
    const struct
    {
        const char *name, *role;
    } cases[] = {{"red", "accent"},       {"orange", "orange"}, {"yellow", "yellow"}, {"green", "green"},
                 {"blue", "blue"},        {"purple", "purple"}, {"gray", "gray"},     {"Gray", "accent"},
                 {"teal", "accent"},      {"", "accent"}};
    for (const auto &testCase : cases)
        EXPECT_EQ(ChatSidebarModel::chatProjectColor(QString::fromLatin1(testCase.name)), QLatin1String(testCase.role))
            << testCase.name;
    // Seven, as many as the lower-case colour names in the cases above.
    EXPECT_EQ(ChatSidebarModel::projectColorNames().size(), 7);
    EXPECT_EQ(ChatSidebarModel::projectColorLabel(QStringLiteral("purple")), QStringLiteral("Purple"));
    EXPECT_EQ(ChatSidebarModel::projectIcons().size(), 7);
}

// One project goes through its whole menu in order, and later steps rely on earlier ones: Cancel
// is checked against the title that Save stored, and the discussion is filed into the same
// project.
TEST_F(ChatScreenControls, ProjectsAreRenamedBriefedRestyledAndFilledFromTheirMenus)
{
    ChatSidebarModel sidebar;
    // The tester checks the model's signals and indexes at each change and aborts on a mismatch.
    // It is attached before the state, so the first filling of the rows is checked as well.
    QAbstractItemModelTester tester(&sidebar, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sidebar.setState(&world.chat);
    world.chat.newChatProject();
    const QString projectID = world.chat.chatProjects().first().id;
    // The discussion's id is kept so that the end of the test can tell that the same one came
    // back.
    const QString sessionID = world.chat.activeChatSessionID();

    // Edit: the header row says so and the editor replaces the brief; Save keeps title and brief.
    sidebar.beginEditing(0);
    // Row 0 is the project's header. While it is edited, row 1 is the editor instead of the brief.
    EXPECT_TRUE(sidebar.index(0).data(ChatSidebarModel::EditingRole).toBool());
    EXPECT_EQ(sidebar.index(1).data(ChatSidebarModel::KindRole).toString(), QStringLiteral("editor"));
    // The text being edited lives in the chat and not in the sidebar, so the test writes it there
    // and the sidebar only commits or cancels it.
    world.chat.setEditingChatProjectTitle(QStringLiteral("Garden"));
    world.chat.setEditingChatProjectBrief(QStringLiteral("  Tomatoes first.\n"));
    sidebar.commitEditing();
    // Saving trims the brief: the two spaces in front and the line break at the end are gone. A
    // project without chats gets the row that invites dropping them.
    EXPECT_EQ(sidebarRows(sidebar).mid(0, 3), (QStringList{QStringLiteral("project:Garden"),
                                                          QStringLiteral("brief:Tomatoes first."),
                                                          QStringLiteral("empty:Drop chats here")}));

    // Cancel drops both fields; a blank brief shows no row.
    sidebar.beginEditing(0);
    world.chat.setEditingChatProjectTitle(QStringLiteral("Weeds"));
    sidebar.cancelEditing();
    EXPECT_EQ(world.chat.chatProjects().first().title, QStringLiteral("Garden"));

    // Restyling: a symbol keeps the colour, a colour keeps the symbol.
    sidebar.setProjectColor(0, QStringLiteral("purple"));
    // The icon is set after the colour, so an icon change that reset the colour would show in the
    // next check.
    sidebar.setProjectIcon(0, QStringLiteral("hammer"));
    EXPECT_EQ(sidebar.index(0).data(ChatSidebarModel::ColorRole).toString(), QStringLiteral("purple"));
    EXPECT_EQ(sidebar.index(0).data(ChatSidebarModel::IconRole).toString(), QStringLiteral("hammer"));

    // The discussion's menu files it into the project and out again; its second line counts its
    // messages in the plural.
    const int unfiledRow = int(sidebarRows(sidebar).indexOf(QStringLiteral("session:Main setup")));
    ASSERT_GE(unfiledRow, 0);
    EXPECT_TRUE(sidebar.index(unfiledRow).data(ChatSidebarModel::DetailRole).toString().contains(QStringLiteral(" messages • ")));
    ASSERT_EQ(sidebar.projects().size(), 1);
    sidebar.moveSession(unfiledRow, projectID);
    EXPECT_TRUE(world.chat.unfiledChatSessions().isEmpty());
    // Filing the discussion moves its row, so it is looked up again. The old number may now point
    // to something else.
    const int filedRow = int(sidebarRows(sidebar).indexOf(QStringLiteral("session:Main setup")));
    ASSERT_GE(filedRow, 0);
    EXPECT_EQ(sidebar.index(filedRow).data(ChatSidebarModel::ProjectIDRole).toString(), projectID);
    sidebar.removeSessionFromProject(filedRow);
    EXPECT_EQ(world.chat.unfiledChatSessions().size(), 1);
    // The same id shows that the discussion was moved, not replaced by a new one.
    EXPECT_EQ(world.chat.unfiledChatSessions().first().id, sessionID);
}

TEST_F(ChatScreenControls, ReadBackPublishesTheModelAndChoosesALocalModelOnlyWhenNoneIsChosen)
{
    // Here the name of the loaded instance differs from the model's key. The choice and the active
    // model below must be the key, "qwen/qwen3-8b".
    const LoadedLMStudioModel loaded{QStringLiteral("qwen-8b"), QStringLiteral("qwen/qwen3-8b"), 32768};
    const QStringList keys{QStringLiteral("google/gemma-4-e4b"), QStringLiteral("qwen/qwen3-8b")};
    // The order of preference is a choice already made, then the loaded model, then the configured
    // local one, then the first in the list. In the first case the loaded model is second in the
    // list, so taking the first would fail. A configured local model is compared without its
    // "lmstudio/" prefix, and when it is not listed nothing is chosen, not even the first.
    const struct
    {
        const char *what;
        QString current;
        QStringList keys;
        std::optional<LoadedLMStudioModel> loaded;
        QString chosenBefore, chosenAfter;
    } cases[] = {
        {"the loaded model when listed", QStringLiteral("openrouter/a/b"), keys, loaded, {}, QStringLiteral("qwen/qwen3-8b")},
        {"the configured local model", QStringLiteral("lmstudio/google/gemma-4-e4b"), keys, std::nullopt, {},
         QStringLiteral("google/gemma-4-e4b")},
        {"a configured local model LM Studio lacks chooses none", QStringLiteral("lmstudio/gone"), keys, std::nullopt, {}, {}},
        {"else the first", QStringLiteral("openrouter/a/b"), keys, std::nullopt, {}, QStringLiteral("google/gemma-4-e4b")},
        {"nothing listed", QStringLiteral("Not configured"), {}, std::nullopt, {}, {}},
        {"a choice is kept", QStringLiteral("openrouter/a/b"), keys, loaded, QStringLiteral("mine"), QStringLiteral("mine")},
    };
    for (const auto &testCase : cases) {
        // The cases share one world, so the choice is set anew each time. An empty string means
        // that none is chosen.
        world.localModels().setSelectedLocalLMStudioModel(testCase.chosenBefore);
        // The status is moved away from "Ready", so finding it there afterwards proves that
        // applying the information set it.
        world.chat.setChatStatus(QStringLiteral("Checking setup..."));
        world.models().applyChatInfo({testCase.current, testCase.keys, testCase.loaded, false}, false);
        EXPECT_EQ(world.localModels().selectedLocalLMStudioModel(), testCase.chosenAfter) << testCase.what;
        EXPECT_EQ(world.core().currentModel(), testCase.current) << testCase.what;
        EXPECT_EQ(world.localModels().localLMStudioModels(), testCase.keys) << testCase.what;
        // The second case has no loaded model and follows one that had, so the old name and
        // context must be cleared, not left standing.
        EXPECT_EQ(world.localModels().activeLocalLMStudioModel(), testCase.loaded ? testCase.loaded->model : QString()) << testCase.what;
        EXPECT_EQ(world.localModels().activeLocalLMStudioContext(), testCase.loaded ? testCase.loaded->context : std::nullopt) << testCase.what;
        EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Ready")) << testCase.what;
    }
    // Either a key or the stored sign-in is enough. Of the four combinations only the one with
    // neither counts as not configured.
    for (const bool key : {false, true}) {
        for (const bool auth : {false, true}) {
            world.models().applyChatInfo({QStringLiteral("openrouter/a/b"), {}, std::nullopt, auth}, key);
            EXPECT_EQ(world.models().cloudProviderAuthConfigured(), key || auth) << key << auth;
        }
    }
}

TEST_F(ChatScreenControls, ReadBackRewritesALegacyModelOnceWithoutSwitchingTheBackend)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents": {"defaults": {"model": "moonshot/kimi-k2.5"}}})");
    // The chat is ready only where the tool is installed: one in the user's own folder of the search path.
    home.write(QStringLiteral(".local/bin/openclaw"), "#!/bin/sh\nexit 0\n");
    // The search for the tool needs a file that can be run, and a newly written file normally
    // lacks that permission.
    QFile::setPermissions(home.filePath(QStringLiteral(".local/bin/openclaw")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The replacement is a cloud model, so the mode is set to local to show that rewriting the
    // name does not change it.
    world.models().setInferenceMode(ModelsController::InferenceMode::Local);
    world.models().refreshOpenClawChatInfo();
    // The status changes before the call returns, while the reading itself ends later. Checking it
    // here also ensures that the wait below does not end on an earlier "Ready".
    EXPECT_EQ(world.chat.chatStatus(), QStringLiteral("Checking setup..."));
    ASSERT_TRUE(waitUntil([&] { return world.chat.chatStatus() == QLatin1String("Ready"); }));
    EXPECT_EQ(world.core().currentModel(), QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    EXPECT_EQ(world.models().inferenceMode(), ModelsController::InferenceMode::Local);
    // The file is read again from disk, since the name held in memory could be new while the
    // stored one is still old.
    QFile configuration(home.filePath(QStringLiteral(".openclaw/openclaw.json")));
    ASSERT_TRUE(configuration.open(QIODevice::ReadOnly));
    EXPECT_TRUE(configuration.readAll().contains("openrouter/openai/gpt-5.4-mini"));
}

class ChatSidebarViews : public ::testing::Test
{
protected:
    // Pool work must end before the harness and the temporary home are destroyed, and members go
    // only after this body.
    ~ChatSidebarViews() override { QThreadPool::globalInstance()->waitForDone(); }

    InstallerViewModel &state() { return harness.state(); }

    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(ChatSidebarViews, ATitleIsRenamedInPlaceAndTheRowMenuOffersOnlyWhatExists)
{
    const char *frame = "import QtQuick\nimport Quillmere.Chat\nimport Quillmere.Shell\n"
                        "ChatSidebarFrame { width: 230; height: 600; model: ChatSidebarModel { state: InstallerViewModel.chat } }";
    // No project: the discussion's menu holds "Remove from project" alone.
    QQuickItem *view = harness.show(frame);
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    // The view is captured by reference, so after another show the same call searches the new
    // view. A missing row gives null instead of a crash.
    const auto menuOfTheDiscussion = [&view] {
        QQuickItem *row = findItem(view, QStringLiteral("sessionRow"));
        return row ? row->findChild<QObject *>(QStringLiteral("sessionMenu")) : nullptr;
    };
    QObject *sessionMenu = menuOfTheDiscussion();
    ASSERT_NE(sessionMenu, nullptr);
    EXPECT_EQ(sessionMenu->property("count").toInt(), 1);

    // A new project opens its title field; typing and Return keep the new title.
    state().chat()->newChatProject();
    // The frame is loaded again, so items and menus found in the earlier view must not be used
    // after this point.
    view = harness.show(frame);
    ASSERT_NE(view, nullptr);
    QQuickItem *field = findItem(view, QStringLiteral("projectTitleField"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(findItem(view, QStringLiteral("projectBriefField"))->isVisible());
    field->forceActiveFocus();
    // The field opens with the new project's title, which is emptied so that the typed letters are
    // the whole title.
    field->setProperty("text", QString());
    // Looping over a std::string leaves out the terminating zero that a loop over the literal
    // would send as a key.
    for (const char key : std::string("Garden"))
        QTest::keyClick(field->window(), key);
    QTest::keyClick(field->window(), Qt::Key_Return);
    EXPECT_EQ(state().chat()->chatProjects().first().title, QStringLiteral("Garden"));
    // An empty id means that no project is being edited, so Return also closed the editor.
    EXPECT_TRUE(state().chat()->editingChatProjectID().isEmpty());

    // With a project the discussion's menu can move it there too.
    sessionMenu = menuOfTheDiscussion();
    ASSERT_NE(sessionMenu, nullptr);
    EXPECT_EQ(sessionMenu->property("count").toInt(), 2);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}
