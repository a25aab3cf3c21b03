// The Models and Usage screens in the window's engine: each Models mode loads with the placeholder
// and a captured snapshot in both appearances without a warning; showing the screen and "Refresh"
// run the five refreshes in order; the pickers act on the user's choice only; the Usage slider
// changes only its caption until "Refresh estimate".
#include "shell/InstallerViewModel.h"
#include "modelchoice/views/LocalModelAdvisorModel.h"
#include "modelchoice/views/ModelsScreenModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/MainThreadWait.h"
#include "support/StallWatch.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThreadPool>
#include <QtQuick/QQuickItem>

#include <gtest/gtest.h>

namespace {

using Mode = InstallerViewModel::InferenceMode;

using viewtest::findItem;

// Shared ground for the screen tests. Members are built in declaration order and destroyed in
// reverse, so the temporary home and the message log exist before the harness and outlive it; keep
// that order when adding members.
class ModelsScreenTest : public ::testing::Test
{
protected:
    // The body of a destructor runs before the members are destroyed, so work still on the global
    // pool finishes while the home, the log and the harness exist.
    ~ModelsScreenTest() override { QThreadPool::globalInstance()->waitForDone(); }

    InstallerViewModel &state() { return harness.state(); }

    // The Models screen without its own refresh, its actions recorded.
    QQuickItem *showModels()
    {
        // refreshesWhenShown is off because the view loads before the recording actions can be
        // installed; a refresh at load would run the screen's own actions and leave nothing in
        // calls.
        QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.ModelChoice\n"
                                        "ModelsCenter { width: 1100; height: 1400; refreshesWhenShown: false }");
        // EXPECT is used here because the ASSERT macros need a function returning void. Failure is
        // passed on as a null pointer instead, which the callers assert on.
        EXPECT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
        if (!view)
            return nullptr;
        screen = view->property("screen").value<ModelsScreenModel *>();
        EXPECT_NE(screen, nullptr);
        // Makes an action that only appends its label to calls. The name is captured as a bare
        // pointer, so pass string literals, which live as long as the program.
        auto step = [this](const char *name) { return [this, name] { calls.append(QString::fromLatin1(name)); }; };
        // First the five refresh steps in the order they must run, then the mode choice, the chat
        // model choice and the dashboard. A mode is recorded by its number, for instance "select
        // 0".
        screen->setActions({{step("chat info"), step("OpenRouter"), step("LM Studio"), step("snapshot"), step("catalog")},
                            [this](Mode mode) { calls.append(QStringLiteral("select %1").arg(int(mode))); },
                            step("chat model"),
                            step("dashboard")});
        return view;
    }
    void click(QQuickItem *view, const QString &name) { ASSERT_TRUE(harness.press(view, name)) << name.toStdString(); }

    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    // Null until a test has loaded ModelsCenter and read its screen property. It refers to the
    // view shown last, so it has to be fetched again after another show.
    ModelsScreenModel *screen = nullptr;
    // Grows over the whole test and is not cleared by showModels, so an expectation on it covers
    // everything recorded since the start.
    QStringList calls;
};

