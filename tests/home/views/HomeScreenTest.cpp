// The Home screen and the basic control centre in the window's engine: the readiness button acts
// on the health at the tap, the performance panel switches between paused and measured, the
// control centre lists at most eight processes, asks before a kill through its drawn question,
// holds back "Apply & Restart Gateway" without a catalogue model, shows its output placeholder,
// shows its actions unavailable while one runs and labels its model menu; the usage card's window
// picker is built over its face after the first frame.
#include "home/views/HomeDashboardModel.h"
#include "models/ModelUsage.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <atomic>

#include <gtest/gtest.h>

namespace {

using viewtest::findItem;
using Screen = InstallerViewModel::Screen;

class HomeScreenTest : public ::testing::Test
{
protected:
    ~HomeScreenTest() override { QThreadPool::globalInstance()->waitForDone(); }

    InstallerViewModel &state() { return harness.state(); }
    HomeController &controller() { return *harness.state().home(); }

    QQuickItem *show(const char *type)
    {
        QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Home\n") + type
                                        + " { width: 1100; height: 1700; refreshOnShow: false }");
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    void click(QQuickItem *view, const QString &name) { ASSERT_TRUE(harness.press(view, name)) << name.toStdString(); }
    // A press of the mouse on the middle of the item, as the user gives it: a disabled control
    // ignores it.
    void mouseClick(QQuickItem *view, const QString &name)
    {
        QQuickItem *item = findItem(view, name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
        harness.render();
    }
    static RuntimeSnapshot withHealth(RuntimeHealth health)
    {
        RuntimeSnapshot snapshot = RuntimeSnapshot::checking();
        snapshot.health = health;
        return snapshot;
    }

    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(HomeScreenTest, TheReadinessButtonFollowsTheHealthAtTheTap)
{
    state().core()->setScreen(Screen::Home);
    QQuickItem *view = show("HomeScreen");
    ASSERT_NE(view, nullptr);
    QQuickItem *button = findItem(view, QStringLiteral("readinessButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Check now"));

    // Drawn as "Check now", blocked by the time of the tap: Help opens, nothing is refreshed.
    state().core()->setRuntimeSnapshot(withHealth(RuntimeHealth::Blocked));
    state().core()->setRuntimeSnapshotIsRefreshing(false);
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    EXPECT_EQ(state().core()->screen(), Screen::HealthCenter);
    EXPECT_FALSE(state().core()->runtimeSnapshotIsRefreshing());
    harness.render();
    EXPECT_EQ(button->property("text").toString(), QStringLiteral("Resolve issue"));

    state().core()->setScreen(Screen::Home);
    state().core()->setRuntimeSnapshot(withHealth(RuntimeHealth::Attention));
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
    EXPECT_EQ(state().core()->screen(), Screen::Home);
    EXPECT_TRUE(state().core()->runtimeSnapshotIsRefreshing()) << "a new snapshot was asked for";
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(HomeScreenTest, TheGatewayCardSaysCheckingUntilAStatusHasAnswered)
{
    state().core()->setScreen(Screen::Home);
    QQuickItem *view = show("HomeScreen");
    ASSERT_NE(view, nullptr);
    QQuickItem *card = findItem(view, QStringLiteral("gatewayCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->property("value").toString(), QStringLiteral("Checking"));
    state().core()->setGatewayHasAnswered(true);
    EXPECT_EQ(card->property("value").toString(), QStringLiteral("Offline"));
    // A status that ran out of its time is no answer that the gateway is down.
    state().core()->setGatewayNotAnswering(true);
    EXPECT_EQ(card->property("value").toString(), QStringLiteral("Not answering"));
    state().core()->setGatewayIsRunning(true);
    EXPECT_EQ(card->property("value").toString(), QStringLiteral("Online"));
}

TEST_F(HomeScreenTest, CheckedAgoCountsOnWhileShownAndOnlyWhenItsWordsChange)
{
    state().core()->setScreen(Screen::Home);
    RuntimeSnapshot snapshot = withHealth(RuntimeHealth::Ready);
    snapshot.capturedAt = platform::ReferenceDate::now().addingSeconds(-10);
    state().core()->setRuntimeSnapshot(snapshot);
    QQuickItem *view = show("HomeScreen");
    ASSERT_NE(view, nullptr);
    QQuickItem *card = findItem(view, QStringLiteral("healthCard"));
    ASSERT_NE(card, nullptr);
    const auto seconds = [card] {
        static const QRegularExpression ago(QStringLiteral("Checked (\\d+)s ago"));
        const QRegularExpressionMatch match = ago.match(card->property("detail").toString());
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    const int first = seconds();
    ASSERT_GE(first, 10) << card->property("detail").toString().toStdString();

    // It counts on by itself while on screen, announcing each new second once.
    QObject *dashboard = view->property("dashboard").value<QObject *>();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_TRUE(dashboard->property("freshnessShown").toBool());
    QSignalSpy announced(dashboard, SIGNAL(healthDetailChanged()));
    ASSERT_TRUE(MainThreadWait::until([&] { return seconds() >= first + 2; }, 30000))
        << card->property("detail").toString().toStdString();
    EXPECT_LE(announced.count(), seconds() - first) << "announced only when its words change";

    // Hidden, it stops counting: no timer runs for a text nobody sees. Nor on a hidden or minimised
    // window.
    auto *model = qobject_cast<HomeDashboardModel *>(dashboard);
    ASSERT_NE(model, nullptr);
    card->setVisible(false);
    EXPECT_FALSE(dashboard->property("freshnessShown").toBool());
    EXPECT_EQ(model->millisecondsToFreshnessTick(), -1);
    card->setVisible(true);
    EXPECT_TRUE(dashboard->property("freshnessShown").toBool());
    QQuickWindow *window = view->window();
    for (const QWindow::Visibility away : {QWindow::Minimized, QWindow::Hidden}) {
        window->setVisibility(away);
        EXPECT_FALSE(dashboard->property("freshnessShown").toBool()) << away;
        EXPECT_EQ(model->millisecondsToFreshnessTick(), -1) << away;
        window->setVisibility(QWindow::Windowed);
        EXPECT_TRUE(dashboard->property("freshnessShown").toBool()) << away;
    }

    // Past a minute the words change once a minute, at the whole minute since the check: no reading
    // in between.
    snapshot.capturedAt = platform::ReferenceDate::now().addingSeconds(-61);
    state().core()->setRuntimeSnapshot(snapshot);
    EXPECT_EQ(card->property("detail").toString(), QStringLiteral("Not configured · Checked 1m ago"));
    EXPECT_GT(model->millisecondsToFreshnessTick(), 50000);
    EXPECT_LE(model->millisecondsToFreshnessTick(), 60000);
    // The placeholder's words never change with time.
    state().core()->setRuntimeSnapshot(RuntimeSnapshot::checking());
    EXPECT_EQ(model->millisecondsToFreshnessTick(), -1);
}

TEST_F(HomeScreenTest, ThePerformancePanelIsPausedUntilAskedAndAfterAStop)
{
    QQuickItem *view = show("HomeScreen");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(findItem(view, QStringLiteral("performancePaused"))->isVisible());
    EXPECT_FALSE(findItem(view, QStringLiteral("performanceMeasured"))->isVisible());
    click(view, QStringLiteral("checkPerformanceButton"));
    EXPECT_TRUE(controller().hasMachineUsageSnapshot());
    EXPECT_TRUE(findItem(view, QStringLiteral("performanceMeasured"))->isVisible());
    click(view, QStringLiteral("stopMonitoringButton"));
    EXPECT_TRUE(findItem(view, QStringLiteral("performancePaused"))->isVisible());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller().machineMemoryTotalGB(), 0) << "the sample on its way was dropped";
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A measurement fills the performance panel with wider content; the two columns keep their widths
// all the same, the right one its 390 points.
TEST_F(HomeScreenTest, AMeasurementMovesNeitherColumn)
{
    QQuickItem *view = show("HomeScreen");
    ASSERT_NE(view, nullptr);
    harness.render();
    QQuickItem *left = findItem(view, QStringLiteral("homeLeftColumn"));
    QQuickItem *right = findItem(view, QStringLiteral("homeRightColumn"));
    ASSERT_TRUE(left && right);
    const qreal leftBefore = left->width();
    EXPECT_EQ(right->width(), 390);
    click(view, QStringLiteral("checkPerformanceButton"));
    controller().setMachineOpenclawMB(123456);
    controller().setMachineLMStudioMB(123456);
    controller().setMachineNodeMB(123456);
    harness.render();
    ASSERT_TRUE(findItem(view, QStringLiteral("performanceMeasured"))->isVisible());
    EXPECT_EQ(left->width(), leftBefore);
    EXPECT_EQ(right->width(), 390);
    click(view, QStringLiteral("stopMonitoringButton"));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// The usage card's window picker is first drawn as its face, the window it shows as text (the
// first screen is drawn before the controls library loads); the picker is built over it after
// that frame, and the window chosen there is the card's.
TEST_F(HomeScreenTest, TheUsageWindowPickerIsBuiltOverItsFaceAndChoosesTheWindow)
{
    QQuickItem *view = show("HomeScreen");
    ASSERT_NE(view, nullptr);
    QQuickItem *picker = findItem(view, QStringLiteral("usageWindowPicker"));
    ASSERT_NE(picker, nullptr);
    const auto shown = [picker] {
        QStringList texts;
        for (QQuickItem *item : picker->findChildren<QQuickItem *>())
            if (item->isVisible() && !item->property("text").toString().isEmpty())
                texts << item->property("text").toString();
        return texts;
    };
    const QString first = ModelUsage::usageWindowText(ModelUsage::allUsageWindows().at(int(controller().selectedHomeUsageWindow())));
    EXPECT_TRUE(shown().contains(first)) << shown().join(u'|').toStdString();
    ASSERT_TRUE(MainThreadWait::until([picker] { return picker->property("control").value<QQuickItem *>() != nullptr; }));
    harness.render();
    auto *control = picker->property("control").value<QQuickItem *>();
    EXPECT_EQ(control->property("displayText").toString(), first);
    const int other = int(controller().selectedHomeUsageWindow()) == 0 ? 1 : 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(control, "activated", Q_ARG(int, other)));
    EXPECT_EQ(int(controller().selectedHomeUsageWindow()), other);
    EXPECT_EQ(control->property("currentIndex").toInt(), other);
    EXPECT_EQ(control->property("displayText").toString(), ModelUsage::usageWindowText(ModelUsage::allUsageWindows().at(other)));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Until the first sample the machine usage says it is measuring, not zeros as if measured.
TEST_F(HomeScreenTest, TheControlCenterSaysItIsMeasuringUntilTheFirstSample)
{
    QQuickItem *view = show("ControlCenterScreen");
    ASSERT_NE(view, nullptr);
    const auto shownTexts = [view] {
        QStringList texts;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (const QString text = item->property("text").toString(); !text.isEmpty())
                texts << text;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(view);
        return texts;
    };
    harness.render();
    QStringList texts = shownTexts();
    EXPECT_GE(texts.count(QStringLiteral("Measuring...")), 4);
    EXPECT_FALSE(texts.contains(QStringLiteral("0.0 %")));

    SystemUsageSnapshot sample;
    sample.cpuPercent = 12;
    sample.memoryUsedGB = 6;
    sample.memoryAvailableGB = 10;
    sample.memoryTotalGB = 16;
    controller().publishMachineUsage(sample);
    harness.render();
    texts = shownTexts();
    EXPECT_FALSE(texts.contains(QStringLiteral("Measuring..."))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("12.0 %"))) << texts.join(u'|').toStdString();
}

// "Open Dashboard" says in the output when the page could not be opened, as the advanced control
// centre does; a page that opened needs no word.
TEST_F(HomeScreenTest, TheControlCenterSaysWhenTheDashboardCouldNotBeOpened)
{
    controller().controlCenterCalls.openDashboard = [] { return StepResult::fail(QStringLiteral("Could not open dashboard")); };
    QQuickItem *view = show("ControlCenterScreen");
    ASSERT_NE(view, nullptr);
    mouseClick(view, QStringLiteral("openDashboardButton"));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_FALSE(controller().controlCenterActionRunning());
    harness.render();
    EXPECT_EQ(findItem(view, QStringLiteral("outputText"))->property("text").toString(),
              QStringLiteral("[FAIL] Could not open dashboard\n"));
}

TEST_F(HomeScreenTest, TheControlCenterListsEightProcessesAndAsksBeforeAKill)
{
    QList<ProcessUsageItem> processes;
    for (int i = 0; i < 10; ++i)
        processes.append({QUuid::createUuid(), 5000 + i, 10.0 - i, 100, QStringLiteral("helper")});
    controller().setTopProcesses(processes);
    QQuickItem *view = show("ControlCenterScreen");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(findItem(view, QStringLiteral("processRows"))->property("count").toInt(), 8);
    EXPECT_EQ(findItem(view, QStringLiteral("outputText"))->property("text").toString(),
              QStringLiteral("No actions yet. Click a button above."));
    EXPECT_FALSE(findItem(view, QStringLiteral("applyModelButton"))->isEnabled()) << "no catalogue model is chosen";

    int killed = 0;
    controller().controlCenterCalls.killProcess = [&killed](qint64 pid) {
        ++killed;
        return StepResult::ok(QStringLiteral("Sent TERM to PID ") + QString::number(pid));
    };
    click(view, QStringLiteral("killButton"));
    ASSERT_TRUE(controller().controlCenterConfirmation().isPresented());
    EXPECT_EQ(controller().controlCenterConfirmation().informativeText,
              QStringLiteral("This will send TERM to PID 5000. Unsaved work in that process may be lost."));
    harness.render();
    // The question is drawn over the window; its "Cancel" answers it.
    QQuickItem *cancel = findItem(view->window()->contentItem(), QStringLiteral("cancelRestore"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());
    ASSERT_TRUE(QMetaObject::invokeMethod(cancel, "clicked"));
    EXPECT_FALSE(controller().controlCenterConfirmation().isPresented());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(killed, 0);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// While one action runs on its worker, the others are shown unavailable and a click on them does
// nothing; once it has ended, "Kill" asks again before it signals anything.
TEST_F(HomeScreenTest, TheControlCenterActionsTakeTurnsAndSaySo)
{
    controller().setTopProcesses({{QUuid::createUuid(), 5000, 10.0, 100, QStringLiteral("helper")}});
    std::atomic<bool> release = false;
    std::atomic<int> runs = 0;
    controller().controlCenterCalls.restartGateway = [&] {
        ++runs;
        while (!release)
            QThread::msleep(5);
        return ShellResult{0, QString()};
    };
    controller().controlCenterCalls.doctorRepair = [&] {
        ++runs;
        return StepResult::ok(QStringLiteral("repaired"));
    };
    controller().controlCenterCalls.openDashboard = [&] {
        ++runs;
        return StepResult::ok(QString());
    };
    QQuickItem *view = show("ControlCenterScreen");
    ASSERT_NE(view, nullptr);
    const QStringList actions{QStringLiteral("emergencyCleanupButton"), QStringLiteral("killButton"),
                              QStringLiteral("runDoctorButton"), QStringLiteral("restartGatewayButton"),
                              QStringLiteral("openDashboardButton")};
    for (const QString &name : actions)
        EXPECT_TRUE(viewtest::itemEnabled(view, name)) << name.toStdString();

    mouseClick(view, QStringLiteral("restartGatewayButton"));
    ASSERT_TRUE(controller().controlCenterActionRunning());
    for (const QString &name : actions)
        EXPECT_FALSE(viewtest::itemEnabled(view, name)) << name.toStdString() << " while the restart runs";
    for (const QString &name : actions)
        mouseClick(view, name);
    EXPECT_FALSE(controller().controlCenterConfirmation().isPresented()) << "nothing was asked";

    release = true;
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_FALSE(controller().controlCenterActionRunning());
    harness.render();
    EXPECT_EQ(runs, 1) << "only the restart ran";
    EXPECT_TRUE(controller().core()->controlCenterLogs().startsWith(QStringLiteral("Restarting gateway...\n[OK] Gateway restarted\n")));
    for (const QString &name : actions)
        EXPECT_TRUE(viewtest::itemEnabled(view, name)) << name.toStdString() << " after the restart";

    mouseClick(view, QStringLiteral("killButton"));
    ASSERT_TRUE(controller().controlCenterConfirmation().isPresented());
    EXPECT_EQ(controller().controlCenterConfirmation().message, QStringLiteral("Kill process?"));
    controller().answerControlCenterConfirmation(false);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The model menu of CHANGE MODEL carries its label "Model" in front of it, within its 280.
TEST_F(HomeScreenTest, TheControlCenterModelMenuIsLabelled)
{
    QQuickItem *view = show("ControlCenterScreen");
    ASSERT_NE(view, nullptr);
    QQuickItem *label = viewtest::findShownItem(view, QStringLiteral("controlModelLabel"));
    QQuickItem *picker = viewtest::findShownItem(view, QStringLiteral("controlModelPicker"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Model"));
    const QRectF labelBox = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
    const QRectF pickerBox = picker->mapRectToScene(QRectF(0, 0, picker->width(), picker->height()));
    EXPECT_LE(labelBox.right(), pickerBox.left()) << "the label stands in front of the menu";
    EXPECT_LT(labelBox.top(), pickerBox.bottom());
    EXPECT_GT(labelBox.bottom(), pickerBox.top());
    EXPECT_NEAR(pickerBox.right() - labelBox.left(), 280, 1);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
