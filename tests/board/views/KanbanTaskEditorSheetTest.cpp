// The card editor sheet: its texts by mode, every state loads in both appearances without a
// warning, and each control writes its field so that the editor's change rules run; the card's
// automation sections hide without losing their values; a card removed meanwhile keeps the sheet
// open with its error; a window lower than the sheet keeps the save button in view.
#include "automation/CronSchedule.h"
#include "board/views/KanbanTaskEditorModel.h"
#include "board/views/KanbanTaskEditorRules.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/KanbanGalleryStates.h"
#include "shell/harness/ViewHarness.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryHome.h"

#include <QtCore/QTimeZone>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

#include <ctime>

namespace {

using viewtest::findItem;

TEST(KanbanTaskEditorRules, TextsFollowTheModeAndPrioritiesTheirSegments)
{
    using Texts = KanbanTaskEditorRules::Texts;
    const Texts creating{QStringLiteral("New Kanban Task"), QStringLiteral("The card stays editable after it is added."),
                         QStringLiteral("Add Task")};
    const Texts editing{QStringLiteral("Edit Kanban Task"), QStringLiteral("Changes update the selected card immediately."),
                        QStringLiteral("Save Task")};
    const struct
    {
        const char *cardID;
        Texts texts;
    } modes[] = {{"", creating}, {" ", editing}, {"kanban-card-1", editing}};
    for (const auto &mode : modes)
        EXPECT_EQ(KanbanTaskEditorRules::texts(QString::fromUtf8(mode.cardID)), mode.texts) << '"' << mode.cardID << '"';

    // The index is the segment's place in the picker. Case counts, and a value that no segment
    // holds gives -1, so none is selected.
    const struct
    {
        const char *priority;
        int segment;
    } priorities[] = {{"Low", 0}, {"Normal", 1}, {"High", 2}, {"Urgent", 3}, {"urgent", -1}, {"", -1}};
    for (const auto &row : priorities)
        EXPECT_EQ(KanbanTaskEditorRules::priorityIndex(QString::fromUtf8(row.priority)), row.segment) << row.priority;
}

// Shared setup for the sheet's tests. A test first brings the board into a state and shows the
// sheet, then changes the board or presses a control, and renders after a change of its own before
// it reads the items again. The message log lets a test assert that loading and use raised no
// warning.
class KanbanTaskEditorSheetTest : public ::testing::Test
{
protected:
    InstallerViewModel &state() { return harness.state(); }
    BoardController &board() { return *harness.state().board(); }

