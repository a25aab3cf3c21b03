/*
 * Drives a routed chat view model against a scripted service through a whole send: the guards, the
 * choice of a model, the chat request and the writing of the answer into its turn. Tests hold a
 * stage of the service, look at status, draft, turns and stored JSON while the request waits, then
 * release it and settle. View model, service, clock and preferences are shared through the
 * fixture, so call counts add up within a test. Where a refresh or preview may already have
 * classified, the count is taken just before the send and compared with that.
 */
#include "routedchat/RoutedChatViewModelFixture.h"
#include "platform/HostSystem.h"

#include <QtCore/QJsonArray>
#include <QtTest/QSignalSpy>

namespace {

// Has no blanks at its ends and nothing that gets redacted, so drafts, turns and stored prompts
// can be compared with it directly.
const QString routedPipelinePrompt = QStringLiteral("Compare the two budget plans for next year");

} // namespace

using RoutedChatSendPipelineTest = RoutedViewModelFixture;

// Refusals differ in what they leave behind: a raised flag changes neither status nor draft, while
// blank text and a pending turn each explain themselves in the status.
TEST_F(RoutedChatSendPipelineTest, GuardsRefuseBeforeAnythingChanges)
{
    RoutedChatViewModel &chat = makeReady();
    // A marker text: finding it again after each send shows that the refusal wrote no status of
    // its own.
    chat.setStatus(QStringLiteral("before"));
    const struct
    {
        const char *name;
        // A pointer to the setter lets one loop raise a single flag for the send and lower it
        // again before the next row.
        void (RoutedChatViewModel::*flag)(const bool &);
    } silent[] = {{"busy", &RoutedChatViewModel::setIsBusy},
                  {"setting up", &RoutedChatViewModel::setIsSettingUp},
                  {"refreshing", &RoutedChatViewModel::setIsRefreshing}};
    for (const auto &example : silent) {
        (chat.*example.flag)(true);
        chat.send(routedSampleMapping, routedPipelinePrompt);
        (chat.*example.flag)(false);
        EXPECT_EQ(chat.status(), QStringLiteral("before")) << example.name;
        // Still empty, so the flag is looked at before the submitted text is copied into the
        // composer.
        EXPECT_EQ(chat.draft(), QString()) << example.name;
    }

    // Blank: the submitted text is applied, then refused.
    chat.send(routedSampleMapping, QStringLiteral("  \n\t "));
    EXPECT_EQ(chat.status(), QStringLiteral("Write a message first."));
    // The blanks stay exactly as submitted, unlike the prompt after a failed model choice, which
    // comes back trimmed.
    EXPECT_EQ(chat.draft(), QStringLiteral("  \n\t "));
    // Settling first gives a classification started by mistake the time to be counted.
    settle();
    EXPECT_EQ(service->count(ScriptedRoutedService::classification), 1); // the refresh's probe only
    EXPECT_TRUE(chat.turns().isEmpty());

    // A pending last turn: the message, and the composer as it was.
    service->hold(ScriptedRoutedService::chat);
    chat.send(routedSampleMapping, routedPipelinePrompt);
    // Once the service has the request, the turn exists without a reply, and the hold keeps it
    // that way.
    until([&] { return service->count(ScriptedRoutedService::chat) == 1; });
    chat.setIsBusy(false); // as after a quit: only the pending turn holds the next send back
    chat.setDraft(QStringLiteral("kept"));
    chat.send(routedSampleMapping, QStringLiteral("another"));
    EXPECT_EQ(chat.status(), QStringLiteral("Check the previous turn with Refresh before sending another request."));
    EXPECT_EQ(chat.draft(), QStringLiteral("kept"));
    EXPECT_EQ(chat.turns().size(), 1);
    // Busy is put back before the release, so the held request finishes in the state its send had
    // set up.
    chat.setIsBusy(true);
    service->release(ScriptedRoutedService::chat);
    settle();
}

