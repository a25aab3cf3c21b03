// The guided install's screens in the window's engine: the path cards and the Mode picker bring a
// changed backend into line once, the preflight's first fix, the uninstall centre's rows, selected
// list, typed confirmation and log, the version refresh's generations and the launch actions that
// a second press leaves alone.
#include "install/views/InstallScreensModel.h"
#include "install/views/UninstallConfirmationPrompt.h"
#include "platform/FixedLocations.h"
#include "platform/HostSystem.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/ScopedEnvironment.h"
#include "support/StallWatch.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Mode = InstallerViewModel::InferenceMode;
using viewtest::findItem;

// Each test gets a new home, message log and window. Work the controllers start runs on Qt's
// global thread pool, so tests wait for it, with settle or a bounded wait, before they read
// results. A view pointer is taken from show each time a screen is put up, never kept from an
// earlier one.
class InstallScreensTest : public ::testing::Test
{
protected:
    // This body runs before the members are destroyed, so a worker still running ends while the
    // harness and the temporary home exist. A worker held on a semaphore must have been let go by
    // then, or the wait here would not end.
    ~InstallScreensTest() override { QThreadPool::globalInstance()->waitForDone(); }

    InstallerViewModel &state() { return harness.state(); }
    // The screen model follows the install controller and the neighbours it reads, as the screens set them.
    void follow(InstallScreensModel &screen)
    {
        // The model needs all five objects before it shows anything. A test that sets the
        // neighbours' values before or after this call works either way, as the model reads them
        // from these same objects.
        screen.setState(state().install());
        screen.setModelChoice(state().models());
        screen.setLocalModelChoice(state().localModels());
        screen.setUpdates(state().updates());
        screen.setCore(state().core());
    }

