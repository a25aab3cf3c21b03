// The Updates screen: each state loads in both appearances without a warning, and the header, the
// rows, the panels and the buttons follow the updates controller's fields.
#include "shell/InstallerViewModel.h"
#include "shell/harness/UpdatesGalleryStates.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <atomic>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using viewtest::findItem;

// Drives the real screen through the state object: a test puts the controllers into a named state,
// shows or renders the view, then reads its items by object name.
class UpdatesScreenTest : public ::testing::Test
{
protected:
    InstallerViewModel &state() { return harness.state(); }
    UpdatesController &updates() { return *harness.state().updates(); }

    // Builds a new view on the same state object, so fields set earlier carry over; items found in
    // an earlier view must be looked up again. The check is non-fatal because a function that
    // returns a value cannot use ASSERT, so callers test for null themselves.
    QQuickItem *show()
    {
        QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Updates\n"
                                                   "UpdatesView { width: 1100; height: 1400 }"));
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    static QString text(QQuickItem *view, const QString &name) { return viewtest::itemText(view, name); }
    static bool enabled(QQuickItem *view, const QString &name) { return viewtest::itemEnabled(view, name); }
    // The texts of every item of that name, in the order of the view.
    static QStringList texts(QQuickItem *root, const QString &name)
    {
        QStringList found;
        // Visits an item before its children, depth first. Hidden items are included, since
        // visibility is not looked at. The std::function is captured by reference so that the
        // lambda can call itself.
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == name)
                found << item->property("text").toString();
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(root);
        return found;
    }

    // The order matters: the home is in place before the harness builds its state, and the log
    // starts before the harness and ends after it, so it also covers messages from building and
    // tearing down views.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    viewtest::UpdatesGalleryStates states;
};

