// The job editor sheet: every state loads in both appearances without a warning; its texts follow
// the mode, the kind and the running save; the pills and Cancel write the form as the user means;
// a window lower than the sheet keeps the save button in view.
#include "automation/views/CronJobEditorModel.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/CronJobsGalleryStates.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtGui/QKeyEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

namespace {

using viewtest::findItem;

// The tests change the controller behind one sheet and read the sheet's items by name, or press an
// item and read the controller.
class CronJobEditorSheetTest : public ::testing::Test
{
protected:
    InstallerViewModel &state() { return harness.state(); }
    CronController &cron() { return *harness.state().cron(); }

    // 680 is the sheet's width; a test passes a height only when it wants a low window.
    QQuickItem *show(int height = 0)
    {
        QQuickItem *view = harness.showSheet("Quillmere.Automation", "CronJobCreatorSheet", 680, height);
        // A fatal assertion cannot be used in a function that returns a value, so each caller that
        // reads items checks the pointer again.
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        return view;
    }
    // Most items hold their words in "text"; badges are read through "label" and an empty field's
    // hint through "placeholderText".
    static QString text(QQuickItem *view, const char *name, const char *property = "text")
    {
        return viewtest::itemText(view, QString::fromLatin1(name), property);
    }
    static bool shown(QQuickItem *view, const char *name) { return viewtest::itemShown(view, QString::fromLatin1(name)); }
    static bool enabled(QQuickItem *view, const char *name) { return viewtest::itemEnabled(view, QString::fromLatin1(name)); }

    // Members are built in this order and destroyed in reverse: the home exists before the harness
    // sets up its state and outlives it, and the log is there to catch messages from that set-up.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    viewtest::CronJobsGalleryStates states;
};

TEST_F(CronJobEditorSheetTest, EveryStateLoadsInBothAppearances)
{
    // The changes run in order on one shared state, so the third shows the one-shot edit with a
    // save running on top. The last error is 400 letters without a space, a text that offers no
    // word break.
    const auto changes = std::vector<std::function<void()>>{
        [this] { states.openNewJobForm(&state()); },
        [this] { states.openOneShotEdit(&state()); },
        [this] { cron().setCronCreateIsRunning(true); },
        [this] { states.openFormWithoutChannels(&state()); },
        [this] { cron().setCronCreateError(QString(400, QLatin1Char('x'))); },
    };
    for (const auto &change : changes) {
        change();
        // The sheet is passed as a callback so that it can be loaded for each appearance.
        ASSERT_TRUE(harness.showsInEachAppearance([&] { return show(); }));
    }
    // Checked once after the loop, so a warning from any state or appearance fails the test.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CronJobEditorSheetTest, TextsAndSectionsFollowModeKindAndRunningSave)
{
    states.openNewJobForm(&state());
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "editorTitle"), QStringLiteral("New Cron Job"));
    EXPECT_EQ(text(sheet, "saveJobButton"), QStringLiteral("Create Job"));
    // The badge names the agent; the model it uses stands on a line of its own below.
    EXPECT_EQ(text(sheet, "agentBadge0", "label"), QStringLiteral("Agent: main"));
    EXPECT_EQ(text(sheet, "agentModelLine"), QStringLiteral("lmstudio/qwen/qwen3-8b"));
    EXPECT_FALSE(shown(sheet, "editorErrorBox"));
    EXPECT_FALSE(shown(sheet, "channelDelivery"));
    EXPECT_TRUE(shown(sheet, "presetPill0"));
    EXPECT_FALSE(shown(sheet, "timeZoneSection"));

    // A single blank is enough to make this an edit: the title asks whether the id is empty and
    // does not trim it.
    cron().setCronEditingJobID(QStringLiteral(" "));
    cron().setCronCreateIsRunning(true);
    cron().setCronCreateScheduleKind(QStringLiteral("at"));
    // The same sheet stays open through all these changes, so what is read next shows that it
    // follows the form while visible.
    harness.render();
    EXPECT_EQ(text(sheet, "editorTitle"), QStringLiteral("Edit Cron Job"));
    EXPECT_EQ(text(sheet, "saveJobButton"), QStringLiteral("Saving..."));
    // A running save locks only the save button. Cancel must stay usable, and so do the fields.
    EXPECT_FALSE(enabled(sheet, "saveJobButton"));
    EXPECT_TRUE(enabled(sheet, "cancelEditorButton"));
    EXPECT_TRUE(enabled(sheet, "jobNameFieldInput"));
    // The kind "at" swaps the presets and the value field for the date field, because the time is
    // picked there and not typed.
    EXPECT_FALSE(shown(sheet, "presetPill0"));
    EXPECT_FALSE(shown(sheet, "scheduleValueField"));
    EXPECT_TRUE(shown(sheet, "atDateField"));
    EXPECT_TRUE(text(sheet, "runOnceCaption").startsWith(QStringLiteral("Runs once at ") + cron().cronCreateScheduleValue() + QStringLiteral(" in ")));
    EXPECT_EQ(text(sheet, "scheduleHelp"), QStringLiteral("Use 15m, 1h, 2d, or an ISO timestamp for one-shot jobs."));