// With both stages held, the store can be read at three moments: a pending prompt without a turn,
// a turn without a reply, and a turn with its reply and token count.
TEST_F(RoutedChatSendPipelineTest, EachSavePointStoresTheConversationAsItStands)
{
    RoutedChatViewModel &chat = makeReady();
    service->hold(ScriptedRoutedService::classification);
    service->hold(ScriptedRoutedService::chat);
    // The blanks around the prompt show that trimming comes early: the pending prompt, the turn
    // and the request all carry the trimmed text.
    chat.setDraft(QStringLiteral("  ") + routedPipelinePrompt + QStringLiteral("\n"));
    chat.send(routedSampleMapping);

    EXPECT_TRUE(chat.isBusy());
    EXPECT_EQ(chat.status(), QStringLiteral("Choosing a model on ") + platform::thisMachine() + QStringLiteral("…"));
    // The composer is emptied at once, so until the turn exists it is the pending prompt that
    // holds the text, in memory and in the store.
    EXPECT_EQ(chat.draft(), QString());
    EXPECT_EQ(chat.pendingPrompt(), routedPipelinePrompt);
    EXPECT_EQ(stored().value(QStringLiteral("pendingPrompt")).toString(), routedPipelinePrompt);
    EXPECT_TRUE(stored().value(QStringLiteral("turns")).toArray().isEmpty());

    service->release(ScriptedRoutedService::classification);
    until([&] { return service->count(ScriptedRoutedService::chat) == 1; });
    ASSERT_EQ(chat.turns().size(), 1);
    EXPECT_EQ(chat.status(), QStringLiteral("Sending to ") + chat.turns().at(0).selection.modelID + QStringLiteral("…"));
    // The pending prompt leaves the store once the turn carries the text, and its key is absent
    // rather than empty.
    EXPECT_FALSE(stored().contains(QStringLiteral("pendingPrompt")));
    const QJsonObject pendingTurn = stored().value(QStringLiteral("turns")).toArray().at(0).toObject();
    EXPECT_EQ(pendingTurn.value(QStringLiteral("prompt")).toString(), routedPipelinePrompt);
    // Compared exactly, so the creation time has to come from the fixture's clock, in seconds, and
    // pass through JSON unrounded.
    EXPECT_EQ(pendingTurn.value(QStringLiteral("createdAt")).toDouble(), wallClock.seconds);
    EXPECT_FALSE(pendingTurn.contains(QStringLiteral("reply")));
    // A recorded chat lists the prompt, the requested model and the session ID in this order;
    // other tests pick entries out of it by index.
    EXPECT_EQ(service->chats().at(0),
              (QStringList{routedPipelinePrompt, chat.turns().at(0).selection.modelID, chat.sessionID()}));

    service->release(ScriptedRoutedService::chat);
    settle();
    const QJsonObject finished = stored().value(QStringLiteral("turns")).toArray().at(0).toObject();
    EXPECT_EQ(finished.value(QStringLiteral("reply")).toString(), QStringLiteral("Hello back"));
    EXPECT_EQ(finished.value(QStringLiteral("inputTokens")).toInt(), 12);
    EXPECT_FALSE(chat.isBusy());
}

// The mapping is refused before the router is asked, so what remains is a message in the status
// and the prompt back in the composer.
TEST_F(RoutedChatSendPipelineTest, AFailedModelChoiceGivesTheTrimmedPromptBackAndCreatesNoTurn)
{
    const struct
    {
        const char *name;
        bool ready;
        // The second position is the analysis model: one row repeats the simple model there,
        // another names a model that is not available, and both end in the same error.
        RoutedModelMapping mapping;
        QString message;
    } cases[] = {
        {"router not ready", false, routedSampleMapping,
         RoutedChatError::routerUnavailable(QStringLiteral("not-ready")).errorDescription()},
        {"same simple and analysis models", true,
         {routedSampleMapping.economical, routedSampleMapping.economical, routedSampleMapping.coding},
         RoutedChatError(RoutedChatError::Kind::invalidModelMapping).errorDescription()},
        {"a model not available", true, {routedSampleMapping.economical, QStringLiteral("x/gone"), routedSampleMapping.coding},
         RoutedChatError(RoutedChatError::Kind::invalidModelMapping).errorDescription()},
    };
    for (const auto &example : cases) {
        // make() alone leaves the router not ready, which is what the first row needs.
        RoutedChatViewModel &chat = example.ready ? makeReady() : make();
        // Counted anew in each round, because getting a view model ready already classifies once
        // as a probe; only the send must leave the number unmoved.
        const int classified = service->count(ScriptedRoutedService::classification);
        chat.send(example.mapping, QStringLiteral("\n ") + routedPipelinePrompt + QStringLiteral("  "));
        settle();
        EXPECT_EQ(chat.status(), example.message) << example.name;
        EXPECT_EQ(chat.draft(), routedPipelinePrompt) << example.name;
        EXPECT_TRUE(chat.turns().isEmpty()) << example.name;
        // Tests for absence: the value converts to bool as an optional does, so even an empty
        // string would count as still pending.
        EXPECT_FALSE(chat.pendingPrompt()) << example.name;
        EXPECT_FALSE(stored().contains(QStringLiteral("pendingPrompt"))) << example.name;
        EXPECT_EQ(service->count(ScriptedRoutedService::classification), classified) << example.name;
        EXPECT_EQ(service->count(ScriptedRoutedService::chat), 0) << example.name;
    }
}

