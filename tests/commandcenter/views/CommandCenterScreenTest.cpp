// The Control Center screen in the window's engine: a new screen's state and its one appearance
// line, the way back and to Models, the tab triggers of the sections, the diagnostic report's check,
// the process action confirmations, the log following its newest line at its cap, and every state
// in both appearances without a warning.
#include "commandcenter/CommandCenterScreenModel.h"
#include "shell/InstallerViewModel.h"
#include "shell/UI.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QElapsedTimer>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

namespace {

using viewtest::findItem;
using CommandCenterLevel = CommandCenterViewModel::LogLevel;

// Shows the real QML screen in the test harness. showScreen() must run before screen, vm or
// messages() is used; it hands the screen's model stubbed services and a recording clipboard, so
// tests can press buttons without acting on the machine's processes.
class CommandCenterScreenTest : public ::testing::Test
{
protected:
    // Done in the destructor's body because the harness member must still be alive for it. The
    // order matters: drop the screen, let the workers finish, deliver their answers, then carry
    // out the deletions those answers asked for.
    ~CommandCenterScreenTest() override
    {
        // The screens' discarded command centres delete themselves once their work has answered.
        harness.show("import QtQuick\nItem {}");
        // Waits for the background work, whose answers are then delivered by processEvents().
        CommandCenterViewModel::workers().waitForDone();
        QCoreApplication::processEvents();
        // Outside a running event loop processEvents() leaves deferred deletions pending, so they
        // are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    InstallerViewModel &state() { return harness.state(); }

    // A new screen whose engine calls answer at once: a quiet machine with twelve busy processes,
    // maintenance that fails without running anything.
    QQuickItem *showScreen()
    {
        // The size is fixed so that the layout, and with it the positions some tests measure, does
        // not depend on a window.
        QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.CommandCenter\n"
                                        "AdvancedCommandCenterView { width: 1000; height: 1600; appViewModel: InstallerViewModel }");
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        // An ASSERT cannot be used in a function that returns a value, so a load failure is
        // recorded above and null is returned; the callers assert on it.
        if (!view)
            return nullptr;
        // Both pointers are replaced on each call and belong to the screen, not to the fixture.
        // After a second showScreen() the earlier model may already be deleted.
        screen = view->property("screen").value<CommandCenterScreenModel *>();
        vm = screen->viewModel();
        vm->setClipboard(clipboard);
        CommandCenterViewModel::Services services;
        // 11.2 of 16 GB is 0.7 and swap is 0.4 GB, so neither reaches the level at which the
        // rating warns.
        services.systemUsage = [] {
            SystemUsageSnapshot usage;
            usage.cpuPercent = 72.5;
            usage.memoryUsedGB = 11.2;
            usage.memoryTotalGB = 16;
            usage.swapUsedGB = 0.4;
            usage.swapTotalGB = 2;
            usage.openclawMemoryMB = 312;
            return usage;
        };
        services.topProcesses = [](int limit) {
            QList<ProcessUsageItem> items;
            // CPU and memory fall with the index, so the list comes already sorted: entry 2 is PID
            // 1002 with 38 percent and 880 MB.
            for (int i = 0; i < std::min(limit, 12); ++i)
                items.append({QUuid::createUuid(), 1000 + i, 40.0 - i, 900 - 10 * i, QStringLiteral("/usr/bin/busy-%1").arg(i)});
            return items;
        };
        services.verifiedUpdate = [](const InstallerEngine::Progress &) { return StepResult::fail(QStringLiteral("stubbed")); };
        services.doctorRepair = [] { return StepResult::fail(QStringLiteral("stubbed")); };
        services.killProcess = [](qint64) { return StepResult::ok(QStringLiteral("killed")); };
        vm->setServices(services);
        return view;
    }
    // A failed ASSERT returns from this helper only. The calling test goes on, so the press shows
    // up as a failure but does not stop it.
    void click(QQuickItem *view, const QString &name) { ASSERT_TRUE(harness.press(view, name)) << name.toStdString(); }
    // Reads the current model's log, oldest line first, so constLast() is the newest line.
    QStringList messages() const
    {
        QStringList lines;
        for (const CommandCenterLogEntry &entry : vm->log().entries())
            lines.append(entry.message);
        return lines;
    }

