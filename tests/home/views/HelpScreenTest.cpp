// The Help screen in the window's engine: "Run check" asks for a snapshot and runs the check, the
// health commands call their actions each time they are clicked, the log box shows its placeholder
// only while the log is empty, and the guide's grid follows the width.
#include "home/HelpRules.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThreadPool>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using viewtest::findItem;

// Runs the Help screen in a real view harness while stubs stand in for the work its health
// commands would do, so no test here needs a gateway. A test shows a tab with show(), presses
// items by name with click(), then reads the result from the controller or from the items'
// properties. Work started by a click may end later on a pool thread, so tests wait for its text
// in the log instead of expecting it at once.
class HelpScreenTest : public ::testing::Test
{
protected:
    HelpScreenTest()
    {
        // Filled by position: each lambda must stay in the order in which the struct declares its
        // members.
        controller().healthCommandCalls = {
            [] { return ShellResult{1, QStringLiteral("not running")}; },
            [] { return StepResult::fail(QStringLiteral("not running")); },
            [] { return SystemUsageSnapshot{}; },
            [this](int) {
                // Counted so that a test can tell a capture happened even when it has already
                // ended.
                ++captures;
                return RuntimeSnapshot::checking();
            },
            [] { return StepResult::ok(QStringLiteral("Gateway RPC is healthy.")); },
            [](const QString &) {},
        };
    }
    // This body runs before the members are destroyed, so a pool job that still calls the stub
    // capturing this finds captures and the harness alive.
    ~HelpScreenTest() override { QThreadPool::globalInstance()->waitForDone(); }

    InstallerViewModel &state() { return harness.state(); }
    HomeController &controller() { return *harness.state().home(); }

    // Returns null when the QML fails to load, after recording the harness's errors. ASSERT_NE
    // cannot be used in a function that returns a value, so each caller checks the pointer itself.
    QQuickItem *show(const char *tab, int width = 1100)
    {
        QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Home\nHelpScreen { width: ")
                                        + QByteArray::number(width) + "; height: 1000; refreshOnShow: false; helpTab: \""
                                        + tab + "\" }");
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    // A failed ASSERT_TRUE leaves only this helper; the test that called it goes on.
    void click(QQuickItem *view, const QString &name) { ASSERT_TRUE(harness.press(view, name)) << name.toStdString(); }

    // Atomic because the stub may add to it on a worker while the test reads it.
    std::atomic<int> captures = 0;
    // Members are built in this order and destroyed in reverse, so the temporary home and the
    // message log exist before the harness and outlast it.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(HelpScreenTest, RunCheckRefreshesTheSnapshotAndWritesTheLog)
{
    QQuickItem *view = show("Health commands");
    ASSERT_NE(view, nullptr);
    QQuickItem *logBox = findItem(view, QStringLiteral("diagnosticsLog"));
    EXPECT_EQ(logBox->property("text").toString(), QStringLiteral("No diagnostic run yet."));

    click(view, QStringLiteral("runCheckButton"));
    // Accepts both outcomes of a race: the capture is still under way, or it has already been
    // counted.
    EXPECT_TRUE(state().core()->runtimeSnapshotIsRefreshing() || captures > 0);
    EXPECT_EQ(controller().core()->healthLogs(), QStringLiteral("Running health check...\n"));
    ASSERT_TRUE(MainThreadWait::until([this] { return controller().core()->healthLogs().contains(QStringLiteral("Runtime: ")); }));
    harness.render();
    EXPECT_EQ(logBox->property("text").toString(), controller().core()->healthLogs());
    // Index 2 is "Health commands", the tab show() opened; the count starts at 0, with "FAQ" at 1.
    EXPECT_EQ(findItem(view, QStringLiteral("helpTabPicker"))->property("currentIndex").toInt(), 2) << "no tab switch";

    // A lone newline is not empty, so a placeholder chosen by trimmed text would wrongly return
    // here.
    controller().core()->setHealthLogs(QStringLiteral("\n"));
    harness.render();
    EXPECT_EQ(logBox->property("text").toString(), QStringLiteral("\n")) << "a blank log is still a log";
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(HelpScreenTest, TheHealthCommandsCallTheirActionsEveryTime)
{
    QQuickItem *view = show("Health commands");
    ASSERT_NE(view, nullptr);
    click(view, QStringLiteral("quickRepairButton"));
    EXPECT_TRUE(state().core()->isRunning());
    ASSERT_TRUE(MainThreadWait::until([this] { return controller().core()->healthLogs().contains(QStringLiteral("Repair: [OK]")); }));

    click(view, QStringLiteral("storageRecoveryButton"));
    EXPECT_TRUE(state().recovery()->showStorageRecovery());
    // Put back by hand, so the next command starts without this dialog up.
    state().recovery()->setShowStorageRecovery(false);

    // The repair made a recovery point first; the restore asks about it and changes nothing yet.
    click(view, QStringLiteral("restoreLatestButton"));
    EXPECT_TRUE(state().recovery()->recoveryRestoreConfirmation().isPresented());
    state().recovery()->answerRecoveryRestore(false);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The tab picker's label, "Help section", stands before its segments, and a click on a segment
// still chooses that tab.
TEST_F(HelpScreenTest, TheTabPickerShowsItsLabel)
{
    QQuickItem *view = show("Step by step");
    ASSERT_NE(view, nullptr);
    QQuickItem *label = findItem(view, QStringLiteral("helpTabPickerLabel"));
    QQuickItem *picker = findItem(view, QStringLiteral("helpTabPicker"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Help section"));
    // Both boxes are taken to scene coordinates, since items with different parents cannot be
    // compared by their own x and y.
    const QRectF labelBox = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
    const QRectF pickerBox = picker->mapRectToScene(QRectF(0, 0, picker->width(), picker->height()));
    // An empty label of zero width could pass the position checks below.
    EXPECT_GT(labelBox.width(), 0);
    EXPECT_LE(labelBox.right(), pickerBox.left());
    EXPECT_NEAR(labelBox.center().y(), pickerBox.center().y(), 1);

    // The string form of SIGNAL reaches a signal by name, without a C++ member to point to. The
    // spy must exist before the click to catch it.
    QSignalSpy chosen(view, SIGNAL(tabChosen(QString)));
    QQuickItem *faq = findItem(picker, QStringLiteral("segment1"));
    ASSERT_NE(faq, nullptr);
    // A real mouse event at the segment's centre, so an item lying over the picker would take the
    // click and fail the test.
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, faq->mapToScene(QPointF(faq->width() / 2, faq->height() / 2)).toPoint());
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().toString(), QStringLiteral("FAQ"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(HelpScreenTest, TheGuideFitsItsColumnsToTheWidth)
{
    for (const auto &[width, columns] : {std::pair{900, 3}, std::pair{1200, 4}}) {
        QQuickItem *view = show("Step by step", width);
        ASSERT_NE(view, nullptr);
        QQuickItem *grid = findItem(view, QStringLiteral("guideGrid"));
        EXPECT_EQ(grid->property("columns").toInt(), columns) << width << " wide, grid " << grid->width();
        // The loop's widths are the screen's, while the rule takes the grid's own width. The line
        // above pins the count, such as 3 at 900; this one ties it to the shared rule.
        EXPECT_EQ(grid->property("columns").toInt(), HelpRules::guideColumns(grid->width()));
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