TEST_F(RoutedChatSendPipelineTest, AFreshPreviewIsTakenWithoutClassifying)
{
    RoutedChatViewModel &chat = makeReady();
    chat.setDraft(routedPipelinePrompt);
    chat.previewRoute(routedSampleMapping);
    settle();
    // Taken by value, so the comparison at the end does not depend on what the send does to the
    // view model's own preview.
    const std::optional<RoutedSelection> preview = chat.preview();
    ASSERT_TRUE(preview);
    // Read after the preview, which may classify for itself, so only a classification made by the
    // send could move it.
    const int classified = service->count(ScriptedRoutedService::classification);
    // The clock moves on by 119000 between preview and send, and the preview must still count as
    // fresh; no greater age is tried here.
    elapse(119000);
    chat.send(routedSampleMapping);
    settle();
    EXPECT_EQ(service->count(ScriptedRoutedService::classification), classified);
    ASSERT_EQ(chat.turns().size(), 1);
    EXPECT_EQ(chat.turns().at(0).selection, *preview);
}

// A reply from another model is kept in full like a matching one; the flag and the status are what
// tell it apart.
TEST_F(RoutedChatSendPipelineTest, TheReplyIsWrittenIntoItsTurn)
{
    const struct
    {
        const char *name;
        // Filled by position: text, model that answered, input tokens, output tokens, whether the
        // model matched.
        RoutedChatReply reply;
        QString status;
    } cases[] = {
        {"matched", {QStringLiteral("Answer"), routedSampleMapping.reasoning, 10, 20, true},
         QStringLiteral("Completed with ") + routedSampleMapping.reasoning},
        {"mismatched", {QStringLiteral("Answer"), QStringLiteral("openai/other"), 10, 20, false},
         QStringLiteral("Model mismatch: review this turn before continuing")},
        {"without counts", {QStringLiteral("Answer"), routedSampleMapping.reasoning, std::nullopt, std::nullopt, true},
         QStringLiteral("Completed with ") + routedSampleMapping.reasoning},
    };
    for (const auto &example : cases) {
        // Captures a copy of the reply, since the lambda stays with the service after this round.
        service->onSend = [reply = example.reply](const QString &, const QString &) { return reply; };
        RoutedChatViewModel &chat = makeReady();
        // Starts each round empty; a turn kept from the round before would break the size check
        // and the use of index 0.
        chat.newConversation();
        chat.send(routedSampleMapping, routedPipelinePrompt);
        settle();
        ASSERT_EQ(chat.turns().size(), 1) << example.name;
        const RoutedChatTurn &turn = chat.turns().at(0);
        EXPECT_EQ(chat.status(), example.status) << example.name;
        EXPECT_EQ(turn.reply, example.reply.text) << example.name;
        EXPECT_EQ(turn.actualModelID, example.reply.actualModelID) << example.name;
        EXPECT_EQ(turn.inputTokens, example.reply.inputTokens) << example.name;
        EXPECT_EQ(turn.outputTokens, example.reply.outputTokens) << example.name;
        EXPECT_EQ(turn.modelMatched, example.reply.modelMatched) << example.name;
        EXPECT_FALSE(chat.hasPendingTurn()) << example.name;
        // The local name hides the fixture's stored(), hence the explicit this.
        const QJsonObject stored = this->stored().value(QStringLiteral("turns")).toArray().at(0).toObject();
        // An unknown count is left out of the JSON instead of being stored as 0, so the two stay
        // distinguishable.
        EXPECT_EQ(stored.contains(QStringLiteral("inputTokens")), example.reply.inputTokens.has_value()) << example.name;
    }
}

