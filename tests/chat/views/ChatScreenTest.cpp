// The chat screen: its rules as tables (status, composer, context bar, headings), the header's
// pickers acting on a pick only, and the whole screen loading in both appearances and both header
// forms without a warning.
#include "chat/views/ChatHeaderModel.h"
#include "chat/views/ChatScreenRules.h"
#include "chat/views/ChatSidebarModel.h"
#include "chat/views/ChatTranscriptModel.h"
#include "shell/InstallerViewModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThreadPool>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

namespace {

using Mode = InstallerViewModel::InferenceMode;
using viewtest::findItem;

// The comparison is exact, with no trimming or case folding: "ready" in lower case and "Ready."
// with a full stop both fall to the accent dot, as does an empty status.
TEST(ChatScreenRules, StatusIsAGreenTickOnlyWhenExactlyReady)
{
    const struct
    {
        const char *status, *icon, *color;
    } cases[] = {{"Ready", "checkmark.circle.fill", "green"},
                 {"ready", "circle.fill", "accent"},
                 {"Ready.", "circle.fill", "accent"},
                 {"Checking setup...", "circle.fill", "accent"},
                 {"", "circle.fill", "accent"}};
    for (const auto &testCase : cases) {
        const QString status = QString::fromLatin1(testCase.status);
        EXPECT_EQ(ChatScreenRules::statusIcon(status), QLatin1String(testCase.icon)) << testCase.status;
        EXPECT_EQ(ChatScreenRules::statusColorRole(status), QLatin1String(testCase.color)) << testCase.status;
    }
}

TEST(ChatScreenRules, SendButtonFollowsTheTurnAndTheRawInput)
{
    // Emptiness is judged on the untrimmed input, so two spaces and a newline enable the button
    // just as a letter does. An image path is enough without text, and a running turn overrides
    // the input altogether: icon, colours and tooltip switch to the stop form.
    const struct
    {
        const char *what;
        bool sending;
        QString input, image;
        const char *icon;
        bool enabled;
        const char *fill, *symbol, *tooltip;
    } cases[] = {
        {"empty", false, {}, {}, "arrow.up", false, "lineSoft", "muted", "Send message"},
        {"one character", false, QStringLiteral("a"), {}, "arrow.up", true, "text", "card", "Send message"},
        {"only spaces count as text", false, QStringLiteral("  \n"), {}, "arrow.up", true, "text", "card", "Send message"},
        {"an image alone", false, {}, QStringLiteral("/tmp/x.png"), "arrow.up", true, "text", "card", "Send message"},
        {"a turn runs, even with no input", true, {}, {}, "stop.fill", true, "red", "white", "Stop generation"},
    };
    for (const auto &testCase : cases) {
        const ChatScreenRules::SendButton look = ChatScreenRules::sendButton(testCase.sending, testCase.input, testCase.image);
        EXPECT_EQ(look.icon, QLatin1String(testCase.icon)) << testCase.what;
        EXPECT_EQ(look.enabled, testCase.enabled) << testCase.what;
        EXPECT_EQ(look.fillRole, QLatin1String(testCase.fill)) << testCase.what;
        EXPECT_EQ(look.symbolRole, QLatin1String(testCase.symbol)) << testCase.what;
        EXPECT_EQ(look.tooltip, QLatin1String(testCase.tooltip)) << testCase.what;
        // Being enabled and being ready to send part ways only during a turn: the button must stay
        // clickable then, because it stops the turn, while readyToSend has to be false so that no
        // second message goes out.
        EXPECT_EQ(ChatScreenRules::readyToSend(testCase.sending, testCase.input, testCase.image),
                  !testCase.sending && testCase.enabled)
            << testCase.what;
    }
}

TEST(ChatScreenRules, ContextBarColourAndWidth)
{
    // The rows sit on both sides of each colour change: 65 of 100 is still accent and 66 is
    // orange, 85 is still orange and 86 is red. The width is the used share of a 92 wide track, so
    // 65 of 100 gives 59.8. It is held between 6 and 92: nothing used still shows a stub of 6, and
    // 500000 of 400000, a share of 1.25, stops at 92. A limit of 0 gives the accent stub instead
    // of a division by zero.
    const struct
    {
        double used, limit;
        const char *color;
        double width;
    } cases[] = {
        {0, 400000, "accent", 6},          {65, 100, "accent", 92 * 0.65}, {66, 100, "orange", 92 * 0.66},
        {85, 100, "orange", 92 * 0.85},    {86, 100, "red", 92 * 0.86},    {100, 100, "red", 92},
        {500000, 400000, "red", 92},       {5000, 0, "accent", 6},
    };
    for (const auto &testCase : cases) {
        EXPECT_EQ(ChatScreenRules::contextBarColorRole(testCase.used, testCase.limit), QLatin1String(testCase.color))
            << testCase.used << "/" << testCase.limit;
        // The widths are products of floating point numbers, so they are compared with the few-ulp
        // tolerance of EXPECT_DOUBLE_EQ and not bit for bit.
        EXPECT_DOUBLE_EQ(ChatScreenRules::contextBarFillWidth(testCase.used, testCase.limit, 92), testCase.width)
            << testCase.used << "/" << testCase.limit;
    }
    // The argument is the number of projects. With none there is nothing to contrast with, so the
    // heading is plain "Chats"; once projects exist, the same group has to say that its
    // discussions belong to none.
    EXPECT_EQ(ChatScreenRules::unfiledHeading(0), QStringLiteral("Chats"));
    EXPECT_EQ(ChatScreenRules::unfiledHeading(2), QStringLiteral("No project"));
}

TEST(ChatScreenRules, BubblesByRole)
{
    // A role without a look of its own, such as "tool", is drawn as a reply. The model chip needs
    // a name that is more than blanks, which the "assistant" row with three spaces checks, and it
    // never shows on a user bubble, even though the "user" row carries a model name.
    const struct
    {
        const char *role, *modelName, *kind, *label, *icon;
        bool modelChip;
    } cases[] = {
        {"user", "openrouter/a/b", "user", "You", "person.fill", false},
        {"error", "openrouter/a/b", "error", "Error", "exclamationmark.triangle.fill", true},
        {"assistant", "   ", "reply", "OpenClaw", "sparkles", false},
        {"tool", "lmstudio/q", "reply", "OpenClaw", "sparkles", true},
    };
    for (const auto &testCase : cases) {
        const QString role = QString::fromLatin1(testCase.role);
        EXPECT_EQ(ChatScreenRules::bubbleKind(role), QLatin1String(testCase.kind)) << testCase.role;
        EXPECT_EQ(ChatScreenRules::bubbleLabel(role), QLatin1String(testCase.label)) << testCase.role;
        EXPECT_EQ(ChatScreenRules::bubbleIcon(role), QLatin1String(testCase.icon)) << testCase.role;
        EXPECT_EQ(ChatScreenRules::showsModelChip(role, QString::fromLatin1(testCase.modelName)), testCase.modelChip)
            << testCase.role;
    }
}

// Shared setup for the tests that need a live view model. The members are built from top to
// bottom, so the temporary home is in place before the harness creates its state, and the message
// log exists before any QML loads. They are destroyed in the opposite order, which lets the
// harness go while the home and the log are still there.
class ChatScreenTest : public ::testing::Test
{
protected:
    // A destructor's body runs before the members are destroyed, so jobs still on the global pool
    // finish while the harness, its state and the temporary home exist. Without the wait a late
    // job could touch them after they are gone.
    ~ChatScreenTest() override { QThreadPool::globalInstance()->waitForDone(); }

