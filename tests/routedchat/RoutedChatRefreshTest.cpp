/*
 * Checks the view model's longer actions: refresh, router setup and adding the GPT-6 choices,
 * along with the flags that keep them from overlapping. A refresh lists the models, probes the
 * classifier and then asks about a turn left without an answer; setup and the GPT-6 action each
 * lead into a refresh when they succeed. The scripted service supplies answers or throws, and its
 * call counts show what was or was not requested. Tests of an interrupted send destroy the view
 * model in mid-request and build a second one over the same stored conversation. Status texts are
 * compared exactly, so changing their wording means changing these tests.
 */
#include "routedchat/RoutedChatViewModelFixture.h"
#include "platform/HostSystem.h"

#include <QtCore/QJsonArray>

namespace {

// Varies the three fields that decide whether a probe is accepted and how a refusal is worded,
// leaving the rest of the sample decision as it is. Without a reason, the refusal reads "unknown
// result".
RoutedDecision routedRefreshDecision(const QString &status, const QString &provider, std::optional<QString> reason)
{
    RoutedDecision decision = routedSampleDecision();
    decision.status = status;
    decision.providerId = provider;
    decision.reason = std::move(reason);
    return decision;
}

} // namespace

using RoutedChatRefreshTest = RoutedViewModelFixture;

// Runs 16 refused pairs, three flags for four of the actions and four for GPT-6, and then the 4
// allowed ones. A new action or flag needs its place in the table, or its refusal goes unchecked.
TEST_F(RoutedChatRefreshTest, EveryActionRefusesWhileTheFlagsOfItsRowAreSet)
{
    using Action = std::function<void(RoutedChatViewModel &)>;
    const Action send = [](RoutedChatViewModel &chat) { chat.send(routedSampleMapping, QStringLiteral("Hello there friend")); };
    // The preview reads the draft, so it is filled in first; with an empty one it would stop at
    // "Write a message first." and not test the flags.
    const Action preview = [](RoutedChatViewModel &chat) {
        chat.setDraft(QStringLiteral("Hello there friend"));
        chat.previewRoute(routedSampleMapping);
    };
    const Action refresh = [](RoutedChatViewModel &chat) { chat.refresh(); };
    const Action setup = [](RoutedChatViewModel &chat) { chat.setupRouter(); };
    const Action gpt6 = [](RoutedChatViewModel &chat) { chat.enableGPT6Options(); };
    enum Flag { busy, settingUp, refreshing, enabling };
    const struct
    {
        const char *name;
        Action action;
        QList<Flag> refusing;
        QList<Flag> allowing;
    } rows[] = {
        {"send", send, {busy, settingUp, refreshing}, {enabling}},
        {"preview", preview, {busy, settingUp, refreshing}, {enabling}},
        {"refresh", refresh, {busy, settingUp, refreshing}, {enabling}},
        {"setup", setup, {busy, settingUp, refreshing}, {enabling}},
        {"GPT-6", gpt6, {busy, settingUp, refreshing, enabling}, {}},
    };
    // Sets a flag with no work behind it, so a worker seen running afterwards can only have been
    // started by the action under test.
    const auto raise = [](RoutedChatViewModel &chat, Flag flag, bool on) {
        switch (flag) {
        case busy: chat.setIsBusy(on); break;
        case settingUp: chat.setIsSettingUp(on); break;
        case refreshing: chat.setIsRefreshing(on); break;
        case enabling: chat.setIsEnablingGPT6(on); break;
        }
    };
    for (const auto &row : rows) {
        for (Flag flag : row.refusing) {
            RoutedChatViewModel &chat = makeReady();
            // A marker no action writes itself. If it is still there, the action was refused
            // without a word; if it has changed, the action went ahead.
            chat.setStatus(QStringLiteral("before"));
            raise(chat, flag, true);
            row.action(chat);
            EXPECT_EQ(chat.status(), QStringLiteral("before")) << row.name << " flag " << flag;
            raise(chat, flag, false);
            // An unchanged status alone could hide work begun in silence, so the pool must be idle
            // as well.
            EXPECT_EQ(workers.activeThreadCount(), 0) << row.name << " flag " << flag;
        }
        for (Flag flag : row.allowing) {
            RoutedChatViewModel &chat = makeReady();
            chat.setStatus(QStringLiteral("before"));
            raise(chat, flag, true);
            row.action(chat);
            EXPECT_NE(chat.status(), QStringLiteral("before")) << row.name << " flag " << flag;
            raise(chat, flag, false);
            // The allowed action really started work, which has to end before the next row builds
            // its view model.
            settle();
        }
    }
    // A new conversation is refused only while busy; typing previews also need a ready router.
    RoutedChatViewModel &chat = makeReady();
    // Stays raised to the end of the test. The new conversation goes through regardless, while the
    // typing preview below starts no timer even though makeReady had made the router ready.
    chat.setIsSettingUp(true);
    chat.newConversation();
    EXPECT_EQ(chat.status(), QStringLiteral("New routed conversation ready"));
    chat.setDraft(QStringLiteral("Hello there friend"));
    chat.prepareRouteWhileTyping(routedSampleMapping);
    EXPECT_TRUE(timers->isEmpty());
}

