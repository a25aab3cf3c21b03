// The Goals screen's views: the criteria fields can be typed in key by key, the sections follow the
// stage, "Open discussion" shows the chat, and the output badge follows a run that writes the
// deliverable. (Every gallery situation loads without a warning in
// both appearances through the gallery pages' check.)
#include "goals/GoalCenterModel.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/GoalGalleryStates.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using viewtest::findItem;

// Each test calls show() first, because goal stays null until then. It then finds items by name
// under the returned view, presses or types through the harness, and reads the outcome from the
// items, from goal or from harness.state().
class GoalCenterViewsTest : public ::testing::Test
{
protected:
    // The screen in one of the gallery's situations.
    QQuickItem *show(const QString &situation)
    {
        // loadsWhenShown is off and the model starts blank, so what the test sees comes from the
        // gallery situation applied below.
        QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.Goals\n"
                                                   "GoalCenterView { width: 1100; height: 1400; loadsWhenShown: false\n"
                                                   "  goal: GoalCenterModel {} }"));
        // An ASSERT macro cannot be used in a function that returns a value. The failure is
        // recorded here, null is returned by hand, and callers stop with their own ASSERT_NE.
        EXPECT_NE(view, nullptr) << harness.errors().join(u'\n').toStdString();
        if (!view)
            return nullptr;
        // The model is created by the QML text and belongs to the view, so the fixture only
        // borrows it. Another show() replaces the pointer.
        goal = qobject_cast<GoalCenterModel *>(view->property("goal").value<QObject *>());
        EXPECT_TRUE(viewtest::GoalGalleryStates().show(&harness.state(), goal, situation));
        harness.render();
        return view;
    }
    static bool shown(QQuickItem *view, const QString &name)
    {
        // A name that finds nothing counts as not shown, so a section that was not created passes
        // as hidden. Renaming a section therefore means updating the hidden lists too. isVisible()
        // is also false when a parent is hidden.
        const QQuickItem *item = findItem(view, name);
        return item && item->isVisible();
    }
    // Types the text key by key into the focused item.
    void type(QQuickItem *item, const QString &keys)
    {
        // The keys go to the window, which hands them to whichever item has the active focus, so
        // the caller must focus the item first. Only Latin-1 characters survive the conversion.
        for (const QChar key : keys) {
            if (key == u'\n')
                QTest::keyClick(item->window(), Qt::Key_Return);
            else
                QTest::keyClick(item->window(), key.toLatin1());
        }
    }

    // Members are built from top to bottom and destroyed in reverse, so the temporary home and the
    // message log exist before the harness and outlive it.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    GoalCenterModel *goal = nullptr;
};

} // namespace

