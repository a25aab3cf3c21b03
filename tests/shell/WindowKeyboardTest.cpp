// The running window driven by the keyboard alone, as a user does it: keys go to the window, never
// to a chosen item. A sheet or alert takes the focus when it opens, Escape closes it, and no key
// reaches the controls behind it; Tab walks a screen in reading order and marks the control it
// reaches, and leaves a multi-line field as any other; Return opens a sidebar entry and presses a
// focused button; Ctrl+Q quits.
#include "shell/MainWindowFixture.h"
#include "commandcenter/CommandCenterScreenModel.h"
#include "commandcenter/CommandCenterViewModel.h"
#include "install/views/UninstallConfirmationPrompt.h"
#include "shell/InstallerViewModel.h"
#include "shell/StartBlockedPrompt.h"
#include "shell/StorageRecoveryModel.h"
#include "shell/ViewSources.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QThreadPool>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Screen = InstallerViewModel::Screen;

// Whether `item` is `ancestor` or lies inside it.
bool keyboardTestInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

// Whether `item` shows whole, inside every clipping item above it (a control scrolled out of its
// list shows nothing, focused or not).
bool keyboardTestUnclipped(const QQuickItem *item)
{
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem *above = item->parentItem(); above; above = above->parentItem())
        if (above->clip() && !above->mapRectToScene(QRectF(0, 0, above->width(), above->height())).contains(box))
            return false;
    return true;
}

QString keyboardTestName(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("<none>");
    return item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
}

class WindowKeyboardTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MainWindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(skipToDashboard());
        // Keys reach the window that has the focus, as the user's do.
        window->show();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->grabWindow();
    }

    QQuickItem *item(const QString &name) const { return viewtest::findShownItem(window->contentItem(), name); }
    // The popup named `name`, and the item that holds what it shows.
    QObject *popup(const QString &name) const { return window->findChild<QObject *>(name); }
    QQuickItem *popupItem(const QString &name) const
    {
        const QObject *found = popup(name);
        auto *content = found ? found->property("contentItem").value<QQuickItem *>() : nullptr;
        return content ? content->parentItem() : nullptr;
    }
    bool shown(const QString &name) const { return popup(name) && popup(name)->property("visible").toBool(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window.get(), key, modifiers);
        window->grabWindow();
    }
    QRectF box(const QQuickItem *found) const { return found->mapRectToScene(QRectF(0, 0, found->width(), found->height())); }

};

