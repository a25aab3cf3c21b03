// The card editor in the running window over a fake `openclaw`: the board's New Task and a tile's
// edit button open it, Escape only hides it, and "Add Task" hands the new card to the board, whose
// automation schedules its job and links the card.
#include "automation/KanbanFixture.h"
#include "shell/harness/ViewHarness.h"

#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace {

// Drives the board through its real QML items: it loads the main window without its startup, finds
// buttons by object name, clicks them, and compares what the items show with what the view models
// hold. The fake replies are registered before the window is created, and a click renders a frame
// so that the next lookup sees the updated items. The single test edits, dismisses, creates and
// schedules in the same window, so the order of its stages matters.
class KanbanTaskEditorWindowTest : public KanbanFixture
{
protected:
    void SetUp() override
    {
        openclaw().reply({.arguments = words("cron list")}, {.output = R"({"jobs":[]})"});
        openclaw().reply({.arguments = words("cron add")}, {.output = "{\"id\":\"job-new\",\"name\":\"Morning review\"}\n"});
        // With no arguments to match, this answers the remaining commands. It comes after the two
        // specific replies so that it does not hide them.
        openclaw().reply({.output = "{}"});
        QQmlComponent component(&harness.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/Main.qml")));
        // The flag has to be an initial property, because a value set after creation would come
        // too late to hold back the startup. A failed creation gives null, and the assertion then
        // prints the component's errors.
        window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties({{QStringLiteral("runsStartup"), false}})));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        state = &harness.state();
    }

    QQuickItem *item(const QString &name) const { return viewtest::findShownItem(window->contentItem(), name); }
    void click(QQuickItem *button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        // Emits the signal directly, without a mouse event, so a disabled button would react too.
        // That is why the test checks the save button's enabled state separately.
        ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
        window->grabWindow();
    }
    // Every text shown below the item, in order.
    static QStringList texts(QQuickItem *root)
    {
        QStringList found;
        for (QQuickItem *child : root->childItems()) {
            // Skipping before the recursion drops the hidden item's whole subtree, even children
            // that are not hidden themselves.
            if (!child->isVisible())
                continue;
            if (child->inherits("QQuickText"))
                found << child->property("text").toString();
            found << texts(child);
        }
        return found;
    }
    // Looks through the object tree, since a popup is not itself a visual item. The result is
    // dereferenced unchecked, so the test asserts that the editor exists before the first use.
    bool editorShown() const { return window->findChild<QObject *>(QStringLiteral("kanbanTaskEditor"))->property("visible").toBool(); }

    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    // Declared after the harness so that it is destroyed first, while the engine that created it
    // is still alive.
    std::unique_ptr<QQuickWindow> window;
    InstallerViewModel *state = nullptr;
};

TEST_F(KanbanTaskEditorWindowTest, NewTaskAndATilesEditOpenTheSheetAndAddTaskSchedulesTheCard)
{
    click(item(QStringLiteral("skipToDashboard")));
    KanbanCard existing = card("existing", "Tidy the inbox");
    existing.cronEnabled = false;
    state->board()->setKanbanColumns(board({{"ready", existing}}));
    state->core()->setScreen(InstallerViewModel::Screen::Kanban);
    window->grabWindow();
    ASSERT_NE(window->findChild<QObject *>(QStringLiteral("kanbanTaskEditor")), nullptr);
    EXPECT_FALSE(editorShown());

    click(item(QStringLiteral("editButton")));
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(item(QStringLiteral("editorTitle"))->property("text").toString(), QStringLiteral("Edit Kanban Task"));
    // Leaves an unsaved title behind, to show that dismissing neither changes the card nor carries
    // the text into the next new task.
    state->board()->setKanbanEditorTitle(QStringLiteral("Changed, then dismissed"));
    // What Escape does to the popup: it closes it, and the sheet learns of it only then.
    ASSERT_TRUE(QMetaObject::invokeMethod(window->findChild<QObject *>(QStringLiteral("kanbanTaskEditor")), "close"));
    window->grabWindow();
    EXPECT_FALSE(state->board()->showKanbanTaskEditor());
    EXPECT_FALSE(editorShown());
    EXPECT_EQ(state->board()->kanbanEditingCardID(), QStringLiteral("existing")) << "Escape only hides the sheet";
    EXPECT_EQ(found(*state->board(), "existing").title, QStringLiteral("Tidy the inbox"));

    click(item(QStringLiteral("newTaskButton")));
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(item(QStringLiteral("editorTitle"))->property("text").toString(), QStringLiteral("New Kanban Task"));
    EXPECT_EQ(state->board()->kanbanEditorTitle(), QString()) << "the next opening refills every field";
    EXPECT_FALSE(item(QStringLiteral("saveTaskButton"))->isEnabled());
    state->board()->setKanbanEditorTitle(QStringLiteral("Morning review"));
    state->board()->setKanbanEditorScheduleValue(QStringLiteral("1h"));
    state->board()->setKanbanEditorDeliveryMode(QStringLiteral("none"));
    window->grabWindow();
    click(item(QStringLiteral("saveTaskButton")));
    EXPECT_FALSE(state->board()->showKanbanTaskEditor());
    EXPECT_FALSE(editorShown());
    const KanbanCard added = state->board()->kanbanColumns().first().cards.first();
    EXPECT_EQ(added.title, QStringLiteral("Morning review"));
    // Read before waiting for the board, while the job is still being added; the tile therefore
    // says "planned" and turns to "linked" only after the wait.
    EXPECT_EQ(state->board()->kanbanStatus(), QStringLiteral("Scheduling automation..."));
    QQuickItem *tile = item(QStringLiteral("kanbanCard_") + added.id);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(texts(tile).contains(QStringLiteral("1h \u00B7 planned"))) << texts(tile).join(QLatin1Char('|')).toStdString();

    ASSERT_TRUE(boardIdle(*state->board(), *state->cron()));
    window->grabWindow();
    EXPECT_EQ(state->board()->kanbanStatus(), QStringLiteral("Automation scheduled. It will run at the configured time."));
    EXPECT_EQ(found(*state->board(), added.id.toUtf8().constData()).cronJobID, QStringLiteral("job-new"));
    tile = item(QStringLiteral("kanbanCard_") + added.id);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(texts(tile).contains(QStringLiteral("1h \u00B7 linked"))) << texts(tile).join(QLatin1Char('|')).toStdString();
    // A second call with these arguments would mean that one card had been scheduled twice.
    EXPECT_EQ(callsWith(argv({"--every", "1h"})), 1);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