    InstallerViewModel &state() { return harness.state(); }

    // The chat screen without its read-back, its header's actions recorded.
    QQuickItem *showChat()
    {
        QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Chat\n"
                                        "OpenClawChat { width: 1200; height: 800; refreshesWhenShown: false }");
        // The fatal ASSERT macros return without a value and so cannot be used in a function that
        // returns a pointer. The failure is recorded here, null is returned, and each caller stops
        // its test with its own ASSERT_NE.
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        if (!view)
            return nullptr;
        // The header model is fetched again from every view shown, so the fixture's pointer refers
        // to the latest one. Tests that show several views must read it after the call, not keep
        // an earlier copy.
        header = view->property("header").value<ChatHeaderModel *>();
        EXPECT_NE(header, nullptr);
        // The recorders go in once the view has loaded, so whatever the header did while loading
        // is not in the list. The list is not cleared between calls to showChat, so within one
        // test it keeps growing in call order.
        header->setActions({[this] { calls.append(QStringLiteral("reconcile")); },
                            [this] { calls.append(QStringLiteral("apply")); },
                            [this] { calls.append(QStringLiteral("shown")); }});
        return view;
    }

    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    // Stays null until showChat has run; a test that loads its view through the harness directly
    // must not use it.
    ChatHeaderModel *header = nullptr;
    QStringList calls;
};

