// The task board's small views: they load in both appearances without a QML warning, the icon
// action runs nothing while disabled, and the form field reports each keystroke and nothing else.
#include "shell/harness/ViewHarness.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

QByteArray boardDocument(const char *body)
{
    return QByteArrayLiteral("import QtQuick\nimport QtQuick.Layouts\nimport Quillmere.Shell\nimport Quillmere.Board\n") + body;
}

// The inner parentheses make QML read the braces as an object; after a property name, bare braces
// would be read as a block of statements.
const char *const boardTimelineCard =
    R"(({id: "kanban-card-1", title: "Digest", cronEnabled: true, cronJobID: "", createdAt: 0, updatedAt: 3600}))";

class BoardViews : public testing::TestWithParam<const char *>
{
protected:
    // The appearance is set before any test shows a view, so each view is created in it.
    void SetUp() override { harness.setAppearance(QString::fromUtf8(GetParam())); }

    QQuickItem *show(const QByteArray &body)
    {
        QQuickItem *view = harness.show(body);
        // A function that returns a value cannot use ASSERT_NE, so a failed load is recorded here
        // and null is returned; callers must stop on null themselves.
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    void click(QQuickItem *item)
    {
        // The mouse event takes window coordinates, so the item's centre is mapped to the scene
        // first. The click then goes through the window's normal delivery instead of calling a
        // handler directly.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
    }

    // Declared before the harness, so it exists before the harness is built and is destroyed after
    // it.
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_P(BoardViews, TheTimelineShowsOneRowPerItemWithoutWarnings)
{
    QQuickItem *view = show(boardDocument(
        (QByteArrayLiteral("KanbanTimeline { width: 220; columnID: \"review\"; running: true; scheduleLabel: \"1d\"; card: ")
         + boardTimelineCard + " }")
            .constData()));
    ASSERT_NE(view, nullptr);
    const QVariantList items = view->property("items").toList();
    // Stops here on a wrong size, because the indexed reads below need the items to exist.
    ASSERT_EQ(items.size(), 4); // Created, Cron, Run, Updated
    // The card has automation on but an empty job ID, hence planned and not linked.
    EXPECT_EQ(items.at(1).toMap().value(QStringLiteral("value")).toString(), QStringLiteral("1d \u00B7 planned"));
    EXPECT_EQ(items.at(2).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Run"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_P(BoardViews, ADisabledIconActionRunsNothing)
{
    QQuickItem *view = show(boardDocument(R"(Row {
        property int runs: 0
        property int disabledRuns: 0
        KanbanIconAction { objectName: "enabled"; symbol: "play.fill"; help: "Run now"; onTriggered: parent.runs++ }
        KanbanIconAction { objectName: "disabled"; symbol: "trash"; help: "Delete"; disabled: true
                           onTriggered: parent.disabledRuns++ }
    })"));
    ASSERT_NE(view, nullptr);
    QQuickItem *enabled = viewtest::findItem(view, QStringLiteral("enabled"));
    QQuickItem *disabled = viewtest::findItem(view, QStringLiteral("disabled"));
    ASSERT_TRUE(enabled && disabled);
    EXPECT_EQ(disabled->width(), 32);
    EXPECT_EQ(disabled->height(), 32);

    // The enabled action is clicked the same way afterwards: its count of 1 shows that such clicks
    // arrive, so the 0 for the disabled one is not due to a missed click.
    click(disabled);
    click(enabled);

    EXPECT_EQ(view->property("disabledRuns").toInt(), 0);
    EXPECT_EQ(view->property("runs").toInt(), 1);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_P(BoardViews, AFormFieldShowsItsPromptAndReportsEachKeystrokeOnly)
{
    // The field gets its text from bound and hands edits back through onEdited, which stores them
    // in bound again. Every report is also appended to writes, so an unwanted echo would show up
    // as an extra entry.
    QQuickItem *view = show(boardDocument(R"(Item {
        width: 300; height: 80
        property string bound
        property var writes: []
        KanbanFormField {
            objectName: "field"; width: 300; title: "Task"; prompt: "What should happen?"; text: parent.bound
            onEdited: (text) => { parent.writes = parent.writes.concat([text]); parent.bound = text }
        }
    })"));
    ASSERT_NE(view, nullptr);
    QQuickItem *input = viewtest::findItem(view, QStringLiteral("kanbanFormFieldInput"));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->property("text").toString(), QString());
    EXPECT_EQ(input->property("placeholderText").toString(), QStringLiteral("What should happen?"));

    // A change from outside must reach the input without being reported as an edit.
    view->setProperty("bound", QStringLiteral("Set from outside"));
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("Set from outside"));
    EXPECT_TRUE(view->property("writes").toStringList().isEmpty());

    // Clearing the text makes typing start from nothing. The focus is needed because the keys are
    // sent to the window, which passes them to the focused item.
    view->setProperty("bound", QString());
    input->forceActiveFocus();
    for (const char key : {'g', 'o'})
        QTest::keyClick(input->window(), key);

    // Each report carries the whole text so far, not the single key, and writing it back to bound
    // causes no third report.
    EXPECT_EQ(view->property("writes").toStringList(), (QStringList{QStringLiteral("g"), QStringLiteral("go")}));
    EXPECT_EQ(view->property("bound").toString(), QStringLiteral("go"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The appearance also serves as the test name's suffix, so a failure tells which one it happened
// in; such suffixes may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Appearances, BoardViews, ::testing::Values("dark", "light"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
