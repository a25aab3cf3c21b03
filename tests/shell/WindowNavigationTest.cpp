// The running window: past the first-run guide with "Skip to Dashboard", then every sidebar entry
// of both levels opens its screen in the screen area, the toggle hides the sidebar, and the two
// navigation signals are answered.
#include "commandcenter/CommandCenterScreenModel.h"
#include "goals/GoalCenterModel.h"
#include "shell/InstallerPreferences.h"
#include "shell/InstallerViewModel.h"
#include "shell/MainWindowFixture.h"
#include "shell/ObjectCount.h"
#include "shell/PluginRecoveryModel.h"
#include "shell/ScreenPlaceholder.h"
#include "shell/SidebarModel.h"
#include "shell/PointerHover.h"
#include "shell/StorageRecoveryModel.h"
#include "shell/harness/ViewHarness.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "support/FakeToolFolder.h"
#include "support/MainThreadWait.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QAbstractAnimation>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

using Screen = InstallerViewModel::Screen;

// The animations' clock, moved on by hand, so that a transition can be looked at on its way
// however busy the machine is.
class SteppedAnimationClock : public QAnimationDriver
{
public:
    SteppedAnimationClock()
    {
        install();
        // A stopped clock would pick up the real time that passed when it starts again: one
        // animation that never ends keeps it running.
        m_keepRunning.setStartValue(0);
        m_keepRunning.setEndValue(1);
        m_keepRunning.setDuration(1000);
        m_keepRunning.setLoopCount(-1);
        m_keepRunning.start();
    }
    ~SteppedAnimationClock() override
    {
        m_keepRunning.stop();
        uninstall();
    }

    // Lets started animations register, then moves the clock on by `milliseconds`.
    void step(int milliseconds)
    {
        QCoreApplication::processEvents();
        m_elapsed += milliseconds;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
    QVariantAnimation m_keepRunning;
};

// The shown items under `root` whose object names start with `prefix`, in the order of the tree.
QList<QQuickItem *> shownItemsNamed(QQuickItem *root, const QString &prefix)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName().startsWith(prefix))
            found.append(child);
        found.append(shownItemsNamed(child, prefix));
    }
    return found;
}

// The rows a Repeater made, as its parent holds them.
QList<QQuickItem *> repeatedRows(QQuickItem *repeater)
{
    QList<QQuickItem *> rows;
    for (QQuickItem *child : repeater->parentItem()->childItems()) {
        if (child != repeater && child->isVisible())
            rows.append(child);
    }
    return rows;
}

// Where the rows are not one under another, each with a width and a height, and inside the list
// that holds them: one line per fault.
QStringList rowFaults(const QList<QQuickItem *> &rows, qreal minimumWidth)
{
    QStringList faults;
    qreal previousBottom = -1;
    for (QQuickItem *row : rows) {
        const QRectF box = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        const QString name = row->objectName().isEmpty() ? QString::fromLatin1(row->metaObject()->className()) : row->objectName();
        if (box.width() < minimumWidth || box.height() <= 0)
            faults.append(QStringLiteral("%1 is %2 x %3").arg(name).arg(box.width()).arg(box.height()));
        if (box.top() < previousBottom)
            faults.append(QStringLiteral("%1 starts at %2, above the row before, which ends at %3").arg(name).arg(box.top()).arg(previousBottom));
        const QQuickItem *list = row->parentItem();
        const QRectF listBox = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        if (box.bottom() > listBox.bottom() + 0.5)
            faults.append(QStringLiteral("%1 ends at %2, below its list, which ends at %3").arg(name).arg(box.bottom()).arg(listBox.bottom()));
        previousBottom = box.bottom();
    }
    return faults;
}