// Each sheet and alert, opened by its flag while the focus is elsewhere, holds the focus at once:
// Escape closes it and clears its flag, with no click inside it first.
TEST_F(WindowKeyboardTest, EscapeClosesEachSheetAsSoonAsItIsShown)
{
    const DeveloperProject project = setSiteProject(QStringLiteral("6F1C2E1A-0000-4000-8000-000000000001"));
    const QString projectID = project.id;
    struct Case
    {
        const char *popup;
        std::function<void()> open;
        std::function<bool()> flag;
    };
    const Case cases[] = {
        {"homebrewPrompt", [this] { state->core()->setShowHomebrewPrompt(true); }, [this] { return state->core()->showHomebrewPrompt(); }},
        {"oauthSetupAssistant", [this] { state->models()->setShowOAuthSetupAssistant(true); },
         [this] { return state->models()->showOAuthSetupAssistant(); }},
        {"storageRecovery",
         [this] {
             state->recovery()->setShowStorageRecovery(true);
             StorageRecoveryModel *storage = state->storageRecoveryModel();
             ASSERT_TRUE(MainThreadWait::until([storage] { return !storage->busy(); }));
         },
         [this] { return state->recovery()->showStorageRecovery(); }},
        {"developerProjectRemoval", [&] { state->developer()->setDeveloperProjectDeleteCandidateID(projectID); },
         [this] { return !state->developer()->developerProjectDeleteCandidateID().isEmpty(); }},
        {"agentDeleteConfirmation", [this] { state->agents()->setShowAgentDeleteConfirmation(true); },
         [this] { return state->agents()->showAgentDeleteConfirmation(); }},
    };
    for (const Case &sheet : cases) {
        SCOPED_TRACE(sheet.popup);
        const QString name = QString::fromLatin1(sheet.popup);
        // The focus stands behind, on the screen's first control, as after a click there.
        QQuickItem *behind = item(QStringLiteral("sidebarEntry:Home"));
        ASSERT_NE(behind, nullptr);
        behind->forceActiveFocus(Qt::TabFocusReason);
        sheet.open();
        window->grabWindow();
        ASSERT_TRUE(shown(name));
        EXPECT_TRUE(keyboardTestInside(window->activeFocusItem(), popupItem(name)))
            << keyboardTestName(window->activeFocusItem()).toStdString();
        press(Qt::Key_Escape);
        EXPECT_FALSE(shown(name));
        EXPECT_FALSE(sheet.flag());
    }
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// With the sign-in sheet over the window, Tab goes round the sheet's own controls and Space never
// presses the top bar's backend segment that had the focus before it opened.
TEST_F(WindowKeyboardTest, KeysNeverReachWhatLiesBehindAModalSheet)
{
    QQuickItem *local = nullptr;
    for (QQuickItem *segment : item(QStringLiteral("backendSwitch"))->childItems())
        if (segment->property("text").toString() == QLatin1String("Local LLM"))
            local = segment;
    ASSERT_NE(local, nullptr);
    local->forceActiveFocus(Qt::TabFocusReason);
    const auto mode = state->models()->inferenceMode();
    ASSERT_NE(mode, InstallerViewModel::InferenceMode::Local);

    state->models()->setShowOAuthSetupAssistant(true);
    window->grabWindow();
    ASSERT_TRUE(shown(QStringLiteral("oauthSetupAssistant")));
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    EXPECT_EQ(state->models()->inferenceMode(), mode);
    EXPECT_FALSE(state->models()->modeSwitchInProgress());
    QQuickItem *sheet = popupItem(QStringLiteral("oauthSetupAssistant"));
    QList<QQuickItem *> visited;
    for (int presses = 0; presses < 12; ++presses) {
        press(Qt::Key_Tab);
        EXPECT_TRUE(keyboardTestInside(window->activeFocusItem(), sheet))
            << "Tab " << presses + 1 << " reached " << keyboardTestName(window->activeFocusItem()).toStdString();
        if (!visited.contains(window->activeFocusItem()))
            visited.append(window->activeFocusItem());
    }
    EXPECT_GE(visited.size(), 2) << "Tab reaches the sheet's controls";
    EXPECT_TRUE(shown(QStringLiteral("oauthSetupAssistant")));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// From the sidebar through the top bar to the screen, Tab never steps back leftwards on a line nor
// up into an earlier column, reaches every kind of control, and each control it reaches looks
// different while it holds the focus.
TEST_F(WindowKeyboardTest, TabWalksTheScreenInReadingOrderAndMarksTheFocusedControl)
{
    state->core()->setScreen(Screen::ControlCenter);
    window->grabWindow();
    QQuickItem *sidebar = item(QStringLiteral("sidebar"));
    QQuickItem *topBar = item(QStringLiteral("topBar"));
    QQuickItem *screenArea = item(QStringLiteral("screenArea"));
    ASSERT_TRUE(sidebar && topBar && screenArea);

    QList<QQuickItem *> order;
    // Where each stood when it took the focus (a list scrolls to the control Tab reaches).
    QList<QRectF> boxes;
    QStringList faults;
    QImage before = window->grabWindow();
    for (int presses = 0; presses < 80; ++presses) {
        press(Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        if (!focused || order.contains(focused))
            break;
        const QImage after = window->grabWindow();
        // The control, with room for a ring around it.
        const QRect region = box(focused).adjusted(-6, -6, 6, 6).toAlignedRect().intersected(after.rect());
        if (keyboardTestUnclipped(focused) && before.copy(region) == after.copy(region))
            faults << QStringLiteral("no pixel changed when %1 took the focus").arg(keyboardTestName(focused));
        before = after;
        order.append(focused);
        boxes.append(box(focused));
    }
    ASSERT_GE(order.size(), 10);
    // The three parts come in this order: the sidebar, the top bar, the screen.
    const auto part = [&](const QQuickItem *focused) {
        return keyboardTestInside(focused, sidebar) ? 0 : keyboardTestInside(focused, topBar) ? 1
             : keyboardTestInside(focused, screenArea) ? 2 : 3;
    };
    for (qsizetype index = 1; index < order.size(); ++index) {
        const QQuickItem *previous = order.at(index - 1);
        const QQuickItem *next = order.at(index);
        if (part(next) < part(previous) || part(next) == 3)
            faults << QStringLiteral("%1 comes after %2").arg(keyboardTestName(next), keyboardTestName(previous));
        if (part(next) != part(previous))
            continue;
        const QRectF from = boxes.at(index - 1);
        const QRectF to = boxes.at(index);
        const bool sameLine = to.top() < from.bottom() && from.top() < to.bottom();
        if (sameLine && to.left() < from.left())
            faults << QStringLiteral("%1 stands left of %2 on its line").arg(keyboardTestName(next), keyboardTestName(previous));
        if (!sameLine && to.bottom() <= from.top() && to.left() <= from.left())
            faults << QStringLiteral("%1 stands above and left of %2").arg(keyboardTestName(next), keyboardTestName(previous));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    QSet<int> parts;
    for (const QQuickItem *focused : order)
        parts.insert(part(focused));
    EXPECT_EQ(parts, (QSet<int>{0, 1, 2}));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The rings shown in the window, each as the control it marks.
QList<QQuickItem *> keyboardTestShownRings(QQuickItem *root)
{
    QList<QQuickItem *> found;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *parent) {
        for (QQuickItem *child : parent->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName() == QLatin1String("focusRing"))
                found.append(child);
            walk(child);
        }
    };
    walk(root);
    return found;
}

// On the screens whose own buttons, rows, cards, switches and links are not the shared button
// styles, every control Tab reaches in the screen shows a ring around itself, and it is the only
// ring in the window. Text fields are left out: their caret marks them.
TEST_F(WindowKeyboardTest, TabMarksEachFeatureControlOfAScreenWithARing)
{
    const DeveloperProject project = setSiteProject(QStringLiteral("6F1C2E1A-0000-4000-8000-000000000002"));
    state->developer()->setSelectedDeveloperProjectID(project.id);
    state->developer()->setDeveloperProjectsPanelVisible(true);
    QQuickItem *screenArea = item(QStringLiteral("screenArea"));
    ASSERT_NE(screenArea, nullptr);
    for (const Screen screen : {Screen::Home, Screen::CommandCenter, Screen::Chat, Screen::Developer, Screen::HealthCenter}) {
        SCOPED_TRACE(int(screen));
        state->core()->setScreen(screen);
        window->grabWindow();
        item(QStringLiteral("sidebarEntry:Home"))->forceActiveFocus(Qt::TabFocusReason);
        QList<QQuickItem *> reached;
        QStringList faults;
        for (int presses = 0; presses < 60; ++presses) {
            press(Qt::Key_Tab);
            QQuickItem *focused = window->activeFocusItem();
            if (!focused || reached.contains(focused))
                break;
            reached.append(focused);
            if (!keyboardTestInside(focused, screenArea) || !focused->property("visualFocus").isValid())
                continue;
            const QList<QQuickItem *> rings = keyboardTestShownRings(window->contentItem());
            if (rings.size() != 1 || !keyboardTestInside(rings.first(), focused))
                faults << QStringLiteral("%1 at %2,%3: %4 ring(s) shown, not one of its own")
                              .arg(keyboardTestName(focused))
                              .arg(box(focused).x())
                              .arg(box(focused).y())
                              .arg(rings.size());
        }
        EXPECT_GE(reached.size(), 8);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Each alert, over a screen or over a sheet, holds the focus while it asks: Tab goes round its own
// buttons only, and Escape answers it as its Cancel does, closing the alert alone. Nothing asked
// runs.
TEST_F(WindowKeyboardTest, EscapeAnswersEachAlertAsItsCancelDoes)
{
    home.write(QStringLiteral(".npm/_cacache/content-v2/blob"), QByteArray(64 * 1024, 'x'));
    int killed = 0;
    state->home()->controlCenterCalls.killProcess = [&killed](qint64) {
        ++killed;
        return StepResult::ok(QString());
    };
    CommandCenterViewModel *commandCenter = nullptr;
    UninstallConfirmationPrompt *uninstall = nullptr;
    int uninstallAnswers = 0;
    const ConfirmationRequest restore{QStringLiteral("Restore this config snapshot?"), QStringLiteral("Details"),
                                      QStringLiteral("Restore Config"), QStringLiteral("Cancel")};
    struct Case
    {
        const char *popup;
        Screen screen;
        std::function<void()> ask;
        std::function<bool()> asked;
        // The sheet under the alert, which stays.
        const char *sheet = nullptr;
    };
    const Case cases[] = {
        {"restoreConfirmation", Screen::HealthCenter, [&] { state->recovery()->setRecoveryRestoreConfirmation(restore); },
         [this] { return state->recovery()->recoveryRestoreConfirmation().isPresented(); }},
        {"controlCenterConfirmation", Screen::ControlCenter, [this] { state->home()->killHeavyProcess(5000); },
         [this] { return state->home()->controlCenterConfirmation().isPresented(); }},
        {"processActionConfirmation", Screen::CommandCenter,
         [&] {
             auto *screen = item(QStringLiteral("rightPanel"))->property("screen").value<CommandCenterScreenModel *>();
             ASSERT_NE(screen, nullptr);
             commandCenter = screen->viewModel();
             CommandCenterViewModel::Services services;
             services.killProcess = [&killed](qint64) {
                 ++killed;
                 return StepResult::ok(QString());
             };
             commandCenter->setServices(services);
             commandCenter->killProcess(5000);
         },
         [&] { return commandCenter && commandCenter->processActionConfirmation().isPresented(); }},
        {"uninstallConfirmation", Screen::UninstallCenter,
         [&] {
             uninstall = window->findChild<UninstallConfirmationPrompt *>();
             ASSERT_NE(uninstall, nullptr);
             uninstall->present({QStringLiteral("Confirm uninstall"), QStringLiteral("Details"), QStringLiteral("Uninstall"),
                                 QStringLiteral("Cancel")},
                                [&uninstallAnswers](bool confirmed) { uninstallAnswers += confirmed ? 100 : 1; });
         },
         [&] { return uninstall && uninstall->presented(); }},
        {"cleanupAlert", Screen::Home,
         [this] {
             state->recovery()->setShowStorageRecovery(true);
             StorageRecoveryModel *storage = state->storageRecoveryModel();
             ASSERT_TRUE(MainThreadWait::until([storage] { return !storage->busy(); }));
             window->grabWindow();
             QQuickItem *clear = item(QStringLiteral("clearCacheButton"));
             ASSERT_TRUE(clear && clear->isEnabled());
             clear->forceActiveFocus(Qt::TabFocusReason);
             press(Qt::Key_Space);
         },
         [this] { return popup(QStringLiteral("storageRecoverySheet"))->property("confirmCleanup").toBool(); },
         "storageRecovery"},
    };
    for (const Case &alert : cases) {
        SCOPED_TRACE(alert.popup);
        const QString name = QString::fromLatin1(alert.popup);
        state->core()->setScreen(alert.screen);
        ASSERT_TRUE(MainThreadWait::until([this] { return item(QStringLiteral("sidebarEntry:Home")) != nullptr; }));
        window->grabWindow();
        item(QStringLiteral("sidebarEntry:Home"))->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_NO_FATAL_FAILURE(alert.ask());
        window->grabWindow();
        ASSERT_TRUE(alert.asked());
        ASSERT_TRUE(shown(name));
        QQuickItem *inside = popupItem(name);
        QList<QQuickItem *> visited;
        for (int presses = 0; presses < 5; ++presses) {
            press(Qt::Key_Tab);
            EXPECT_TRUE(keyboardTestInside(window->activeFocusItem(), inside))
                << "Tab " << presses + 1 << " reached " << keyboardTestName(window->activeFocusItem()).toStdString();
            if (!visited.contains(window->activeFocusItem()))
                visited.append(window->activeFocusItem());
        }
        EXPECT_GE(visited.size(), 2) << "Tab reaches both buttons";
        press(Qt::Key_Escape);
        EXPECT_FALSE(shown(name));
        EXPECT_FALSE(alert.asked());
        if (alert.sheet) {
            EXPECT_TRUE(shown(QString::fromLatin1(alert.sheet))) << "Escape closed the sheet under the alert";
            press(Qt::Key_Escape);
            EXPECT_FALSE(shown(QString::fromLatin1(alert.sheet))) << "the sheet holds the focus again";
        }
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(killed, 0);
    EXPECT_EQ(uninstallAnswers, 1);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Tab and Shift+Tab leave each multi-line field for the controls around it, typing nothing into
// it; Ctrl+Tab types a tab and keeps the focus.
TEST_F(WindowKeyboardTest, TabLeavesEachMultiLineField)
{
    struct Case
    {
        const char *field;
        Screen screen;
        std::function<void()> open;
        // The item the field is looked for in, when the window has more than one of its name.
        const char *within = nullptr;
    };
    const Case cases[] = {
        {"promptTextArea", Screen::Chat, [] {}},
        {"routedEditor", Screen::RoutedChat, [] {}},
        {"labelledTextArea", Screen::Kanban, [this] { state->board()->setShowKanbanTaskEditor(true); }, "detailsEditor"},
        {"labelledTextArea", Screen::CronJobs, [this] { state->cron()->setShowCronJobCreator(true); }, "messageEditor"},
    };
    for (const Case &field : cases) {
        SCOPED_TRACE(field.field + std::string(" on screen ") + std::to_string(int(field.screen)));
        state->core()->setScreen(field.screen);
        field.open();
        const auto find = [&]() -> QQuickItem * {
            QQuickItem *root = field.within ? item(QString::fromLatin1(field.within)) : window->contentItem();
            return root ? viewtest::findShownItem(root, QString::fromLatin1(field.field)) : nullptr;
        };
        ASSERT_TRUE(MainThreadWait::until([&] { return find() != nullptr; }));
        window->grabWindow();
        QQuickItem *area = find();
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Tab, Qt::KeyboardModifiers()},
                                             std::pair{Qt::Key_Backtab, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            area->forceActiveFocus(Qt::MouseFocusReason);
            const QString before = area->property("text").toString();
            press(key, modifiers);
            EXPECT_NE(window->activeFocusItem(), area) << "key " << key;
            EXPECT_NE(window->activeFocusItem(), nullptr);
            EXPECT_EQ(area->property("text").toString(), before);
        }
        if (area->property("readOnly").toBool())
            continue;
        area->forceActiveFocus(Qt::MouseFocusReason);
#ifdef Q_OS_MACOS
        press(Qt::Key_Tab, Qt::MetaModifier);
#else
        press(Qt::Key_Tab, Qt::ControlModifier);
#endif
        EXPECT_EQ(window->activeFocusItem(), area);
        EXPECT_TRUE(area->property("text").toString().contains(QLatin1Char('\t')));
        state->board()->setShowKanbanTaskEditor(false);
        state->cron()->setShowCronJobCreator(false);
        window->grabWindow();
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Return and Enter open the sidebar entry that holds the focus, as Space and a click do.
TEST_F(WindowKeyboardTest, ReturnAndEnterOpenTheFocusedSidebarEntry)
{
    const struct
    {
        Qt::Key key;
        const char *entry;
        Screen screen;
    } cases[] = {{Qt::Key_Return, "sidebarEntry:Help", Screen::HealthCenter}, {Qt::Key_Enter, "sidebarEntry:Cron Jobs", Screen::CronJobs}};
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.entry);
        state->core()->setScreen(Screen::Home);
        window->grabWindow();
        QQuickItem *button = item(QString::fromLatin1(entry.entry));
        ASSERT_NE(button, nullptr);
        button->forceActiveFocus(Qt::TabFocusReason);
        press(entry.key);
        EXPECT_EQ(state->core()->screen(), entry.screen);
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Return and Enter press the focused button of a screen or of a sheet as Space does, once per
// press, whichever kind of button it is: a main action, a screen's own compact or plain button, a
// disclosure, a sheet's button.
TEST_F(WindowKeyboardTest, ReturnAndEnterPressTheFocusedButtonAsSpaceDoes)
{
    struct Case
    {
        Qt::Key key;
        Screen screen;
        const char *button;
        std::function<bool()> pressed;
        std::function<void()> open = [] {};
        std::function<void()> close = [] {};
    };
    // The Control Center's screen state, as its sections change it.
    const auto commandCenter = [this]() -> CommandCenterScreenModel * {
        QQuickItem *panel = item(QStringLiteral("rightPanel"));
        return panel ? panel->property("screen").value<CommandCenterScreenModel *>() : nullptr;
    };
    const auto advancedShown = [&] { return commandCenter() && commandCenter()->showAdvancedActions(); };
    const Case cases[] = {
        {Qt::Key_Return, Screen::Kanban, "newTaskButton", [this] { return state->board()->showKanbanTaskEditor(); },
         [] {}, [this] { state->board()->setShowKanbanTaskEditor(false); }},
        {Qt::Key_Enter, Screen::CommandCenter, "fixIssues",
         [&] { return commandCenter() && commandCenter()->workspaceTab() == QLatin1String("operations"); }},
        {Qt::Key_Return, Screen::CommandCenter, "advancedToggle", advancedShown},
        {Qt::Key_Return, Screen::Home, "clearCacheButton",
         [this] { return popup(QStringLiteral("storageRecoverySheet"))->property("confirmCleanup").toBool(); },
         [this] {
             // A cache to clean, so that its button can be pressed.
             home.write(QStringLiteral(".npm/_cacache/content-v2/blob"), QByteArray(64 * 1024, 'x'));
             state->recovery()->setShowStorageRecovery(true);
             StorageRecoveryModel *storage = state->storageRecoveryModel();
             ASSERT_TRUE(MainThreadWait::until([storage] { return !storage->busy(); }));
         },
         [this] {
             press(Qt::Key_Escape);
             press(Qt::Key_Escape);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        state->core()->setScreen(c.screen);
        ASSERT_NO_FATAL_FAILURE(c.open());
        ASSERT_TRUE(MainThreadWait::until([&] { return item(QString::fromLatin1(c.button)) != nullptr; }));
        window->grabWindow();
        QQuickItem *button = item(QString::fromLatin1(c.button));
        ASSERT_TRUE(button->isEnabled());
        button->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_FALSE(c.pressed());
        QSignalSpy clicked(button, SIGNAL(clicked()));
        press(c.key);
        EXPECT_TRUE(c.pressed());
        EXPECT_EQ(clicked.count(), 1);
        if (c.screen == Screen::CommandCenter && QLatin1String(c.button) == QLatin1String("advancedToggle")) {
            // Once per press: the disclosure closes at the next key and opens at the one after.
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Return}) {
                const bool before = advancedShown();
                button->forceActiveFocus(Qt::TabFocusReason);
                press(key);
                EXPECT_NE(advancedShown(), before) << "key " << key;
            }
        }
        c.close();
        window->grabWindow();
    }
}

// The first screen's plain buttons (drawn before the controls library loads) answer as the kit's
// buttons do: Tab marks the one it reaches, Space presses it on its release (held, it is only
// down), Return presses it at once, and a click presses it and takes the focus without the mark.
TEST_F(WindowKeyboardTest, TheFirstScreensPlainButtonsAnswerAsTheKitsButtonsDo)
{
    state->core()->setScreen(Screen::Home);
    window->grabWindow();
    QQuickItem *view = item(QStringLiteral("mainView"));
    QQuickItem *toggle = item(QStringLiteral("sidebarToggle"));
    ASSERT_TRUE(view && toggle);
    ASSERT_TRUE(view->property("sidebarVisible").toBool());

    item(QStringLiteral("sidebarEntry:Home"))->forceActiveFocus(Qt::TabFocusReason);
    for (int presses = 0; presses < 40 && window->activeFocusItem() != toggle; ++presses)
        press(Qt::Key_Tab);
    ASSERT_EQ(window->activeFocusItem(), toggle) << "Tab reaches the sidebar toggle";
    EXPECT_TRUE(toggle->property("visualFocus").toBool());

    QTest::keyPress(window.get(), Qt::Key_Space);
    EXPECT_TRUE(toggle->property("down").toBool());
    EXPECT_TRUE(view->property("sidebarVisible").toBool()) << "held, Space presses nothing yet";
    QTest::keyRelease(window.get(), Qt::Key_Space);
    EXPECT_FALSE(toggle->property("down").toBool());
    EXPECT_FALSE(view->property("sidebarVisible").toBool());
    press(Qt::Key_Return);
    EXPECT_TRUE(view->property("sidebarVisible").toBool());
    press(Qt::Key_Enter);
    EXPECT_FALSE(view->property("sidebarVisible").toBool());
    press(Qt::Key_Space);
    ASSERT_TRUE(view->property("sidebarVisible").toBool());

    QQuickItem *advanced = item(QStringLiteral("advancedLevel"));
    ASSERT_NE(advanced, nullptr);
    const QPointF centre = advanced->mapToScene(QPointF(advanced->width() / 2, advanced->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    window->grabWindow();
    EXPECT_EQ(window->activeFocusItem(), advanced);
    EXPECT_FALSE(advanced->property("visualFocus").toBool());
    EXPECT_TRUE(advanced->property("selected").toBool());
    // Pressed and let go elsewhere, a button presses nothing.
    QQuickItem *essentials = item(QStringLiteral("essentialsLevel"));
    ASSERT_NE(essentials, nullptr);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier,
                      essentials->mapToScene(QPointF(essentials->width() / 2, essentials->height() / 2)).toPoint());
    QTest::mouseMove(window.get(), centre.toPoint());
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    window->grabWindow();
    EXPECT_TRUE(advanced->property("selected").toBool());
    EXPECT_FALSE(essentials->property("down").toBool());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Return and Enter press the focused button in every window the application opens, not only the
// main one: in the window that says another computer holds the records, Return on Quit quits and
// Enter on Start Anyway starts.
TEST(StartBlockedWindowKeys, ReturnAndEnterPressTheFocusedButton)
{
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    const StartBlockedText text
        = StartBlockedText::forClaim(SingleInstance::Claim::HeldElsewhere, QStringLiteral("studio-mac"), QDateTime());
    const struct
    {
        Qt::Key key;
        const char *button;
        bool startAnyway;
    } cases[] = {{Qt::Key_Return, "quitButton", false}, {Qt::Key_Enter, "startAnywayButton", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        QQmlComponent component(&harness.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/StartBlockedWindow.qml")));
        std::unique_ptr<QObject> created(component.createWithInitialProperties(
            {{QStringLiteral("heading"), text.heading},
             {QStringLiteral("message"), text.message},
             {QStringLiteral("canStartAnyway"), text.canStartAnyway}}));
        auto *window = qobject_cast<QQuickWindow *>(created.get());
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        auto *button = window->findChild<QQuickItem *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window, c.key);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->property("startAnyway").toBool(), c.startAnyway);
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Every window is the kit's application window, which answers Return as the main one does: a view
// whose root is a bare window would not.
TEST(StartBlockedWindowKeys, EveryWindowIsTheApplicationsWindow)
{
    static const QRegularExpression bareWindow(QStringLiteral("^(Window|ApplicationWindow)\\s*\\{"),
                                               QRegularExpression::MultilineOption);
    qsizetype files = 0;
    const QStringList found = scanViewSources(
        [](const QString &path, const QString &source) -> QStringList {
            if (path.endsWith(QLatin1String("/shell/AppWindow.qml")) || !bareWindow.match(source).hasMatch())
                return {};
            return {path};
        },
        &files);
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

#ifndef Q_OS_MACOS
// Ctrl+Q quits as closing the window does, whatever has the focus (here an open sheet). On a Mac
// the system's application menu has Command-Q.
TEST_F(WindowKeyboardTest, ControlQQuits)
{
    QSignalSpy quit(&harness.engine(), &QQmlEngine::quit);
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 1);
    state->core()->setShowHomebrewPrompt(true);
    window->grabWindow();
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quit.count(), 2);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

#endif

} // namespace
