// The Channels screen and its two panels: every state loads in both appearances without a warning;
// showing the screen loads the channels once; Connect opens the panel of its kind; the buttons wait
// while their action runs; the credential inputs follow the profile and write the entered values;
// the docs button opens the channels page.
#include "channels/views/ChannelsScreenModel.h"
#include "platform/HostSystem.h"
#include "platform/ToolPaths.h"
#include "shell/harness/ChannelsGalleryStates.h"
#include "shell/harness/ViewHarness.h"
#include "support/FakeToolFolder.h"
#include "support/TemporaryHome.h"

#include <QtQuick/QQuickItem>
#include <QtTest/QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

using viewtest::findItem;

// Loads the Channels screen in a test harness, puts the controller behind it into chosen states,
// and reads the resulting items by object name. Data goes from the controller through the screen's
// bindings to the items; clicks and edits go back as signals raised on the items, and their effect
// is read from the controller. After a change to the controller, a render lets the items catch up
// before they are examined. Overrides of the host system or the opener outlive a test and have to
// be reset within it.
QList<ChannelInfo> channelsAfterARun()
{
    return viewtest::ChannelsGalleryStates::channelsAfterARun();
}

// The members are built in the order they are declared and destroyed in reverse. The temporary
// home therefore exists before the harness makes the state and goes away after it, and the message
// log spans the harness's whole life.
class ChannelsScreenTest : public ::testing::Test
{
protected:
    // Runs once the members exist but before the test's body, so a tool looked up during the test
    // is found in the fake folder first.
    ChannelsScreenTest() { tools.putFirstOnPath(); }