TEST_F(GoalCenterViewsTest, TheSectionsFollowTheStage)
{
    struct Case
    {
        const char *situation;
        QStringList visible;
        QStringList hidden;
    };
    // "active" and "planRequired" both show the active goal; they differ in whether the execution
    // plan or the request for a plan stands below it.
    const QList<Case> cases{
        {"newGoalEmpty", {u"newGoalSection"_s, u"newGoalButton"_s}, {u"openExistingGoalButton"_s, u"goalProjectBlock"_s,
                                                                     u"latestProgressSection"_s, u"planReviewSection"_s}},
        {"review2", {u"planReviewSection"_s, u"goalProjectBlock"_s}, {u"newGoalSection"_s, u"activeGoalSection"_s}},
        {"active", {u"activeGoalSection"_s, u"executionPlanSection"_s, u"latestProgressSection"_s},
         {u"planRequiredSection"_s, u"planReviewSection"_s}},
        {"planRequired", {u"activeGoalSection"_s, u"planRequiredSection"_s}, {u"executionPlanSection"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        QQuickItem *view = show(QString::fromLatin1(c.situation));
        ASSERT_NE(view, nullptr);
        for (const QString &name : c.visible)
            EXPECT_TRUE(shown(view, name)) << name.toStdString();
        for (const QString &name : c.hidden)
            EXPECT_FALSE(shown(view, name)) << name.toStdString();
    }
    // The log gathers messages over all the situations, so a warning from any of them fails here.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u'\n').toStdString();
}

TEST_F(GoalCenterViewsTest, ACriteriaFieldKeepsWhatIsTypedAndShowsTheStoredFormOnceLeft)
{
    QQuickItem *view = show(u"review2"_s);
    ASSERT_NE(view, nullptr);
    QQuickItem *field = findItem(view, u"stepCriteriaField"_s);
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    // Selecting everything makes the first key replace the sample criteria instead of adding to
    // them.
    QMetaObject::invokeMethod(field, "selectAll");
    // The trailing separator tells the two forms apart: the model already holds "a b" while the
    // field still reads "a b|". If the field were rewritten at each key, the separator would
    // vanish before a second phrase could be typed.
    type(field, u"a b|"_s);
    EXPECT_EQ(field->property("text").toString(), u"a b|"_s);
    EXPECT_EQ(goal->plan()->steps.at(0).completionCriteria, QStringList{u"a b"_s});

    QQuickItem *area = findItem(view, u"criteriaArea"_s);
    ASSERT_NE(area, nullptr);
    area->forceActiveFocus(); // the step field loses the focus
    EXPECT_EQ(field->property("text").toString(), u"a b"_s);

    QMetaObject::invokeMethod(area, "selectAll");
    type(area, u"x y\n\n"_s);
    EXPECT_EQ(area->property("text").toString(), u"x y\n\n"_s); // Return adds a line
    EXPECT_EQ(goal->plan()->output.completionCriteria, QStringList{u"x y"_s});
    field->forceActiveFocus();
    EXPECT_EQ(area->property("text").toString(), u"x y"_s);
}

TEST_F(GoalCenterViewsTest, OpenDiscussionShowsTheChatAndClearAsksFirst)
{
    QQuickItem *view = show(u"active"_s);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(findItem(view, u"latestResultText"_s)->property("text").toString().left(11), u"Step 2 is d"_s);
    ASSERT_TRUE(harness.press(view, u"openDiscussionButton"_s));
    EXPECT_EQ(harness.state().core()->screen(), InstallerViewModel::Screen::Chat);

    // The press on "Open discussion" changed the screen recorded in the core, but this view stays
    // loaded in the harness, so its other buttons can still be pressed.
    ASSERT_TRUE(harness.press(view, u"clearButton"_s));
    EXPECT_TRUE(goal->showClearConfirmation());
    EXPECT_TRUE(goal->hasPlan()); // nothing cleared before the confirmation
}

TEST_F(GoalCenterViewsTest, TheOutputBadgeFollowsARunThatWritesTheDeliverable)
{
    QQuickItem *view = show(u"activeRunning"_s);
    ASSERT_NE(view, nullptr);
    QQuickItem *badge = findItem(view, u"outputBadge"_s);
    ASSERT_NE(badge, nullptr);
    // The badge is polled because it need not change within the call that triggers it. Its text
    // counts only while it is visible.
    const auto reads = [&](const QString &text) {
        return MainThreadWait::until([&] { return badge->isVisible() && badge->property("text").toString() == text; });
    };
    EXPECT_TRUE(reads(u"Missing"_s));

    // The turn writes the page where the plan expects it; the location stays the same. The run's
    // next step is all the screen hears of it.
    ASSERT_TRUE(QDir().mkpath(home.path() + u"/Projects/coastal-speed"_s));
    // The path lies under the temporary home and has to match the output location in the
    // "activeRunning" situation, or the badge would stay at "Missing".
    QFile page(home.path() + u"/Projects/coastal-speed/index.html"_s);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    goal->setStatusMessage(u"Checkpoint saved. Continuing with Add the lap timer..."_s);
    EXPECT_TRUE(reads(u"On disk"_s));

    // Going back to "Missing" shows that the badge is worked out again and does not stick once the
    // file has been seen.
    ASSERT_TRUE(page.remove());
    goal->setStatusMessage(u"Working on Step 3 of 3: Add the lap timer"_s);
    EXPECT_TRUE(reads(u"Missing"_s));
}