    // GoogleTest's ASSERT macros need a function that returns nothing, so a failure is recorded
    // here with EXPECT and the null item is returned; callers that go on to read the sheet stop
    // with their own ASSERT_NE. Only the low-window test passes a height.
    QQuickItem *show(int height = 0)
    {
        QQuickItem *view = harness.showSheet("Quillmere.Board", "KanbanTaskEditorSheet", 720, height);
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    static QString text(QQuickItem *view, const char *name, const char *property = "text")
    {
        return viewtest::itemText(view, QString::fromLatin1(name), property);
    }
    static bool shown(QQuickItem *view, const char *name) { return viewtest::itemShown(view, QString::fromLatin1(name)); }
    // Collects the titles of the visible, selected pills whose names are the prefix and a number.
    // The count starts at 0 and ends at the first name not found, so the sheet must number its
    // pills without gaps; a hidden pill is left out but does not end the search.
    static QStringList selectedPills(QQuickItem *view, const char *prefix)
    {
        QStringList titles;
        for (int index = 0;; ++index) {
            QQuickItem *pill = findItem(view, QString::fromLatin1(prefix) + QString::number(index));
            if (!pill)
                return titles;
            if (pill->isVisible() && pill->property("selected").toBool())
                titles << pill->property("text").toString();
        }
    }
    static QStringList optionTexts(const QVariantList &options)
    {
        QStringList texts;
        for (const QVariant &option : options)
            texts << option.toMap().value(QStringLiteral("text")).toString();
        return texts;
    }

    // Members are built in this order and destroyed in reverse. The home directory and the message
    // log therefore exist before the harness makes the application state, and outlast it; moved
    // below it, they would come too late for whatever the state reads or logs while it starts.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    viewtest::KanbanGalleryStates states;
};

TEST_F(KanbanTaskEditorSheetTest, EveryStateLoadsInBothAppearances)
{
    // Functions rather than five finished states, because they all set up the same board: each
    // must run right before its sheet is shown.
    const auto opens = std::vector<std::function<void()>>{
        [this] { states.openNewCard(&state()); },
        [this] { states.openOneShotEdit(&state()); },
        [this] { states.openCronEditWithoutChannels(&state()); },
        [this] { states.openNewCardWithoutAutomation(&state()); },
        [this] { states.openEditOfRemovedCard(&state()); },
    };
    for (const auto &open : opens) {
        open();
        ASSERT_TRUE(harness.showsInEachAppearance([&] { return show(); }));
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(KanbanTaskEditorSheetTest, OpeningFillsTheSheetByModeAndABlankTitleCannotBeAdded)
{
    states.openNewCard(&state());
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "editorTitle"), QStringLiteral("New Kanban Task"));
    EXPECT_EQ(text(sheet, "editorSubtitle"),
              QStringLiteral("Creating a card only plans the work. Automation creates a real Cron Job when you save."));
    EXPECT_EQ(text(sheet, "editorHint"), QStringLiteral("The card stays editable after it is added."));
    EXPECT_EQ(text(sheet, "saveTaskButton"), QStringLiteral("Add Task"));
    EXPECT_EQ(text(sheet, "agentPicker", "displayText"), QStringLiteral("main \u00B7 main"));
    // Segment 1 is Normal, and Every day is the pill for the value 1d that a new card starts with.
    EXPECT_EQ(text(sheet, "priorityPicker", "currentIndex"), QStringLiteral("1"));
    EXPECT_EQ(selectedPills(sheet, "presetPill"), QStringList{QStringLiteral("Every day")});
    EXPECT_FALSE(shown(sheet, "channelDelivery"));
    EXPECT_FALSE(shown(sheet, "editorErrorBox"));

    // A title counts as blank when nothing is left besides spaces, tabs and line breaks; one
    // visible character is enough to enable the button.
    const struct
    {
        const char *title;
        bool enabled;
    } titles[] = {{"", false}, {"  \n \t\n", false}, {" x ", true}, {"\nTask", true}};
    for (const auto &row : titles) {
        // Written to the board instead of typed, so the button must follow the board; the render
        // lets the sheet catch up before the button is read.
        board().setKanbanEditorTitle(QString::fromUtf8(row.title));
        harness.render();
        EXPECT_EQ(findItem(sheet, QStringLiteral("saveTaskButton"))->isEnabled(), row.enabled) << '"' << row.title << '"';
    }

    // A blank id is an edit: the mode is never trimmed.
    states.openOneShotEdit(&state());
    // The sheet is not shown again: the items built for the new card must switch to the edit texts
    // by themselves.
    harness.render();
    EXPECT_EQ(text(sheet, "editorTitle"), QStringLiteral("Edit Kanban Task"));
    EXPECT_EQ(text(sheet, "taskTitleField", "text"), QStringLiteral("Prepare launch post"));
    EXPECT_EQ(text(sheet, "saveTaskButton"), QStringLiteral("Save Task"));
    board().setKanbanEditingCardID(QStringLiteral(" "));
    harness.render();
    EXPECT_EQ(text(sheet, "editorHint"), QStringLiteral("Changes update the selected card immediately."));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Every to At shows the date, "Location" and the time an hour ahead in the chosen zone, without
// pills; back to Every keeps that time text, no pill selected; a date or zone change rewrites the
// line at once.
TEST_F(KanbanTaskEditorSheetTest, TheKindDecidesBetweenValueAndOneShotTime)
{
    states.openNewCard(&state());
    // Set by hand so that the expected offsets do not depend on the zone of the machine.
    board().setKanbanEditorTimeZoneID(QStringLiteral("Europe/Zurich"));
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(shown(sheet, "scheduleValueField"));
    EXPECT_FALSE(shown(sheet, "timeZoneSection"));

    // The hour ahead is counted from a clock reading inside the call, so it is bounded from both
    // sides: at least this moment plus 3600 seconds, at most the moment after the call plus 3600.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    // A second editor model on the same board takes the place of the sheet's pickers. What it
    // chooses goes to the board, and the sheet must show it from there.
    KanbanTaskEditorModel editor;
    editor.setState(&board());
    editor.chooseScheduleKind(2);
    harness.render();
    EXPECT_GE(board().kanbanEditorAtDate(), before.addSecs(3600));
    EXPECT_LE(board().kanbanEditorAtDate(), QDateTime::currentDateTimeUtc().addSecs(3600));
    const QString oneShot = CronController::cronAtDateString(board().kanbanEditorAtDate(), QStringLiteral("Europe/Zurich"));
    EXPECT_EQ(board().kanbanEditorScheduleValue(), oneShot);
    EXPECT_TRUE(shown(sheet, "atDateField"));
    EXPECT_FALSE(shown(sheet, "scheduleValueField"));
    EXPECT_FALSE(shown(sheet, "schedulePresets"));
    EXPECT_TRUE(shown(sheet, "timeZoneSection"));
    EXPECT_EQ(text(sheet, "runOnceCaption"), QStringLiteral("Runs once at ") + oneShot + QStringLiteral(" in ")
                                                 + CronSchedule::timeZoneDisplayLabel(QStringLiteral("Europe/Zurich"), board().kanbanEditorAtDate()));

    // Fixed dates on both sides of the clock change: 08:00 UTC is 09:00 at +01:00 in January and
    // 10:00 at +02:00 in July. The zone list has to follow too, since its labels are worked out
    // for the chosen date and not for today.
    const QDateTime winter(QDate(2027, 1, 15), QTime(8, 0), QTimeZone::utc());
    board().setKanbanEditorAtDate(winter);
    harness.render();
    EXPECT_EQ(text(sheet, "runOnceCaption"), QStringLiteral("Runs once at 2027-01-15T09:00:00+01:00 in Europe/Zurich (GMT+01:00)"));
    EXPECT_TRUE(optionTexts(editor.zoneOptions()).contains(QStringLiteral("Europe/Zurich (GMT+01:00)")));
    board().setKanbanEditorAtDate(QDateTime(QDate(2027, 7, 15), QTime(8, 0), QTimeZone::utc()));
    harness.render();
    EXPECT_EQ(text(sheet, "runOnceCaption"), QStringLiteral("Runs once at 2027-07-15T10:00:00+02:00 in Europe/Zurich (GMT+02:00)"));
    EXPECT_TRUE(optionTexts(editor.zoneOptions()).contains(QStringLiteral("Europe/Zurich (GMT+02:00)")));
    // The position in scheduleTimeZoneOptions is passed on, so the picker's list must have the
    // same order. The instant stays while its text changes: 08:00 UTC is 17:00 at +09:00.
    editor.chooseZone(int(CronSchedule::scheduleTimeZoneOptions().indexOf(QStringLiteral("Asia/Tokyo"))));
    harness.render();
    EXPECT_EQ(text(sheet, "runOnceCaption"), QStringLiteral("Runs once at 2027-07-15T17:00:00+09:00 in Asia/Tokyo (GMT+09:00)"));

    editor.chooseScheduleKind(0);
    harness.render();
    // Back on Every, the field still holds the one-shot time, which no preset has as its value, so
    // the pills are visible again but none is selected.
    EXPECT_EQ(text(sheet, "scheduleValueField"), QStringLiteral("2027-07-15T17:00:00+09:00"));
    EXPECT_TRUE(shown(sheet, "presetPill0"));
    EXPECT_TRUE(selectedPills(sheet, "presetPill").isEmpty());
    EXPECT_FALSE(shown(sheet, "timeZoneSection"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// On a machine whose zone is Etc/UTC (a name the system's table of places leaves out) the one-shot
// card's "Location" shows that zone, chosen, rather than nothing.
TEST_F(KanbanTaskEditorSheetTest, TheMachinesOwnZoneIsShownWhateverItsName)
{
    ScopedEnvironment zone;
    zone.set(QStringLiteral("TZ"), QStringLiteral("Etc/UTC"));
    // Makes the C library read TZ again. It must follow the change and come before the card is
    // opened, because a new card takes the machine's zone.
    tzset();
    states.openNewCard(&state());
    ASSERT_EQ(board().kanbanEditorTimeZoneID(), QStringLiteral("Etc/UTC"));
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    KanbanTaskEditorModel editor;
    editor.setState(&board());
    editor.chooseScheduleKind(2);
    harness.render();
    ASSERT_TRUE(shown(sheet, "timeZoneSection"));
    const QString label = CronSchedule::timeZoneDisplayLabel(QStringLiteral("Etc/UTC"), board().kanbanEditorAtDate());
    EXPECT_EQ(label, QStringLiteral("Etc/UTC (GMT+00:00)"));
    EXPECT_EQ(text(sheet, "timeZonePicker", "displayText"), label);
    // The zone is not in the usual list, yet it needs an entry of its own, here the first;
    // otherwise the picker would have no index to select.
    EXPECT_EQ(text(sheet, "timeZonePicker", "currentIndex"), QStringLiteral("0"));
    // Without TZ removed and tzset called again, the C library would go on using Etc/UTC in later
    // tests of this process.
    zone.unset(QStringLiteral("TZ"));
    tzset();
}

// A pill sets the kind, then the value, and selects itself only; a hand edit unselects it, and a
// typed value that a pill holds selects that pill.
TEST_F(KanbanTaskEditorSheetTest, APresetIsSelectedExactlyWhileItsKindAndValueHold)
{
    states.openNewCard(&state());
    board().setKanbanEditorScheduleKind(QStringLiteral("cron"));
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "scheduleValueField", "placeholderText"), QStringLiteral("0 9 * * *"));
    EXPECT_TRUE(selectedPills(sheet, "presetPill").isEmpty()) << "1d is no cron preset";
    // Both signals write to one list, so it gives their order as well as the values. It is
    // compared right after the press, because the setters further down add to it too.
    QStringList writes;
    QObject::connect(&board(), &BoardController::kanbanEditorScheduleKindChanged,
                     [&] { writes << board().kanbanEditorScheduleKind(); });
    QObject::connect(&board(), &BoardController::kanbanEditorScheduleValueChanged,
                     [&] { writes << board().kanbanEditorScheduleValue(); });
    // The kind was cron already, yet its signal is expected once more: a setter that stayed silent
    // for an equal value would fail the comparison below.
    ASSERT_TRUE(harness.press(sheet, QStringLiteral("presetPill1")));
    EXPECT_EQ(writes, (QStringList{QStringLiteral("cron"), QStringLiteral("0 9 * * 1-5")}));
    EXPECT_EQ(selectedPills(sheet, "presetPill"), QStringList{QStringLiteral("Every weekday")});
    board().setKanbanEditorScheduleValue(QStringLiteral("0 9 * * 1-4"));
    harness.render();
    EXPECT_TRUE(selectedPills(sheet, "presetPill").isEmpty());

    board().setKanbanEditorScheduleKind(QStringLiteral("every"));
    board().setKanbanEditorScheduleValue(QStringLiteral("1h"));
    harness.render();
    EXPECT_EQ(text(sheet, "scheduleValueField", "placeholderText"), QStringLiteral("30m, 2h, 1d"));
    EXPECT_EQ(selectedPills(sheet, "presetPill"), QStringList{QStringLiteral("Every hour")});
}

// Switched off, the automation hides below its switch; its values stay, are shown unchanged when
// it is on again, and are saved with the card.
TEST_F(KanbanTaskEditorSheetTest, AutomationOffHidesItsSectionsAndKeepsTheirValues)
{
    states.openOneShotEdit(&state());
    board().setKanbanSchedulingCardIDs({});
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    const QString value = board().kanbanEditorScheduleValue();
    // In Qt Quick Controls, setting checked from code does not emit toggled, which is kept for the
    // user's own action, so the signal is sent by hand to run the switch's handler.
    findItem(sheet, QStringLiteral("automationSwitch"))->setProperty("checked", false);
    QMetaObject::invokeMethod(findItem(sheet, QStringLiteral("automationSwitch")), "toggled");
    harness.render();
    EXPECT_FALSE(board().kanbanEditorCronEnabled());
    EXPECT_FALSE(shown(sheet, "automationSections"));
    EXPECT_TRUE(shown(sheet, "automationSwitch"));
    board().setKanbanEditorCronEnabled(true);
    harness.render();
    EXPECT_TRUE(shown(sheet, "runOnceCaption"));
    EXPECT_EQ(text(sheet, "destinationField"), QStringLiteral("-100777"));

    board().setKanbanEditorCronEnabled(false);
    ASSERT_TRUE(harness.press(sheet, QStringLiteral("saveTaskButton")));
    EXPECT_FALSE(board().showKanbanTaskEditor());
    const auto location = board().kanbanCardLocation(QStringLiteral("launch"));
    ASSERT_TRUE(location);
    // Automation is off in the saved card, but its schedule, zone and delivery must be there
    // still, so that switching it on later needs no new input.
    const KanbanCard saved = board().kanbanColumns().at(location->column).cards.at(location->card);
    EXPECT_FALSE(saved.cronEnabled);
    EXPECT_EQ(saved.scheduleKind, QStringLiteral("at"));
    EXPECT_EQ(saved.reviewSchedule, value);
    EXPECT_EQ(saved.scheduleTimeZoneID, QStringLiteral("Europe/Zurich"));
    EXPECT_EQ(saved.deliveryChannel, QStringLiteral("telegram"));
    EXPECT_EQ(saved.deliveryTo, QStringLiteral("-100777"));
    EXPECT_EQ(board().kanbanStatus(), QStringLiteral("Task updated."));
}

// The channel options and the known destinations of the chosen channel only, in stored order; a
// destination pill writes only the destination.
TEST_F(KanbanTaskEditorSheetTest, DeliveryOffersTheUsableChannelsAndTheChosenChannelsDestinations)
{
    states.openOneShotEdit(&state());
    // An account that a pill could overwrite by mistake; it must still be work after the press.
    board().setKanbanEditorDeliveryAccount(QStringLiteral("work"));
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    KanbanTaskEditorModel editor;
    editor.setState(&board());
    EXPECT_EQ(optionTexts(editor.channelOptions()), QStringList{QStringLiteral("Telegram \u00B7 Active")});
    EXPECT_EQ(text(sheet, "destinationPill0"), QStringLiteral("Ada Lovelace \u00B7 @ada"));
    EXPECT_EQ(text(sheet, "destinationPill1"), QStringLiteral("Family group"));
    EXPECT_EQ(findItem(sheet, QStringLiteral("destinationPill2")), nullptr) << "Discord's is not Telegram's";
    // The selection follows the stored destination, not a label: the pill Ada Lovelace shows a
    // name and a handle but writes the id 5551234.
    EXPECT_EQ(selectedPills(sheet, "destinationPill"), QStringList{QStringLiteral("Family group")});
    EXPECT_EQ(text(sheet, "destinationField", "placeholderText"), QStringLiteral("Destination optional until Cron creation"));

    ASSERT_TRUE(harness.press(sheet, QStringLiteral("destinationPill0")));
    EXPECT_EQ(board().kanbanEditorDeliveryTo(), QStringLiteral("5551234"));
    EXPECT_EQ(board().kanbanEditorDeliveryChannel(), QStringLiteral("telegram"));
    EXPECT_EQ(board().kanbanEditorDeliveryAccount(), QStringLiteral("work"));
    EXPECT_EQ(selectedPills(sheet, "destinationPill"), QStringList{QStringLiteral("Ada Lovelace \u00B7 @ada")});

    // A refresh that ends while the sheet is open shows at once.
    ChannelInfo telegram = state().channels()->channels().first();
    // The label changes from Active to Connected with this one flag, so connected wins over the
    // state Telegram had before. Discord below is just configured and is offered all the same.
    telegram.connected = true;
    ChannelInfo discord;
    discord.id = QStringLiteral("discord");
    discord.label = QStringLiteral("Discord");
    discord.configured = true;
    state().channels()->setChannels({telegram, discord});
    EXPECT_EQ(optionTexts(editor.channelOptions()),
              (QStringList{QStringLiteral("Telegram \u00B7 Connected"), QStringLiteral("Discord \u00B7 Configured")}));
    editor.chooseChannel(1);
    harness.render();
    EXPECT_EQ(board().kanbanEditorDeliveryChannel(), QStringLiteral("discord"));
    EXPECT_EQ(text(sheet, "destinationPill0"), QStringLiteral("General"));
    EXPECT_FALSE(shown(sheet, "destinationPill1"));

    state().channels()->setChannels({});
    EXPECT_EQ(optionTexts(editor.channelOptions()), QStringList{QStringLiteral("No configured channel")});
    // No configured channel is a placeholder at index 0; choosing it must clear the channel and
    // not store the text.
    editor.chooseChannel(0);
    EXPECT_EQ(board().kanbanEditorDeliveryChannel(), QString());
    // This mode hides the channel part, but the destination chosen for Telegram stays on the
    // board, even after two changes of channel.
    editor.chooseDeliveryMode(2);
    harness.render();
    EXPECT_FALSE(shown(sheet, "channelDelivery"));
    EXPECT_EQ(board().kanbanEditorDeliveryTo(), QStringLiteral("5551234"));
}

// Agents: "Main assistant" alone without any; the default one named with " · main".
TEST_F(KanbanTaskEditorSheetTest, TheAgentAndPriorityPickersWriteTheirValues)
{
    states.openNewCard(&state());
    KanbanTaskEditorModel editor;
    editor.setState(&board());
    EXPECT_EQ(optionTexts(editor.agentOptions()), (QStringList{QStringLiteral("main \u00B7 main"), QStringLiteral("Scribe")}));
    editor.chooseAgent(1);
    EXPECT_EQ(board().kanbanEditorAgentID(), QStringLiteral("writer"));
    EXPECT_EQ(editor.agentIndex(), 1);
    // The card still names writer when the agents are gone. The picker offers the one fallback
    // entry but does not select it, and the stored id stays until a choice is made: index 0 then
    // writes main.
    state().agents()->agentsModel()->setAgents({});
    EXPECT_EQ(optionTexts(editor.agentOptions()), QStringList{QStringLiteral("Main assistant")});
    EXPECT_EQ(editor.agentIndex(), -1) << "a vanished agent is no option";
    editor.chooseAgent(0);
    EXPECT_EQ(board().kanbanEditorAgentID(), QStringLiteral("main"));
    editor.choosePriority(3);
    EXPECT_EQ(board().kanbanEditorPriority(), QStringLiteral("Urgent"));
    // A picker without a selection has index -1, and 4 lies just past the four priorities; neither
    // may change the board.
    for (const int outside : {-1, 4}) {
        editor.choosePriority(outside);
        editor.chooseAgent(outside);
        editor.chooseScheduleKind(outside);
    }
    EXPECT_EQ(board().kanbanEditorPriority(), QStringLiteral("Urgent"));
    EXPECT_EQ(board().kanbanEditorAgentID(), QStringLiteral("main"));
    EXPECT_EQ(board().kanbanEditorScheduleKind(), QStringLiteral("every"));
}

// A card removed while its sheet was open: the error under the form, nothing written, the sheet
// open until Cancel, which clears only the flag, the card id and the error.
TEST_F(KanbanTaskEditorSheetTest, SavingARemovedCardKeepsTheSheetOpenUntilCancel)
{
    states.openEditOfRemovedCard(&state());
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(board().showKanbanTaskEditor());
    EXPECT_TRUE(shown(sheet, "editorErrorBox"));
    EXPECT_EQ(text(sheet, "editorError"), QStringLiteral("This task could not be found anymore."));
    EXPECT_FALSE(board().kanbanCardLocation(QStringLiteral("launch")));
    // Taken after the failed save, so the comparison at the end shows that Cancel leaves the board
    // as it is.
    const QList<KanbanColumn> columns = board().kanbanColumns();

    ASSERT_TRUE(harness.press(sheet, QStringLiteral("cancelEditorButton")));
    EXPECT_FALSE(board().showKanbanTaskEditor());
    EXPECT_EQ(board().kanbanEditingCardID(), QString());
    EXPECT_EQ(board().kanbanEditorError(), QString());
    // The typed values stay behind on the board after Cancel, so the next opening has to fill the
    // fields itself.
    EXPECT_EQ(board().kanbanEditorTitle(), QStringLiteral("Prepare launch post"));
    EXPECT_EQ(board().kanbanEditorScheduleKind(), QStringLiteral("at"));
    EXPECT_EQ(board().kanbanColumns(), columns);
}

TEST_F(KanbanTaskEditorSheetTest, ALowWindowScrollsTheFormAndKeepsTheSaveButtonInView)
{
    states.openOneShotEdit(&state());
    // 480 is lower than the form needs; the check that the content is higher than the scroller
    // confirms it, so the button's place is tested while there is something to scroll.
    QQuickItem *sheet = show(480);
    ASSERT_NE(sheet, nullptr);
    QQuickItem *scroller = findItem(sheet, QStringLiteral("kanbanEditorScroller"));
    QQuickItem *save = findItem(sheet, QStringLiteral("saveTaskButton"));
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(scroller->property("interactive").toBool());
    EXPECT_GT(scroller->property("contentHeight").toReal(), scroller->height());
    // Both rectangles are brought into the sheet's coordinates before they are compared. The
    // button must end within 480 and start below the scroller's lower edge, so it stands outside
    // the scrolled form instead of at its end.
    const QRectF button = save->mapRectToItem(sheet, QRectF(0, 0, save->width(), save->height()));
    EXPECT_LE(button.bottom(), 480);
    EXPECT_GT(button.top(), scroller->mapRectToItem(sheet, QRectF(0, 0, scroller->width(), scroller->height())).bottom());
}

} // namespace