    InstallerViewModel &state() { return harness.state(); }
    ChannelsController &channels() { return *harness.state().channels(); }
    // By default the screen doesn't load when shown, because a run would overwrite the state a
    // test has just set. The generous height leaves room for the cards and both panels.
    QQuickItem *show(const char *qml = "ChannelsCenter { width: 1100; height: 1400; loadsWhenShown: false }")
    {
        QQuickItem *view = harness.show(QByteArray("import QtQuick\nimport Quillmere.Channels\n") + qml);
        // Only notes the failure, since a fatal assertion can't be used in a function that returns
        // a value. Callers check for null themselves.
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    // Raises the item's signal directly, without a mouse event. That works on a disabled button
    // too, so a click proves nothing about whether the button is enabled; tests check that
    // separately.
    void click(QQuickItem *item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(QMetaObject::invokeMethod(item, "clicked"));
        // Lets the panels that the click opened or closed take effect before the test looks for
        // them.
        harness.render();
    }
    // Names such as `repairButton` occur in every card, so the card is looked up first and the
    // item inside it.
    QQuickItem *inRow(QQuickItem *view, const char *id, const char *name)
    {
        return findItem(findItem(view, QStringLiteral("channelRow_") + QLatin1String(id)), QString::fromLatin1(name));
    }
    // A missing item gives a text that no label has, so the comparison fails readably instead of
    // crashing.
    static QString text(QQuickItem *item) { return item ? item->property("text").toString() : QStringLiteral("<absent>"); }

    TemporaryHome home;
    FakeToolFolder tools;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(ChannelsScreenTest, EveryStateLoadsInBothAppearances)
{
    // The steps build on one another: each starts from the state the one before left behind. The
    // first changes nothing and so shows the screen as it is when new.
    const auto states = std::vector<std::function<void()>>{
        [] {},
        [this] {
            channels().setChannelsIsLoading(true);
            channels().setChannelsStatus(QStringLiteral("Checking channels..."));
        },
        [this] {
            // Ends the loading set by the step before, so that the cards appear with one repair
            // under way.
            channels().setChannelsIsLoading(false);
            channels().setChannels(channelsAfterARun());
            channels().setChannelSetupLogs(QStringLiteral("Running channel inventory...\nChannel inventory refreshed."));
            channels().setChannelActionInProgress(QStringLiteral("repair:discord"));
        },
        [this] {
            channels().setChannelActionInProgress(QString());
            channels().setShowTelegramSetupPanel(true);
            channels().setTelegramSetupIsRunning(true);
            channels().setTelegramSetupStatus(QStringLiteral("Telegram pairing failed: code expired"));
            // Sets the panel's properties directly instead of pressing Connect, which allows a
            // running action and an error text to be shown together.
            channels().setShowChannelCredentialPanel(true);
            channels().setChannelCredentialID(QStringLiteral("slack"));
            channels().setChannelCredentialIsRunning(true);
            channels().setChannelCredentialStatus(QStringLiteral("Slack setup failed: invalid_auth"));
        },
    };
    for (const auto &change : states) {
        change();
        // Passes a function rather than a finished view, so the harness can load the screen afresh
        // for each appearance.
        ASSERT_TRUE(harness.showsInEachAppearance([&] { return show(); }));
    }
    // Both panels open: Telegram's above the credential panel.
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    QQuickItem *telegram = findItem(view, QStringLiteral("telegramPanelArea"));
    QQuickItem *credential = findItem(view, QStringLiteral("credentialPanelArea"));
    ASSERT_TRUE(telegram && credential);
    EXPECT_TRUE(telegram->isVisible() && credential->isVisible());
    // Telegram's lower edge may touch the credential panel's upper edge. With an edge at 300 and
    // the next panel starting at 300, 300 < 301 holds; an overlap of a whole unit fails.
    EXPECT_LT(telegram->y() + telegram->height(), credential->y() + 1);
    // The log has been collecting since the fixture was built, so this covers every state and both
    // appearances.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChannelsScreenTest, FirstShowLoadsOnceAndRefreshWaits)
{
    // A second model on the same controller, next to the one inside the view. Loading only once
    // therefore has to hold across models and not just within one.
    ChannelsScreenModel screen;
    screen.setState(&channels());
    // Watches the rows while the load replaces them and aborts at the first breach of the item
    // model rules.
    QAbstractItemModelTester tester(screen.channels(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Counted before the view is shown, since showing it starts the load that changes the list.
    EXPECT_EQ(screen.channels()->rowCount(), 22) << "the seeded kinds";
    // Leaves `loadsWhenShown` at its default, unlike the fixture's usual view, so showing it
    // starts the load.
    QQuickItem *view = show("ChannelsCenter { width: 1100; height: 900 }");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(channels().channelsIsLoading());
    EXPECT_EQ(channels().channelSetupLogs(), QStringLiteral("Running channel inventory..."));
    EXPECT_FALSE(findItem(view, QStringLiteral("refreshChannelsButton"))->isEnabled());
    screen.shown();
    // A second run would have added its own line to the log.
    EXPECT_EQ(channels().channelSetupLogs(), QStringLiteral("Running channel inventory...")) << "a second show starts nothing";
    // A real inventory run on worker threads, hence the long limit.
    ASSERT_TRUE(MainThreadWait::until([this] { return !channels().channelsIsLoading(); }, 60000));
    harness.render();
    EXPECT_TRUE(findItem(view, QStringLiteral("refreshChannelsButton"))->isEnabled());
    const QString status = channels().channelsStatus();
    // This time nothing is running, so only the memory of the finished load can hold back another
    // one.
    screen.shown();
    EXPECT_FALSE(channels().channelsIsLoading()) << "loaded once: " << status.toStdString();
}

TEST_F(ChannelsScreenTest, CardsConnectAndWaitForARunningAction)
{
    channels().setChannels(channelsAfterARun());
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    auto *screen = view->property("screen").value<ChannelsScreenModel *>();
    ASSERT_NE(screen, nullptr);
    // In order: 5 apps, 2 connected, 4 accounts and 2 still to connect, all derived from the
    // gallery's sample channels.
    EXPECT_EQ(QList<int>({screen->appCount(), screen->connectedCount(), screen->accountCount(), screen->toConnectCount()}),
              QList<int>({5, 2, 4, 2}));
    EXPECT_NE(inRow(view, "telegram", "telegramSteps"), nullptr);
    EXPECT_TRUE(inRow(view, "telegram", "telegramSteps")->isVisible());
    // The item exists in other cards too and is merely hidden there, so visibility is what has to
    // be checked.
    EXPECT_FALSE(inRow(view, "discord", "telegramSteps")->isVisible());
    EXPECT_TRUE(inRow(view, "discord", "errorLine")->isVisible());
    EXPECT_FALSE(inRow(view, "slack", "errorLine")->isVisible());
    EXPECT_EQ(text(inRow(view, "whatsapp", "accountText")), QStringLiteral("No account connected yet"));
    // There is no account to edit yet. Slack, which has one, shows the opposite below.
    EXPECT_FALSE(inRow(view, "whatsapp", "editButton")->isEnabled());
    EXPECT_FALSE(inRow(view, "whatsapp", "repairButton")->isEnabled()) << "not configured";
    EXPECT_FALSE(inRow(view, "whatsapp", "testButton")->isEnabled()) << "not configured";
    EXPECT_TRUE(inRow(view, "slack", "editButton")->isEnabled());

    // The value is the action and the channel's id joined by a colon; an empty string means that
    // nothing is running.
    channels().setChannelActionInProgress(QStringLiteral("repair:discord"));
    harness.render();
    // Only the card named in the action changes its label, although the buttons of the other cards
    // wait as well.
    EXPECT_EQ(text(inRow(view, "discord", "repairButton")), QStringLiteral("Repairing"));
    EXPECT_EQ(text(inRow(view, "slack", "repairButton")), QStringLiteral("Repair connection"));
    // WhatsApp is left out: its buttons are disabled anyway, so they would say nothing about the
    // running action.
    for (const char *id : {"telegram", "discord", "slack"}) {
        EXPECT_FALSE(inRow(view, id, "repairButton")->isEnabled()) << id;
        EXPECT_FALSE(inRow(view, id, "testButton")->isEnabled()) << id;
    }
    channels().setChannelActionInProgress(QString());
    harness.render();

    // Telegram's Connect closes the credential panel and opens its own.
    click(inRow(view, "slack", "connectButton"));
    EXPECT_TRUE(channels().showChannelCredentialPanel());
    EXPECT_EQ(channels().channelCredentialID(), QStringLiteral("slack"));
    EXPECT_EQ(text(findItem(view, QStringLiteral("credentialTitle"))), QStringLiteral("Slack setup"));
    // Clicked while Slack's panel is open, to show that the two panels replace each other when
    // opened by hand.
    click(inRow(view, "telegram", "connectButton"));
    EXPECT_FALSE(channels().showChannelCredentialPanel());
    EXPECT_TRUE(channels().showTelegramSetupPanel());
    EXPECT_EQ(findItem(view, QStringLiteral("telegramTokenField"))->property("echoMode").toInt(), 2 /* Password */);
    // 0 is normal text: the pairing code may be read while it is typed, the token may not.
    EXPECT_EQ(findItem(view, QStringLiteral("telegramCodeField"))->property("echoMode").toInt(), 0);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChannelsScreenTest, CredentialPanelFollowsTheProfileAndWritesTypedValues)
{
    ChannelInfo discord = viewtest::ChannelsGalleryStates::channelWithFlags("discord", "Discord", "gamecontroller.fill", "i");
    ChannelInfo imessage = viewtest::ChannelsGalleryStates::channelWithFlags("imessage", "iMessage", "message.fill", "i");
    // Just two channels, one with a secret field and one with plain optional fields.
    channels().setChannels({discord, imessage});
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    click(inRow(view, "discord", "connectButton"));
    QQuickItem *grid = findItem(view, QStringLiteral("credentialGrid"));
    ASSERT_NE(grid, nullptr);
    QStringList cells;
    for (QQuickItem *cell : grid->childItems()) {
        // Skips hidden children and those without a name, which are not input cells.
        if (cell->isVisible() && !cell->objectName().isEmpty())
            cells << cell->objectName();
    }
    // The account and the name come first for a channel; the fields of its profile follow.
    EXPECT_EQ(cells, QStringList({QStringLiteral("accountField"), QStringLiteral("displayNameField"),
                                  QStringLiteral("credentialField_botToken")}));
    QQuickItem *token = findItem(view, QStringLiteral("credentialField_botToken"));
    ASSERT_NE(token, nullptr) << "the Discord bot token";
    EXPECT_EQ(text(findItem(token, QStringLiteral("helpText"))), QStringLiteral("Developer Portal > Bot > Token"));
    QQuickItem *input = findItem(token, QStringLiteral("input"));
    EXPECT_EQ(input->property("echoMode").toInt(), 2);

    // Emptied first, so the value read below can only have come from the edit.
    channels().setChannelCredentialValues({});
    input->setProperty("text", QStringLiteral("abc"));
    // Setting the text from code doesn't count as typing and raises no `textEdited`, so the signal
    // is sent by hand. It is what carries the value to the controller.
    ASSERT_TRUE(QMetaObject::invokeMethod(input, "textEdited"));
    EXPECT_EQ(channels().channelCredentialValues().value(QStringLiteral("botToken")), QStringLiteral("abc"));

    channels().setChannelCredentialIsRunning(true);
    harness.render();
    // Cancel waits too, so the panel can't be closed from here in the middle of a save.
    for (const char *name : {"credentialSaveButton", "credentialCheckButton", "credentialCancelButton"})
        EXPECT_FALSE(findItem(view, QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(input->isEnabled()) << "the inputs stay editable";
    channels().setChannelCredentialIsRunning(false);
    harness.render();

    // Has to be set before Connect, because the panel's fields depend on the system: elsewhere
    // iMessage has none.
    platform::setHostSystemOverride(platform::HostSystem::MacOS);
    click(inRow(view, "imessage", "connectButton"));
    harness.render();
    // Neither field is secret or required, which is why Save is enabled below with nothing filled
    // in.
    for (const char *id : {"service", "dbPath"}) {
        QQuickItem *field = findItem(view, QStringLiteral("credentialField_") + QLatin1String(id));
        ASSERT_NE(field, nullptr) << id;
        EXPECT_EQ(findItem(field, QStringLiteral("input"))->property("echoMode").toInt(), 0) << id;
        EXPECT_FALSE(findItem(field, QStringLiteral("requiredTag"))->isVisible()) << id;
    }
    EXPECT_TRUE(findItem(view, QStringLiteral("credentialSaveButton"))->isEnabled());
    // The override holds for the whole process; left in place, it would decide the system for the
    // tests that follow.
    platform::setHostSystemOverride(std::nullopt);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Away from macOS, iMessage's panel says plainly that it cannot be set up here, asks for nothing
// and saves nothing.
TEST_F(ChannelsScreenTest, IMessageSaysItIsNotAvailableAwayFromMacOS)
{
    // Chosen explicitly, so the test gives the same result when it is run on macOS.
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    channels().setChannels({viewtest::ChannelsGalleryStates::channelWithFlags("imessage", "iMessage", "message.fill", "i")});
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    click(inRow(view, "imessage", "connectButton"));
    harness.render();
    const QString unavailable = QStringLiteral("iMessage needs macOS Messages, which is not available on this system.");
    EXPECT_TRUE(channels().showChannelCredentialPanel());
    EXPECT_EQ(channels().channelCredentialStatus(), unavailable);
    // The field isn't created at all, rather than hidden or disabled.
    EXPECT_EQ(findItem(view, QStringLiteral("credentialField_service")), nullptr);
    EXPECT_FALSE(findItem(view, QStringLiteral("credentialSaveButton"))->isEnabled());
    // Clears the message first, so that its return proves the save itself refused and the text
    // isn't left over from opening the panel.
    channels().setChannelCredentialStatus(QString());
    // Calls the controller directly, past the disabled button: the refusal doesn't rest on the
    // view alone.
    channels().saveChannelCredentialSetup();
    EXPECT_EQ(channels().channelCredentialStatus(), unavailable);
    EXPECT_FALSE(channels().channelCredentialIsRunning());
    platform::setHostSystemOverride(std::nullopt);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The docs button never waits for the channels: it stays enabled while they load and hands the
// channels page to the system's opener.
TEST_F(ChannelsScreenTest, OpenDocsStaysEnabledAndHandsTheChannelsPageToTheOpener)
{
    FakeTool &opener = tools.tool(QStringLiteral("xdg-open"));
    // Names the opener by its path, so the fake is used whichever opener the system would choose.
    platform::ToolPaths::setOverride(platform::Tool::Open, opener.path());
    // Set before the view is made; the disabled refresh button below confirms that the loading
    // state reached the screen.
    channels().setChannelsIsLoading(true);
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    QQuickItem *docs = findItem(view, QStringLiteral("openDocsButton"));
    ASSERT_NE(docs, nullptr);
    EXPECT_TRUE(docs->isEnabled());
    EXPECT_FALSE(findItem(view, QStringLiteral("refreshChannelsButton"))->isEnabled());
    click(docs);
    // The opener runs as a separate process, so its call shows up some time after the click. The
    // result is kept rather than asserted here, so that the override is undone even when the wait
    // fails.
    const bool opened = MainThreadWait::until([&opener] { return !opener.calls().isEmpty(); }, 20000);
    platform::ToolPaths::setOverride(platform::Tool::Open, QString());
    ASSERT_TRUE(opened);
    // The address is the only argument; nothing else is passed to the opener.
    EXPECT_EQ(opener.calls().first().arguments, QStringList{QStringLiteral("https://docs.openclaw.ai/channels")});
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// While a Telegram action runs its four buttons wait and the spinner turns; both fields stay
// editable.
TEST_F(ChannelsScreenTest, TelegramButtonsWaitWhileItsActionRuns)
{
    QQuickItem *view = show();
    ASSERT_NE(view, nullptr);
    // Applied after the view is loaded, so the test also shows that an open screen follows the
    // change.
    viewtest::ChannelsGalleryStates().showTelegramPanel(&state(), QStringLiteral("running"));
    harness.render();
    const QStringList buttons = {QStringLiteral("telegramCancelButton"), QStringLiteral("telegramSaveButton"),
                                 QStringLiteral("telegramApproveButton"), QStringLiteral("telegramCheckButton")};
    for (const QString &name : buttons) {
        ASSERT_NE(findItem(view, name), nullptr) << name.toStdString();
        EXPECT_FALSE(findItem(view, name)->isEnabled()) << name.toStdString();
    }
    EXPECT_TRUE(findItem(view, QStringLiteral("telegramSpinner"))->isVisible());
    for (const char *field : {"telegramTokenField", "telegramCodeField"})
        EXPECT_TRUE(findItem(view, QString::fromLatin1(field))->isEnabled()) << field;

    // Only the running flag changes. The panel stays open, so the same items can be checked again.
    channels().setTelegramSetupIsRunning(false);
    harness.render();
    // The same four buttons come back, which shows that the action was what held them and not an
    // empty field.
    for (const QString &name : buttons)
        EXPECT_TRUE(findItem(view, name)->isEnabled()) << name.toStdString();
    EXPECT_FALSE(findItem(view, QStringLiteral("telegramSpinner"))->isVisible());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