// Readiness follows the probe and not the model list: an empty list still gives a ready router.
// The probe must also name the expected provider, so a status of "ok" from "cloud" is refused.
TEST_F(RoutedChatRefreshTest, RefreshSetsReadinessFromTheProbe)
{
    const auto models = ScriptedRoutedService::routedSampleOptions();
    const struct
    {
        const char *name;
        QList<RoutedModelOption> models;
        RoutedDecision probe;
        bool ready;
        QString status;
    } cases[] = {
        {"ready", models, routedSampleDecision(), true, QStringLiteral("Local router ready · 3 available chat models")},
        {"ready without models", {}, routedSampleDecision(), true, QStringLiteral("Local router ready · 0 available chat models")},
        {"refused with a reason", models, routedRefreshDecision(QStringLiteral("error"), QStringLiteral("onnx"), QStringLiteral("model-missing")),
         false, QStringLiteral("Local router needs setup: model-missing")},
        {"another provider", models, routedRefreshDecision(QStringLiteral("ok"), QStringLiteral("cloud"), std::nullopt),
         false, QStringLiteral("Local router needs setup: unknown result")},
    };
    for (const auto &example : cases) {
        // Both scripted answers capture copies, so they do not depend on the table once the loop
        // is over.
        service->onModels = [list = example.models] { return list; };
        service->onClassify = [probe = example.probe](const QString &, const std::optional<QString> &) { return probe; };
        RoutedChatViewModel &chat = make();
        chat.refresh();
        // Read before settling: the flag and the status are set within the call, so a second
        // action is refused from that moment.
        EXPECT_TRUE(chat.isRefreshing());
        EXPECT_EQ(chat.status(), QStringLiteral("Checking the local router and chat models…"));
        settle();
        EXPECT_EQ(chat.routerReady(), example.ready) << example.name;
        EXPECT_EQ(chat.status(), example.status) << example.name;
        EXPECT_EQ(chat.availableModels(), example.models) << example.name;
        EXPECT_EQ(service->classified().constLast(), QStringLiteral("Translate this short sentence.")) << example.name;
        EXPECT_EQ(service->count(ScriptedRoutedService::recovery), 0) << example.name; // no turn
    }
}

TEST_F(RoutedChatRefreshTest, AFailedModelListOrProbeMarksTheRouterNotReady)
{
    // Starts out ready with three models, so that losing readiness and keeping the list are both
    // visible effects of the failed refresh.
    RoutedChatViewModel &chat = makeReady();
    const QString failure = RoutedChatError::commandFailed(QStringLiteral("openclaw models list failed")).errorDescription();
    service->onModels = [] () -> QList<RoutedModelOption> {
        throw RoutedChatError::commandFailed(QStringLiteral("openclaw models list failed"));
    };
    chat.refresh();
    settle();
    EXPECT_FALSE(chat.routerReady());
    EXPECT_EQ(chat.status(), failure);
    EXPECT_EQ(chat.availableModels(), ScriptedRoutedService::routedSampleOptions()); // the old list is kept

    // Now the list succeeds and the probe fails. The empty list is taken over all the same, so the
    // models are stored whatever the probe says.
    service->onModels = [] { return QList<RoutedModelOption>{}; };
    service->onClassify = [](const QString &, const std::optional<QString> &) -> RoutedDecision {
        throw RoutedChatError(RoutedChatError::Kind::routerSetupRequired);
    };
    chat.refresh();
    settle();
    EXPECT_FALSE(chat.routerReady());
    EXPECT_TRUE(chat.availableModels().isEmpty());
    EXPECT_EQ(chat.status(), RoutedChatError(RoutedChatError::Kind::routerSetupRequired).errorDescription());
}

