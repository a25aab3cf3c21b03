// The Routed Chat screen over scripted routers: the header's buttons and focus view, the
// configuration's states, the conversation's scrolling over thousands of turns, the pending card,
// and the composer's keys as the editor receives them.
#include "routedchat/RoutedChatViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThreadPool>
#include <QtGui/QInputMethodEvent>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using viewtest::findItem;

class RoutedChatScreenTest : public ::testing::Test
{
protected:
    // Runs before the members are destroyed, so work still on the global pool ends while the
    // temporary home and the harness exist.
    ~RoutedChatScreenTest() override { QThreadPool::globalInstance()->waitForDone(); }

    // The screen over a conversation of the gallery's states (see RoutedChatGalleryStates::chat).
    QQuickItem *show(const char *scenario, const char *choices = "sample", int width = 1100, const char *extra = "")
    {
        // The QML is put together as text: `scenario` and `choices` go between quotes without
        // escaping, and `extra` is pasted in as further property bindings, such as "focusMode:
        // true".
        const QByteArray qml = "import QtQuick\nimport Quillmere.RoutedChat\nimport Quillmere.ViewTest\n"
                               "RoutedChatView { width: " + QByteArray::number(width) + "; height: 1000; "
                               "refreshesWhenShown: false; model: RoutedChatStates.chat(\"" + scenario + "\", \""
                               + choices + "\"); " + extra + " }";
        QQuickItem *view = harness.show(qml);
        // A failed load is recorded here with the QML errors but null is still returned, so tests
        // check the result with ASSERT_NE before using it.
        EXPECT_NE(view, nullptr) << harness.errors().join(u'\n').toStdString();
        return view;
    }
    static RoutedChatViewModel *chat(QQuickItem *view) { return view->property("model").value<RoutedChatViewModel *>(); }
    static QQuickItem *item(QQuickItem *view, const QString &name)
    {
        // A missing item fails the test by name. This matters for checks such as
        // EXPECT_FALSE(shown(...)), which a misspelled name would otherwise satisfy, since shown()
        // and enabled() return false for null.
        QQuickItem *found = findItem(view, name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static bool shown(QQuickItem *view, const QString &name)
    {
        QQuickItem *found = item(view, name);
        // isVisible() also takes the parents into account, so an item inside a hidden area counts
        // as hidden.
        return found && found->isVisible();
    }
    static bool enabled(QQuickItem *view, const QString &name)
    {
        QQuickItem *found = item(view, name);
        return found && found->isEnabled();
    }
    static QString text(QQuickItem *view, const QString &name)
    {
        QQuickItem *found = item(view, name);
        return found ? found->property("text").toString() : u"<missing>"_s;
    }
    void expectNoWarnings() { EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(u'\n').toStdString(); }

    // Built first and destroyed last: the harness and its views go before the log, and the log
    // before the home.
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_F(RoutedChatScreenTest, HeaderButtonsAndFocusViewFollowTheState)
{
    QQuickItem *view = show("ready");
    ASSERT_NE(view, nullptr);
    RoutedChatViewModel *routed = chat(view);
    ASSERT_NE(routed, nullptr);
    EXPECT_EQ(text(view, u"screenTitle"_s), u"Routed Chat"_s);
    EXPECT_TRUE(shown(view, u"routedEmptyState"_s));
    EXPECT_FALSE(shown(view, u"routed.pendingPrompt"_s));

    // A running send blocks both a new conversation and a refresh, but focus view stays available
    // because it changes only what is shown.
    routed->setIsBusy(true);
    harness.render();
    EXPECT_FALSE(enabled(view, u"newConversationButton"_s));
    EXPECT_FALSE(enabled(view, u"refreshButton"_s));
    EXPECT_TRUE(enabled(view, u"focusButton"_s));
    routed->setIsBusy(false);
    // Setup and refreshing must act alike: each blocks another refresh but not a new conversation.
    // Each flag is cleared again before the next is tried, so they are tested one at a time.
    for (auto set : {&RoutedChatViewModel::setIsSettingUp, &RoutedChatViewModel::setIsRefreshing}) {
        (routed->*set)(true);
        harness.render();
        EXPECT_TRUE(enabled(view, u"newConversationButton"_s));
        EXPECT_FALSE(enabled(view, u"refreshButton"_s));
        (routed->*set)(false);
    }

    // Focus view hides the introduction, the configuration and the composer; the draft stays.
    routed->setDraft(u"Plan the launch"_s);
    ASSERT_TRUE(harness.press(view, u"focusButton"_s));
    EXPECT_EQ(text(view, u"focusButton"_s), u"Exit focus view"_s);
    EXPECT_FALSE(shown(view, u"routedIntroduction"_s));
    EXPECT_FALSE(shown(view, u"routedConfiguration"_s));
    EXPECT_FALSE(shown(view, u"routedComposerArea"_s));
    EXPECT_TRUE(shown(view, u"routedFocusSummary"_s));
    EXPECT_EQ(item(view, u"focusAnalysis"_s)->property("name").toString(), u"gpt-5.4"_s);
    // It names the machine in the introduction's own word.
#ifdef Q_OS_MACOS
    EXPECT_EQ(text(view, u"focusDecisionLabel"_s), u"DECISION ON THIS MAC"_s);
#else
    EXPECT_EQ(text(view, u"focusDecisionLabel"_s), u"DECISION ON THIS COMPUTER"_s);
#endif
    ASSERT_TRUE(harness.press(view, u"focusButton"_s));
    EXPECT_TRUE(shown(view, u"routedComposerArea"_s));
    // The draft was set on the model before the composer was hidden, so finding it in the editor
    // shows that hiding the composer did not clear it.
    EXPECT_EQ(item(view, u"routedEditor"_s)->property("text").toString(), u"Plan the launch"_s);
    expectNoWarnings();
}

TEST_F(RoutedChatScreenTest, TheEmptyStateStandsForAConversationWithoutTurns)
{
    QQuickItem *view = show("turns");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(shown(view, u"routedEmptyState"_s));
    EXPECT_FALSE(enabled(view, u"sendButton"_s)) << "the last turn still waits";
    // The scenario's last turn is unanswered, which blocks sending but not starting over: the
    // press empties the list and brings the empty state back.
    ASSERT_TRUE(harness.press(view, u"newConversationButton"_s));
    EXPECT_EQ(item(view, u"routedConversation"_s)->property("count").toInt(), 0);
    EXPECT_TRUE(shown(view, u"routedEmptyState"_s));
    expectNoWarnings();
}

TEST_F(RoutedChatScreenTest, TheFocusSummaryTakesTwoRowsWhenOneDoesNotFit)
{
    // Each pair is a view width and the columns expected for it: 1400 leaves room for three side
    // by side, while 620 falls back to one.
    for (const auto &[width, columns] : {std::pair{1400, 3}, std::pair{620, 1}}) {
        QQuickItem *view = show("ready", "none", width, "focusMode: true");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(item(view, u"focusArrangement"_s)->property("columns").toInt(), columns) << width;
        for (const QString &column : {u"focusSimple"_s, u"focusAnalysis"_s, u"focusCode"_s}) {
            EXPECT_TRUE(shown(view, column)) << width;
            // With the "none" choices no category has a model, so each summary shows the
            // placeholder instead of a name.
            EXPECT_EQ(item(view, column)->property("name").toString(), u"Choose model"_s);
        }
    }
    expectNoWarnings();
}

TEST_F(RoutedChatScreenTest, TheConfigurationFollowsTheRouterAndItsWork)
{
    QQuickItem *view = show("notReady", "none");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(item(view, u"routerIcon"_s)->property("symbol").toString(), u"cpu"_s);
    EXPECT_EQ(text(view, u"setupButton"_s), u"Set up local router"_s);
    EXPECT_TRUE(enabled(view, u"setupButton"_s));
    EXPECT_FALSE(shown(view, u"gpt6Row"_s));
    EXPECT_FALSE(shown(view, u"modelMap"_s)) << "closed at each showing";
    EXPECT_FALSE(enabled(view, u"sendButton"_s));
    EXPECT_FALSE(enabled(view, u"previewRouteButton"_s));

    // A status of more than two lines is cut after the second.
    chat(view)->setStatus(u"A long status line that goes on and on. "_s.repeated(40));
    harness.render();
    EXPECT_EQ(item(view, u"routerStatus"_s)->property("lineCount").toInt(), 2);

    // A second scenario replaces the first, so `view` is assigned again and items found in the
    // earlier one must not be used any more.
    view = show("readyGPT6", "gpt6");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(item(view, u"routerIcon"_s)->property("symbol").toString(), u"checkmark.shield.fill"_s);
    EXPECT_EQ(text(view, u"setupButton"_s), u"Router ready"_s);
    EXPECT_FALSE(enabled(view, u"setupButton"_s));
    EXPECT_TRUE(shown(view, u"gpt6Row"_s));
    EXPECT_EQ(text(view, u"gpt6Button"_s), u"GPT-6 selected"_s);
    EXPECT_FALSE(enabled(view, u"gpt6Button"_s));

    // The map opens on the user's press; a choice is stored at once.
    ASSERT_TRUE(harness.press(view, u"modelMapToggle"_s));
    EXPECT_TRUE(shown(view, u"modelMap"_s));
    QQuickItem *economical = findItem(item(view, u"economicalPicker"_s), u"modelPickerMenu"_s);
    ASSERT_NE(economical, nullptr);
    EXPECT_EQ(economical->property("currentIndex").toInt(), 4); // "Choose model", three models, then Luna
    // Invokes the picker's signal directly with index 0, the "Choose model" entry, standing in for
    // a user's pick without opening the menu.
    ASSERT_TRUE(QMetaObject::invokeMethod(economical, "activated", Q_ARG(int, 0)));
    harness.render();
    EXPECT_EQ(platform::Preferences::standard().value(u"quillmere.routedChat.economicalModel.v1"_s), u""_s);
    EXPECT_EQ(economical->property("displayText").toString(), u"Choose model"_s);
    // Clearing one category is enough for the GPT-6 setup to count as no longer selected, so the
    // button offers it again. Pressing it writes the economical model back, and the label returns.
    EXPECT_EQ(text(view, u"gpt6Button"_s), u"Use GPT-6 routing"_s);
    ASSERT_TRUE(harness.press(view, u"gpt6Button"_s));
    EXPECT_EQ(platform::Preferences::standard().value(u"quillmere.routedChat.economicalModel.v1"_s),
              u"openai/gpt-6-luna"_s);
    EXPECT_EQ(text(view, u"gpt6Button"_s), u"GPT-6 selected"_s);
    expectNoWarnings();
}

TEST_F(RoutedChatScreenTest, TheConversationScrollsToEachNewTurnOverThousands)
{
    // Loads its own QML because show() takes its model from the named scenarios, while this one
    // needs longConversation() with 10000 turns, rows 0 to 9999.
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.RoutedChat\nimport Quillmere.ViewTest\n"
                                    "RoutedChatView { width: 1000; height: 900; refreshesWhenShown: false; "
                                    "model: RoutedChatStates.longConversation(10000) }");
    ASSERT_NE(view, nullptr) << harness.errors().join(u'\n').toStdString();
    QQuickItem *list = item(view, u"routedConversation"_s);
    ASSERT_NE(list, nullptr);
    const auto newestInView = [&] {
        harness.render();
        // indexAt() expects a position in the content, not in the window, so the last visible line
        // is the scroll offset plus the height less one: offset 5000 and height 600 give 5599.
        const double bottom = list->property("contentY").toDouble() + list->height() - 1;
        // Stays -1 if the call fails, and indexAt() itself gives -1 where no card lies, so until()
        // simply tries again.
        int row = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(double, 10.0), Q_ARG(double, bottom));
        return row;
    };
    // The list moves once it has placed the new card, at the next turn of the event loop.
    EXPECT_TRUE(MainThreadWait::until([&] { return newestInView() == 9999; }));

    RoutedChatTurnList *turns = chat(view)->turnList();
    RoutedChatTurn added = turns->turns().constLast();
    // The copy needs an ID of its own to stand as a separate turn. Without a reply it looks like a
    // prompt just sent, and it lands in row 10000.
    added.id = QUuid::createUuid();
    added.reply.reset();
    turns->append(added);
    EXPECT_TRUE(MainThreadWait::until([&] { return newestInView() == 10000; }));

    // A reply filled into an earlier turn keeps the place.
    list->setProperty("contentY", list->property("contentY").toDouble() - 400);
    // Read back rather than computed, so the comparison uses the position the list really took.
    const double before = list->property("contentY").toDouble();
    RoutedChatTurn answered = turns->turns().at(9990);
    answered.reply = u"Filled in later"_s;
    // Replaces the row in place instead of appending, which is the difference the list must
    // respect: an append scrolls to the end, a changed reply does not.
    turns->replace(9990, answered);
    harness.render();
    EXPECT_EQ(list->property("contentY").toDouble(), before);
    expectNoWarnings();
}

TEST_F(RoutedChatScreenTest, ThePendingCardShowsThreeLinesOfThePromptWhileItsModelIsChosen)
{
    QQuickItem *view = show("pending");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(shown(view, u"routed.pendingPrompt"_s));
    QQuickItem *prompt = item(view, u"pendingPromptText"_s);
    EXPECT_EQ(prompt->property("lineCount").toInt(), 3);
    // Three lines alone could be a prompt that happens to fit; being truncated as well proves that
    // a longer one was cut.
    EXPECT_TRUE(prompt->property("truncated").toBool());
    EXPECT_FALSE(enabled(view, u"sendButton"_s));
    // The editor is locked along with the send button, so no second prompt can be typed while the
    // first waits for its model.
    EXPECT_EQ(item(view, u"routedEditor"_s)->property("readOnly").toBool(), true);
    expectNoWarnings();
}

TEST_F(RoutedChatScreenTest, TheRoutePreviewShowsUnderTheEditorForItsTextOnly)
{
    QQuickItem *view = show("preview");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(shown(view, u"routePreview"_s));
    // Searched inside the preview, so an item of the same name elsewhere in the view cannot be
    // picked up by mistake.
    EXPECT_EQ(text(findItem(view, u"routePreview"_s), u"routeScores"_s),
              u"Relative category scores: Simple 12% · Analysis 72% · Code 16%"_s);
    // A preview has a route but no reply, so there is neither an answering model nor token usage
    // to show.
    EXPECT_FALSE(shown(findItem(view, u"routePreview"_s), u"routeActualModel"_s));
    EXPECT_FALSE(shown(findItem(view, u"routePreview"_s), u"routeUsage"_s));
    EXPECT_TRUE(enabled(view, u"sendButton"_s));
    // One added character makes the draft differ from the text that was previewed, so the preview
    // must disappear rather than describe another prompt.
    chat(view)->setDraft(chat(view)->draft() + u"!"_s);
    harness.render();
    EXPECT_FALSE(shown(view, u"routePreview"_s));
    expectNoWarnings();
}

class RoutedComposerKeysTest : public RoutedChatScreenTest
{
protected:
    // The editor alone, its text bound to `bound`, every send recorded in `sent`.
    QQuickItem *showComposer()
    {
        // `bound` plays the part of the model's draft: the composer reads it and writes edits back
        // through onEdited. `sent` gets a new array from concat() at each send, because changing
        // an array in place would not notify a QML property.
        QQuickItem *view = harness.show(R"(
import QtQuick
import Quillmere.RoutedChat
Item {
    width: 400; height: 90
    property string bound: "Hello"
    property var sent: []
    property bool editable: true
    RoutedChatComposer {
        anchors.fill: parent
        text: parent.bound
        editable: parent.editable
        onEdited: text => parent.bound = text
        onSend: text => parent.sent = parent.sent.concat([text])
    }
})");
        EXPECT_NE(view, nullptr) << harness.errors().join(u'\n').toStdString();
        return view;
    }
    QStringList sent(QQuickItem *view) const { return view->property("sent").toStringList(); }
};

TEST_F(RoutedComposerKeysTest, ReturnSendsTheWholeTextAndModifiersStartANewLine)
{
    QQuickItem *view = showComposer();
    ASSERT_NE(view, nullptr);
    QQuickItem *editor = item(view, u"routedEditor"_s);
    // Key events go to the window and from there to the item with active focus, so without this
    // the editor would receive none.
    editor->forceActiveFocus();
    editor->setProperty("cursorPosition", 5);
    QWindow *window = editor->window();

    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool sends;
    };
    // Control and the keypad flag still send, while Shift, Alt and Meta insert a line break. The
    // keypad flag only tells where the key sits, so it must not count as a modifier held by the
    // user.
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, true},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, true},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, false},
        {"Alt+Return", Qt::Key_Return, Qt::AltModifier, false},
        {"Meta+Return", Qt::Key_Return, Qt::MetaModifier, false},
    };
    for (const Case &c : cases) {
        // An earlier case may have left "Hello\n" behind, so text, record and cursor are reset
        // each time. Position 5 is the end of "Hello", which puts the new line after it.
        view->setProperty("bound", u"Hello"_s);
        view->setProperty("sent", QVariantList());
        editor->setProperty("cursorPosition", 5);
        QTest::keyClick(window, c.key, c.modifiers);
        EXPECT_EQ(sent(view), c.sends ? QStringList{u"Hello"_s} : QStringList{}) << c.name;
        EXPECT_EQ(view->property("bound").toString(), c.sends ? u"Hello"_s : u"Hello\n"_s) << c.name;
    }

    // Not editable: the text stays, Return still sends; a blank text reaches the action too.
    view->setProperty("editable", false);
    view->setProperty("bound", u"  \n "_s);
    view->setProperty("sent", QVariantList());
    QTest::keyClick(window, Qt::Key_A);
    QTest::keyClick(window, Qt::Key_Return);
    // One check covers both keys: had the A been typed, it would be part of the sent text. The
    // blanks and the line break arrive untrimmed, so it is left to the receiver of the signal to
    // turn blank text away.
    EXPECT_EQ(sent(view), QStringList{u"  \n "_s});
    expectNoWarnings();
}