    // Back to a typed value: the presets return with texts meant for cron expressions, and the
    // time zone section stays hidden.
    cron().setCronCreateScheduleKind(QStringLiteral("cron"));
    harness.render();
    EXPECT_FALSE(shown(sheet, "timeZoneSection"));
    EXPECT_EQ(text(sheet, "scheduleValueField", "placeholderText"), QStringLiteral("0 9 * * *"));
    EXPECT_EQ(text(sheet, "presetPill0"), QStringLiteral("Every morning"));

    // A selection no agent matches: no badges; "Loading agents..." only while they load.
    cron().setCronCreateAgentID(QStringLiteral("gone"));
    harness.render();
    EXPECT_FALSE(shown(sheet, "agentBadges"));
    EXPECT_FALSE(shown(sheet, "agentsLoadingLine"));
    // The id "gone" still matches nothing; only the loading flag changes, so the line must depend
    // on that flag and not on the missing badges alone.
    state().agents()->setAgentsIsLoading(true);
    harness.render();
    EXPECT_TRUE(shown(sheet, "agentsLoadingLine"));
    state().agents()->setAgentsIsLoading(false);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CronJobEditorSheetTest, APresetSetsTheKindThenTheValue)
{
    states.openNewJobForm(&state());
    cron().setCronCreateScheduleKind(QStringLiteral("weekly")); // neither kind: the interval presets
    cron().setCronCreateScheduleValue(QStringLiteral("1h"));
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    // The value 1h already equals this preset's, but the kind "weekly" does not equal "every". A
    // pill counts as selected only when both agree.
    EXPECT_FALSE(findItem(sheet, QStringLiteral("presetPill1"))->property("selected").toBool());
    // Recording starts after the form is set up, so the list holds just what the press causes.
    QStringList writes;
    QObject::connect(&cron(), &CronController::cronCreateScheduleKindChanged, [&] { writes << cron().cronCreateScheduleKind(); });
    QObject::connect(&cron(), &CronController::cronCreateScheduleValueChanged,
                     [&] { writes << cron().cronCreateScheduleValue(); });
    ASSERT_TRUE(harness.press(sheet, QStringLiteral("presetPill1")));
    // One signal from each setter, kind first; the other order would read 1h, every. The value is
    // reported although it was 1h before the press.
    EXPECT_EQ(writes, (QStringList{QStringLiteral("every"), QStringLiteral("1h")}));
    EXPECT_TRUE(findItem(sheet, QStringLiteral("presetPill1"))->property("selected").toBool());
}

TEST_F(CronJobEditorSheetTest, AKnownDestinationSetsOnlyTheDestination)
{
    states.openOneShotEdit(&state());
    // An account the pills know nothing of, set to show that a press leaves it alone.
    cron().setCronCreateDeliveryAccount(QStringLiteral("work"));
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(findItem(sheet, QStringLiteral("destinationPill0"))->property("selected").toBool());
    ASSERT_TRUE(harness.press(sheet, QStringLiteral("destinationPill1")));
    // Of the three delivery fields only the destination moves; the channel and the account read as
    // before the press.
    EXPECT_EQ(cron().cronCreateDeliveryTo(), QStringLiteral("-100777"));
    EXPECT_EQ(cron().cronCreateDeliveryChannel(), QStringLiteral("telegram"));
    EXPECT_EQ(cron().cronCreateDeliveryAccount(), QStringLiteral("work"));
    EXPECT_EQ(text(sheet, "destinationField"), QStringLiteral("-100777"));
    EXPECT_TRUE(findItem(sheet, QStringLiteral("destinationPill1"))->property("selected").toBool());

    // Typed by hand, the destination matches no pill; another channel has none to offer; the
    // other modes hide the channel block and keep what it held.
    cron().setCronCreateDeliveryTo(QStringLiteral("-1007770"));
    harness.render();
    EXPECT_FALSE(findItem(sheet, QStringLiteral("destinationPill1"))->property("selected").toBool());
    cron().setCronCreateDeliveryChannel(QStringLiteral("discord"));
    harness.render();
    EXPECT_FALSE(shown(sheet, "knownDestinations"));
    cron().setCronCreateDeliveryMode(QStringLiteral("none"));
    harness.render();
    EXPECT_FALSE(shown(sheet, "channelDelivery"));
    // Hiding the block does not clear it, so a user who switches the mode back finds the
    // destination again.
    EXPECT_EQ(cron().cronCreateDeliveryTo(), QStringLiteral("-1007770"));
}