// Each case stores a turn, drops the view model while the request is in flight and lets a new one
// recover it. A turn stays pending when the answer is "running" or the check itself fails, since a
// later refresh can still settle it; a recovered or unmatched answer closes it.
TEST_F(RoutedChatRefreshTest, RefreshSettlesAPendingTurnWithoutSendingAgain)
{
    const RoutedChatReply reply{QStringLiteral("The recovered answer"), QStringLiteral("openai/b"), 7, 8, true};
    const QString recovered = QStringLiteral("Recovered the completed reply from OpenClaw. No request was repeated.");
    const struct
    {
        const char *name;
        std::function<RoutedChatRecovery()> answer;
        QString status;
        bool pending;
        std::optional<QString> reply;
        std::optional<QString> error;
    } cases[] = {
        {"running", [] { return RoutedChatRecovery{.kind = RoutedChatRecovery::Kind::running}; },
         QStringLiteral("The previous request is still running in OpenClaw. Click Refresh later."), true, {}, {}},
        {"unmatched", [] { return RoutedChatRecovery{.kind = RoutedChatRecovery::Kind::unmatched}; },
         QStringLiteral("Previous routed turn needs review"), false, {},
         QStringLiteral("The previous reply could not be matched safely. No request was repeated. Check OpenClaw "
                        "history before sending it again.")},
        {"recovered", [reply] { return RoutedChatRecovery{.kind = RoutedChatRecovery::Kind::recovered, .reply = reply}; },
         recovered, false, reply.text, {}},
        {"recovered from another model", [reply] {
             // A reply that came from a different model than the one asked for is still accepted,
             // with the same status and text as a matching one.
             RoutedChatReply other = reply;
             other.actualModelID = QStringLiteral("openai/other");
             other.modelMatched = false;
             return RoutedChatRecovery{.kind = RoutedChatRecovery::Kind::recovered, .reply = other};
         }, recovered, false, reply.text, {}},
        {"failing", []() -> RoutedChatRecovery { throw RoutedChatError(RoutedChatError::Kind::commandTimedOut); },
         QStringLiteral("Could not check the previous turn: ")
             + RoutedChatError(RoutedChatError::Kind::commandTimedOut).errorDescription()
             + QStringLiteral(". Click Refresh to try again."),
         true, {}, {}},
    };
    for (const auto &example : cases) {
        // A send interrupted by a quit: the turn was stored, its answer never arrived.
        service->onRecover = [] { return RoutedChatRecovery{.kind = RoutedChatRecovery::Kind::running}; };
        // Clears the stored conversation. Otherwise the turns of earlier cases would be loaded
        // again, and turns().at(0) would not be this case's turn.
        preferences->remove(QStringLiteral("quillmere.routedChat.beta.v1"));
        RoutedChatViewModel &first = makeReady();
        service->hold(ScriptedRoutedService::chat);
        // The service is shared by all the cases and its counts keep growing, so the expected
        // number is relative: the second case waits for 2, not 1.
        const int sent = service->count(ScriptedRoutedService::chat) + 1;
        first.send(routedSampleMapping, QStringLiteral("Compare the two budget plans for next year"));
        // The request must have reached the service before the view model goes, or there would be
        // no interrupted send to recover.
        until([&] { return service->count(ScriptedRoutedService::chat) == sent; });
        // Destroys the view model that first refers to, so first must not be used from here on.
        model.reset(); // the quit
        service->release(ScriptedRoutedService::chat);
        // Lets the abandoned request run out before the next answer is scripted. Its reply has no
        // view model to go to, so the stored turn remains unanswered.
        workers.waitForDone();

        service->onRecover = example.answer;
        RoutedChatViewModel &chat = make();
        // The pending turn can only have come from the store, as this view model has sent nothing.
        ASSERT_TRUE(chat.hasPendingTurn()) << example.name;
        chat.refresh();
        settle();
        EXPECT_EQ(chat.status(), example.status) << example.name;
        EXPECT_EQ(chat.hasPendingTurn(), example.pending) << example.name;
        EXPECT_EQ(chat.turns().at(0).reply, example.reply) << example.name;
        EXPECT_EQ(chat.turns().at(0).error, example.error) << example.name;
        // Whatever the recovery says, the chat request is not sent a second time, which could
        // repeat work already done for the user.
        EXPECT_EQ(service->count(ScriptedRoutedService::chat), sent) << example.name;
        const QJsonObject stored = this->stored().value(QStringLiteral("turns")).toArray().at(0).toObject();
        // The stored turn must agree with the one in memory: a reply or an error is present
        // exactly when the turn is no longer pending. Otherwise a restart would bring back a
        // settled turn as pending.
        EXPECT_EQ(stored.contains(QStringLiteral("reply")) || stored.contains(QStringLiteral("error")), !example.pending)
            << example.name;
    }
}