TEST_F(RoutedComposerKeysTest, ReturnConfirmsAComposition)
{
    QQuickItem *view = showComposer();
    ASSERT_NE(view, nullptr);
    QQuickItem *editor = item(view, u"routedEditor"_s);
    editor->forceActiveFocus();
    editor->setProperty("cursorPosition", 5);
    // The character is passed as preedit text, which the editor shows but has not yet committed to
    // its text.
    QInputMethodEvent composing(u"か"_s, {});
    QCoreApplication::sendEvent(editor, &composing);
    // Must hold before Return is pressed; without an open composition the key would be an ordinary
    // send and the check below would mean something else.
    ASSERT_TRUE(editor->property("inputMethodComposing").toBool());
    QTest::keyClick(editor->window(), Qt::Key_Return);
    EXPECT_TRUE(sent(view).isEmpty());
}

TEST_F(RoutedComposerKeysTest, AnOutsideTextReplacesTheEditorsKeepingTheCursorWhereItFits)
{
    QQuickItem *view = showComposer();
    ASSERT_NE(view, nullptr);
    QQuickItem *editor = item(view, u"routedEditor"_s);
    view->setProperty("bound", u"A much longer request"_s);
    // The text has 21 characters, so position 20 is valid here but lies beyond the five of
    // "Short", which forces the cursor back to 5.
    editor->setProperty("cursorPosition", 20);
    view->setProperty("bound", u"Short"_s);
    EXPECT_EQ(editor->property("text").toString(), u"Short"_s);
    EXPECT_EQ(editor->property("cursorPosition").toInt(), 5);
    view->setProperty("bound", u"Shorter than the first, longer"_s);
    // The longer text does not bring back the old position 20 or move the cursor to the end; it
    // stays where the short text left it.
    EXPECT_EQ(editor->property("cursorPosition").toInt(), 5);

    // Typing writes each edit back.
    editor->forceActiveFocus();
    QTest::keyClick(editor->window(), Qt::Key_X);
    // The x lands after the first five characters, "Short" + "x" + "er than…", which also confirms
    // that the cursor really stood at 5.
    EXPECT_EQ(view->property("bound").toString(), u"Shortxer than the first, longer"_s);
    expectNoWarnings();
}

} // namespace