// An error completes a turn just as a reply does. That lets the second send through, where a turn
// with neither would hold it back.
TEST_F(RoutedChatSendPipelineTest, AFailedChatRequestStaysInItsTurnAndTheNextSendGoes)
{
    RoutedChatViewModel &chat = makeReady();
    // The return type has to be spelled out: a lambda that only throws is deduced as returning
    // void and would not fit onSend.
    service->onSend = [](const QString &, const QString &) -> RoutedChatReply {
        throw RoutedChatError(RoutedChatError::Kind::commandTimedOut);
    };
    chat.send(routedSampleMapping, routedPipelinePrompt);
    settle();
    const QString message = RoutedChatError(RoutedChatError::Kind::commandTimedOut).errorDescription();
    ASSERT_EQ(chat.turns().size(), 1);
    EXPECT_EQ(chat.turns().at(0).error, message);
    EXPECT_EQ(chat.status(), message);
    // Unlike after a failed model choice, the prompt is not given back, as it already belongs to a
    // turn.
    EXPECT_EQ(chat.draft(), QString());
    EXPECT_EQ(stored().value(QStringLiteral("turns")).toArray().at(0).toObject().value(QStringLiteral("error")).toString(),
              message);

    // The default answer is borrowed from a new service object, because the fixture's own was
    // overwritten above.
    service->onSend = ScriptedRoutedService().onSend;
    chat.send(routedSampleMapping, QStringLiteral("Try a shorter question now"));
    settle();
    EXPECT_EQ(chat.turns().size(), 2);
    EXPECT_EQ(chat.turns().at(1).reply, QStringLiteral("Hello back"));
    // Two calls for two sends, so the failed request was not repeated on its own.
    EXPECT_EQ(service->count(ScriptedRoutedService::chat), 2);
}

TEST_F(RoutedChatSendPipelineTest, AReplyFindsItsTurnByIDAndASecondSendIsIgnored)
{
    RoutedChatViewModel &chat = makeReady();
    service->hold(ScriptedRoutedService::chat);
    chat.send(routedSampleMapping, routedPipelinePrompt);
    until([&] { return service->count(ScriptedRoutedService::chat) == 1; });
    chat.send(routedSampleMapping, QStringLiteral("A second request"));
    EXPECT_EQ(chat.draft(), QString()); // ignored: not even the text was taken

    // The conversation changed under the request: nothing is written or stored for the lost turn.
    chat.turnList()->reset({});
    // Saving now makes the emptied conversation the baseline; a late write of the reply would make
    // the store differ from it.
    chat.save();
    const QJsonObject before = stored();
    service->release(ScriptedRoutedService::chat);
    settle();
    EXPECT_TRUE(chat.turns().isEmpty());
    EXPECT_EQ(stored(), before);
    // The status still reports completion. The model's ID is read from the recorded request, as
    // the turn that held it is gone.
    EXPECT_EQ(chat.status(), QStringLiteral("Completed with ") + service->chats().at(0).at(1));
    EXPECT_EQ(service->count(ScriptedRoutedService::chat), 1);
}

TEST_F(RoutedChatSendPipelineTest, TheRequestGoesOutAsTypedWhileTheTurnKeepsItsTextsRedacted)
{
    RoutedChatViewModel &chat = makeReady();
    // Both spies must be attached before the send, or the insertion of the row would be missed.
    QSignalSpy inserted(chat.turnList(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(chat.turnList(), &QAbstractItemModel::dataChanged);
    // The answer carries a secret under another key name, to show that replies are redacted as
    // well as prompts.
    service->onSend = [](const QString &, const QString &model) {
        return RoutedChatReply{.text = QStringLiteral("Set TOKEN=abc123secret in the shell"), .actualModelID = model,
                               .modelMatched = true};
    };
    const QString typed = QStringLiteral("Compare plans, my API_KEY=abc123secret is set");
    chat.send(routedSampleMapping, typed);
    settle();
    EXPECT_EQ(service->chats().at(0).at(0), typed);
    ASSERT_EQ(chat.turns().size(), 1);
    EXPECT_EQ(chat.turns().at(0).prompt, QStringLiteral("Compare plans, my API_KEY=<redacted> is set"));
    EXPECT_EQ(chat.turns().at(0).reply, QStringLiteral("Set TOKEN=<redacted> in the shell"));
    // Searches the raw stored bytes instead of single fields, so the value would be found wherever
    // in the JSON it stood.
    EXPECT_FALSE(QString::fromUtf8(preferences->value(QStringLiteral("quillmere.routedChat.beta.v1")).toByteArray())
                     .contains(QStringLiteral("abc123secret")));
    // One row inserted for the turn, the same row changed by its reply.
    EXPECT_EQ(inserted.size(), 1);
    ASSERT_EQ(changed.size(), 1);
    // The first argument of dataChanged is the top-left index, so row 0 is the row that was
    // inserted for the turn.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
}