TEST_F(CronJobEditorSheetTest, CancelDuringASaveClosesAndResets)
{
    states.openOneShotEdit(&state());
    // The flag is raised by hand and no command runs, so the test also lowers it at the end.
    cron().setCronCreateIsRunning(true);
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(harness.press(sheet, QStringLiteral("cancelEditorButton")));
    // Cancel does not wait for the save: it closes the sheet and empties the form at once.
    EXPECT_FALSE(cron().showCronJobCreator());
    EXPECT_EQ(cron().cronEditingJobID(), QString());
    EXPECT_EQ(cron().cronCreateName(), QString());
    // "every" is the kind of a fresh form; the edited job had "at".
    EXPECT_EQ(cron().cronCreateScheduleKind(), QStringLiteral("every"));
    // The item still exists after the press, and its title shows that the editing id was dropped.
    EXPECT_EQ(text(sheet, "editorTitle"), QStringLiteral("New Cron Job"));
    cron().setCronCreateIsRunning(false);
}

TEST_F(CronJobEditorSheetTest, ALowWindowScrollsTheFormAndKeepsTheSaveButtonInView)
{
    states.openOneShotEdit(&state());
    // 480 is lower than the form needs, which forces the scrolling case.
    QQuickItem *sheet = show(480);
    ASSERT_NE(sheet, nullptr);
    QQuickItem *scroller = findItem(sheet, QStringLiteral("cronEditorScroller"));
    QQuickItem *save = findItem(sheet, QStringLiteral("saveJobButton"));
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(save, nullptr);
    // Content taller than the viewport is not enough by itself; the scroller must also accept
    // dragging, or the lower fields could not be reached.
    EXPECT_TRUE(scroller->property("interactive").toBool());
    EXPECT_GT(scroller->property("contentHeight").toReal(), scroller->height());
    // Item positions are relative to their parents, so both rectangles are mapped to the sheet
    // before they are compared.
    const QRectF button = save->mapRectToItem(sheet, QRectF(0, 0, save->width(), save->height()));
    EXPECT_LE(button.bottom(), 480);
    // The button starts below the scroller's lower edge, so it stands outside the scrolled area
    // and cannot be scrolled away.
    EXPECT_GT(button.top(), scroller->mapRectToItem(sheet, QRectF(0, 0, scroller->width(), scroller->height())).bottom());
}

TEST_F(CronJobEditorSheetTest, AChosenDateAndTimeWriteTheOneShotTime)
{
    states.openOneShotEdit(&state()); // Europe/Zurich
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    QQuickItem *field = findItem(sheet, QStringLiteral("atDateField"));
    ASSERT_NE(field, nullptr);
    // 9 May 2027, 14:05 on this machine's clock.
    ASSERT_TRUE(QMetaObject::invokeMethod(field, "choose", Q_ARG(QVariant, 2027), Q_ARG(QVariant, 4), Q_ARG(QVariant, 9),
                                          Q_ARG(QVariant, 14), Q_ARG(QVariant, 5)));
    harness.render();
    // The 4 passed to "choose" is May, since months count from 0 there, while QDate counts from 1
    // and takes 5. Without a zone this QDateTime is in local time.
    const QDateTime chosen(QDate(2027, 5, 9), QTime(14, 5));
    EXPECT_EQ(cron().cronCreateAtDate(), chosen);
    // The picker works in the machine's time, but the stored text is written for the job's zone.
    // The instant is the same; the clock time may differ.
    EXPECT_EQ(cron().cronCreateScheduleValue(), CronController::cronAtDateString(chosen, QStringLiteral("Europe/Zurich")));
    EXPECT_EQ(text(sheet, "dateTimeText"), QStringLiteral("9 May 2027, 14:05"));
    // Zurich keeps summer time in May, hence +02:00. The offset belongs to the chosen date,
    // whatever the season the test runs in.
    EXPECT_TRUE(text(sheet, "runOnceCaption").endsWith(QStringLiteral("in Europe/Zurich (GMT+02:00)")));
}