TEST_F(UpdatesScreenTest, EveryStateLoadsInBothAppearances)
{
    const auto changes = std::vector<std::function<void()>>{
        [this] { states.showChecking(&state()); },
        [this] { states.showAllCurrent(&state()); },
        [this] { states.showUpdating(&state(), 200); },
        [this] { states.showManifestUnavailable(&state()); },
        [this] { states.showFailedRelaunch(&state()); },
    };
    // The states follow one another on one state object without a reset, so each must also load
    // over what the previous one left behind.
    for (const auto &change : changes) {
        change();
        ASSERT_TRUE(harness.showsInEachAppearance([&] { return show(); }));
    }
    // Read after all states, so a single QML warning in any state or appearance fails the test.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(UpdatesScreenTest, TheScreenFollowsTheVersionState)
{
    states.showChecking(&state());
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view, u"statusPill"_s), QStringLiteral("Checking..."));
    EXPECT_EQ(text(view, u"updateAllButton"_s), QStringLiteral("CHECKING..."));
    // This system has no Homebrew row, and what is missing reads plainly, not as an error.
    EXPECT_EQ(texts(view, QStringLiteral("versionStatus")),
              QStringList({u"Checking..."_s, u"Not installed"_s, u"Not installed"_s, u"Checking..."_s}));
    // mid(1, 2) takes the second and third rows, the two whose status reads "Not installed" above.
    EXPECT_EQ(texts(view, QStringLiteral("versionInstalled")).mid(1, 2), QStringList({u"Checking..."_s, u"Checking..."_s}));
    EXPECT_FALSE(enabled(view, u"updateAllButton"_s));
    EXPECT_FALSE(enabled(view, u"checkButton"_s));
    EXPECT_TRUE(enabled(view, u"backButton"_s));
    // No disk-image checksum to wait on here.
    EXPECT_EQ(text(view, u"riskBadge"_s), QStringLiteral("Manual review"));

    // The view is kept and only rendered again from here on, so these checks show that its
    // bindings follow changes and not just that a fresh view reads the right values.
    states.showAllCurrent(&state());
    harness.render();
    // One status: the pill, the summary and the button agree.
    EXPECT_EQ(text(view, u"statusPill"_s), QStringLiteral("No changes"));
    EXPECT_EQ(text(view, u"summaryBadge"_s), QStringLiteral("No changes"));
    EXPECT_EQ(text(view, u"updateAllButton"_s), QStringLiteral("NO UPDATES"));
    EXPECT_FALSE(enabled(view, u"updateAllButton"_s));
    EXPECT_TRUE(enabled(view, u"checkButton"_s));
    EXPECT_EQ(texts(view, QStringLiteral("cardStatus")), QStringList({u"Up to date"_s, u"Up to date"_s, u"2/2 installed"_s}));

    states.showUpdating(&state(), 20);
    harness.render();
    EXPECT_EQ(text(view, u"statusPill"_s), QStringLiteral("Updating..."));
    EXPECT_EQ(text(view, u"updateAllButton"_s), QStringLiteral("UPDATING..."));
    EXPECT_FALSE(enabled(view, u"updateAllButton"_s));
    EXPECT_FALSE(enabled(view, u"checkButton"_s));
    EXPECT_EQ(text(view, u"summaryBadge"_s), QStringLiteral("Updating..."));

    // Only the run flag is cleared. The button goes back to offering the update because the
    // version state under it still holds one.
    state().core()->setIsRunning(false);
    harness.render();
    EXPECT_EQ(text(view, u"updateAllButton"_s), QStringLiteral("UPDATE AVAILABLE"));
    EXPECT_TRUE(enabled(view, u"updateAllButton"_s));
    // A chat turn or a backend switch, which the state object knows, blocks the update actions; the
    // screen follows the updates controller, so each change must reach it there.
    const QList<std::function<void(bool)>> blocks = {
        [&](bool on) { state().chat()->setChatIsSending(on); },
        [&](bool on) { state().models()->setModeSwitchInProgress(on); },
    };
    // Each block is lifted before the next is set, so the button starts out enabled and its change
    // can only come from the flag under test.
    for (const auto &block : blocks) {
        block(true);
        harness.render();
        EXPECT_FALSE(enabled(view, u"updateAllButton"_s));
        block(false);
        harness.render();
        EXPECT_TRUE(enabled(view, u"updateAllButton"_s));
    }

    states.showManifestUnavailable(&state());
    harness.render();
    // The installer is the last row. Its unknown state must keep the summary and the pill from
    // claiming "No changes", even when nothing else needs an update.
    EXPECT_EQ(texts(view, QStringLiteral("versionStatus")).constLast(), QStringLiteral("Manifest unavailable"));
    EXPECT_EQ(text(view, u"summaryBadge"_s), QStringLiteral("Status unverified"));
    EXPECT_EQ(text(view, u"statusPill"_s), QStringLiteral("Status unverified"));

    // BACK always works, also while an update runs.
    state().core()->setIsRunning(true);
    harness.render();
    // Pressed while the run flag is set; the screen change is read from the core, not from the
    // view.
    ASSERT_TRUE(harness.press(view, QStringLiteral("backButton")));
    EXPECT_EQ(state().core()->screen(), InstallerViewModel::Screen::Home);
    state().core()->setIsRunning(false);
}

TEST_F(UpdatesScreenTest, TheLiveLogShowsTheHintThenFollowsEveryChangeButNotTheFirstShow)
{
    states.showAllCurrent(&state());
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    QQuickItem *hint = findItem(view, u"activityPlaceholder"_s);
    QQuickItem *list = findItem(view, u"activityLines"_s);
    ASSERT_TRUE(hint && list);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->property("text").toString(), u"No update run yet. Click CHECK or UPDATE AVAILABLE."_s);
    // The bounds apply to the list's height plus 2, so the list itself must be at least 108 high
    // here and, with the long log below, at most 158.
    EXPECT_GE(list->height() + 2, 110);

    state().core()->append(u"Updating dependencies"_s);
    harness.render();
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(list->property("atYEnd").toBool());

    // A long log shown afresh starts at its top and keeps the box within its bounds.
    states.showUpdating(&state(), 400);
    view = show();
    ASSERT_NE(view, nullptr);
    list = findItem(view, u"activityLines"_s);
    ASSERT_NE(list, nullptr);
    EXPECT_LE(list->height() + 2, 160);
    EXPECT_GE(list->height() + 2, 110);
    // Both checks are needed: a log that fits its box stands at the beginning and at the end at
    // once, so a false atYEnd proves that there is something to scroll.
    EXPECT_TRUE(list->property("atYBeginning").toBool());
    EXPECT_FALSE(list->property("atYEnd").toBool());
    // Every change takes it back to the end, also after the user scrolled up.
    state().core()->append(u"OpenClaw update still running (6015 s)"_s);
    harness.render();
    EXPECT_TRUE(list->property("atYEnd").toBool());
    // Stands in for a user who scrolled to the top; the next line appended must still bring the
    // end back into view.
    list->setProperty("contentY", 0);
    state().core()->append(u"[OK] OpenClaw"_s);
    harness.render();
    EXPECT_TRUE(list->property("atYEnd").toBool());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A double click on UPDATE AVAILABLE starts one update: the screen is busy from the first click,