TEST_F(ChatScreenTest, BothHeaderFormsLoadInBothAppearances)
{
    // A model, a status and a two-line log give the local form something to lay out, so that its
    // loading is checked with content and not only in its empty state.
    state().localModels()->setLocalLMStudioModels({QStringLiteral("qwen/qwen3-8b")});
    state().localModels()->setLocalLMStudioSetupStatus(QStringLiteral("Loading qwen/qwen3-8b"));
    state().localModels()->setLocalLMStudioSetupLog(QStringLiteral("[INFO] step one\n[INFO] step two"));
    // Three modes, two turn states and two appearances make twelve loads. The state is set before
    // each view is created, so every combination is checked as a first load; changing form while
    // shown is left to the next test.
    for (Mode mode : {Mode::Cloud, Mode::OAuth, Mode::Local}) {
        // As a selection does: the chat model follows the mode, and the header shows what a turn uses.
        state().models()->setInferenceMode(mode);
        state().models()->reconcileSelectedChatModelForCurrentMode();
        for (bool sending : {false, true}) {
            state().chat()->setChatIsSending(sending);
            for (const char *appearance : {"dark", "light"}) {
                harness.setAppearance(QString::fromLatin1(appearance));
                QQuickItem *view = showChat();
                ASSERT_NE(view, nullptr);
                harness.render();
                // The pickers are tested for existence, not visibility: the form that is not in
                // use has no picker in the item tree at all. Cloud and OAuth share the same
                // picker.
                EXPECT_EQ(findItem(view, QStringLiteral("localModelPicker")) != nullptr, mode == Mode::Local);
                EXPECT_EQ(findItem(view, QStringLiteral("chatModelPicker")) != nullptr, mode != Mode::Local);
                // Unlike the pickers, this row exists in both states and only its visibility
                // changes, which is why the result of the lookup is used directly.
                EXPECT_EQ(findItem(view, QStringLiteral("thinkingRow"))->isVisible(), sending);
                EXPECT_EQ(findItem(view, QStringLiteral("modePill"))->property("text").toString(),
                          InstallerViewModel::rawValue(mode));
                // The input is empty throughout the loop, so by the button's rule it is enabled
                // exactly while a turn runs.
                EXPECT_EQ(findItem(view, QStringLiteral("sendStopButton"))->property("enabled").toBool(), sending);
            }
        }
    }
    state().chat()->setChatIsSending(false);
    // The loop ended on the local mode, and the header is the one from its last view, so the text
    // expected here depends on the order of the modes above.
    EXPECT_EQ(header->modeText(), QStringLiteral("Local LLM"));

    // The context bar follows the input.
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    const QString before = findItem(view, QStringLiteral("contextLabel"))->property("text").toString();
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(before, header->contextLabel());
    // A very long input is used so that the change in the estimate is certain to reach the label's
    // text. The label has to follow the input without another render or reload.
    state().chat()->setChatInput(QString(400000, QLatin1Char('x')));
    EXPECT_NE(findItem(view, QStringLiteral("contextLabel"))->property("text").toString(), before);
    state().chat()->setChatInput(QString());
    // The log has been collecting since the fixture was built, so this one check covers every load
    // above. The messages are joined into the failure text to show which warning it was.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The header changes form while it is shown when the backend is switched from the top bar, with
// its own actions: the cloud picker's reconcile as it appears does not reload the header.
TEST_F(ChatScreenTest, TheHeaderChangesFormWhenTheBackendIsSwitched)
{
    state().models()->setInferenceMode(Mode::Local);
    // Loaded without showChat on purpose: that would swap the header's actions for recorders, and
    // this test needs the real reconcile to run when the cloud picker appears.
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Chat\n"
                                    "OpenClawChat { width: 1200; height: 800; refreshesWhenShown: false }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    harness.render();
    ASSERT_NE(findItem(view, QStringLiteral("localModelPicker")), nullptr);
    // The view starts in local mode, so each of the four steps crosses from one header form to the
    // other, and both non-local modes are entered from the local one.
    for (Mode mode : {Mode::Cloud, Mode::Local, Mode::OAuth, Mode::Local}) {
        // As the top bar does: the selection, then the switch, which fails here without OpenClaw.
        state().models()->selectInferenceModeFromUser(mode);
        state().models()->applyInferenceModeSwitch();
        // The switch finishes asynchronously. Waiting for its flag to clear keeps the next step
        // from starting while this one is still running, and the ASSERT stops the test if that
        // takes more than a minute. The picker checks that follow expect the selected mode's form
        // even though the switch itself failed.
        ASSERT_TRUE(MainThreadWait::until([this] { return !state().models()->modeSwitchInProgress(); }, 60000));
        harness.render();
        EXPECT_EQ(findItem(view, QStringLiteral("localModelPicker")) != nullptr, mode == Mode::Local);
        EXPECT_EQ(findItem(view, QStringLiteral("chatModelPicker")) != nullptr, mode != Mode::Local);
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A fresh cloud setup whose tool says nothing is configured: the picker shows the cloud model the
// Models screen shows as selected, not the first of the built-in list.
TEST_F(ChatScreenTest, AFreshCloudSetupShowsTheSelectedCloudModel)
{
    state().models()->setInferenceMode(Mode::Cloud);
    state().core()->setCurrentModel(QStringLiteral("Not configured"));
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    harness.render();
    EXPECT_EQ(state().models()->selectedChatModel(), state().models()->selectedOpenRouterModel());
    QQuickItem *picker = findItem(view, QStringLiteral("chatModelPicker"));
    ASSERT_NE(picker, nullptr);
    // The position is looked up by id, so the test does not depend on the order of the list. An id
    // that is missing from the list would give -1, which could match an unset index, so the
    // displayed text is checked as well.
    EXPECT_EQ(header->chatModelIndex(), header->chatModelChoices()->indexOf(QStringLiteral("openrouter/openai/gpt-5.4-mini")));
    EXPECT_TRUE(picker->property("displayText").toString().contains(QStringLiteral("5.4 Mini"))) << picker->property("displayText").toString().toStdString();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatScreenTest, TheChatModelIsAppliedOnAPickOnly)
{
    state().models()->setInferenceMode(Mode::Cloud);
    // Two known models replace the list, so the outcome does not hang on the built-in one.
    state().models()->setOpenRouterModelsLive({{QStringLiteral("openrouter/a/one"), QStringLiteral("One")},
                                     {QStringLiteral("openrouter/a/two"), QStringLiteral("Two")}});
    // A stored model the list lacks: showing the picker reconciles it, and nothing is applied.
    state().models()->setSelectedChatModel(QStringLiteral("openrouter/gone"));
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    // The picker reconciled itself before the recorder was in place; ask again with it.
    header->chatModelPickerShown();
    EXPECT_EQ(calls, QStringList{QStringLiteral("reconcile")});
    // A selection made by code, to a model the list does have, must move the picker without
    // counting as a pick: after the render the recorder still holds the single reconcile and no
    // apply.
    state().models()->setSelectedChatModel(QStringLiteral("openrouter/a/one"));
    harness.render();
    EXPECT_EQ(calls, QStringList{QStringLiteral("reconcile")});

    QQuickItem *picker = findItem(view, QStringLiteral("chatModelPicker"));
    ASSERT_NE(picker, nullptr);
    const int two = header->chatModelChoices()->indexOf(QStringLiteral("openrouter/a/two"));
    ASSERT_GE(two, 0);
    // Invoking the picker's signal by name takes the same path as a user's choice. The index is
    // passed as an int to match the signal's parameter; if it did not match, invokeMethod would
    // return false and the ASSERT would stop the test.
    ASSERT_TRUE(QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, two)));
    EXPECT_EQ(state().models()->selectedChatModel(), QStringLiteral("openrouter/a/two"));
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces. The order matters too: one apply, after the earlier reconcile, and
    // no second reconcile caused by the pick.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("reconcile"), QStringLiteral("apply")}));
    EXPECT_EQ(header->chatModelIndex(), header->chatModelChoices()->indexOf(QStringLiteral("openrouter/a/two")));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatScreenTest, LocalHeaderButtonsFollowTheSetup)
{
    state().models()->setInferenceMode(Mode::Local);
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    // Looks the button up on every call, so it reads the item as it is now. It does not check for
    // null, so only names present in the local header may be passed.
    auto enabled = [view](const char *name) { return findItem(view, QString::fromLatin1(name))->property("enabled").toBool(); };
    // No model found: the one choice selects nothing, so AUTO SETUP waits.
    EXPECT_EQ(header->localChoices()->rowCount(), 1);
    // With no models the list still has one row, a placeholder with an empty id. It goes away once
    // models are found: below, row 0 is "a" and row 1 is "b".
    EXPECT_EQ(header->localChoices()->idAt(0), QString());
    EXPECT_FALSE(enabled("autoSetupButton"));
    EXPECT_TRUE(enabled("scanButton"));

    state().localModels()->setLocalLMStudioModels({QStringLiteral("a"), QStringLiteral("b")});
    // First the pick is made through the model, then, further down, through the picker's signal.
    // Both have to move the local selection and the chat model together, the latter being the
    // local id with "lmstudio/" in front.
    header->chooseLocalModel(1);
    EXPECT_EQ(state().localModels()->selectedLocalLMStudioModel(), QStringLiteral("b"));
    EXPECT_TRUE(enabled("autoSetupButton"));
    // The local header's only model picker: the chat sends to what is picked there, and the pick
    // itself sets nothing up.
    EXPECT_EQ(state().models()->selectedChatModel(), QStringLiteral("lmstudio/b"));
    harness.render();
    ASSERT_TRUE(QMetaObject::invokeMethod(findItem(view, QStringLiteral("localModelPicker")), "activated", Q_ARG(int, 0)));
    EXPECT_EQ(state().localModels()->selectedLocalLMStudioModel(), QStringLiteral("a"));
    EXPECT_EQ(state().models()->selectedChatModel(), QStringLiteral("lmstudio/a"));
    EXPECT_FALSE(state().localModels()->localLMStudioSetupInProgress());
    // A running repair blocks both setup and scan, although a model is selected and setup was
    // available just before.
    state().localModels()->setLocalLMStudioRepairInProgress(true);
    harness.render();
    EXPECT_FALSE(enabled("autoSetupButton"));
    EXPECT_FALSE(enabled("scanButton"));
    EXPECT_EQ(findItem(view, QStringLiteral("repairButton"))->property("text").toString(), QStringLiteral("REPAIRING..."));
    state().localModels()->setLocalLMStudioRepairInProgress(false);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// Without OpenClaw the header says so and offers the install in place of a green "Ready"; a message
// is not sent towards a gateway there is none of, so nothing offers to repair one.
TEST_F(ChatScreenTest, WithoutOpenClawTheHeaderSaysSoAndOffersTheInstall)
{
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    // The reading is filled in by hand and applied directly, so the result does not depend on
    // whether OpenClaw is installed on the machine running the test.
    ModelsController::ChatInfoReading reading;
    reading.openClawFound = false;
    state().models()->applyChatInfo(reading, false);
    harness.render();
    EXPECT_EQ(findItem(view, QStringLiteral("chatStatusText"))->property("text").toString(), QStringLiteral("OpenClaw not installed"));
    EXPECT_NE(header->statusColorRole(), QStringLiteral("green"));
    EXPECT_TRUE(viewtest::itemShown(view, QStringLiteral("chatInstallOpenClaw")));
    // Another discussion is no readier: switching keeps saying what is missing.
    state().chat()->newChatSession();
    EXPECT_EQ(state().chat()->chatStatus(), QStringLiteral("OpenClaw not installed"));

    int turns = 0;
    // The factory for a turn's actions is replaced by one that counts its calls. A count of 0
    // after sending therefore shows that the message was stopped before a turn asked for its
    // actions.
    state().chat()->chatTurnActions = [&turns] {
        ++turns;
        return ChatTurnActions::engine();
    };
    state().chat()->setChatInput(QStringLiteral("Hello"));
    state().chat()->sendChatComposerMessage();
    // The order matters: first the pool is drained, then the events its jobs may have queued for
    // this thread are delivered. Checking the count straight after the send could pass merely
    // because nothing had run yet.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(turns, 0);
    EXPECT_FALSE(state().chat()->chatIsSending());
    // Fatal because constLast on an empty list is undefined.
    ASSERT_FALSE(state().chat()->chatMessages().isEmpty());
    // The refusal arrives as an ordinary assistant message at the end of the conversation, so the
    // user gets an answer, while the status goes on naming the missing install.
    const ChatMessage answer = state().chat()->chatMessages().constLast();
    EXPECT_EQ(answer.role, QStringLiteral("assistant"));
    EXPECT_TRUE(answer.text.startsWith(QStringLiteral("OpenClaw is not installed"))) << answer.text.toStdString();
    EXPECT_EQ(state().chat()->chatStatus(), QStringLiteral("OpenClaw not installed"));

    // The press goes through the shown item and not the model, so it also checks that the button
    // is wired to the change of screen.
    ASSERT_TRUE(harness.press(view, QStringLiteral("chatInstallOpenClaw")));
    EXPECT_EQ(state().core()->screen(), InstallerViewModel::Screen::Options);

    // Found again: ready, and nothing offered.
    reading.openClawFound = true;
    state().models()->applyChatInfo(reading, false);
    harness.render();
    EXPECT_EQ(state().chat()->chatStatus(), QStringLiteral("Ready"));
    EXPECT_FALSE(viewtest::itemShown(view, QStringLiteral("chatInstallOpenClaw")));
}

TEST_F(ChatScreenTest, TheLocalHeaderFitsTheWindowFromItsNarrowestWidth)
{
    state().models()->setInferenceMode(Mode::Local);
    // A long model name, a setup in progress and a long status make the header's contents wide, so
    // the layout is measured under pressure and not with short labels.
    state().localModels()->setLocalLMStudioModels({QStringLiteral("lmstudio-community/meta-llama-3.1-70b-instruct-q4_k_m")});
    state().localModels()->setLocalLMStudioSetupInProgress(true);
    state().chat()->setChatStatus(QStringLiteral("Checking the LM Studio setup before the first message..."));
    state().core()->setScreen(InstallerViewModel::Screen::Chat);
    const char *const controls[] = {"screenTitle",     "modePill",        "localModelPicker", "autoSetupButton",
                                    "scanButton",      "repairButton",    "openGoalsButton",  "toolsMenuButton",
                                    "cleanViewButton", "memoryPanelButton", "chatStatusIcon", "chatStatusText"};
    for (int width : {1100, 1440}) {
        // The whole window is loaded, with its sidebar open, because the sidebar takes width from
        // the header. The chat screen on its own would have more room than it gets in use.
        QQuickItem *window = harness.show("import QtQuick\nimport Quillmere.Shell\nMainView { sidebarVisible: true }",
                                          QSize(width, 920));
        ASSERT_NE(window, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        harness.render();
        QQuickItem *chatHeader = findItem(window, QStringLiteral("chatHeader"));
        ASSERT_NE(chatHeader, nullptr) << log.messages().join(QLatin1Char('\n')).toStdString();
        // The header's rectangle is cut to the window. Otherwise a header that itself ran past the
        // window's edge would still contain its controls, and the bounds check would pass with
        // some of them out of sight.
        const QRectF bounds = chatHeader->mapRectToScene(QRectF(0, 0, chatHeader->width(), chatHeader->height()))
                                  .intersected(QRectF(0, 0, width, 920));
        QList<QPair<const char *, QRectF>> placed;
        for (const char *name : controls) {
            QQuickItem *control = findItem(chatHeader, QString::fromLatin1(name));
            ASSERT_NE(control, nullptr) << name;
            // Mapped to the scene because the controls may sit in different parents, whose local
            // coordinates cannot be compared.
            const QRectF rect = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
            EXPECT_TRUE(control->isVisible() && rect.width() > 0) << name << " at " << width;
            // The bounds are widened by half a pixel so that fractional layout positions do not
            // fail the test.
            EXPECT_TRUE(bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
                << name << " reaches x " << rect.right() << " past the header's " << bounds.right() << " at " << width;
            // Each control is compared only with those placed before it, which covers every pair
            // once: 66 pairs for the twelve controls. The rectangle is shrunk by half a pixel on
            // each side, so neighbours may touch, or overlap by a rounding error, but no more.
            for (const auto &[other, otherRect] : placed)
                EXPECT_FALSE(rect.adjusted(0.5, 0.5, -0.5, -0.5).intersects(otherRect)) << name << " covers " << other;
            placed.append({name, rect});
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatScreenTest, TranscriptInsertsNewMessagesAndResetsOnAnotherDiscussion)
{
    ChatTranscriptModel transcript;
    // The tester is attached before the state is set, so the first fill is checked for consistent
    // model signals too. In fatal mode a broken rule aborts the run at the point where it happens.
    QAbstractItemModelTester tester(&transcript, QAbstractItemModelTester::FailureReportingMode::Fatal);
    transcript.setState(state().chat());
    const int before = transcript.rowCount();
    // The spies are created after setState, so the counts start at zero and leave out the initial
    // fill.
    QSignalSpy inserted(&transcript, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&transcript, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&transcript, &QAbstractItemModel::dataChanged);

    const ChatMessage question = ChatMessage::make(QStringLiteral("user"), QStringLiteral("Hello"));
    // Appending has to arrive as one insertion and no reset, since a reset would make a view
    // rebuild its rows. The new message takes row "before", the old row count, which is used as
    // its index from here on.
    state().chat()->appendChatMessage(question, state().chat()->activeChatSessionID());
    ASSERT_EQ(transcript.rowCount(), before + 1);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    const QModelIndex last = transcript.index(before);
    EXPECT_EQ(last.data(ChatTranscriptModel::TextRole).toString(), QStringLiteral("Hello"));
    EXPECT_EQ(last.data(ChatTranscriptModel::MessageRole).toString(), QStringLiteral("user"));

    // A pin changes its row only.
    state().chat()->updateSelectedChatSession([](ChatSession &session) { session.messages.last().pinned = true; });
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    // At least one change is required, not exactly one, so an update may be signalled in several
    // parts; what must not happen is an insertion or a reset.
    EXPECT_GE(changed.size(), 1);
    EXPECT_TRUE(transcript.index(before).data(ChatTranscriptModel::PinnedRole).toBool());

    // Another discussion replaces the rows at once.
    state().chat()->newChatSession();
    EXPECT_GE(reset.size(), 1);
    EXPECT_EQ(transcript.rowCount(), int(state().chat()->visibleChatMessages().size()));
}

TEST_F(ChatScreenTest, ALongConversationLoadsAndScrolls)
{
    QList<ChatMessage> messages;
    // Even rows are questions and odd rows are replies, and only the replies carry a model name,
    // so both kinds of bubble are present throughout the list.
    for (int row = 0; row < 10000; ++row)
        messages.append(ChatMessage::make(row % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                          QStringLiteral("Message %1").arg(row), std::nullopt,
                                          row % 2 ? std::optional<QString>(QStringLiteral("openrouter/a/b")) : std::nullopt));
    state().chat()->setChatMessages(messages);
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    QQuickItem *list = findItem(view, QStringLiteral("transcriptList"));
    ASSERT_NE(list, nullptr);
    // This counts the model's rows, not the items created for them, so it shows that no message
    // was dropped.
    EXPECT_EQ(list->property("count").toInt(), 10000);
    // The first, middle and last rows are each brought into view and rendered, so that delegates
    // are really built there and any warning from them reaches the log.
    for (int row : {0, 5000, 9999}) {
        ASSERT_TRUE(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0)));
        harness.render();
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatScreenTest, SidebarListsProjectsThenUnfiledAndFilesDrops)
{
    ChatSidebarModel sidebar;
    QAbstractItemModelTester tester(&sidebar, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sidebar.setState(state().chat());
    // Flattens the sidebar into "kind:title" strings, one per row from the top, so that a single
    // comparison checks order, kind and title together.
    auto kinds = [&sidebar] {
        QStringList list;
        for (int row = 0; row < sidebar.rowCount(); ++row)
            list.append(sidebar.index(row).data(ChatSidebarModel::KindRole).toString()
                        + QLatin1Char(':') + sidebar.index(row).data(ChatSidebarModel::TitleRole).toString());
        return list;
    };
    EXPECT_EQ(kinds(), (QStringList{QStringLiteral("heading:Chats"), QStringLiteral("session:Main setup")}));
    const QString sessionID = state().chat()->activeChatSessionID();
    EXPECT_TRUE(sidebar.index(1).data(ChatSidebarModel::SelectedRole).toBool());

    state().chat()->newChatProject();
    state().chat()->cancelEditingChatProject(); // a new project opens its editor; not looked at here
    ASSERT_EQ(state().chat()->chatProjects().size(), 1);
    const ChatProject project = state().chat()->chatProjects().first();
    // A new project opens itself, empty.
    EXPECT_EQ(kinds().mid(0, 2), (QStringList{QStringLiteral("project:") + project.title, QStringLiteral("empty:Drop chats here")}));
    EXPECT_EQ(kinds().at(2), QStringLiteral("heading:No project"));

    // Drops: empty is refused; other text is taken, a name of no discussion changes nothing; a
    // trimmed id moves, into a collapsed project too, which opens.
    sidebar.activate(0);
    EXPECT_FALSE(state().chat()->expandedChatProjectIDs().contains(project.id));
    // An empty session id is the one case where drop returns false. Blank text and an unknown id
    // return true, so the return value says that the drop was taken, not that a discussion moved;
    // the count of unfiled discussions, still 1, shows that.
    EXPECT_FALSE(sidebar.drop(QString(), project.id));
    EXPECT_TRUE(sidebar.drop(QStringLiteral("   \n"), project.id));
    EXPECT_TRUE(sidebar.drop(QStringLiteral("no such discussion"), project.id));
    EXPECT_EQ(state().chat()->unfiledChatSessions().size(), 1);
    EXPECT_TRUE(sidebar.drop(QStringLiteral("  ") + sessionID + QStringLiteral("\n"), project.id));
    EXPECT_TRUE(state().chat()->unfiledChatSessions().isEmpty());
    EXPECT_TRUE(state().chat()->expandedChatProjectIDs().contains(project.id));
    // With its last discussion filed, the unfiled group disappears along with its heading, and the
    // discussion takes the place of the "Drop chats here" row.
    EXPECT_EQ(kinds(), (QStringList{QStringLiteral("project:") + project.title, QStringLiteral("session:Main setup")}));
    EXPECT_EQ(sidebar.index(0).data(ChatSidebarModel::CountRole).toInt(), 1);

    // The heading's drop takes it out again; a click selects a discussion.
    EXPECT_TRUE(sidebar.drop(sessionID, QString()));
    EXPECT_EQ(state().chat()->unfiledChatSessions().size(), 1);
    state().chat()->newChatSession();
    // The row is searched for because the new discussion has changed the list, and the new one is
    // now active, so the click has a selection to change.
    const int mainSetupRow = int(kinds().indexOf(QStringLiteral("session:Main setup")));
    ASSERT_GE(mainSetupRow, 0);
    sidebar.activate(mainSetupRow);
    EXPECT_EQ(state().chat()->activeChatSessionID(), sessionID);
}

TEST_F(ChatScreenTest, DeletingAProjectAsksFirstAndKeepsItsDiscussions)
{
    EXPECT_EQ(ChatScreenRules::deleteProjectMessage(QStringLiteral("Garden")),
              QStringLiteral("This removes \"Garden\", its project brief, and its project memory. Discussions are kept "
                             "and moved to No project."));
    state().chat()->newChatProject();
    const ChatProject project = state().chat()->chatProjects().first();
    // The discussion is put into the project first; otherwise the count of unfiled discussions at
    // the end would prove nothing about keeping them.
    state().chat()->moveChatSession(state().chat()->activeChatSessionID(), project.id);
    for (const char *appearance : {"dark", "light"}) {
        harness.setAppearance(QString::fromLatin1(appearance));
        QQuickItem *view = showChat();
        ASSERT_NE(view, nullptr);
        ChatSidebarModel *sidebar = view->property("sidebar").value<ChatSidebarModel *>();
        ASSERT_NE(sidebar, nullptr);
        // Row 0 is the project itself, as projects are listed before the unfiled discussions. The
        // request only records the candidate and its title; nothing is deleted yet.
        sidebar->requestDeleteProject(0);
        QCoreApplication::processEvents(); // the dialog opens on a later turn
        harness.render();
        EXPECT_EQ(state().chat()->chatProjectDeleteCandidateTitle(), project.title);
        // A Qt Quick dialog is a QObject but not an item, so it is looked up by object name among
        // the view's children instead of with findItem.
        QObject *dialog = view->findChild<QObject *>(QStringLiteral("deleteProjectDialog"));
        ASSERT_NE(dialog, nullptr);
        // Either property will do: "opened" turns true only when the enter transition has ended,
        // while "visible" is already true during it.
        EXPECT_TRUE(dialog->property("opened").toBool() || dialog->property("visible").toBool());
        // Closing without confirming has to clear both the id and the title, so that a later
        // confirmation cannot act on a stale candidate, and the project has to remain for the
        // second appearance.
        ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "close"));
        EXPECT_TRUE(state().chat()->chatProjectDeleteCandidateID().isEmpty());
        EXPECT_TRUE(state().chat()->chatProjectDeleteCandidateTitle().isEmpty());
        EXPECT_EQ(state().chat()->chatProjects().size(), 1);
    }
    // The candidate is set by hand, since closing the dialog cleared it, and
    // deletePendingChatProject takes no argument and relies on what is pending.
    state().chat()->setChatProjectDeleteCandidateID(project.id);
    state().chat()->setChatProjectDeleteCandidateTitle(project.title);
    state().chat()->deletePendingChatProject();
    EXPECT_TRUE(state().chat()->chatProjects().isEmpty());
    EXPECT_EQ(state().chat()->unfiledChatSessions().size(), 1);
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatScreenTest, AThousandDiscussionsLoadAndScroll)
{
    QList<ChatSession> sessions;
    for (int number = 0; number < 1000; ++number)
        sessions.append(ChatSession::fresh(QStringLiteral("Discussion %1").arg(number)));
    state().chat()->setChatSessions(sessions);
    QQuickItem *view = showChat();
    ASSERT_NE(view, nullptr);
    QQuickItem *list = findItem(view, QStringLiteral("discussionList"));
    ASSERT_NE(list, nullptr);
    // One row more than there are discussions: with no projects, the list is the single heading
    // followed by all 1000.
    EXPECT_EQ(list->property("count").toInt(), 1001);
    ASSERT_TRUE(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
    harness.render();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