    // Takes only the root object's QML, as the imports are put in front. It returns a value, so it
    // can only record a failure, not stop the test: callers assert on the pointer themselves
    // before using it.
    QQuickItem *show(const char *qml)
    {
        QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.Install\n") + qml);
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    // The uninstall centre once its own inventory has answered, with nothing installed.
    QQuickItem *showEmptyUninstallCentre()
    {
        QQuickItem *view = show("UninstallCenter { width: 1100 }");
        // The flags are cleared only after the inventory has answered. In the other order, a late
        // answer would put what this machine really has over the false values.
        settle();
        // The six setters share one signature, so one pointer-to-member type serves the whole
        // list. An item added to the centre needs its setter here too, or its row would show
        // whatever the inventory found.
        for (auto setter : {&InstallController::setHasLMStudioInstalled, &InstallController::setHasLocalModelsInstalled,
                            &InstallController::setHasOpenClawInstalled, &InstallController::setHasNodeInstalled,
                            &InstallController::setHasHomebrewInstalled, &InstallController::setHasConfigCacheInstalled})
            (state().install()->*setter)(false);
        harness.render();
        return view;
    }
    // First lets the workers end, then delivers what they posted to this thread. Three rounds,
    // because handling one event can post another. Pool work that is started by those events is
    // not waited for, so a test that expects such work needs its own wait.
    void settle()
    {
        QThreadPool::globalInstance()->waitForDone();
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }
    // A missing item gives a text such as "<missing statusText>" in place of a null dereference,
    // so the comparison in the test fails and names the item it could not find.
    static QString text(QQuickItem *view, const QString &name)
    {
        QQuickItem *item = findItem(view, name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    // Members are built in this order and destroyed in reverse: the home and the log are there
    // before the harness makes its state, and stay until after it has gone.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(InstallScreensTest, APathCardSelectsItsModeAtMostTwiceAndThePickerOnce)
{
    // Starts at Local so that choosing OAuth below is a real change of mode. Were it OAuth
    // already, the single call could not show that an unwatched change goes unanswered.
    state().models()->setInferenceMode(Mode::Local);
    InstallScreensModel screen;
    follow(screen);
    QList<Mode> selected;
    // As the state object does: the mode is assigned again, whatever it was.
    screen.selectMode = [this, &selected](Mode mode) {
        // Every call is recorded, even one that assigns the mode it already has, so the list shows
        // how often the model asked and not only how often the mode changed.
        selected.append(mode);
        state().models()->setInferenceMode(mode);
    };

    screen.choosePath(int(Mode::OAuth));
    EXPECT_EQ(selected, QList<Mode>{Mode::OAuth}) << "the screen that does not watch the mode calls once";

    selected.clear();
    screen.setWatchesMode(true);
    // The mode goes from OAuth to Local. The card asks once, and the change it causes is seen by
    // the watching model, which asks again. That second call assigns Local over Local, which
    // changes nothing, so the chain ends at two.
    screen.choosePath(int(Mode::Local));
    EXPECT_EQ(selected, (QList<Mode>{Mode::Local, Mode::Local}));
    // The card of the mode already chosen: the value does not change, so once.
    selected.clear();
    screen.choosePath(int(Mode::Local));
    EXPECT_EQ(selected, QList<Mode>{Mode::Local});
    // The picker sets the mode; its change is brought into line once.
    selected.clear();
    // Here the mode goes from Local to Cloud without a direct request, so the one entry comes from
    // the watched change. If the picker also asked by itself, the list would hold Cloud twice.
    screen.chooseMode(int(Mode::Cloud));
    EXPECT_EQ(selected, QList<Mode>{Mode::Cloud});
    EXPECT_EQ(screen.modeNote(), QStringLiteral("Use Cloud LLM models via provider API key"));
}

// Away from macOS the options screen names this computer, never a Mac.
TEST_F(InstallScreensTest, TheOptionsScreenNamesThisComputerAwayFromMacOS)
{
    // With no chip name the part before the bar is empty, which is why the text expected below has
    // two spaces ahead of "| 16 GB".
    state().localModels()->setChip(QString());
    state().localModels()->setRam(QStringLiteral("16 GB"));
    state().models()->setInferenceMode(Mode::Local);
    QQuickItem *view = show("InstallOptionsScreen { width: 900 }");
    ASSERT_NE(view, nullptr);
    harness.render();
    QStringList shown;
    // A named std::function, because the lambda calls itself. Hidden items add no text, and
    // isVisible is already false for an item under a hidden parent, so walking on into their
    // children adds nothing that the user cannot see.
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->isVisible() && item->property("text").isValid())
            shown << item->property("text").toString();
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(view);
    EXPECT_TRUE(shown.contains(QStringLiteral("This computer:  | 16 GB"))) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Recommended for this computer \u00b7 16 GB")))
        << shown.join(QLatin1Char('\n')).toStdString();
    for (const QString &text : shown)
        EXPECT_FALSE(text.contains(QLatin1String("this Mac")) || text.contains(QLatin1String("Mac detected"))) << text.toStdString();
    // Faults in QML, such as a binding that reads an undefined value, arrive as messages and not
    // as failed checks. The empty log is what shows that the screen was built without them.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(InstallScreensTest, FixFirstIssueChoosesTheRecommendedModelThenShowsHelp)
{
    // Leaves exactly two things to fix: Local mode has no model selected, and the disk space set
    // below is too small. Node is marked up to date so that it adds no third.
    state().models()->setInferenceMode(Mode::Local);
    state().models()->setSelectedProvider(InstallerViewModel::AIProvider::Custom);
    state().localModels()->setSelectedModel({});
    state().localModels()->setRecommendation(QStringLiteral("Qwen3 8B Q4_K_M"));
    state().updates()->setNodeUpToDate(true);
    InstallScreensModel screen;
    follow(screen);
    // One byte under the limit: 19,999,999,999 blocks and the 20,000,000,000 set at the end does
    // not, so the limit itself is enough. The value needs qint64, being too large for a 32-bit
    // int.
    screen.setProperty("freeBytesOverride", qint64(19'999'999'999));
    EXPECT_EQ(screen.blockingCount(), 2);
    EXPECT_EQ(screen.preflightHeadline(), QStringLiteral("2 item(s) to fix"));
    EXPECT_EQ(screen.runButtonTitle(), QStringLiteral("Fix preflight first"));
    EXPECT_FALSE(screen.runButtonEnabled());

    // The missing model comes first and can be put right from here by taking the recommendation,
    // which brings the count from 2 to 1.
    screen.fixFirstIssue();
    EXPECT_EQ(state().localModels()->selectedModel(), QStringLiteral("Qwen3 8B Q4_K_M"));
    EXPECT_EQ(screen.blockingCount(), 1);
    // Only the disk space is left, which the screen cannot put right, so this call leads to the
    // Health Center and leaves the count as it is.
    screen.fixFirstIssue();
    EXPECT_EQ(state().core()->screen(), InstallerViewModel::Screen::HealthCenter);

    screen.setProperty("freeBytesOverride", qint64(20'000'000'000));
    EXPECT_EQ(screen.blockingCount(), 0);
    EXPECT_EQ(screen.preflightHeadline(), QStringLiteral("Ready to install"));
    EXPECT_EQ(screen.runButtonTitle(), QStringLiteral("Install Everything"));
}

// The install path is the root's; the ready screen hears of each choice through the install
// controller, and a screen that no longer follows it hears nothing more.
TEST_F(InstallScreensTest, TheReadyScreenFollowsTheInstallPathTheRootHolds)
{
    InstallScreensModel screen;
    follow(screen);
    int changes = 0;
    QObject::connect(&screen, &InstallScreensModel::changed, [&changes] { ++changes; });
    // Asks the model for its steps anew at each call, so each check below sees the steps of the
    // mode just set and not a list kept from before.
    const auto stepTitles = [&screen] {
        QStringList titles;
        for (const QVariant &step : screen.nextSteps())
            titles << step.toMap().value(QStringLiteral("title")).toString();
        return titles;
    };

    state().setMode(InstallerViewModel::InstallMode::LLMOnly);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(stepTitles().contains(QStringLiteral("Load your model in LM Studio")));
    EXPECT_TRUE(screen.showsOpenLMStudio());

    state().setMode(InstallerViewModel::InstallMode::FullInstall);
    EXPECT_TRUE(stepTitles().contains(QStringLiteral("Connect a messaging channel")));
    EXPECT_FALSE(stepTitles().contains(QStringLiteral("Load your model in LM Studio")));

    // Until every object it reads is set again, the screen shows nothing.
    screen.setState(nullptr);
    // Counting starts again after the controller is taken away, so a signal sent by setState
    // itself is not mistaken for one caused by the mode.
    changes = 0;
    // A real change, from FullInstall to LLMOnly. Setting the same mode again would also give no
    // signal and would prove nothing about the broken connection.
    state().setMode(InstallerViewModel::InstallMode::LLMOnly);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(screen.nextSteps().isEmpty());
    EXPECT_FALSE(screen.showsOpenLMStudio());
}

#ifndef Q_OS_MACOS
// Without a supported Node, "Fix first issue" installs the user's own first, and the preflight says
// how it went: here there is no npm, which it names.
TEST_F(InstallScreensTest, FixFirstIssueInstallsTheUsersNodeAndSaysHowItWent)
{
    // An empty folder is the whole PATH, so no npm is found through it even on a machine that has
    // one. It is declared before the environment guard, so PATH is put back before the folder is
    // deleted.
    QTemporaryDir emptyFolder;
    ScopedEnvironment path;
    path.set(QStringLiteral("PATH"), emptyFolder.path());
    state().models()->setInferenceMode(Mode::Cloud);
    state().updates()->setNodeUpToDate(false);
    QQuickItem *view = show("InstallOptionsScreen { width: 900 }");
    ASSERT_NE(view, nullptr);
    harness.render();
    QQuickItem *fix = findItem(view, QStringLiteral("fixFirstIssue"));
    ASSERT_TRUE(fix && fix->isVisible());
    // This system has neither Homebrew nor the Xcode tools to check.
    EXPECT_EQ(findItem(view, QStringLiteral("preflight:Homebrew")), nullptr);
    EXPECT_EQ(findItem(view, QStringLiteral("preflight:Xcode tools")), nullptr);
    ASSERT_TRUE(harness.press(view, QStringLiteral("fixFirstIssue")));
    // Checked straight after the press, with no wait between: the flag has to go up in the press
    // itself, since it is what disables the button against a second one.
    EXPECT_TRUE(state().install()->nodeInstallRunning());
    harness.render();
    EXPECT_FALSE(fix->isEnabled()) << "one install at a time";
    const auto row = findItem(view, QStringLiteral("preflight:Node"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(text(row, QStringLiteral("detail")), QStringLiteral("Installing for this user..."));
    // The minute is only an upper bound for a slow machine; the wait ends as soon as the flag
    // falls. The settle after it delivers anything still queued before the texts are read.
    ASSERT_TRUE(MainThreadWait::until([this] { return !state().install()->nodeInstallRunning(); }, 60000));
    settle();
    harness.render();
    EXPECT_EQ(text(view, QStringLiteral("preflightNodeInstall")),
              QStringLiteral("npm is not installed, and Node is installed with it. Install the npm package with your "
                             "system's package manager, then press Refresh checks."));
    EXPECT_TRUE(findItem(view, QStringLiteral("preflightNodeInstall"))->isVisible());
    // The outcome is kept in two places, the sentence under the preflight and the Node status, and
    // both have to tell of the failure.
    EXPECT_EQ(state().install()->statusNode(), QStringLiteral("FAIL"));
}
#endif

#ifndef Q_OS_MACOS
// With no supported Node and no npm to install one with, the run would stop at its Node step: the
// preflight counts it as an item to fix and its Node check says what is missing.
TEST_F(InstallScreensTest, ThePreflightCountsANodeThatNothingHereCanInstall)
{
    QTemporaryDir emptyFolder;
    ScopedEnvironment path;
    path.set(QStringLiteral("PATH"), emptyFolder.path());
    // Model, provider and disk space are all in order here, so whatever is counted later can come
    // only from Node.
    state().models()->setInferenceMode(Mode::Local);
    state().models()->setSelectedProvider(InstallerViewModel::AIProvider::Custom);
    state().localModels()->setSelectedModel(QStringLiteral("Qwen3 8B Q4_K_M"));
    InstallScreensModel screen;
    follow(screen);
    screen.setProperty("freeBytesOverride", qint64(30'000'000'000));
    ASSERT_EQ(screen.blockingCount(), 0) << "nothing known of Node yet";

    state().install()->refreshVersions();
    // This wait relies on refreshVersions putting "Checking..." in place before it returns. If
    // that came later, the old text would end the wait at once and the checks below would run
    // before the answer.
    ASSERT_TRUE(MainThreadWait::until([this] { return state().updates()->nodeVersion() != QLatin1String("Checking..."); }, 60000));
    settle();
    EXPECT_TRUE(state().install()->npmMissing());
    EXPECT_EQ(screen.blockingCount(), 1);
    EXPECT_EQ(screen.preflightHeadline(), QStringLiteral("1 item(s) to fix"));
    EXPECT_EQ(screen.runButtonTitle(), QStringLiteral("Fix preflight first"));
    // Stays empty if no check is titled "Node", so a renamed or missing check fails the comparison
    // below as well.
    QString nodeDetail;
    for (const QVariant &check : screen.preflightChecks())
        if (check.toMap().value(QStringLiteral("title")) == QLatin1String("Node"))
            nodeDetail = check.toMap().value(QStringLiteral("detail")).toString();
    EXPECT_EQ(nodeDetail, QStringLiteral("Install npm first"));

    // A supported Node, or npm to install one, takes the item away.
    state().install()->setNpmMissing(false);
    // Only the npm flag was changed, and the count fell from 1 to 0, so the item hangs on npm
    // being missing and not on the Node version alone.
    EXPECT_EQ(screen.blockingCount(), 0);
    EXPECT_EQ(screen.preflightHeadline(), QStringLiteral("Ready to install"));
}
#endif

TEST_F(InstallScreensTest, WithNothingInstalledEveryRowIsFadedAndNothingCanBeChosen)
{
    QQuickItem *view = showEmptyUninstallCentre();
    ASSERT_NE(view, nullptr);
    for (const char *id : {"lm-studio", "local-models", "openclaw", "node", "homebrew", "configs"}) {
        // Row names are "uninstall:" and the item's id, for example "uninstall:lm-studio". The
        // switch and the state text have the same names in each row, so they are looked up inside
        // the row and not in the whole view.
        QQuickItem *row = findItem(view, QStringLiteral("uninstall:") + QLatin1String(id));
        ASSERT_NE(row, nullptr) << id;
        EXPECT_DOUBLE_EQ(row->opacity(), 0.7) << id;
        EXPECT_EQ(text(row, QStringLiteral("installedState")), QStringLiteral("Not installed")) << id;
        EXPECT_FALSE(findItem(row, QStringLiteral("switch"))->isEnabled()) << id;
    }
    QQuickItem *primary = findItem(view, QStringLiteral("uninstallPrimary"));
    EXPECT_EQ(primary->property("text").toString(), QStringLiteral("Select items to uninstall"));
    // The button's text and its enabled state are checked apart: a button that asks for a
    // selection but can still be pressed would pass on the text alone.
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_TRUE(findItem(view, QStringLiteral("nothingSelected"))->isVisible());
    EXPECT_EQ(text(view, QStringLiteral("uninstallLog")), QStringLiteral("No uninstall action started."));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(InstallScreensTest, ASwitchOnShowsWhatItRemovesAndItsEntryWithTheBadge)
{
    QQuickItem *view = showEmptyUninstallCentre();
    ASSERT_NE(view, nullptr);
    // Sets only the flag and puts no model files in the home, so the row must follow the
    // controller's property and not look at the disk itself.
    state().install()->setHasLocalModelsInstalled(true);
    QQuickItem *row = findItem(view, QStringLiteral("uninstall:local-models"));
    QQuickItem *toggle = findItem(row, QStringLiteral("switch"));
    ASSERT_TRUE(toggle->isEnabled());
    EXPECT_DOUBLE_EQ(row->opacity(), 1.0);

    // Two calls stand for one click: the first changes the switch's value, the second raises the
    // signal that the screen acts on. They go in this order so that the handler finds the new
    // value.
    ASSERT_TRUE(QMetaObject::invokeMethod(toggle, "toggle"));
    ASSERT_TRUE(QMetaObject::invokeMethod(toggle, "toggled"));
    harness.render();
    EXPECT_TRUE(state().install()->uninstallModelsSelected());
    QQuickItem *removes = findItem(row, QStringLiteral("removes"));
    EXPECT_TRUE(removes->isVisible());
    EXPECT_EQ(removes->property("text").toString(),
              QStringLiteral("Removes: Downloaded model files in ~/.lmstudio/models and ~/.cache/lm-studio/models"));
    QQuickItem *entry = findItem(view, QStringLiteral("selected:local-models"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(findItem(entry, QStringLiteral("badge"))->isVisible());
    EXPECT_EQ(findItem(view, QStringLiteral("uninstallPrimary"))->property("text").toString(),
              QStringLiteral("Uninstall 1 selected item"));

    // The opposite direction to the click above: the selection is cleared in the controller and
    // the screen has to follow.
    state().install()->setUninstallModelsSelected(false);
    harness.render();
    EXPECT_FALSE(removes->isVisible());
    // The entry leaves the selected list altogether, so it is looked up again and must be null.
    // The "removes" text is only hidden, so its earlier pointer still serves.
    EXPECT_EQ(findItem(view, QStringLiteral("selected:local-models")), nullptr);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A Downloads folder of 50,000 files, LM Studio's AppImage among them: the screen says it is
// checking while a worker lists the folder, and neither showing it nor switching its items stalls
// the window (each listing on the window's thread took a few hundred milliseconds, many per visit).
TEST_F(InstallScreensTest, ABigDownloadsFolderNeverStallsTheUninstallCentre)
{
    // Shown once before, so that the timed visit does not include compiling the screen.
    ASSERT_NE(show("UninstallCenter { width: 1100 }"), nullptr);
    settle();
    // Puts the centre away so that the timed visit builds it again and starts an inventory of its
    // own.
    show("Item {}");
    const QString downloads = home.filePath(QStringLiteral("Downloads"));
    ASSERT_TRUE(QDir().mkpath(downloads));
    for (int i = 0; i < 50000; ++i) {
        const QByteArray path = QFile::encodeName(downloads + QStringLiteral("/file-%1.pdf").arg(i));
        // The descriptor is closed in each round. Keeping 50,000 of them open would pass the usual
        // limit for one process, and the later opens would fail.
        const int descriptor = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
    }
    QFile appImage(downloads + QStringLiteral("/LM-Studio-0.3.30-1-x64.AppImage"));
    ASSERT_TRUE(appImage.open(QIODevice::WriteOnly));
    appImage.write("#!/bin/sh\nexit 0\n");
    appImage.close();
    appImage.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set to false beforehand, so that finding it true at the end shows that this visit's
    // inventory listed the folder and published its answer.
    state().install()->setHasLMStudioInstalled(false);

    // Starts only once the files exist, as making them keeps this same thread busy and would count
    // as a stall.
    StallWatch stalls;
    QQuickItem *view = show("UninstallCenter { width: 1100 }");
    ASSERT_NE(view, nullptr);
    // No events are handled between show and this check, so the centre must report that it is
    // checking from the moment it appears.
    EXPECT_TRUE(state().install()->uninstallInventoryChecking());
    harness.render();
    EXPECT_EQ(text(view, QStringLiteral("statusText")), QStringLiteral("Checking..."));
    EXPECT_EQ(text(findItem(view, QStringLiteral("uninstall:lm-studio")), QStringLiteral("installedState")),
              QStringLiteral("Checking..."));
    ASSERT_TRUE(MainThreadWait::until([this] { return !state().install()->uninstallInventoryChecking(); }, 120000));
    harness.render();
    EXPECT_EQ(text(view, QStringLiteral("statusText")), QStringLiteral("Ready"));
    EXPECT_TRUE(state().install()->hasLMStudioInstalled());
    // Each round selects the item and clears it again, with a render after both. If a switch
    // listed the folder on the window's thread, it would do so six times here.
    for (int round = 0; round < 3; ++round) {
        state().install()->setUninstallLMStudioSelected(true);
        harness.render();
        state().install()->setUninstallLMStudioSelected(false);
        harness.render();
    }
    // The bound is on the longest single stall, not on the sum of them, so slow but separate steps
    // do not fail the test on a busy machine.
    EXPECT_LT(stalls.takeLongest(), std::chrono::milliseconds(1000));
    settle();
}

TEST_F(InstallScreensTest, OnlyTheExactWordEnablesTheFirstButtonAndCancelChangesNothing)
{
    UninstallConfirmationPrompt prompt;
    prompt.setState(state().install());
    // Clears any selection first, so that the button's "1 selected item" counts only the item
    // chosen on the next line.
    state().install()->resetUninstallSelection();
    state().install()->setUninstallModelsSelected(true);
    // A log from before the prompt, compared again at the end: neither opening the prompt nor
    // cancelling it may empty it.
    state().install()->setUninstallLogs(QStringLiteral("[DONE] earlier run"));

    prompt.confirmAndRun();
    ASSERT_TRUE(prompt.presented());
    EXPECT_EQ(prompt.message(), QStringLiteral("Confirm uninstall"));
    EXPECT_EQ(prompt.confirmButton(), QStringLiteral("Uninstall 1 selected item"));
    EXPECT_FALSE(prompt.confirmEnabled());
    // Lower case and a space at either end are refused, so the text is neither trimmed nor folded.
    // The short word comes after the right one to show that the button is disabled again, and it
    // leaves it disabled for the confirm that follows.
    const struct
    {
        const char *typed;
        bool enabled;
    } words[] = {{"uninstall", false}, {"UNINSTALL ", false}, {" UNINSTALL", false}, {"UNINSTALL", true}, {"UNINSTAL", false}};
    for (const auto &word : words) {
        prompt.setTyped(QString::fromLatin1(word.typed));
        EXPECT_EQ(prompt.confirmEnabled(), word.enabled) << '"' << word.typed << '"';
    }
    // The disabled first button does nothing.
    prompt.confirm();
    EXPECT_TRUE(prompt.presented());

    prompt.cancel();
    EXPECT_FALSE(prompt.presented());
    EXPECT_TRUE(state().install()->uninstallModelsSelected());
    EXPECT_FALSE(state().install()->isUninstalling());
    EXPECT_EQ(state().install()->uninstallLogs(), QStringLiteral("[DONE] earlier run"));
}

TEST_F(InstallScreensTest, TheFirstButtonRunsTheUninstallAndTheLogSurvivesLeaving)
{
    // Only the models item, whose commands stay inside the temporary home.
    UninstallConfirmationPrompt prompt;
    prompt.setState(state().install());
    state().install()->resetUninstallSelection();
    state().install()->setUninstallModelsSelected(true);
    prompt.confirmAndRun();
    // Typed after the prompt is presented, as a user would, because confirm does nothing until the
    // exact word is there.
    prompt.setTyped(QStringLiteral("UNINSTALL"));
    prompt.confirm();
    EXPECT_FALSE(prompt.presented());
    // Both conditions are needed. "Not uninstalling" alone is also true before the run has begun,
    // and a log that is not empty may still be growing.
    ASSERT_TRUE(MainThreadWait::until(
        [this] { return !state().install()->isUninstalling() && !state().install()->uninstallLogs().isEmpty(); }, 30000));
    const QStringList lines = state().install()->uninstallLogs().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.first(), QStringLiteral("[RUN] Local LLM models"));
    EXPECT_EQ(lines.last(), QString::fromUtf8("✅ Uninstall finished"));
    settle();

    QQuickItem *view = show("UninstallCenter { width: 1100 }");
    ASSERT_NE(view, nullptr);
    // The centre was not on show while the uninstall ran, so the text can come only from the
    // controller. Putting the centre away and building it again below checks the same for a second
    // visit.
    EXPECT_EQ(text(view, QStringLiteral("uninstallLog")), state().install()->uninstallLogs());
    view = show("Item {}");
    view = show("UninstallCenter { width: 1100 }");
    EXPECT_EQ(text(view, QStringLiteral("uninstallLog")), state().install()->uninstallLogs());
    EXPECT_FALSE(state().install()->uninstallModelsSelected()) << "showing the centre clears the selection";
    settle();
}

// Lets held workers go on when the test ends, however it ends.
struct ReleasedAtEnd
{
    // Starts with no permits, so the first acquire blocks until a test releases one.
    QSemaphore semaphore;
    // Runs when the test's body is left, also through a failed assertion, which is before the
    // fixture waits for the pool. The 100 permits are far more than the workers a test holds, and
    // those left over do no harm.
    ~ReleasedAtEnd() { semaphore.release(100); }
};

TEST_F(InstallScreensTest, AnOvertakenVersionRefreshPublishesNothing)
{
    ReleasedAtEnd firstMayAnswer;
    std::atomic<int> calls = 0;
    state().install()->installedVersionsProbe = [&firstMayAnswer, &calls] {
        // The number is taken once per call and kept, since the counter moves on while the first
        // call is held. It is atomic because the two probes run on different threads at the same
        // time.
        const bool first = ++calls == 1;
        InstallController::InstalledVersions versions;
        versions.openclaw = {QStringLiteral("2026.9.6"), QStringLiteral("2026.9.7"), true};
        versions.lmStudio = QStringLiteral("Not installed");
        versions.brew = first ? QStringLiteral("first") : QStringLiteral("Homebrew 4.6.3");
        versions.node = first ? QStringLiteral("v18.0.0") : QStringLiteral("v24.16.2");
        // The first probe stops here with its old values already filled in, so its answer is
        // certain to arrive after the second one's.
        if (first)
            firstMayAnswer.semaphore.acquire();
        return versions;
    };
    state().install()->refreshVersions();
    EXPECT_EQ(state().updates()->openclawUpdateStatus(), QStringLiteral("Checking..."));
    // The second refresh may start only once the first is inside the probe. Otherwise the second
    // could be the one that counts as call 1 and is held.
    ASSERT_TRUE(MainThreadWait::until([&calls] { return calls == 1; }, 60000));
    state().install()->refreshVersions();
    ASSERT_TRUE(MainThreadWait::until([this] { return state().updates()->brewVersion() == QStringLiteral("Homebrew 4.6.3"); }, 60000));
    // Now the overtaken answer, with brew "first" and Node v18.0.0, comes back. After settle it
    // has had its chance to be published, so the newer values still standing show that it was
    // dropped.
    firstMayAnswer.semaphore.release();
    settle();
    EXPECT_EQ(state().updates()->brewVersion(), QStringLiteral("Homebrew 4.6.3"));
    EXPECT_EQ(state().updates()->nodeVersion(), QStringLiteral("v24.16.2"));
    EXPECT_TRUE(state().updates()->nodeUpToDate());
    EXPECT_TRUE(state().updates()->brewUpToDate());
    // "Not installed" is an answer too, but does not count as up to date. For OpenClaw the probe
    // gives 2026.9.6 installed and 2026.9.7 available, hence "Needs update" below.
    EXPECT_FALSE(state().updates()->lmStudioUpToDate());
    EXPECT_EQ(state().updates()->openclawUpdateStatus(), QStringLiteral("Needs update"));
}

// Away from macOS, "Open LM Studio" starts LM Studio from where it is found and says so under the
// buttons, or says plainly that it was not found: never nothing.
TEST_F(InstallScreensTest, OpenLMStudioSaysWhatHappenedAwayFromMacOS)
{
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    QTemporaryDir shared;
    // Both shared folders point to one empty folder, so a copy of LM Studio installed for the
    // whole machine cannot be found and the first press has to fail.
    platform::FixedLocations::setOverride(platform::Location::SharedApplications, shared.path());
    platform::FixedLocations::setOverride(platform::Location::SharedDesktopEntries, shared.path());
    QQuickItem *view = show("ReadyScreen { width: 900 }");
    ASSERT_NE(view, nullptr);
    harness.render();
    EXPECT_FALSE(viewtest::itemShown(view, QStringLiteral("lmStudioOpenMessage")));

    // Used for both presses. For the second, the press itself must empty the old message;
    // otherwise the wait would end at once on the "not found" text.
    const auto pressAndWait = [&] {
        EXPECT_TRUE(harness.press(view, QStringLiteral("openLMStudio")));
        EXPECT_TRUE(MainThreadWait::until([this] { return !state().install()->lmStudioOpenMessage().isEmpty(); }, 60000));
        harness.render();
        return text(view, QStringLiteral("lmStudioOpenMessage"));
    };
    EXPECT_TRUE(pressAndWait().startsWith(QStringLiteral("LM Studio was not found on this computer. Looked for ")));
    EXPECT_TRUE(viewtest::itemShown(view, QStringLiteral("lmStudioOpenMessage")));

    // LM Studio's AppImage where users keep it: it notes its process number and stays up.
    const QString appImage = home.filePath(QStringLiteral("Applications/LM-Studio-0.3.30-x64.AppImage"));
    const QString marker = home.filePath(QStringLiteral("started"));
    // The number is written to a .tmp file and then moved, so the marker appears only when
    // complete. The exec turns the shell into sleep under the same process number, so the signal
    // sent below ends the sleep itself.
    home.write(QStringLiteral("Applications/LM-Studio-0.3.30-x64.AppImage"),
               "#!/bin/sh\necho $$ > '" + marker.toUtf8() + ".tmp' && mv '" + marker.toUtf8() + ".tmp' '" + marker.toUtf8()
                   + "'\nexec sleep 60\n");
    QFile::setPermissions(appImage, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(pressAndWait(), QStringLiteral("LM Studio opened from ") + appImage);
    ASSERT_TRUE(MainThreadWait::until([&marker] { return QFileInfo::exists(marker); }, 60000)) << "it never ran";
    QFile pidFile(marker);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
    // A text that is not a number becomes 0, and kill with 0 would signal the test's own process
    // group. Negative numbers reach groups as well and 1 is the system's first process, so only a
    // number above 1 goes on.
    ASSERT_GT(pid, 1);
    ::kill(pid, SIGTERM);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
    // The overrides hold for the whole process, so they are taken back here for the tests that
    // follow.
    platform::FixedLocations::clearOverrides();
    platform::setHostSystemOverride(std::nullopt);
}

// The guided setup stays on the options screen while it runs: the step under way shows there.
TEST_F(InstallScreensTest, TheOptionsScreenShowsTheStepUnderWay)
{
    QQuickItem *view = show("InstallOptionsScreen { width: 900 }");
    ASSERT_NE(view, nullptr);
    harness.render();
    EXPECT_FALSE(viewtest::itemShown(view, QStringLiteral("setupProgress")));
    state().install()->setGuidedSetupStep(QStringLiteral("Step 3 of 5: Installing the OpenClaw command-line tool..."));
    // The share is a fraction of the step line's full width: 0.4 has to give a bar 40% as wide as
    // its parent, within one pixel for rounding.
    state().install()->setGuidedSetupStepShare(0.4);
    harness.render();
    EXPECT_TRUE(viewtest::itemShown(view, QStringLiteral("setupProgress")));
    EXPECT_EQ(text(view, QStringLiteral("setupProgressStep")), QStringLiteral("Step 3 of 5: Installing the OpenClaw command-line tool..."));
    QQuickItem *bar = findItem(view, QStringLiteral("setupProgressBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_NEAR(bar->width(), bar->parentItem()->width() * 0.4, 1);

    // A long step shows its time going on, read again once a second while it is shown.
    QObject *clock = view->findChild<QObject *>(QStringLiteral("setupProgressClock"));
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->property("running").toBool());
    EXPECT_EQ(clock->property("interval").toInt(), 1000);
    // 125,000 ms ago is 125 s, shown as 2:05. Matching only "2:0" accepts anything up to 2:09,
    // which leaves a slow machine some seconds before the check.
    state().install()->setGuidedSetupStepStartedAt(QDateTime::currentMSecsSinceEpoch() - 125'000);
    harness.render();
    EXPECT_TRUE(text(view, QStringLiteral("setupProgressElapsed")).startsWith(QLatin1String("2:0")))
        << text(view, QStringLiteral("setupProgressElapsed")).toStdString();
    EXPECT_TRUE(text(view, QStringLiteral("setupProgressElapsed")).endsWith(QLatin1String(" elapsed in this step")));
    const QString before = text(view, QStringLiteral("setupProgressElapsed"));
    // Nothing is set in this wait: the text has to change through the clock alone, as time passes.
    EXPECT_TRUE(MainThreadWait::until([&] { return text(view, QStringLiteral("setupProgressElapsed")) != before; }, 30000))
        << "the clock went on";

    state().install()->setGuidedSetupStep(QString());
    harness.render();
    EXPECT_FALSE(viewtest::itemShown(view, QStringLiteral("setupProgress")));
    EXPECT_FALSE(clock->property("running").toBool()) << "nothing is redrawn for a step not shown";
}

// Each failed step says why under the steps, and the download line stops with its download.
TEST_F(InstallScreensTest, TheProgressScreenSaysWhyEachStepFailedAndStopsTheDownloadLine)
{
    QQuickItem *view = show("InstallProgressScreen { width: 700 }");
    ASSERT_NE(view, nullptr);
    state().install()->beginModelStep(QStringLiteral("gemma-4-e4b@q4_k_m"));
    // The download is at 100% but the step has not ended, and the line must still say
    // "Downloading": it follows the step and not the number.
    state().core()->setDownloadProgress(1.0);
    harness.render();
    EXPECT_FALSE(viewtest::itemShown(view, QStringLiteral("failureLine")));
    EXPECT_EQ(text(view, QStringLiteral("downloadLine")), QStringLiteral("Downloading: gemma-4-e4b@q4_k_m"));

    state().install()->finishModelStep(StepResult::ok(QStringLiteral("Model installed in LM Studio")));
    state().install()->setStatusModel(QStringLiteral("FAIL"));
    state().install()->noteFailedStep(QStringLiteral("Model"), QStringLiteral("LM Studio was not found on this computer"));
    harness.render();
    EXPECT_TRUE(viewtest::itemShown(view, QStringLiteral("failureLine")));
    EXPECT_EQ(text(view, QStringLiteral("failureLine")), QStringLiteral("Model failed: LM Studio was not found on this computer"));
    // The line reads "Downloaded" although the model step is now marked as failed: a failure after
    // the download does not leave it saying that the download goes on.
    EXPECT_EQ(text(view, QStringLiteral("downloadLine")), QStringLiteral("Downloaded: gemma-4-e4b@q4_k_m"));
    // Above the collapsed logs, where the eye meets it after the failed row.
    QQuickItem *failure = findItem(view, QStringLiteral("failureLine"));
    QQuickItem *logs = findItem(view, QStringLiteral("installationLogsToggle"));
    ASSERT_TRUE(failure && logs);
    // The two items may have different parents, so their own y values cannot be compared. Both are
    // mapped to the scene first, where a smaller y is higher up.
    EXPECT_LT(failure->mapToScene(QPointF(0, 0)).y(), logs->mapToScene(QPointF(0, 0)).y());

    // A second failed step adds its reason under the first; a step that then passes takes its own away.
    state().install()->publishStepResult(QStringLiteral("Node"),
                                         StepResult::fail(QStringLiteral("npm is not installed, and Node is installed with it.")));
    harness.render();
    // The reasons stand one to a line in the order in which the steps failed, each led by its
    // step's name.
    EXPECT_EQ(text(view, QStringLiteral("failureLine")),
              QStringLiteral("Model failed: LM Studio was not found on this computer\n"
                             "Node failed: npm is not installed, and Node is installed with it."));
    state().install()->publishStepResult(QStringLiteral("Node"), StepResult::ok(QStringLiteral("Node installed: v26.10.0")));
    harness.render();
    EXPECT_EQ(text(view, QStringLiteral("failureLine")), QStringLiteral("Model failed: LM Studio was not found on this computer"));
    // With Node's reason gone, the failed step named is Model again, the one still standing.
    EXPECT_EQ(state().install()->failedStep(), QStringLiteral("Model"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A dashboard that cannot be opened is said under the launch buttons; the next press clears it.
TEST_F(InstallScreensTest, OpenDashboardSaysWhenThePageCouldNotBeOpened)
{
    bool opens = false;
    // Stands in for the real opener, so no browser is started and the test decides the outcome
    // through the flag.
    state().models()->dashboardOpener = [&opens] {
        return opens ? StepResult::ok(QStringLiteral("Dashboard opened")) : StepResult::fail(QStringLiteral("Could not open dashboard"));
    };
    QQuickItem *view = show("ReadyScreen { width: 900 }");
    ASSERT_NE(view, nullptr);
    harness.render();
    EXPECT_FALSE(viewtest::itemShown(view, QStringLiteral("dashboardOpenMessage")));
    ASSERT_TRUE(harness.press(view, QStringLiteral("openDashboard")));
    ASSERT_TRUE(MainThreadWait::until([this] { return !state().models()->dashboardOpenMessage().isEmpty(); }, 60000));
    harness.render();
    EXPECT_TRUE(viewtest::itemShown(view, QStringLiteral("dashboardOpenMessage")));
    EXPECT_EQ(text(view, QStringLiteral("dashboardOpenMessage")), QStringLiteral("Could not open dashboard"));

    opens = true;
    ASSERT_TRUE(harness.press(view, QStringLiteral("openDashboard")));
    // A success leaves no message, so there is no text to wait for; settle waits for the worker
    // itself. Only then does an empty message show that the old one is gone and no new one came.
    settle();
    harness.render();
    EXPECT_FALSE(viewtest::itemShown(view, QStringLiteral("dashboardOpenMessage")));
}

TEST_F(InstallScreensTest, ASecondPressWhileTheDashboardOpensStartsNothing)
{
    ReleasedAtEnd held;
    QSemaphore &mayFinish = held.semaphore;
    std::atomic<int> opened = 0;
    state().models()->dashboardOpener = [&mayFinish, &opened] {
        ++opened;
        mayFinish.acquire();
        return StepResult::ok(QStringLiteral("Dashboard opened"));
    };
    state().models()->refreshTokenAndOpenDashboard();
    // The second press has to come while the first opener is surely running, and it is held at the
    // semaphore from here on.
    ASSERT_TRUE(MainThreadWait::until([&opened] { return opened == 1; }, 60000));
    state().models()->refreshTokenAndOpenDashboard();
    // Each release lets one opener finish, and settle waits for the whole pool. The releases must
    // therefore match the openers started, or the test would stand still there.
    mayFinish.release();
    settle();
    EXPECT_EQ(opened, 1);
    // After settle the first opening has been reported as finished, so this press must work again:
    // the guard lasts only as long as the opening.
    state().models()->refreshTokenAndOpenDashboard();
    // May come before the opener has reached its acquire. The semaphore keeps the permit, so the
    // order does not matter.
    mayFinish.release();
    ASSERT_TRUE(MainThreadWait::until([&opened] { return opened == 2; }, 60000));
    settle();

    std::atomic<int> launched = 0;
    state().install()->lmStudioOpener = [&mayFinish, &launched] {
        ++launched;
        mayFinish.acquire();
        return QString();
    };
    // Two calls in a row with no wait between them: the guard must go up in the first call itself,
    // before its worker has had time to start.
    state().install()->openLMStudio();
    state().install()->openLMStudio();
    mayFinish.release();
    settle();
    EXPECT_EQ(launched, 1);
}

} // namespace