// while the recovery point is still being written, so the second click and the OpenClaw card's
// Update find their buttons unavailable.
TEST_F(UpdatesScreenTest, ADoubleClickStartsOneUpdate)
{
    ScopedEnvironment environment;
    // Points at port 1 of this machine, so that a manifest check caused by the update does not
    // leave it.
    environment.set(QStringLiteral("QUILLMERE_INSTALLER_UPDATE_URL"),
                    QStringLiteral("http://127.0.0.1:1/quillmere-installer-latest.json"));
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
    // Atomic because the update step runs on a worker thread while the test reads the counter and
    // sets the release flag on the main thread.
    std::atomic<int> runtimeUpdates = 0;
    std::atomic<bool> release = false;
    auto actions = std::make_shared<UpdatesController::UpdateStepActions>();
    // Holds the update open until the test releases it, so the second click surely falls within a
    // running update. On the main thread this loop would block the very code that releases it.
    actions->updateOpenClaw = [&](const InstallerEngine::Progress &) {
        ++runtimeUpdates;
        while (!release)
            QThread::msleep(5);
        return StepResult::ok(QStringLiteral("verified"));
    };
    updates().updateStepActions = actions;
    state().core()->goalProcessReset = [] {};
    // Replaces the probe of the machine's own tools, so a version check made along the way finds
    // the same versions on every machine.
    state().install()->installedVersionsProbe = [] {
        InstallController::InstalledVersions versions;
        versions.openclaw = {QStringLiteral("2026.10.1"), QStringLiteral("2026.10.1"), false};
        versions.node = QStringLiteral("v26.10.0");
        return versions;
    };
    // The order counts: this state marks everything current, and the two lines after it then make
    // one component need an update, which enables the button.
    states.showAllCurrent(&state());
    updates().setOpenclawLatestVersion(QStringLiteral("2026.10.1"));
    updates().setOpenclawUpdateStatus(QStringLiteral("Needs update"));
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    QQuickItem *button = findItem(view, u"updateAllButton"_s);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());

    // The click needs window coordinates, so the button's middle is mapped from its own space. The
    // point is kept for both clicks, since a double click lands on the same spot.
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(button->window(), Qt::LeftButton, {}, centre);
    // Read before any rendering or event handling, so the flag must be set within the click itself
    // and not by queued work.
    EXPECT_TRUE(state().core()->isRunning()) << "busy from the first click";
    // Lets the run flag reach the button's enabled binding before the second click.
    harness.render();
    EXPECT_FALSE(button->isEnabled());
    QTest::mouseClick(button->window(), Qt::LeftButton, {}, centre);
    // Walks the whole view and checks each card's button, because any of them could start a second
    // update beside the running one.
    const std::function<void(QQuickItem *)> cardsUnavailable = [&](QQuickItem *item) {
        if (item->objectName() == u"cardButton"_s) {
            EXPECT_FALSE(item->isEnabled()) << item->property("text").toString().toStdString();
        }
        for (QQuickItem *child : item->childItems())
            cardsUnavailable(child);
    };
    cardsUnavailable(view);

    // Waits until the step has really begun, then lets it go; without the release the step never
    // returns and the run flag below stays set.
    ASSERT_TRUE(MainThreadWait::until([&] { return runtimeUpdates > 0; }));
    release = true;
    ASSERT_TRUE(MainThreadWait::until([this] { return !state().core()->isRunning(); }));
    // First the worker threads finish, then their queued results are delivered on the main thread,
    // so a second update that had slipped through would be in the counts below.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(runtimeUpdates, 1);
    // The step counter alone would miss a second run that ended before its update step; the
    // opening log line and the number of recovery points would show it.
    EXPECT_EQ(state().core()->logs().count(QStringLiteral("Updating only components marked as needing an update.")), 1);
    EXPECT_EQ(state().recovery()->recoveryPoints().size(), 1);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