// The pickers write the value their option stands for; "Main assistant" stores "main" and "No
// configured channel" the empty id; an index outside the options writes nothing.
TEST_F(CronJobEditorSheetTest, ThePickersWriteTheirOptionsValues)
{
    states.openFormWithoutChannels(&state()); // no agent, no channel
    // The model is driven directly, without a sheet, so that indices no picker would offer can be
    // passed too.
    CronJobEditorModel editor;
    editor.setState(&cron());
    // With no agents configured one option is still left, and it stands for "main".
    ASSERT_EQ(editor.agentOptions().size(), 1);
    editor.chooseAgent(0);
    EXPECT_EQ(cron().cronCreateAgentID(), QStringLiteral("main"));
    // Set to a real channel first; otherwise the empty id written next could not be told from no
    // write at all.
    cron().setCronCreateDeliveryChannel(QStringLiteral("telegram"));
    editor.chooseChannel(0);
    EXPECT_EQ(cron().cronCreateDeliveryChannel(), QString());
    editor.chooseDeliveryMode(2);
    EXPECT_EQ(cron().cronCreateDeliveryMode(), QStringLiteral("none"));
    editor.chooseScheduleKind(2);
    EXPECT_EQ(cron().cronCreateScheduleKind(), QStringLiteral("at"));
    EXPECT_TRUE(editor.isOneShot());
    // Taken from the end of the list, so the test does not depend on how many zones the machine
    // knows.
    editor.chooseZone(editor.zoneOptions().size() - 1);
    EXPECT_EQ(cron().cronCreateTimeZoneID(), editor.zoneOptions().last().toMap().value(QStringLiteral("value")).toString());
    EXPECT_EQ(editor.zoneIndex(), editor.zoneOptions().size() - 1);
    // -1 is what a picker reports when nothing is selected, and 3 is one past the last kind and
    // the last mode. For the single agent option it is further outside still.
    for (const int outside : {-1, 3}) {
        editor.chooseScheduleKind(outside);
        editor.chooseAgent(outside);
        editor.chooseDeliveryMode(outside);
    }
    // The values chosen above are all still there, so an index out of range neither clears nor
    // clamps.
    EXPECT_EQ(cron().cronCreateScheduleKind(), QStringLiteral("at"));
    EXPECT_EQ(cron().cronCreateAgentID(), QStringLiteral("main"));
    EXPECT_EQ(cron().cronCreateDeliveryMode(), QStringLiteral("none"));
}

// Typing writes the form as it goes: a name in its field, a message with a line break in its
// editor; a reset empties both.
TEST_F(CronJobEditorSheetTest, TypingWritesTheFormAsItGoes)
{
    states.openNewJobForm(&state());
    QQuickItem *sheet = show();
    ASSERT_NE(sheet, nullptr);
    // Sends keys as a keyboard would, instead of setting the text, so the path from the input to
    // the form is tested. A failed assertion here leaves only the lambda, not the test.
    const auto type = [&](const char *name, const QString &keys) {
        QQuickItem *input = findItem(sheet, QString::fromLatin1(name));
        ASSERT_NE(input, nullptr) << name;
        // Key events are sent to the window, which passes them to the item with active focus.
        input->forceActiveFocus();
        for (const QChar key : keys) {
            // Qt's codes for Latin letters are those of the capitals, so "i" is sent as Key_I
            // while the event's text keeps the small letter. A line break goes as Return without
            // text.
            const int code = key == QLatin1Char('\n') ? int(Qt::Key_Return) : int(key.toUpper().unicode());
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key == QLatin1Char('\n') ? QString() : QString(key));
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, key == QLatin1Char('\n') ? QString() : QString(key));
            QCoreApplication::sendEvent(sheet->window(), &press);
            QCoreApplication::sendEvent(sheet->window(), &release);
        }
        harness.render();
    };
    type("jobNameFieldInput", QStringLiteral("Inbox"));
    EXPECT_EQ(cron().cronCreateName(), QStringLiteral("Inbox"));
    // The Return between the words must end up as a line break in the message and not submit the
    // form.
    type("labelledTextArea", QStringLiteral("Hi\nthere"));
    EXPECT_EQ(cron().cronCreateMessage(), QStringLiteral("Hi\nthere"));
    // The reset comes from the controller, not from the sheet, so both inputs must still follow
    // the form after they were typed in.
    cron().resetCronJobCreator();
    harness.render();
    EXPECT_EQ(text(sheet, "jobNameFieldInput"), QString());
    EXPECT_EQ(text(sheet, "labelledTextArea"), QString());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