    class RecordingClipboard : public TextClipboard
    {
    public:
        void setPlainText(const QString &text) override { copies.append(text); }
        // One recorder serves all the screens a test shows, so the copies add up across them.
        QStringList copies;
    };

    TemporaryHome home;
    // Declared before the harness, so it is there while the harness is built and until after it is
    // destroyed.
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    // Null until showScreen() has run.
    CommandCenterScreenModel *screen = nullptr;
    CommandCenterViewModel *vm = nullptr;
};

TEST_F(CommandCenterScreenTest, ANewScreenStartsOnOverviewWithOneAppearanceLineAndLeavingGivesANewModel)
{
    // A refresh already running is not started again.
    state().core()->setRuntimeSnapshotIsRefreshing(true);
    // The first appearance: the default tabs, closed advanced actions, and the monitoring note as
    // the only log line.
    ASSERT_NE(showScreen(), nullptr);
    EXPECT_EQ(screen->workspaceTab(), QStringLiteral("overview"));
    EXPECT_EQ(screen->rightTab(), QStringLiteral("resources"));
    EXPECT_FALSE(screen->showAdvancedActions());
    EXPECT_EQ(messages(), QStringList{CommandCenterScreenModel::monitoringNote()});
    EXPECT_EQ(vm->log().entries().constFirst().level, CommandCenterLevel::Info);
    EXPECT_EQ(vm->gatewayStatus(), CommandCenterViewModel::GatewayStatus::Unknown);

    // Gives the first model something to stop when its screen is replaced.
    vm->startMonitoring();
    // Becomes null by itself if the model is deleted, so it can be tested later without touching
    // freed memory.
    QPointer<CommandCenterViewModel> first = vm;
    ASSERT_NE(showScreen(), nullptr);
    EXPECT_NE(vm, first.data());
    // The new model has a log of its own, with just its own appearance line.
    EXPECT_EQ(messages().size(), 1);
    // The first screen's model stopped monitoring when the screen went.
    if (first) {
        // Can only be asked while the model still lives; if it has been deleted already, there is
        // nothing left to monitor.
        EXPECT_FALSE(first->isMonitoring());
    }
}

// The Overview's Start shows where the start stands, there where it was pressed: its step while it
// runs, then its outcome, a failure with the lines that say why; nothing before a start.
TEST_F(CommandCenterScreenTest, OverviewShowsTheStartsProgressAndItsFailureWithTheReason)
{
    QQuickItem *view = showScreen();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(screen->workspaceTab(), QStringLiteral("overview"));
    // Nothing has been started yet, so the line takes no part in the section.
    EXPECT_FALSE(viewtest::itemShown(view, QStringLiteral("startProgress")));

    // The progress is set on the model directly, so the display is tested without starting a
    // gateway.
    vm->setGatewayProgress(GatewayActionProgress::step(GatewayActionProgress::start, QStringLiteral("Starting gateway...")));
    // The scene is brought up to date before its items are read; the tests do this after each
    // change they make behind the screen's back.
    harness.render();
    EXPECT_TRUE(viewtest::itemShown(view, QStringLiteral("startProgress")));
    EXPECT_EQ(viewtest::itemText(view, QStringLiteral("startProgressMessage")), QStringLiteral("Starting gateway..."));
    // A running step carries no reason, so that part stays hidden until a failure brings one.
    EXPECT_FALSE(viewtest::itemShown(view, QStringLiteral("startProgressReason")));

    vm->setGatewayProgress(GatewayActionProgress::outcome(GatewayActionProgress::start, 
        QStringLiteral("Gateway start failed (exit 1)"), QStringLiteral("red"),
        {QStringLiteral("Gateway service disabled."), QStringLiteral("Tip: openclaw gateway install")}));
    harness.render();
    EXPECT_EQ(viewtest::itemText(view, QStringLiteral("startProgressMessage")),
              QStringLiteral("Gateway start failed (exit 1)"));
    // The outcome names its colour as text, and the screen must look it up in the current palette
    // rather than use a plain red.
    EXPECT_EQ(findItem(view, QStringLiteral("startProgressMessage"))->property("color").value<QColor>(),
              harness.palette().property("red").value<QColor>());
    EXPECT_TRUE(viewtest::itemShown(view, QStringLiteral("startProgressReason")));
    // The separate reason lines are shown as one text, joined by a line break.
    EXPECT_EQ(viewtest::itemText(view, QStringLiteral("startProgressReason")),
              QStringLiteral("Gateway service disabled.\nTip: openclaw gateway install"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Each gateway action says where it stands under the button that asked for it, and only there:
// Start under both Starts, Restart under the Operations' quick actions, Stop and Install under
// their buttons in the Advanced group.
TEST_F(CommandCenterScreenTest, EachGatewayActionsLineStandsUnderItsOwnButton)
{
    using Progress = GatewayActionProgress;
    QQuickItem *view = showScreen();
    ASSERT_NE(view, nullptr);
    // All four are looked at in each case, so a line that also appears under a wrong button fails
    // the test.
    const QStringList lines{QStringLiteral("startProgress"), QStringLiteral("quickActionsProgress"),
                            QStringLiteral("stopProgress"), QStringLiteral("installProgress")};
    const struct
    {
        QString action;
        int workspace;
        // Null when the action has no line in that workspace: a restart shows nothing on the
        // Overview, which has no button for it.
        const char *line;
        const char *button;
    } cases[] = {
        {Progress::start, 0, "startProgress", "startGateway"},
        {Progress::start, 1, "quickActionsProgress", "restartGateway"},
        {Progress::restart, 0, nullptr, nullptr},
        {Progress::restart, 1, "quickActionsProgress", "restartGateway"},
        {Progress::stop, 1, "stopProgress", "stopGateway"},
        {Progress::install, 1, "installProgress", "installGatewayService"},
    };
    // The Stop and Install buttons are in the Advanced group and are only shown while it is open.
    screen->setShowAdvancedActions(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action.toStdString() + " in workspace " + std::to_string(c.workspace));
        screen->selectWorkspace(c.workspace);
        // The model holds one progress at a time; each case replaces the one before, so the
        // previous line has to disappear.
        vm->setGatewayProgress(Progress::outcome(c.action, QStringLiteral("Outcome of ") + c.action,
                                                 QStringLiteral("orange"), {QStringLiteral("a reason")}));
        harness.render();
        // With a null name the right side is an empty string, which equals none of the four, so
        // all of them are expected to be hidden.
        for (const QString &line : lines)
            EXPECT_EQ(viewtest::itemShown(view, line), line == QLatin1String(c.line)) << line.toStdString();
        if (!c.line)
            continue;
        const QString line = QString::fromLatin1(c.line);
        // The text items are named after their line: startProgress has startProgressMessage and
        // startProgressReason.
        EXPECT_EQ(viewtest::itemText(view, line + QStringLiteral("Message")), QStringLiteral("Outcome of ") + c.action);
        EXPECT_EQ(viewtest::itemText(view, line + QStringLiteral("Reason")), QStringLiteral("a reason"));
        // Right under the row of its button, before anything else of the section.
        QQuickItem *shown = viewtest::findShownItem(view, line);
        QQuickItem *button = viewtest::findShownItem(view, QString::fromLatin1(c.button));
        // Both are dereferenced next, so a missing item must end the test here.
        ASSERT_TRUE(shown && button);
        // The line and the button can have different parents, so both boxes are converted to scene
        // coordinates before they are compared.
        const QRectF lineBox = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        const QRectF buttonBox = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        EXPECT_GE(lineBox.top(), buttonBox.bottom());
        // Together with the check above this leaves a gap of 0 up to just under 16: with the
        // button ending at 200, the line must start from 200 to below 216.
        EXPECT_LT(lineBox.top(), buttonBox.bottom() + 16);
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CommandCenterScreenTest, BackAndModelsPostTheirNotificationsOnce)
{
    QQuickItem *view = showScreen();
    ASSERT_NE(view, nullptr);
    // The buttons only announce the wish on the shared core, so its signals are watched and no
    // other screen has to be loaded.
    QSignalSpy home(state().core(), &ApplicationCore::returnToHome);
    QSignalSpy models(state().core(), &ApplicationCore::openModelsCenter);
    click(view, QStringLiteral("backButton"));
    EXPECT_EQ(home.count(), 1);
    EXPECT_EQ(models.count(), 0);
    click(view, QStringLiteral("openModels"));
    EXPECT_EQ(models.count(), 1);
    // Asking for the Models screen leaves this screen's own tab as it was.
    EXPECT_EQ(screen->workspaceTab(), QStringLiteral("overview"));
}

TEST_F(CommandCenterScreenTest, TheSectionsSwitchTabsAsTheirActionsRun)
{
    QQuickItem *view = showScreen();
    ASSERT_NE(view, nullptr);

    // Changes the workspace only: the right tab stays, and the log still holds nothing but the
    // appearance line.
    click(view, QStringLiteral("fixIssues"));
    EXPECT_EQ(screen->workspaceTab(), QStringLiteral("operations"));
    EXPECT_EQ(screen->rightTab(), QStringLiteral("resources"));
    EXPECT_EQ(messages().size(), 1);

    click(view, QStringLiteral("openLogs"));
    EXPECT_EQ(screen->rightTab(), QStringLiteral("logs"));
    EXPECT_EQ(messages().constLast(), QStringLiteral("Logs opened from Operations."));

    // The right tab is on the logs at this point, so the return to the resources is a real switch.
    click(view, QStringLiteral("observabilityStartMonitoring"));
    EXPECT_TRUE(vm->isMonitoring());
    EXPECT_EQ(screen->rightTab(), QStringLiteral("resources"));
    // The index follows the tab: resources are 1, and the logs are 0 in selectRightTab().
    EXPECT_EQ(screen->rightContentIndex(), 1);

    click(view, QStringLiteral("repairConnection"));
    EXPECT_EQ(screen->rightTab(), QStringLiteral("logs"));
    // Only the first 20 characters are compared, so the rest of the sentence can be reworded
    // freely.
    EXPECT_EQ(messages().constLast().left(20), QStringLiteral("Quillmere will ident"));

    // The fixAuth button belongs to the advanced actions and has to be on the screen before it can
    // be pressed.
    screen->setShowAdvancedActions(true);
    harness.render();
    // Only the two lines right after this position are compared; what the repair logs later does
    // not matter here.
    const qsizetype before = messages().size();
    click(view, QStringLiteral("fixAuth"));
    EXPECT_EQ(messages().mid(before, 2),
              (QStringList{QStringLiteral("Repairing authentication and Gateway binding safely..."),
                           QStringLiteral("Repairing OpenClaw connection...")}));
}

TEST_F(CommandCenterScreenTest, TheRepairButtonsSwitchToOperationsAndLogsBeforeTheRepair)
{
    QQuickItem *view = showScreen();
    ASSERT_NE(view, nullptr);
    // Only the health differs from the checking snapshot; Blocked makes the main action a repair.
    RuntimeSnapshot blocked = RuntimeSnapshot::checking();
    blocked.health = RuntimeHealth::Blocked;
    state().core()->setRuntimeSnapshot(blocked);
    harness.render();

    // Holds the tabs as they were when the repair logged its first line. Reading them after the
    // click would show only where they ended up, not that they had switched before the repair.
    QString tabsAtRepair;
    // Let go when the test ends: the screen outlives this frame, and its tear-down still logs.
    const QMetaObject::Connection watch = QObject::connect(vm->gatewayLogs(), &CommandCenterLog::newestIdChanged, screen, [&] {
        // Only the first match is kept, so later lines or tab changes cannot overwrite it.
        if (tabsAtRepair.isEmpty() && messages().constLast() == QStringLiteral("Repairing OpenClaw connection..."))
            tabsAtRepair = screen->workspaceTab() + QLatin1Char('/') + screen->rightTab();
    });
    click(view, QStringLiteral("mainAction"));
    EXPECT_EQ(tabsAtRepair, QStringLiteral("operations/logs"));

    // "Repair Failed Items" does the same from the health check.
    screen->selectWorkspace(0);
    // Both tabs are put back, since the first repair left them on operations and logs and the
    // second could otherwise pass without switching anything.
    screen->selectRightTab(1);
    HealthCheckItem failed;
    failed.title = QStringLiteral("Gateway");
    failed.state = HealthCheckItem::State::Failed;
    vm->setHealthChecks({failed});
    harness.render();
    // Lets the watcher record again; it skips lines while a value is held.
    tabsAtRepair.clear();
    click(view, QStringLiteral("repairFailedItems"));
    EXPECT_EQ(tabsAtRepair, QStringLiteral("operations/logs"));
    QObject::disconnect(watch);
}

TEST_F(CommandCenterScreenTest, TheDiagnosticReportRunsTheCheckOnlyWhenThereIsNone)
{
    QQuickItem *view = showScreen();
    ASSERT_NE(view, nullptr);
    // There are no health checks yet, so the report has to run them first and the copy arrives
    // later.
    click(view, QStringLiteral("copyDiagnosticReport"));
    MainThreadWait::until([this] { return !clipboard->copies.isEmpty(); }, 60000);
    ASSERT_EQ(clipboard->copies.size(), 1);
    EXPECT_EQ(vm->healthChecks().size(), 7);

    // Attached after the first check has ended, so it sees only what the second press causes.
    QSignalSpy running(vm, &CommandCenterViewModel::isHealthCheckRunningChanged);
    click(view, QStringLiteral("copyDiagnosticReport"));
    // The results are there now, so the copy is made during the press, with no wait.
    EXPECT_EQ(clipboard->copies.size(), 2);
    EXPECT_EQ(running.count(), 0);
}

TEST_F(CommandCenterScreenTest, CancelInEachConfirmationRunsAndLogsNothing)
{
    QQuickItem *view = showScreen();
    ASSERT_NE(view, nullptr);
    // The three actions that ask first. Each only puts up its question, so the loop can treat them
    // alike.
    const std::function<void()> asks[] = {[this] { vm->killProcess(4242); }, [this] { vm->emergencyCleanup(); },
                                          [this] { vm->fixMySpeed(); }};
    for (const auto &ask : asks) {
        const QStringList before = messages();
        ask();
        harness.render();
        ASSERT_TRUE(vm->processActionConfirmation().isPresented());
        EXPECT_EQ(vm->processActionConfirmation().confirmButton, QStringLiteral("Continue"));
        EXPECT_EQ(vm->processActionConfirmation().cancelButton, QStringLiteral("Cancel"));
        // The search starts at the window's content item, not at the view, so that it also finds a
        // dialog placed outside the view.
        QQuickItem *cancel = findItem(view->window()->contentItem(), QStringLiteral("cancelRestore"));
        ASSERT_NE(cancel, nullptr);
        // Emits the button's signal directly, which does not depend on where the dialog lies.
        ASSERT_TRUE(QMetaObject::invokeMethod(cancel, "clicked"));
        harness.render();
        EXPECT_FALSE(vm->processActionConfirmation().isPresented());
        // The whole log is compared, so neither the question nor its refusal may add a line.
        EXPECT_EQ(messages(), before);
    }
}

TEST_F(CommandCenterScreenTest, TheLogShowsItsNewestLineAtItsCap)
{
    QQuickItem *view = showScreen();
    ASSERT_NE(view, nullptr);
    // The log list is on the right side of the second workspace, under the first right tab.
    screen->selectWorkspace(1);
    screen->selectRightTab(0);
    // The appearance line is already there, so adding a full capacity of lines overfills the log
    // by at least one. From here on each new line pushes out the oldest and the count stays the
    // same, so the list cannot rely on a growing count to follow the newest line.
    for (int i = 0; i < CommandCenterLog::capacity; ++i)
        vm->addLog(CommandCenterLevel::Info, QStringLiteral("line %1").arg(i));
    harness.render();
    auto *list = findItem(view, QStringLiteral("logList"));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 4; ++i) {
        QElapsedTimer wait;
        wait.start();
        // Lets the event loop run for a while between lines, so that each line reaches a list that
        // has come to rest.
        while (wait.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        vm->addLog(CommandCenterLevel::Success, QStringLiteral("newest %1").arg(i));
        QCoreApplication::processEvents();
        harness.render();
        // The cap holds: one line in, one line out.
        EXPECT_EQ(vm->log().entries().size(), CommandCenterLog::capacity);
        // The list's own property, true only when it is scrolled to its end. It is checked after
        // each line, since a list could follow once and then stay behind.
        EXPECT_TRUE(list->property("atYEnd").toBool()) << i;
    }
}

TEST_F(CommandCenterScreenTest, EveryStateLoadsInBothAppearancesWithoutAWarning)
{
    for (const char *appearance : {"dark", "light"}) {
        // Set before the screen is shown, so that loading it is covered in this appearance as
        // well.
        harness.setAppearance(QString::fromLatin1(appearance));
        ASSERT_NE(showScreen(), nullptr);
        // One item in its default state, one warning with a repair hint and one failure, so that
        // the rows are drawn in different forms.
        HealthCheckItem warning, failed;
        warning.title = QStringLiteral("Node");
        warning.state = HealthCheckItem::State::Warning;
        warning.repairHint = QStringLiteral("Install Node 22");
        failed.title = QStringLiteral("Gateway");
        failed.state = HealthCheckItem::State::Failed;
        vm->setHealthChecks({HealthCheckItem{}, warning, failed});
        vm->setHealthCheckSummary(QStringLiteral("1 failed · 1 warning"));
        harness.render();
        // First a running step, then a failure with its reason, each rendered, so that both forms
        // of the progress line are drawn.
        vm->setGatewayProgress(GatewayActionProgress::step(GatewayActionProgress::start, QStringLiteral("Starting gateway...")));
        harness.render();
        vm->setGatewayProgress(GatewayActionProgress::outcome(GatewayActionProgress::start, QStringLiteral("Gateway start failed (exit 1)"),
                                                           QStringLiteral("red"), {QStringLiteral("a reason")}));
        harness.render();
        screen->selectWorkspace(1);
        screen->setShowAdvancedActions(true);
        harness.render();
        // Fills the resources with the stubbed sample before the right side is turned to the logs.
        vm->startMonitoring();
        harness.render();
        screen->selectRightTab(0);
        // One line of each of the five levels, so that their styles are all drawn.
        for (CommandCenterLevel level : {CommandCenterLevel::Info, CommandCenterLevel::Warning, CommandCenterLevel::Error, CommandCenterLevel::Success, CommandCenterLevel::Command})
            vm->addLog(level, QStringLiteral("a line"));
        harness.render();
        // Checked at the end of each round, after all its states have been rendered. The messages
        // are not cleared in between, so one from the dark round is reported in the light round
        // too.
        EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