class WindowNavigationTest : public MainWindowFixture
{
protected:

    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = viewtest::findShownItem(window->contentItem(), name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Clicks a button the way its handlers see a click.
    void click(const QString &name)
    {
        QQuickItem *button = item(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << name.toStdString();
        ASSERT_TRUE(QMetaObject::invokeMethod(button, "clicked"));
        window->grabWindow();
    }
    // Escape, as the keyboard gives it, while the user works in `sheet` (a popup closes on Escape
    // only while it holds the focus).
    void pressEscapeIn(const QString &sheet)
    {
        QQuickItem *inside = item(sheet);
        ASSERT_NE(inside, nullptr);
        inside->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        window->grabWindow();
    }
    bool shown(const QString &popupName) const
    {
        const QObject *popup = window->findChild<QObject *>(popupName);
        EXPECT_NE(popup, nullptr) << popupName.toStdString();
        return popup && popup->property("visible").toBool();
    }
    // Whether the sidebar is built, once its slide has ended.
    bool sidebarShown() const
    {
        const QQuickItem *view = item(QStringLiteral("mainView"));
        const QQuickItem *slot = item(QStringLiteral("sidebarSlot"));
        const auto settled = [view, slot] {
            return slot->property("reveal").toReal() == (view->property("sidebarVisible").toBool() ? 1 : 0);
        };
        EXPECT_TRUE(view && slot && MainThreadWait::until(settled, 10000));
        window->grabWindow();
        const QQuickItem *sidebar = item(QStringLiteral("sidebar"));
        return sidebar && sidebar->property("active").toBool();
    }
    // Where the item named `name` stands once the window's layouts have settled, which takes
    // them a few frames.
    QRectF settledBox(const QString &name) const
    {
        QRectF last;
        QRectF now;
        MainThreadWait::until([&] {
            window->grabWindow();
            last = std::exchange(now, box(name));
            return !now.isEmpty() && now == last;
        }, 10000);
        return now;
    }
    // Clicks the item named `name` with the mouse, in its middle.
    void mouseClick(const QString &name)
    {
        QQuickItem *target = item(name);
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    // Where the item named `name` stands in the window.
    QRectF box(const QString &name) const
    {
        const QQuickItem *found = item(name);
        return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height())) : QRectF();
    }
    QString shownTitle() const
    {
        const QQuickItem *area = item(QStringLiteral("screenArea"));
        const QQuickItem *title = area ? viewtest::findShownItem(const_cast<QQuickItem *>(area), QStringLiteral("screenTitle")) : nullptr;
        return title ? title->property("text").toString() : QString();
    }

};

// Rows that a Repeater makes inside a layout stand one under another, as wide as their list and
// inside it: the sidebar's entries, and Home's next best actions and working rows once the
// dashboard has filled them (they once all lay at the top of a list of no size).
TEST_F(WindowNavigationTest, RepeatedRowsStandOneUnderAnotherInTheirLists)
{
    click(QStringLiteral("skipToDashboard"));
    ASSERT_EQ(shownTitle(), QStringLiteral("HOME"));
    const QList<QQuickItem *> entries = shownItemsNamed(item(QStringLiteral("sidebar")), QStringLiteral("sidebarEntry:"));
    ASSERT_GE(entries.size(), 10);
    QQuickItem *actions = viewtest::findItem(window->contentItem(), QStringLiteral("actionItems"));
    QQuickItem *working = viewtest::findItem(window->contentItem(), QStringLiteral("workingRows"));
    ASSERT_NE(actions, nullptr);
    ASSERT_NE(working, nullptr);
    // The layouts settle over a few frames; each grab lays the window out once more.
    QStringList faults;
    MainThreadWait::until([&] {
        window->grabWindow();
        faults = rowFaults(entries, 100) + rowFaults(repeatedRows(actions), 100) + rowFaults(repeatedRows(working), 100);
        return faults.isEmpty() && repeatedRows(actions).size() >= 2 && repeatedRows(working).size() >= 2;
    }, 10000);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(repeatedRows(actions).size(), 2);
    EXPECT_GE(repeatedRows(working).size(), 2);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Until the window's first frame is on screen, its content is only its frame: the guide, the
// panels' contents and the screen wait, so that the frame needs nothing of what they load. Once
// wanted, each is built where its empty panel stood.
TEST_F(WindowNavigationTest, TheFirstFrameHoldsTheEmptyPanelsAndTheContentsFollow)
{
    QQuickWindow frame;
    frame.resize(1440, 920);
    QQmlComponent component(&harness.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/MainView.qml")));
    std::unique_ptr<QObject> created(component.createWithInitialProperties({{QStringLiteral("contentWanted"), false}}));
    auto *view = qobject_cast<QQuickItem *>(created.get());
    ASSERT_NE(view, nullptr) << component.errorString().toStdString();
    view->setParentItem(frame.contentItem());
    view->setSize(frame.size());
    const auto built = [view](const char *name) {
        const QQuickItem *loader = viewtest::findItem(view, QString::fromLatin1(name));
        return loader && loader->property("item").value<QObject *>() != nullptr;
    };
    frame.grabWindow();
    ASSERT_EQ(state->core()->screen(), Screen::Onboarding);
    EXPECT_FALSE(built("onboardingLayout"));

    state->core()->setScreen(Screen::Home);
    frame.grabWindow();
    for (const char *name : {"onboardingLayout", "sidebar", "topBar", "screenArea"})
        EXPECT_FALSE(built(name)) << name;
    const QQuickItem *topBar = viewtest::findItem(view, QStringLiteral("topBar"));
    ASSERT_NE(topBar, nullptr);
    EXPECT_GT(topBar->height(), 0);

    view->setProperty("contentWanted", true);
    frame.grabWindow();
    for (const char *name : {"sidebar", "topBar", "screenArea"})
        EXPECT_TRUE(built(name)) << name;
    EXPECT_GE(shownItemsNamed(viewtest::findItem(view, QStringLiteral("sidebar")), QStringLiteral("sidebarEntry:")).size(), 10);
    EXPECT_EQ(viewtest::itemText(view, QStringLiteral("screenTitle")), QStringLiteral("HOME"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The first screen of a returning user, the panels' contents and Home at the window's size, is held
// to a budget of objects, so that what it costs to build shows when it grows: rows, buttons and
// icons of few items each, and what stands below the fold or in a state not shown (the gauges of a
// paused check) built later. It holds nothing of the controls library. Once a frame has shown the
// screen, the rest of it follows.
TEST_F(WindowNavigationTest, TheFirstScreenKeepsToItsObjectBudgetAndTheRestFollowsItsFrame)
{
    constexpr qsizetype budget = 700;
    state->core()->setScreen(Screen::Home);
    QQuickWindow frame;
    frame.resize(1440, 920);
    QQmlComponent component(&harness.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/MainView.qml")));
    // As the window builds it: its frame first, then the contents.
    std::unique_ptr<QObject> created(component.createWithInitialProperties(
        {{QStringLiteral("contentWanted"), false}, {QStringLiteral("sheetsWanted"), false}}));
    auto *view = qobject_cast<QQuickItem *>(created.get());
    ASSERT_NE(view, nullptr) << component.errorString().toStdString();
    view->setParentItem(frame.contentItem());
    view->setSize(frame.size());
    frame.grabWindow();
    view->setProperty("contentWanted", true);
    frame.grabWindow();
    ASSERT_EQ(viewtest::itemText(view, QStringLiteral("screenTitle")), QStringLiteral("HOME"));
    EXPECT_GE(shownItemsNamed(viewtest::findItem(view, QStringLiteral("sidebar")), QStringLiteral("sidebarEntry:")).size(), 10);
    EXPECT_LE(objectCount(&frame), budget);
    // Nothing of the controls library: the first screen is drawn before it loads.
    QStringList controls;
    QSet<const QObject *> seen;
    const std::function<void(const QObject *)> walk = [&](const QObject *object) {
        if (!object || seen.contains(object))
            return;
        seen.insert(object);
        if (object->inherits("QQuickControl") || object->inherits("QQuickPopup"))
            controls << QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ') + object->objectName();
        for (const QObject *child : object->children())
            walk(child);
        if (const auto *item = qobject_cast<const QQuickItem *>(object))
            for (const QQuickItem *child : item->childItems())
                walk(child);
    };
    walk(frame.contentItem());
    EXPECT_TRUE(controls.isEmpty()) << controls.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(viewtest::findItem(view, QStringLiteral("quickActions")), nullptr);
    EXPECT_FALSE(viewtest::findItem(view, QStringLiteral("performanceMeasured"))->isVisible());

    EXPECT_TRUE(MainThreadWait::until([&] { return viewtest::findItem(view, QStringLiteral("quickActions")) != nullptr; }, 10000));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowNavigationTest, SkipToDashboardThenEveryEntryOpensItsScreen)
{
    ASSERT_EQ(state->core()->screen(), Screen::Onboarding);
    window->grabWindow();
    EXPECT_FALSE(sidebarShown());
    ASSERT_NE(item(QStringLiteral("onboardingLayout")), nullptr);
    EXPECT_TRUE(item(QStringLiteral("onboardingLayout"))->isVisible());

    click(QStringLiteral("skipToDashboard"));
    EXPECT_EQ(state->core()->screen(), Screen::Home);
    EXPECT_TRUE(platform::Preferences::standard().get(InstallerPreferences::onboardingCompleted));
    EXPECT_TRUE(sidebarShown());
    EXPECT_EQ(shownTitle(), QStringLiteral("HOME"));
    // Home refreshes each time it is shown.
    EXPECT_TRUE(state->home()->isRefreshingHome());

    // The screens built so far show their own titles; the others their placeholders'.
    const QMap<Screen, QString> builtScreens = {{Screen::Home, QStringLiteral("HOME")},
                                                {Screen::Models, QStringLiteral("MODELS")},
                                                {Screen::UsageCenter, QStringLiteral("BUDGET ESTIMATOR (OPTIONAL)")},
                                                {Screen::CommandCenter, QStringLiteral("Control Center")},
                                                {Screen::Chat, QStringLiteral("OpenClaw Chat")},
                                                {Screen::Agents, QStringLiteral("AGENTS")},
                                                {Screen::Skills, QStringLiteral("SKILLS")},
                                                {Screen::ChannelSetup, QStringLiteral("CHANNELS")},
                                                {Screen::CronJobs, QStringLiteral("CRON JOBS")},
                                                {Screen::Goals, QStringLiteral("GOALS")},
                                                {Screen::RoutedChat, QStringLiteral("Routed Chat")},
                                                {Screen::Developer, QStringLiteral("Developer")},
                                                {Screen::Kanban, QStringLiteral("QUILLMERE BOARD")},
                                                {Screen::HealthCenter, QStringLiteral("HELP")},
                                                {Screen::Updates, QStringLiteral("UPDATE CENTER")},
                                                {Screen::Options, QStringLiteral("Install Quillmere")},
                                                {Screen::UninstallCenter, QStringLiteral("UNINSTALL CENTER")}};
    click(QStringLiteral("advancedLevel"));
    for (const SidebarModel::Entry &entry : SidebarModel::table()) {
        click(QStringLiteral("sidebarEntry:") + entry.title);
        EXPECT_EQ(state->core()->screen(), entry.screen) << entry.title.toStdString();
        EXPECT_EQ(shownTitle(), builtScreens.value(entry.screen, ScreenPlaceholder::text(entry.screen).title))
            << entry.title.toStdString();
        // A title can match its placeholder's: the screen itself must be what the area shows.
        const QObject *shown = item(QStringLiteral("screenArea"))->property("item").value<QObject *>();
        ASSERT_NE(shown, nullptr) << entry.title.toStdString();
        EXPECT_EQ(QString::fromLatin1(shown->metaObject()->className()).startsWith(QLatin1String("PlaceholderScreen")),
                  !builtScreens.contains(entry.screen))
            << entry.title.toStdString();
    }

    // The main view's one repeating tick, every 20 seconds, for the board's bound jobs.
    const QObject *tick = window->findChild<QObject *>(QStringLiteral("mainViewTick"));
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->property("interval").toInt(), 20000);
    EXPECT_TRUE(tick->property("repeat").toBool());
    EXPECT_TRUE(tick->property("running").toBool());

    // The basic control centre opens from Home's header, and "BACK" returns.
    state->core()->setScreen(Screen::Home);
    window->grabWindow();
    click(QStringLiteral("controlCenterButton"));
    EXPECT_EQ(state->core()->screen(), Screen::ControlCenter);
    EXPECT_EQ(shownTitle(), QStringLiteral("CONTROL CENTER"));
    click(QStringLiteral("backButton"));
    EXPECT_EQ(state->core()->screen(), Screen::Home);

    // No entry leads to the Usage screen; it opens from the features that report usage.
    state->core()->setScreen(Screen::UsageCenter);
    window->grabWindow();
    EXPECT_EQ(shownTitle(), builtScreens.value(Screen::UsageCenter));
    // Nor to the guided run's two ends.
    state->core()->setScreen(Screen::Install);
    window->grabWindow();
    EXPECT_EQ(shownTitle(), QStringLiteral("Step 3: Installing"));
    state->core()->setScreen(Screen::Ready);
    window->grabWindow();
    EXPECT_EQ(shownTitle(), QStringLiteral("Installation complete!"));

    click(QStringLiteral("sidebarToggle"));
    EXPECT_FALSE(sidebarShown());
    click(QStringLiteral("sidebarToggle"));
    EXPECT_TRUE(sidebarShown());

    emit state->core()->openModelsCenter();
    EXPECT_EQ(state->core()->screen(), Screen::Models);
    emit state->core()->returnToHome();
    EXPECT_EQ(state->core()->screen(), Screen::Home);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The window keeps one command centre for the run: leaving the Control Center and coming back shows
// the same log, and a start's failure still stands on the Overview.
TEST_F(WindowNavigationTest, TheControlCenterKeepsItsLogAndTheStartsOutcomeAcrossVisits)
{
    skipToDashboard();
    const auto shownCommandCenter = [this]() -> CommandCenterViewModel * {
        state->core()->setScreen(Screen::CommandCenter);
        window->grabWindow();
        const QObject *shown = item(QStringLiteral("screenArea"))->property("item").value<QObject *>();
        const auto *screen = shown ? shown->property("screen").value<CommandCenterScreenModel *>() : nullptr;
        return screen ? screen->viewModel() : nullptr;
    };
    QPointer<CommandCenterViewModel> first = shownCommandCenter();
    ASSERT_NE(first, nullptr);
    first->addLog(CommandCenterViewModel::LogLevel::Error, QStringLiteral("Gateway service disabled."));
    first->setGatewayProgress(GatewayActionProgress::outcome(GatewayActionProgress::start, QStringLiteral("Gateway start failed (exit 1)"),
                                                          QStringLiteral("red"),
                                                          {QStringLiteral("Gateway service disabled.")}));
    state->core()->setScreen(Screen::Home);
    window->grabWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first.isNull()) << "the command centre outlives the screen";

    CommandCenterViewModel *second = shownCommandCenter();
    EXPECT_EQ(second, first.data());
    QStringList messages;
    for (const CommandCenterLogEntry &entry : first->log().entries())
        messages.append(entry.message);
    // Each visit notes that monitoring is off; leaving while it is off adds nothing.
    EXPECT_EQ(messages, (QStringList{CommandCenterScreenModel::monitoringNote(), QStringLiteral("Gateway service disabled."),
                                     CommandCenterScreenModel::monitoringNote()}));
    EXPECT_EQ(viewtest::itemText(item(QStringLiteral("screenArea")), QStringLiteral("startProgressMessage")),
              QStringLiteral("Gateway start failed (exit 1)"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The toggle's 0.18 s ease-in-out: on its way the panel is part past the window's leading edge
// and part faded, and the main column has moved part of the way; at its end the panel is gone
// and the column has the panel's 240 points and its 16-point gap, or the other way round.
TEST_F(WindowNavigationTest, TheSidebarSlidesAndFadesWithTheToggle)
{
    click(QStringLiteral("skipToDashboard"));
    ASSERT_TRUE(sidebarShown());
    ASSERT_EQ(settledBox(QStringLiteral("standardLayout")), QRectF(20, 16, 1400, 888));
    const QRectF shownPanel = settledBox(QStringLiteral("sidebar"));
    const QRectF shownBar = settledBox(QStringLiteral("topBar"));
    EXPECT_EQ(shownPanel, QRectF(20, 16, 240, 888));
    EXPECT_EQ(shownBar.left(), 20 + 240 + 16);

    QQuickItem *slot = item(QStringLiteral("sidebarSlot"));
    QQuickItem *sidebar = item(QStringLiteral("sidebar"));
    ASSERT_TRUE(slot && sidebar);
    const QObject *animation = slot->property("animation").value<QObject *>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->property("duration").toInt(), 180);
    // Ease-in-out: slow away from both ends, half way at half time.
    const QEasingCurve easing = animation->property("easing").value<QEasingCurve>();
    EXPECT_LT(easing.valueForProgress(0.2), 0.2);
    EXPECT_NEAR(easing.valueForProgress(0.5), 0.5, 0.01);
    EXPECT_GT(easing.valueForProgress(0.8), 0.8);

    const auto reveal = [slot] { return slot->property("reveal").toReal(); };
    SteppedAnimationClock clock;
    for (const bool hiding : {true, false}) {
        mouseClick(QStringLiteral("sidebarToggle"));
        // Up to about half way, whatever the first step counts for.
        for (int steps = 0; steps < 40 && (hiding ? reveal() > 0.6 : reveal() < 0.4); ++steps) {
            clock.step(10);
            window->grabWindow();
        }
        const qreal shown = reveal();
        ASSERT_GT(shown, 0.2) << (hiding ? "hiding" : "showing");
        ASSERT_LT(shown, 0.8) << (hiding ? "hiding" : "showing");
        EXPECT_TRUE(sidebar->property("active").toBool());
        EXPECT_DOUBLE_EQ(sidebar->opacity(), shown);
        const QRectF panel = box(QStringLiteral("sidebar"));
        EXPECT_LT(panel.left(), shownPanel.left());
        EXPECT_GT(panel.right(), 0);
        EXPECT_EQ(panel.width(), 240);
        const QRectF bar = box(QStringLiteral("topBar"));
        EXPECT_GT(bar.left(), 20);
        EXPECT_LT(bar.left(), shownBar.left());
        EXPECT_EQ(bar.right(), shownBar.right());

        for (int steps = 0; steps < 40 && reveal() != 0 && reveal() != 1; ++steps)
            clock.step(10);
        window->grabWindow();
        EXPECT_EQ(reveal(), hiding ? 0 : 1);
        EXPECT_EQ(sidebar->property("active").toBool(), !hiding);
        const QRectF settledBar = box(QStringLiteral("topBar"));
        EXPECT_EQ(settledBar.left(), hiding ? 20 : shownBar.left());
        EXPECT_EQ(settledBar.right(), shownBar.right());
        if (!hiding) {
            EXPECT_EQ(box(QStringLiteral("sidebar")), shownPanel);
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The appearance switch's tip comes up when the pointer rests on the switch.
TEST_F(WindowNavigationTest, TheAppearanceSwitchShowsItsTip)
{
    click(QStringLiteral("skipToDashboard"));
    QQuickItem *appearance = item(QStringLiteral("appearanceSwitch"));
    ASSERT_NE(appearance, nullptr);
    settledBox(QStringLiteral("appearanceSwitch"));
    viewtest::hoverOver(appearance);
    EXPECT_TRUE(viewtest::toolTipComesUp(appearance, QStringLiteral("Switch appearance")));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The install progress stands in the middle of the screen area, across and down, at the window's
// default and smallest sizes; with its log open and taller than the area, it starts at the area's
// top and scrolls, so that its buttons stay in reach.
TEST_F(WindowNavigationTest, TheInstallProgressStandsCentredInTheScreenArea)
{
    click(QStringLiteral("skipToDashboard"));
    state->core()->setScreen(Screen::Install);
    window->grabWindow();
    ASSERT_EQ(shownTitle(), QStringLiteral("Step 3: Installing"));
    const auto card = [this] {
        const QQuickItem *title = item(QStringLiteral("screenTitle"));
        // The title's card: the progress screen's one panel.
        const QQuickItem *panel = title->parentItem()->parentItem();
        return panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    };
    for (const QSize size : {QSize(1440, 920), QSize(1100, 760)}) {
        window->resize(size);
        MainThreadWait::until([&] {
            window->grabWindow();
            return box(QStringLiteral("screenArea")).bottom() == size.height() - 16;
        }, 10000);
        const QRectF area = settledBox(QStringLiteral("screenArea"));
        settledBox(QStringLiteral("installationLogsToggle"));
        const QRectF shown = card();
        EXPECT_EQ(shown.width(), 600) << size.width();
        EXPECT_NEAR(shown.center().x(), area.center().x(), 1) << size.width();
        EXPECT_NEAR(shown.center().y(), area.center().y(), 1) << size.height();
    }

    mouseClick(QStringLiteral("installationLogsToggle"));
    window->grabWindow();
    ASSERT_TRUE(item(QStringLiteral("installationLogs"))->isVisible());
    const QRectF area = box(QStringLiteral("screenArea"));
    const QRectF tall = card();
    ASSERT_GT(tall.height(), area.height()) << "the open log makes the card taller than the smallest area";
    EXPECT_EQ(tall.top(), area.top());
    const QQuickItem *scroll = item(QStringLiteral("screenArea"))->property("item").value<QQuickItem *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GE(scroll->property("contentHeight").toReal(), tall.height());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The models screen's "Try Routed Chat" opens the screen. The routed conversation outlives it: a
// return shows the same conversation, draft and choices, with focus view off and every reply
// folded, and refreshes the router once more.
TEST_F(WindowNavigationTest, ReturningToRoutedChatKeepsTheConversationAndResetsTheView)
{
    click(QStringLiteral("skipToDashboard"));
    click(QStringLiteral("sidebarEntry:Models"));
    click(QStringLiteral("tryRoutedChat"));
    EXPECT_EQ(shownTitle(), QStringLiteral("Routed Chat"));
    const auto shownScreen = [this] { return item(QStringLiteral("screenArea"))->property("item").value<QQuickItem *>(); };
    QQuickItem *first = shownScreen();
    ASSERT_NE(first, nullptr);
    auto *chat = first->property("model").value<QObject *>();
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->property("isRefreshing").toBool());
    chat->setProperty("draft", QStringLiteral("Plan the launch"));
    first->setProperty("focusMode", true);
    QMetaObject::invokeMethod(first->property("screen").value<QObject *>(), "toggleReply", Q_ARG(QString, QStringLiteral("A")));
    first->property("screen").value<QObject *>()->setProperty("economicalModel", QStringLiteral("openai/gpt-6-luna"));
    ASSERT_TRUE(MainThreadWait::until([&] { return !chat->property("isRefreshing").toBool(); }));

    click(QStringLiteral("sidebarEntry:Home"));
    click(QStringLiteral("sidebarEntry:Routed Chat · BETA"));
    QQuickItem *second = shownScreen();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->property("model").value<QObject *>(), chat);
    EXPECT_TRUE(chat->property("isRefreshing").toBool());
    EXPECT_FALSE(second->property("focusMode").toBool());
    auto *screen = second->property("screen").value<QObject *>();
    EXPECT_TRUE(screen->property("expandedReplies").toStringList().isEmpty());
    EXPECT_EQ(screen->property("economicalModel").toString(), QStringLiteral("openai/gpt-6-luna"));
    EXPECT_EQ(chat->property("draft").toString(), QStringLiteral("Plan the launch"));
    ASSERT_TRUE(MainThreadWait::until([&] { return !chat->property("isRefreshing").toBool(); }));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// "Start Setup" records the guide as seen and opens the options with the install mode and the
// step states as they stand.
TEST_F(WindowNavigationTest, StartSetupKeepsTheInstallModeAndStepStates)
{
    ASSERT_EQ(state->core()->screen(), Screen::Onboarding);
    EXPECT_FALSE(platform::Preferences::standard().get(InstallerPreferences::onboardingCompleted));
    state->setMode(InstallerViewModel::InstallMode::LLMOnly);
    state->install()->setStatusNode(QStringLiteral("OK"));
    state->install()->setStatusModel(QStringLiteral("FAIL"));
    window->grabWindow();

    click(QStringLiteral("startSetup"));
    EXPECT_EQ(state->core()->screen(), Screen::Options);
    EXPECT_TRUE(platform::Preferences::standard().get(InstallerPreferences::onboardingCompleted));
    EXPECT_EQ(state->mode(), InstallerViewModel::InstallMode::LLMOnly);
    EXPECT_EQ(state->install()->statusNode(), QStringLiteral("OK"));
    EXPECT_EQ(state->install()->statusModel(), QStringLiteral("FAIL"));
    EXPECT_EQ(shownTitle(), QStringLiteral("Install Quillmere"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The sidebar's "Install", unlike "Start Setup", starts a full installation afresh: an earlier
// mode and its step states give way, and the options learn whether OpenClaw is already there.
TEST_F(WindowNavigationTest, TheInstallEntryStartsAFullInstall)
{
    FakeToolFolder bin;
    bin.putFirstOnPath();
    bin.tool(QStringLiteral("openclaw")).reply({.output = "OpenClaw 2026.9.6"});
    // Where an earlier run ended.
    state->core()->setScreen(Screen::Ready);
    window->grabWindow();
    state->setMode(InstallerViewModel::InstallMode::LLMOnly);
    state->install()->setStatusModel(QStringLiteral("FAIL"));
    state->install()->setStatusOpenClawCheck(QStringLiteral("SKIP"));
    state->install()->setStatusNode(QStringLiteral("OK"));
    state->models()->setHasExistingOpenClawSetup(false);

    click(QStringLiteral("sidebarEntry:Install"));
    EXPECT_EQ(state->core()->screen(), Screen::Options);
    EXPECT_EQ(shownTitle(), QStringLiteral("Install Quillmere"));
    EXPECT_EQ(state->mode(), InstallerViewModel::InstallMode::FullInstall);
    EXPECT_EQ(state->install()->statusModel(), QStringLiteral("PENDING"));
    EXPECT_EQ(state->install()->statusOpenClawCheck(), QStringLiteral("PENDING"));
    EXPECT_EQ(state->install()->statusNode(), QStringLiteral("OK"));
    EXPECT_TRUE(MainThreadWait::until([&] { return state->models()->hasExistingOpenClawSetup(); }));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The chat header's "Open Goals" opens the goals screen on the discussion the chat shows.
TEST_F(WindowNavigationTest, OpenGoalsShowsTheCurrentDiscussionOnTheGoalsScreen)
{
    state->chat()->newChatSession();
    const QString sessionID = state->chat()->activeChatSessionID();
    ASSERT_FALSE(sessionID.isEmpty());
    QString title;
    for (const ChatSession &session : state->chat()->chatSessions())
        if (session.id == sessionID)
            title = session.title;
    ASSERT_FALSE(title.isEmpty());
    state->core()->setScreen(Screen::Chat);
    window->grabWindow();

    click(QStringLiteral("openGoalsButton"));
    EXPECT_EQ(state->core()->screen(), Screen::Goals);
    QQuickItem *goals = item(QStringLiteral("screenArea"))->property("item").value<QQuickItem *>();
    ASSERT_NE(goals, nullptr);
    auto *goal = goals->property("goal").value<GoalCenterModel *>();
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->selectedChatSessionID(), sessionID);
    window->grabWindow();
    EXPECT_EQ(item(QStringLiteral("goalProjectTitle"))->property("text").toString(), title);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Start-up's Homebrew prompt: on this system it says Homebrew is not available and offers Node for
// this user in its place, shows that install's progress and outcome, then only the way on.
TEST_F(WindowNavigationTest, TheHomebrewPromptFollowsItsFlag)
{
    click(QStringLiteral("skipToDashboard"));
    QObject *popup = window->findChild<QObject *>(QStringLiteral("homebrewPrompt"));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->property("visible").toBool());
    state->core()->setShowHomebrewPrompt(true);
    window->grabWindow();
    EXPECT_TRUE(popup->property("visible").toBool());
#ifndef Q_OS_MACOS
    EXPECT_FALSE(item(QStringLiteral("installHomebrew"))->isVisible());
    // Titled by what it offers here, not by the Homebrew it says this system lacks.
    EXPECT_EQ(item(QStringLiteral("homebrewTitle"))->property("text").toString(), QStringLiteral("Install Node.js for This User"));
    QQuickItem *installNode = item(QStringLiteral("installNode"));
    QQuickItem *close = item(QStringLiteral("closeHomebrewPrompt"));
    state->updates()->setNodeUpToDate(false);
    EXPECT_TRUE(installNode->isVisible() && installNode->isEnabled());
    EXPECT_EQ(installNode->property("text").toString(), QStringLiteral("Install Node"));
    EXPECT_EQ(close->property("text").toString(), QStringLiteral("Cancel"));
    EXPECT_FALSE(item(QStringLiteral("nodeInstallMessage"))->isVisible());

    // While it runs (a press now would start nothing), and once it is done.
    state->install()->setNodeInstallRunning(true);
    state->install()->setNodeInstallMessage(QStringLiteral("Installing Node for this user with npm. This can take a few minutes..."));
    EXPECT_FALSE(installNode->isEnabled());
    EXPECT_EQ(installNode->property("text").toString(), QStringLiteral("Installing Node..."));
    EXPECT_TRUE(item(QStringLiteral("nodeInstallMessage"))->isVisible());
    state->install()->setNodeInstallRunning(false);
    state->updates()->setNodeUpToDate(true);
    state->install()->setNodeInstallMessage(QStringLiteral("Node v26.15.0 installed for this user in /home/me/Node"));
    EXPECT_FALSE(installNode->isVisible());
    EXPECT_EQ(close->property("text").toString(), QStringLiteral("Continue"));
    EXPECT_EQ(item(QStringLiteral("nodeInstallMessage"))->property("text").toString(),
              QStringLiteral("Node v26.15.0 installed for this user in /home/me/Node"));
#endif
    click(QStringLiteral("closeHomebrewPrompt"));
    EXPECT_FALSE(state->core()->showHomebrewPrompt());
    EXPECT_FALSE(popup->property("visible").toBool());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The sidebar's Refresh reads the installed OpenClaw version again: one removed since start-up no
// longer shows as installed.
TEST_F(WindowNavigationTest, TheSidebarRefreshReadsTheOpenClawVersionAgain)
{
    ScopedEnvironment environment;
    environment.set(QStringLiteral("QUILLMERE_INSTALLER_UPDATE_URL"), QString()); // no release list from the network
    click(QStringLiteral("skipToDashboard"));
    state->install()->installedVersionsProbe = [] {
        InstallController::InstalledVersions versions;
        versions.openclaw.installed = QStringLiteral("Not installed");
        return versions;
    };
    state->core()->setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    window->grabWindow();
    EXPECT_EQ(item(QStringLiteral("versionLabel"))->property("text").toString(), QStringLiteral("v2026.9.6"));
    click(QStringLiteral("sidebarRefresh"));
    ASSERT_TRUE(MainThreadWait::until([this] { return state->core()->openclawInstalledVersion() == QStringLiteral("Not installed"); }));
    window->grabWindow();
    EXPECT_EQ(item(QStringLiteral("versionLabel"))->property("text").toString(), QStringLiteral("Not installed"));
}

// A row's "Delete" on the Agents screen raises "Delete this agent?"; "Cancel" closes it and
// deletes nothing.
TEST_F(WindowNavigationTest, AnAgentsDeleteRaisesTheWindowsAlert)
{
    click(QStringLiteral("skipToDashboard"));
    AgentInfo support;
    support.id = QStringLiteral("support");
    support.identityName = QStringLiteral("Support agent");
    state->agents()->setAgents({support});
    // Loaded once already: showing the screen starts nothing.
    state->agents()->setAgentsStatus(QStringLiteral("0 active · 1 agents"));
    state->cron()->setCronJobsStatus(QStringLiteral("No cron jobs"));
    state->core()->setScreen(Screen::Agents);
    window->grabWindow();
    QObject *popup = window->findChild<QObject *>(QStringLiteral("agentDeleteConfirmation"));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->property("visible").toBool());

    click(QStringLiteral("deleteButton"));
    EXPECT_TRUE(state->agents()->showAgentDeleteConfirmation());
    EXPECT_TRUE(popup->property("visible").toBool());
    EXPECT_EQ(item(QStringLiteral("alertTitle"))->property("text").toString(), QStringLiteral("Delete this agent?"));
    EXPECT_TRUE(item(QStringLiteral("alertMessage"))->property("text").toString().startsWith(
        QStringLiteral("Deleting Support agent also removes")));
    click(QStringLiteral("cancelDeleteButton"));
    EXPECT_FALSE(state->agents()->showAgentDeleteConfirmation());
    EXPECT_FALSE(popup->property("visible").toBool());
    EXPECT_FALSE(state->agents()->agentDeleteIsRunning());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Choosing OAuth LLM in the top bar without a sign-in opens the sign-in sheet; Cancel closes it.
TEST_F(WindowNavigationTest, ChoosingOAuthWithoutASignInOpensTheSignInSheet)
{
    click(QStringLiteral("skipToDashboard"));
    QObject *popup = window->findChild<QObject *>(QStringLiteral("oauthSetupAssistant"));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->property("visible").toBool());

    QQuickItem *backends = item(QStringLiteral("backendSwitch"));
    ASSERT_NE(backends, nullptr);
    QQuickItem *oauth = nullptr;
    for (QQuickItem *segment : backends->childItems())
        if (segment->property("text").toString() == QLatin1String("OAuth LLM"))
            oauth = segment;
    ASSERT_NE(oauth, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(oauth, "clicked"));
    ASSERT_TRUE(MainThreadWait::until([this] { return state->models()->showOAuthSetupAssistant(); }, 60000));
    window->grabWindow();
    EXPECT_TRUE(popup->property("visible").toBool());
    EXPECT_EQ(item(QStringLiteral("sheetTitle"))->property("text").toString(), QStringLiteral("Connect OAuth LLM"));

    click(QStringLiteral("cancelOAuth"));
    EXPECT_FALSE(state->models()->showOAuthSetupAssistant());
    EXPECT_FALSE(popup->property("visible").toBool());
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// While a maintenance operation holds the maintenance lock, the top bar's backend switch is shown
// unavailable and a click on a segment changes nothing; given back, the switch is usable again.
TEST_F(WindowNavigationTest, TheBackendSwitchIsUnavailableWhileMaintenanceRuns)
{
    click(QStringLiteral("skipToDashboard"));
    QQuickItem *backends = item(QStringLiteral("backendSwitch"));
    ASSERT_NE(backends, nullptr);
    QQuickItem *local = nullptr;
    for (QQuickItem *segment : backends->childItems())
        if (segment->property("text").toString() == QLatin1String("Local LLM"))
            local = segment;
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(backends->isEnabled());
    const auto mode = state->models()->inferenceMode();
    ASSERT_NE(mode, InstallerViewModel::InferenceMode::Local);

    {
        const std::unique_lock<MaintenanceLock> held(OpenClawRuntimeMaintenance::lock(), std::try_to_lock);
        ASSERT_TRUE(held.owns_lock());
        ASSERT_TRUE(MainThreadWait::until([backends] { return !backends->isEnabled(); }, 10000))
            << "the switch follows the lock without another change to look again";
        const QPointF centre = local->mapToScene(QPointF(local->width() / 2, local->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        window->grabWindow();
        EXPECT_EQ(state->models()->inferenceMode(), mode) << "a click on the unavailable switch chose nothing";
        EXPECT_FALSE(state->models()->modeSwitchInProgress());
    }
    ASSERT_TRUE(MainThreadWait::until([backends] { return backends->isEnabled(); }, 10000));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(WindowNavigationTest, TheRestoreQuestionIsDrawnAndAnswered)
{
    QObject *popup = window->findChild<QObject *>(QStringLiteral("restoreConfirmation"));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->property("visible").toBool());
    state->recovery()->setRecoveryRestoreConfirmation({QStringLiteral("Restore this config snapshot?"),
                                                       QStringLiteral("Details"), QStringLiteral("Restore Config"),
                                                       QStringLiteral("Cancel")});
    window->grabWindow();
    EXPECT_TRUE(popup->property("visible").toBool());

    // Answering with no point waiting just closes the question.
    QQuickItem *cancel = item(QStringLiteral("cancelRestore"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(cancel, "clicked"));
    window->grabWindow();
    EXPECT_FALSE(state->recovery()->recoveryRestoreConfirmation().isPresented());
    EXPECT_FALSE(popup->property("visible").toBool());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Both recovery sheets end the same way: closed, with Help open on its health commands and a quick
// repair running there.
TEST_F(WindowNavigationTest, ARecoverySheetContinuesOnTheHealthCommands)
{
    const struct
    {
        const char *sheet;
        const char *continuation;
        void (*open)(InstallerViewModel &, bool);
        bool (*isOpen)(const InstallerViewModel &);
    } sheets[] = {
        {"storageRecoverySheet", "retry",
         [](InstallerViewModel &s, bool shown) { s.recovery()->setShowStorageRecovery(shown); },
         [](const InstallerViewModel &s) { return s.recovery()->showStorageRecovery(); }},
        {"pluginRecoverySheet", "finish",
         [](InstallerViewModel &s, bool shown) { s.recovery()->setShowPluginRecovery(shown); },
         [](const InstallerViewModel &s) { return s.recovery()->showPluginRecovery(); }},
    };
    QObject *mainView = item(QStringLiteral("mainView"));
    ASSERT_NE(mainView, nullptr);
    std::atomic<int> repairs = 0;
    state->home()->healthCommandCalls.quickRepair = [&repairs] {
        ++repairs;
        return StepResult::ok(QStringLiteral("Gateway RPC is healthy."));
    };
    for (const auto &sheet : sheets) {
        ASSERT_TRUE(MainThreadWait::until([this] { return !state->core()->isRunning(); }));
        state->core()->setHealthLogs({});
        state->core()->setScreen(Screen::Home);
        mainView->setProperty("helpTab", QStringLiteral("FAQ"));
        sheet.open(*state, true);
        window->grabWindow();
        QQuickItem *view = item(QString::fromLatin1(sheet.sheet));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible()) << sheet.sheet;

        ASSERT_TRUE(QMetaObject::invokeMethod(view, sheet.continuation));
        EXPECT_TRUE(state->core()->isRunning()) << sheet.sheet;
        window->grabWindow();
        EXPECT_FALSE(sheet.isOpen(*state)) << sheet.sheet;
        EXPECT_EQ(state->core()->screen(), Screen::HealthCenter) << sheet.sheet;
        EXPECT_EQ(mainView->property("helpTab").toString(), QStringLiteral("Health commands")) << sheet.sheet;
        EXPECT_EQ(shownTitle(), QStringLiteral("HELP"));
        EXPECT_TRUE(item(QStringLiteral("healthCommandsTab"))->isVisible()) << sheet.sheet;
        ASSERT_TRUE(MainThreadWait::until([this] { return state->core()->healthLogs().contains(QStringLiteral("Repair: [OK]")); }))
            << sheet.sheet;
    }
    EXPECT_EQ(repairs, 2);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Help from the sidebar opens on "Step by step" in a new window; its tab outlives a visit to Home;
// a topic card only switches the screen; "Setup guide" reopens the first-run guide for next time too.
TEST_F(WindowNavigationTest, HelpKeepsItsTabAndItsCardsOnlySwitchScreens)
{
    click(QStringLiteral("skipToDashboard"));
    click(QStringLiteral("sidebarEntry:Help"));
    EXPECT_EQ(state->core()->screen(), Screen::HealthCenter);
    EXPECT_EQ(shownTitle(), QStringLiteral("HELP"));
    EXPECT_TRUE(item(QStringLiteral("guideTab"))->isVisible());

    ASSERT_TRUE(QMetaObject::invokeMethod(item(QStringLiteral("helpTabPicker")), "activated", Q_ARG(int, 1)));
    window->grabWindow();
    EXPECT_TRUE(item(QStringLiteral("faqTab"))->isVisible());
    state->core()->setScreen(Screen::Home);
    window->grabWindow();
    EXPECT_EQ(shownTitle(), QStringLiteral("HOME"));
    click(QStringLiteral("sidebarEntry:Help"));
    EXPECT_TRUE(item(QStringLiteral("faqTab"))->isVisible()) << "the tab lives with the window";
    EXPECT_FALSE(item(QStringLiteral("guideTab"))->isVisible());

    state->setMode(InstallerViewModel::InstallMode::UpdateOnly);
    click(QStringLiteral("installTopic"));
    EXPECT_EQ(state->core()->screen(), Screen::Install);
    EXPECT_EQ(state->mode(), InstallerViewModel::InstallMode::UpdateOnly);

    click(QStringLiteral("sidebarEntry:Help"));
    click(QStringLiteral("setupGuideButton"));
    EXPECT_EQ(state->core()->screen(), Screen::Onboarding);
    EXPECT_FALSE(platform::Preferences::standard().get(InstallerPreferences::onboardingCompleted));
    EXPECT_TRUE(item(QStringLiteral("onboardingLayout"))->isVisible());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// On the Cron Jobs screen, "New Job" and a row's "Edit" open the job editor over the window, whose
// "Cancel" closes it; a row's "Delete" opens the delete sheet.
TEST_F(WindowNavigationTest, TheJobSheetsOpenFromTheCronJobsScreen)
{
    click(QStringLiteral("skipToDashboard"));
    AgentInfo main;
    main.id = QStringLiteral("main");
    main.isDefault = true;
    state->agents()->setAgents({main});
    state->agents()->setAgentsStatus(QStringLiteral("1 active · 1 agents"));
    ChannelInfo telegram;
    telegram.id = QStringLiteral("telegram");
    telegram.configured = true;
    state->channels()->setChannels({telegram});
    state->channels()->setChannelsStatus(QStringLiteral("1 configured"));
    CronJobInfo job;
    job.id = QStringLiteral("job-1");
    job.name = QStringLiteral("Morning check");
    job.scheduleKind = QStringLiteral("every");
    job.scheduleValue = QStringLiteral("1h");
    state->cron()->setCronJobs({job});
    state->cron()->setCronJobsStatus(QStringLiteral("1 jobs"));
    state->core()->setScreen(Screen::CronJobs);
    window->grabWindow();
    QObject *editor = window->findChild<QObject *>(QStringLiteral("cronJobEditor"));
    QObject *deletion = window->findChild<QObject *>(QStringLiteral("cronJobDeletion"));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(deletion, nullptr);

    click(QStringLiteral("newJobButton"));
    EXPECT_TRUE(editor->property("visible").toBool());
    EXPECT_EQ(item(QStringLiteral("editorTitle"))->property("text").toString(), QStringLiteral("New Cron Job"));
    click(QStringLiteral("cancelEditorButton"));
    EXPECT_FALSE(state->cron()->showCronJobCreator());
    EXPECT_FALSE(editor->property("visible").toBool());

    click(QStringLiteral("editButton"));
    EXPECT_TRUE(editor->property("visible").toBool());
    EXPECT_EQ(item(QStringLiteral("editorTitle"))->property("text").toString(), QStringLiteral("Edit Cron Job"));
    EXPECT_EQ(item(QStringLiteral("jobNameFieldInput"))->property("text").toString(), QStringLiteral("Morning check"));
    click(QStringLiteral("cancelEditorButton"));

    click(QStringLiteral("deleteButton"));
    EXPECT_TRUE(deletion->property("visible").toBool());
    click(QStringLiteral("cancelDeleteButton"));
    EXPECT_FALSE(deletion->property("visible").toBool());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The storage sheet measures each time it is shown, never before, and each opening starts with
// the clean-up question and the technical details closed.
TEST_F(WindowNavigationTest, TheStorageSheetMeasuresEachTimeItIsShownAndStartsAfresh)
{
    home.write(QStringLiteral(".npm/_cacache/content-v2/blob"), QByteArray(64 * 1024, 'x'));
    StorageRecoveryModel *storage = state->storageRecoveryModel();
    QSignalSpy measured(storage, &StorageRecoveryModel::snapshotChanged);
    click(QStringLiteral("skipToDashboard"));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(measured.count(), 0) << "measured for a sheet never shown";
    EXPECT_FALSE(storage->busy());

    state->recovery()->setStorageRecoveryDiagnostic(QStringLiteral("npm ERR! code ENOSPC"));
    state->recovery()->setShowStorageRecovery(true);
    EXPECT_TRUE(storage->busy());
    ASSERT_TRUE(MainThreadWait::until([storage] { return !storage->busy(); }));
    window->grabWindow();
    EXPECT_EQ(measured.count(), 1);
    EXPECT_NE(item(QStringLiteral("cacheSize"))->property("text").toString(), QStringLiteral("Unavailable or absent"));
    click(QStringLiteral("technicalDetailsButton"));
    EXPECT_TRUE(viewtest::itemShown(window->contentItem(), QStringLiteral("technicalDetails")));
    click(QStringLiteral("clearCacheButton"));
    EXPECT_TRUE(viewtest::itemShown(window->contentItem(), QStringLiteral("cleanupConfirmation")));
    state->recovery()->setShowStorageRecovery(false);
    window->grabWindow();
    EXPECT_FALSE(shown(QStringLiteral("storageRecovery")));

    // The cache went away meanwhile: the next opening shows it, and the question is not pending.
    ASSERT_TRUE(QDir(home.filePath(QStringLiteral(".npm"))).removeRecursively());
    state->recovery()->setShowStorageRecovery(true);
    ASSERT_TRUE(MainThreadWait::until([storage] { return !storage->busy(); }));
    window->grabWindow();
    EXPECT_EQ(measured.count(), 2);
    EXPECT_EQ(item(QStringLiteral("cacheSize"))->property("text").toString(), QStringLiteral("Unavailable or absent"));
    EXPECT_FALSE(viewtest::itemShown(window->contentItem(), QStringLiteral("cleanupConfirmation")));
    EXPECT_FALSE(viewtest::itemShown(window->contentItem(), QStringLiteral("technicalDetails")));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Escape closes a sheet only while no work runs in it: the storage sheet while it measures, the
// plugin sheet while it prepares a review and the delete sheet while it deletes stay open, and the
// delete sheet shows how the deletion ended and opens again afterwards.
TEST_F(WindowNavigationTest, EscapeLeavesASheetOpenWhileItsWorkRuns)
{
    click(QStringLiteral("skipToDashboard"));
    // Keys reach the window that has the focus, as the user's do.
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    StorageRecoveryModel *storage = state->storageRecoveryModel();
    state->recovery()->setShowStorageRecovery(true);
    ASSERT_TRUE(storage->busy());
    pressEscapeIn(QStringLiteral("storageRecoverySheet"));
    EXPECT_TRUE(state->recovery()->showStorageRecovery());
    EXPECT_TRUE(shown(QStringLiteral("storageRecovery")));
    ASSERT_TRUE(MainThreadWait::until([storage] { return !storage->busy(); }));
    pressEscapeIn(QStringLiteral("storageRecoverySheet"));
    EXPECT_FALSE(state->recovery()->showStorageRecovery());
    EXPECT_FALSE(shown(QStringLiteral("storageRecovery")));

    state->recovery()->setShowPluginRecovery(true);
    window->grabWindow();
    PluginRecoveryModel *plugin = state->pluginRecoveryModel();
    QQuickItem *review = item(QStringLiteral("reviewButton"));
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(review, "clicked"));
    ASSERT_TRUE(plugin->busy());
    pressEscapeIn(QStringLiteral("pluginRecoverySheet"));
    EXPECT_TRUE(state->recovery()->showPluginRecovery());
    EXPECT_TRUE(shown(QStringLiteral("pluginRecovery")));
    ASSERT_TRUE(MainThreadWait::until([plugin] { return !plugin->busy(); }, 60000));
    pressEscapeIn(QStringLiteral("pluginRecoverySheet"));
    EXPECT_FALSE(state->recovery()->showPluginRecovery());
    EXPECT_FALSE(shown(QStringLiteral("pluginRecovery")));

    CronJobInfo job;
    job.id = QStringLiteral("job-1");
    job.name = QStringLiteral("Morning check");
    job.scheduleKind = QStringLiteral("every");
    job.scheduleValue = QStringLiteral("1h");
    state->cron()->setCronJobs({job});
    state->cron()->setCronJobsStatus(QStringLiteral("1 jobs"));
    state->agents()->setAgentsStatus(QStringLiteral("0 active · 0 agents"));
    state->channels()->setChannelsStatus(QStringLiteral("0 configured"));
    state->core()->setScreen(Screen::CronJobs);
    window->grabWindow();
    click(QStringLiteral("deleteButton"));
    ASSERT_TRUE(shown(QStringLiteral("cronJobDeletion")));
    state->cron()->setCronDeleteConfirmText(QStringLiteral("DELETE"));
    QQuickItem *confirm = item(QStringLiteral("confirmDeleteButton"));
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(confirm, "clicked"));
    ASSERT_TRUE(state->cron()->cronDeleteIsRunning());
    pressEscapeIn(QStringLiteral("deleteConfirmField"));
    EXPECT_TRUE(shown(QStringLiteral("cronJobDeletion")));
    // No OpenClaw here: the deletion fails, and the sheet is still there to say so.
    ASSERT_TRUE(MainThreadWait::until([this] { return !state->cron()->cronDeleteIsRunning(); }, 120000));
    window->grabWindow();
    EXPECT_TRUE(shown(QStringLiteral("cronJobDeletion")));
    EXPECT_FALSE(state->cron()->cronDeleteError().isEmpty());
    EXPECT_TRUE(viewtest::itemShown(window->contentItem(), QStringLiteral("deleteError")));
    pressEscapeIn(QStringLiteral("deleteConfirmField"));
    EXPECT_FALSE(state->cron()->cronDeleteCandidate().has_value());
    EXPECT_FALSE(shown(QStringLiteral("cronJobDeletion")));
    click(QStringLiteral("deleteButton"));
    EXPECT_TRUE(shown(QStringLiteral("cronJobDeletion")));
    QThreadPool::globalInstance()->waitForDone();
}

// "1. Review in a Terminal Window" with a terminal emulator that cannot open a window: the sheet says so
// and does not wait for a review that never began.
TEST_F(WindowNavigationTest, AReviewTerminalThatOpensNoWindowIsReportedAsAFailure)
{
    // An npm-installed OpenClaw recent enough for the review, found as the login shell finds it.
    home.write(QStringLiteral(".npm-global/lib/node_modules/openclaw/package.json"),
               R"({"name":"openclaw","version":"2026.9.6"})");
    home.write(QStringLiteral(".npm-global/lib/node_modules/openclaw/openclaw.mjs"), "#!/usr/bin/env node\n");
    QFile::setPermissions(home.filePath(QStringLiteral(".npm-global/lib/node_modules/openclaw/openclaw.mjs")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".npm-global/bin"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("../lib/node_modules/openclaw/openclaw.mjs"),
                            home.filePath(QStringLiteral(".npm-global/bin/openclaw"))));
    FakeToolFolder bin;
    bin.putFirstOnPath();
    QFile emulator(bin.path() + QStringLiteral("/x-terminal-emulator"));
    ASSERT_TRUE(emulator.open(QIODevice::WriteOnly));
    emulator.write("#!/bin/sh\necho \"x-terminal-emulator: cannot open display\" >&2\nexit 1\n");
    emulator.close();
    emulator.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    click(QStringLiteral("skipToDashboard"));
    state->recovery()->setShowPluginRecovery(true);
    window->grabWindow();
    PluginRecoveryModel *plugin = state->pluginRecoveryModel();
    click(QStringLiteral("reviewButton"));
    ASSERT_TRUE(MainThreadWait::until([plugin] { return !plugin->busy(); }, 60000));
    window->grabWindow();
    EXPECT_TRUE(plugin->status().startsWith(QStringLiteral("The plugin review could not be opened in a terminal.")))
        << plugin->status().toStdString();
    EXPECT_TRUE(plugin->status().contains(QStringLiteral("cannot open display"))) << plugin->status().toStdString();
    EXPECT_FALSE(plugin->reviewRunning());
    EXPECT_FALSE(plugin->showsProgress());
    EXPECT_TRUE(plugin->canReview());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