TEST_F(RoutedChatRefreshTest, ARecoveryForATurnReplacedMeanwhileChangesNothing)
{
    RoutedChatViewModel &first = makeReady();
    service->hold(ScriptedRoutedService::chat);
    first.send(routedSampleMapping, QStringLiteral("Compare the two budget plans for next year"));
    until([&] { return service->count(ScriptedRoutedService::chat) == 1; });
    model.reset();
    service->release(ScriptedRoutedService::chat);
    workers.waitForDone();

    // A complete, matching reply, so that it would be stored if the turn it belongs to were still
    // there.
    service->onRecover = [] {
        return RoutedChatRecovery{.kind = RoutedChatRecovery::Kind::recovered,
                                  .reply = RoutedChatReply{.text = QStringLiteral("late"), .modelMatched = true}};
    };
    service->hold(ScriptedRoutedService::recovery);
    RoutedChatViewModel &chat = make();
    chat.refresh();
    // The recovery has to be in flight before the conversation is replaced; otherwise the refresh
    // might find no turn and ask nothing.
    until([&] { return service->count(ScriptedRoutedService::recovery) == 1; });
    chat.newConversation(); // allowed during a refresh
    // The stored state just after the reset. Comparing it again later catches a late recovery that
    // writes to the store even if the turns on screen stay empty.
    const QJsonObject empty = stored();
    service->release(ScriptedRoutedService::recovery);
    settle();
    EXPECT_TRUE(chat.turns().isEmpty());
    EXPECT_EQ(stored(), empty);
    // The rest of the refresh must not replace the new conversation's status with its own either.
    EXPECT_EQ(chat.status(), QStringLiteral("New routed conversation ready"));
}

TEST_F(RoutedChatRefreshTest, SetupReportsItsProgressAndRefreshesWhenItSucceeds)
{
    // Made without a refresh, so the readiness at the end comes from the setup and the refresh
    // that follows it.
    RoutedChatViewModel &chat = make();
    QStringList shown;
    // Records each change and not just the last one, so a missing, repeated or misplaced status
    // fails the comparison below.
    QObject::connect(&chat, &RoutedChatViewModel::statusChanged, [&] { shown.append(chat.status()); });
    service->onSetup = [](const RoutedChatService::Report &report) {
        report(QStringLiteral("Installing the decision model…"));
        report(QStringLiteral("Loading the bridge…"));
    };
    chat.setupRouter();
    EXPECT_TRUE(chat.isSettingUp());
    settle();
    // The order is setup's opening line, the two reported lines, setup's result and then the two
    // lines of the refresh it starts.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Preparing the local decision model…"),
                                  QStringLiteral("Installing the decision model…"), QStringLiteral("Loading the bridge…"),
                                  QStringLiteral("Local router ready. Decisions stay on ") + platform::thisMachine() + QLatin1Char('.'),
                                  QStringLiteral("Checking the local router and chat models…"),
                                  QStringLiteral("Local router ready · 3 available chat models")}));
    EXPECT_TRUE(chat.routerReady());
    // The single listing belongs to that refresh, as nothing else here asks for models. It is also
    // the baseline for the failing setup below.
    EXPECT_EQ(service->count(ScriptedRoutedService::models), 1);

    // A line that arrives once setup has ended is dropped; a failure names its error, no refresh.
    auto late = std::make_shared<RoutedChatService::Report>();
    // Copies the report callback out before failing, so the test can call it after setup is over,
    // as a slow command's last output might.
    service->onSetup = [late](const RoutedChatService::Report &report) {
        *late = report;
        throw RoutedChatError::commandFailed(QStringLiteral("Local router command failed: npm exited 1"));
    };
    chat.setupRouter();
    settle();
    // The router was ready a moment ago; a failed setup takes that away.
    EXPECT_FALSE(chat.routerReady());
    EXPECT_EQ(chat.status(), QStringLiteral("Local router command failed: npm exited 1"));
    (*late)(QStringLiteral("too late"));
    late.reset();
    // Gives a late line that was queued the chance to arrive; without this the check below could
    // pass simply by being too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(chat.status(), QStringLiteral("Local router command failed: npm exited 1"));
    EXPECT_EQ(service->count(ScriptedRoutedService::models), 1);
}