TEST_F(ModelsScreenTest, EveryModeLoadsInBothAppearancesWithEitherSnapshot)
{
    RuntimeSnapshot captured = RuntimeSnapshot::checking();
    captured.health = RuntimeHealth::Attention;
    captured.route = RuntimeRoute::Custom;
    // Long enough to force the card to wrap or shorten it; a layout that complains about this
    // would leave a message in the log.
    captured.modelID = QStringLiteral("custom-provider/an-unusually-long-model-identifier-that-cannot-fit-on-one-line-of-the-card");
    captured.authLabel = QStringLiteral("API key");
    state().localModels()->setLocalLMStudioModels({QStringLiteral("qwen/qwen3-8b")});
    // Two snapshots, three modes and two appearances make twelve loads, each with a newly shown
    // view. The captured snapshot comes last because the checks after the loops read what it left
    // behind.
    for (const RuntimeSnapshot &snapshot : {RuntimeSnapshot::checking(), captured}) {
        state().core()->setRuntimeSnapshot(snapshot);
        for (Mode mode : {Mode::Cloud, Mode::OAuth, Mode::Local}) {
            state().models()->setInferenceMode(mode);
            for (const char *appearance : {"dark", "light"}) {
                harness.setAppearance(QString::fromLatin1(appearance));
                ASSERT_NE(showModels(), nullptr);
                harness.render();
            }
        }
    }
    // The state now holds the captured snapshot with a custom route, which has its own text but
    // shares the cloud icon.
    EXPECT_EQ(screen->routeText(), QStringLiteral("Custom LLM"));
    EXPECT_EQ(screen->routeIcon(), QStringLiteral("cloud.fill"));
    EXPECT_EQ(screen->activeModel(), captured.modelID);
    EXPECT_EQ(screen->localModelCount(), 1);
    // Rows reach QML as maps. With value() a missing row or key gives an empty variant, which
    // fails the comparison instead of crashing.
    EXPECT_EQ(screen->currentRows().value(0).toMap().value(QStringLiteral("status")), QStringLiteral("Needs attention"));
    // Read once at the end, so a warning from any of the twelve loads fails the test.
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ModelsScreenTest, ShowingTheScreenStartsItsRefreshAndRefreshRunsTheFiveInOrder)
{
    // Without this starting point the check after the show would prove nothing, as a refresh might
    // have been running already.
    ASSERT_FALSE(state().core()->runtimeSnapshotIsRefreshing());
    // Loaded directly and without the refreshesWhenShown override, so the screen's own actions
    // start and the state itself shows that they did.
    ASSERT_NE(harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.ModelChoice\nModelsCenter { width: 1100; height: 1400 }"), nullptr);
    EXPECT_TRUE(state().core()->runtimeSnapshotIsRefreshing());
    EXPECT_TRUE(state().localModels()->localModelCatalogIsRefreshing());

    // A second view, this time with recorded actions and no refresh of its own, so that calls
    // holds the button's work alone.
    QQuickItem *view = showModels();
    ASSERT_NE(view, nullptr);
    click(view, QStringLiteral("refreshModels"));
    // Pressed twice in a row to show that the second press is neither dropped nor merged: the list
    // must hold ten entries, the five steps in order and then again.
    click(view, QStringLiteral("refreshModels"));
    const QStringList once = {QStringLiteral("chat info"), QStringLiteral("OpenRouter"), QStringLiteral("LM Studio"),
                              QStringLiteral("snapshot"), QStringLiteral("catalog")};
    EXPECT_EQ(calls, once + once);
}

TEST_F(ModelsScreenTest, PickersActOnTheUsersChoiceOnlyNeverOnAChangeMadeElsewhere)
{
    // The mode and the two models are in place before the view loads, so the picker starts out
    // filled and visible.
    state().models()->setInferenceMode(Mode::OAuth);
    state().models()->setOauthModelsLive({{QStringLiteral("openai-codex/gpt-5.4"), QStringLiteral("GPT-5.4")},
                                {QStringLiteral("openai-codex/gpt-5.4-mini"), QStringLiteral("GPT-5.4 Mini")}});
    QQuickItem *view = showModels();
    ASSERT_NE(view, nullptr);
    QQuickItem *oauthPicker = findItem(view, QStringLiteral("oauthModelPicker"));
    ASSERT_NE(oauthPicker, nullptr);
    ASSERT_EQ(screen->oauthChoices()->rowCount(), 2);

    // A read-back, a reconcile or a failed switch's restore moves the bound fields: the pickers
    // follow and nothing starts.
    state().models()->setInferenceMode(Mode::Local);
    // Leaving OAuth and coming back moves the mode picker both ways from outside, and the next
    // line moves the model picker. Each change would be recorded if the screen mistook it for a
    // user's choice.
    state().models()->setInferenceMode(Mode::OAuth);
    state().models()->setSelectedChatModel(QStringLiteral("openai-codex/gpt-5.4-mini"));
    harness.render();
    // Looked up again, because the mode has changed in between and the earlier pointer may no
    // longer be the item on screen.
    oauthPicker = findItem(view, QStringLiteral("oauthModelPicker"));
    ASSERT_NE(oauthPicker, nullptr);
    const int shown = oauthPicker->property("currentIndex").toInt();
    // The index is turned back into an id through the choices, so the check does not depend on the
    // order of the list.
    EXPECT_EQ(screen->oauthChoices()->idAt(shown), QStringLiteral("openai-codex/gpt-5.4-mini"));
    // The picker's index is compared with the number of the mode, so the segments must stay in the
    // order of the enum.
    EXPECT_EQ(findItem(view, QStringLiteral("modePicker"))->property("currentIndex").toInt(), int(Mode::OAuth));
    EXPECT_TRUE(calls.isEmpty()) << calls.join(QStringLiteral(", ")).toStdString();

    // The user's picks do.
    click(view, QStringLiteral("segment0"));
    const int picked = screen->oauthChoices()->indexOf(QStringLiteral("openai-codex/gpt-5.4"));
    ASSERT_GE(picked, 0);
    // ComboBox emits activated for a user's choice, not when a binding moves currentIndex.
    // Emitting it by hand therefore stands for the pick and separates this part from the changes
    // above.
    ASSERT_TRUE(QMetaObject::invokeMethod(oauthPicker, "activated", Q_ARG(int, picked)));
    EXPECT_EQ(state().models()->selectedChatModel(), QStringLiteral("openai-codex/gpt-5.4"));
    // Exactly one entry for the mode and one for the model, in the order of the picks; the changes
    // made from outside added none.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("select 0"), QStringLiteral("chat model")}));
}

// A sign-in model picked on the card is the chat's model pick: without a sign-in it says so at once
// and opens the sign-in assistant, rather than waiting for "Apply selected model".
TEST_F(ModelsScreenTest, ASignInPickChecksTheSignInAtOnce)
{
    state().models()->setInferenceMode(Mode::OAuth);
    state().models()->setOauthModelsLive({{QStringLiteral("openai-codex/gpt-5.4"), QStringLiteral("GPT-5.4")},
                                {QStringLiteral("openai-codex/gpt-5.4-mini"), QStringLiteral("GPT-5.4 Mini")}});
    // Loaded without showModels, since the recording actions would replace the sign-in check that
    // this test is about.
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.ModelChoice\n"
                                    "ModelsCenter { width: 1100; height: 1400; refreshesWhenShown: false }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    screen = view->property("screen").value<ModelsScreenModel *>();
    ASSERT_NE(screen, nullptr);
    // The picker's own look at the sign-in, when it came into view, answers first.
    ASSERT_TRUE(MainThreadWait::until([&] { return state().models()->oauthSetupStatus() == QStringLiteral("OAuth login required"); }));
    // Results from workers may still be queued for the main thread after the pool is idle. Waiting
    // first and then handling events lets them arrive before the starting values are read.
    QThreadPool::globalInstance()->waitForDone();
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    // The first look at the sign-in may set the status but must not open the assistant; only so
    // can its opening later be credited to the pick.
    ASSERT_FALSE(state().models()->showOAuthSetupAssistant());
    // The chat may already hold messages, so the test compares with this count instead of
    // expecting a fixed number.
    const qsizetype messages = state().chat()->chatMessages().size();

    QQuickItem *oauthPicker = findItem(view, QStringLiteral("oauthModelPicker"));
    ASSERT_NE(oauthPicker, nullptr);
    const int picked = screen->oauthChoices()->indexOf(QStringLiteral("openai-codex/gpt-5.4-mini"));
    ASSERT_GE(picked, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(oauthPicker, "activated", Q_ARG(int, picked)));
    EXPECT_EQ(state().models()->selectedChatModel(), QStringLiteral("openai-codex/gpt-5.4-mini"));
    // The selected model changes at once, but the answer about the sign-in comes later, so the
    // test waits for the assistant before it reads the texts.
    ASSERT_TRUE(MainThreadWait::until([&] { return state().models()->showOAuthSetupAssistant(); }));
    // Differs from the status seen before the pick, which was just "OAuth login required", so a
    // leftover value cannot pass.
    EXPECT_EQ(state().models()->oauthSetupStatus(), QStringLiteral("OAuth login required before using this model."));
    EXPECT_EQ(state().chat()->chatStatus(), QStringLiteral("OAuth login required"));
    // Exactly one message is added. The check is fatal because the next line takes the last
    // message, which an empty list does not have.
    ASSERT_EQ(state().chat()->chatMessages().size(), messages + 1);
    EXPECT_EQ(state().chat()->chatMessages().last().text, QStringLiteral("Connect OAuth first, then select the OAuth model again."));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ModelsScreenTest, TheApplyButtonsFollowTheApplyRule)
{
    state().models()->setInferenceMode(Mode::Cloud);
    // With no cloud model the apply rule holds back both apply buttons, while scanning and the
    // dashboard do not depend on a selection.
    state().models()->setSelectedOpenRouterModel({});
    QQuickItem *view = showModels();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(findItem(view, QStringLiteral("applySelectedModel"))->isEnabled());
    EXPECT_FALSE(findItem(view, QStringLiteral("useEverywhere"))->isEnabled());
    EXPECT_TRUE(findItem(view, QStringLiteral("scanModels"))->isEnabled());
    EXPECT_TRUE(findItem(view, QStringLiteral("openDashboard"))->isEnabled());

    // OAuth needs no selection under the rule, so the change of mode alone enables the button
    // again. The binding is read directly, without a render in between.
    state().models()->setInferenceMode(Mode::OAuth);
    EXPECT_TRUE(findItem(view, QStringLiteral("applySelectedModel"))->isEnabled());
    state().models()->setModelsApplyInProgress(true);
    EXPECT_FALSE(findItem(view, QStringLiteral("useEverywhere"))->isEnabled());
    EXPECT_EQ(findItem(view, QStringLiteral("applySelectedModel"))->property("text").toString(), QStringLiteral("Applying..."));
    // The mode can still be switched during an apply; only the apply buttons are held back.
    EXPECT_TRUE(findItem(view, QStringLiteral("segment2"))->isEnabled());

    // Pressed while the apply is still marked as running, which shows that the dashboard button
    // really works then and is not just drawn as enabled.
    click(view, QStringLiteral("openDashboard"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("dashboard")});
    state().models()->setModelsApplyInProgress(false);
}

// Without actions of its own the card asks the install controller, and says under its buttons when
// the dashboard could not be opened.
TEST_F(ModelsScreenTest, OpenDashboardOpensThroughTheInstallAndSaysAFailure)
{
    int opens = 0;
    // Takes the place of the real opening and always reports failure. It counts through a
    // reference to a local variable, so it must not be called after the test has returned.
    state().models()->dashboardOpener = [&opens] {
        ++opens;
        return StepResult::fail(QStringLiteral("Could not open dashboard"));
    };
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.ModelChoice\n"
                                    "ModelsCenter { width: 1100; height: 1400; refreshesWhenShown: false }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    // Checked before the press, because a message shown from the start would make the later check
    // pass for nothing.
    EXPECT_FALSE(viewtest::itemShown(view, QStringLiteral("dashboardOpenMessage")));
    click(view, QStringLiteral("openDashboard"));
    // The outcome does not come back from the press itself, so the test waits until the state
    // holds a message and then renders before asking whether it is shown.
    ASSERT_TRUE(MainThreadWait::until([this] { return !state().models()->dashboardOpenMessage().isEmpty(); }, 60000));
    harness.render();
    // One press must lead to one attempt, with no retry after the failure.
    EXPECT_EQ(opens, 1);
    EXPECT_TRUE(viewtest::itemShown(view, QStringLiteral("dashboardOpenMessage")));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ModelsScreenTest, TheUsageSliderChangesOnlyItsCaptionUntilTheEstimateIsRefreshed)
{
    // The model fixes the price behind all figures below: at $1.50 per million, 2.0M tokens give
    // 2.0 × 1.50 = $3.00.
    state().models()->setSelectedOpenRouterModel(QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.Home\nUsageCenter { width: 900; height: 720 }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    // Finds the item and reads its text anew on each call, so the same name can be checked before
    // and after a change.
    auto text = [view](const char *name) { return findItem(view, QString::fromLatin1(name))->property("text").toString(); };
    EXPECT_EQ(text("tokensCaption"), QStringLiteral("Estimated monthly tokens: 2.0M"));
    EXPECT_EQ(text("costPill"), QStringLiteral("$3.00 / month"));
    EXPECT_EQ(text("costAdvice"), QStringLiteral("Cost is low. Current setup is efficient."));
    EXPECT_EQ(text("estimatorLog"), QStringLiteral("Estimated 2.0M tokens/month at $1.50/M => $3.00"));

    QQuickItem *slider = findItem(view, QStringLiteral("tokensSlider"));
    ASSERT_NE(slider, nullptr);
    // The step is what makes the next figures predictable: one increase takes 2.0 to 2.1.
    EXPECT_DOUBLE_EQ(slider->property("stepSize").toDouble(), 0.1);
    ASSERT_TRUE(QMetaObject::invokeMethod(slider, "increase"));
    // The value is changed by increase, and moved is the signal Slider gives for a user's drag. It
    // is sent by hand so that the screen takes the new value as a user's change.
    ASSERT_TRUE(QMetaObject::invokeMethod(slider, "moved"));
    EXPECT_DOUBLE_EQ(state().home()->estimatedMonthlyTokensM(), 2.1);
    EXPECT_EQ(text("tokensCaption"), QStringLiteral("Estimated monthly tokens: 2.1M"));
    // Still the old cost, although the state and the caption already say 2.1; the price waits for
    // the button.
    EXPECT_EQ(text("costPill"), QStringLiteral("$3.00 / month"));

    ASSERT_TRUE(QMetaObject::invokeMethod(findItem(view, QStringLiteral("refreshEstimate")), "clicked"));
    // Now 2.1 × 1.50 = 3.15, and the log line below repeats the same calculation with the new
    // amount.
    EXPECT_EQ(text("costPill"), QStringLiteral("$3.15 / month"));
    EXPECT_EQ(text("estimatorLog"), QStringLiteral("Estimated 2.1M tokens/month at $1.50/M => $3.15"));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// The advisor ranks for this Mac: an Apple-silicon profile lists four usable rows; another
// profile lists every row as needing Apple silicon, none pressable, with the hardware line warning.
TEST_F(ModelsScreenTest, TheAdvisorRanksForAppleSiliconAndRefusesElsewhere)
{
    // The flag at the end says whether the chip is Apple silicon. The profile is set before the
    // view loads, so the result does not depend on the machine running the test.
    state().localModels()->setDetectedHardwareProfile({QStringLiteral("Apple M4 Pro"), 48, true});
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.ModelChoice\n"
                                    "ModelsHealthAndRecommendations { width: 1100 }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    auto *advisor = view->property("advisor").value<LocalModelAdvisorModel *>();
    ASSERT_NE(advisor, nullptr);
    ASSERT_EQ(advisor->recommendations().size(), 4);
    EXPECT_TRUE(advisor->hardwareSupported());
    EXPECT_TRUE(findItem(view, QStringLiteral("advisorRow0"))->isEnabled());

    // The apply flag belongs to the state shared with the Models screen, so an apply started there
    // also blocks the advisor's rows.
    state().models()->setModelsApplyInProgress(true);
    EXPECT_FALSE(findItem(view, QStringLiteral("advisorRow0"))->isEnabled());
    state().models()->setModelsApplyInProgress(false);

    // The workload is chosen by its index and written to the shared state, not kept in the
    // advisor; index 4 stands for LongContext.
    advisor->chooseWorkload(4);
    EXPECT_EQ(state().models()->modelsRecommendationFilter(), LocalModelWorkload::LongContext);

    // The profile is replaced while the view is up, so the advisor has to rank again by itself. It
    // must still list four rows rather than hide the ones it refuses.
    state().localModels()->setDetectedHardwareProfile({QStringLiteral("Intel Core i9"), 32, false});
    harness.render();
    ASSERT_EQ(advisor->recommendations().size(), 4);
    EXPECT_FALSE(advisor->hardwareSupported());
    for (int row = 0; row < 4; ++row) {
        EXPECT_FALSE(findItem(view, QStringLiteral("advisorRow%1").arg(row))->isEnabled()) << row;
        // Each badge is a map with its text under "text". The reason may stand at any position, so
        // the whole list is searched and not just the first badge.
        const QVariantList badges = advisor->recommendations()[row].toMap().value(QStringLiteral("badges")).toList();
        EXPECT_TRUE(std::any_of(badges.begin(), badges.end(), [](const QVariant &badge) {
            return badge.toMap().value(QStringLiteral("text")) == QLatin1String("Apple Silicon required");
        })) << row;
    }
    // A press on a refused row starts nothing.
    advisor->useOrDownload(0);
    // The call above went straight to the advisor, past the disabled row, so the refusal has to
    // come from the model and not only from the button.
    EXPECT_FALSE(state().models()->modelsApplyInProgress());
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// "Open dashboard" reads the token and opens the dashboard on workers (the gateway start behind it
// may take a minute and a half): the call returns at once.
TEST_F(ModelsScreenTest, OpeningTheDashboardReturnsAtOnce)
{
    // Own time: waiting for a core on a busy machine is not the call waiting.
    OwnTimeClock own;
    state().models()->refreshTokenAndOpenDashboard();
    // Read right after the call, so the limit covers the call alone and not the work it leaves to
    // the pool.
    EXPECT_LT(own.elapsed(), 500);
    // The work goes on after the call returns. Waiting here lets the log check below include what
    // the workers report.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// A catalogue row of the install options, narrow and crowded with badges: the model's name keeps
// a line of its own and shows whole; the badges go below it.
TEST_F(ModelsScreenTest, ACatalogueRowShowsTheWholeNameWhateverItsBadges)
{
    // Carries exactly the name of the row below, so the row is laid out for the model that is also
    // the recommended one.
    state().localModels()->setRecommendation(QStringLiteral("Qwen3 Coder 30B A3B Instruct GGUF"));
    // The row is loaded by itself with a fixed width, so its layout depends on these values and
    // not on a surrounding list.
    QQuickItem *view = harness.show(
        "import QtQuick\nimport Quillmere.ModelChoice\n"
        "InstallLocalModelRow { width: 420; name: \"Qwen3 Coder 30B A3B Instruct GGUF\"; family: \"Qwen\"; "
        "summary: \"Coding\"; size: \"18 GB\"; context: \"256K\"; badges: [\"Fast\", \"New\", \"Coding\", \"Tools\"] }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    harness.render();
    QQuickItem *name = findItem(view, QStringLiteral("rowName"));
    QQuickItem *badges = findItem(view, QStringLiteral("rowBadges"));
    // Fatal for both at once, because every check after it uses one of the two pointers.
    ASSERT_TRUE(name && badges);
    // Text keeps the full string in its text property even when it is drawn shortened, so
    // comparing the text alone would miss a cut name.
    EXPECT_FALSE(name->property("truncated").toBool());
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("Qwen3 Coder 30B A3B Instruct GGUF"));
    // The half pixel allows for rounding between the measured text and the item's width.
    EXPECT_LE(name->property("contentWidth").toReal(), name->width() + 0.5) << "drawn within its line";
    // Both points are mapped into the view first, since the items may have different parents and
    // their own y values could not be compared. The top of the badges must not lie above the
    // bottom of the name.
    EXPECT_GE(badges->mapToItem(view, QPointF(0, 0)).y(), name->mapToItem(view, QPointF(0, name->height())).y())
        << "the badges are below the name, not beside it";
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