TEST_F(RoutedChatRefreshTest, GPT6ChoicesRefreshOnSuccessAndNeedAllThreeModels)
{
    RoutedChatViewModel &chat = makeReady();
    EXPECT_FALSE(chat.hasGPT6Options());
    // Adds two of the three needed models to the sample's three, which makes the five checked
    // below. Two are not enough for the options to be offered.
    QList<RoutedModelOption> withTwo = ScriptedRoutedService::routedSampleOptions();
    withTwo.append({.id = QStringLiteral("openai/gpt-6-luna")});
    withTwo.append({.id = QStringLiteral("openai/gpt-6-sol")});
    service->onModels = [withTwo] { return withTwo; };
    chat.enableGPT6Options();
    EXPECT_EQ(chat.status(), QStringLiteral("Adding GPT-6 Luna, Sol and Astra to this agent's model choices…"));
    settle();
    EXPECT_EQ(service->count(ScriptedRoutedService::gpt6), 1);
    // The action asks for no list itself in this test; the longer list shows that the refresh
    // after it ran.
    EXPECT_EQ(chat.availableModels().size(), 5);
    EXPECT_FALSE(chat.hasGPT6Options());

    QList<RoutedModelOption> withThree = withTwo;
    withThree.append({.id = QStringLiteral("openai/gpt-6-astra")});
    service->onModels = [withThree] { return withThree; };
    chat.enableGPT6Options();
    settle();
    EXPECT_TRUE(chat.hasGPT6Options());

    // The refresh after it is refused while a send holds the view model: the send's status stays.
    service->hold(ScriptedRoutedService::gpt6);
    chat.enableGPT6Options();
    // The third call, after the two that completed above. Waiting for it ensures that the action
    // is under way before the busy flag goes up.
    until([&] { return service->count(ScriptedRoutedService::gpt6) == 3; });
    // Stands in for a send started meanwhile, which the enabling flag does not prevent.
    chat.setIsBusy(true);
    chat.setStatus(QStringLiteral("Sending to openai/b…"));
    const int listed = service->count(ScriptedRoutedService::models);
    service->release(ScriptedRoutedService::gpt6);
    // Waits for the flag and not for a new status, because here the status is expected to stay as
    // it is.
    until([&] { return !chat.isEnablingGPT6(); });
    EXPECT_EQ(chat.status(), QStringLiteral("Sending to openai/b…"));
    // An equal count proves that the refresh was refused outright and did not merely leave the
    // status alone.
    EXPECT_EQ(service->count(ScriptedRoutedService::models), listed);
    // Must be lowered first, as the GPT-6 action is itself refused while busy and the failure
    // below would not be reached.
    chat.setIsBusy(false);

    service->onGPT6 = [] { throw RoutedChatError::commandFailed(QStringLiteral("config set failed")); };
    chat.enableGPT6Options();
    settle();
    EXPECT_EQ(chat.status(), QStringLiteral("config set failed"));
}
