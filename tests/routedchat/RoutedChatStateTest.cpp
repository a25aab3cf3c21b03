/*
 * Checks how the routed chat's state is read from preferences and written back as one JSON record.
 * Tests that need stored state put a record under the key first and then call make(), because the
 * turns, draft and session ID are expected right after construction. The helpers build complete
 * turns and records, and single tests then damage them by removing or replacing a part. Results
 * are read from the model itself, from stored(), or from the raw bytes kept under the key and its
 * ".unreadable" names.
 */
#include "routedchat/RoutedChatViewModelFixture.h"

#include "platform/StoredData.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

namespace {

// The fixture's stored() spells this key out a second time, so both must change together or the
// checks would read a different record.
const QString routedStateKey = QStringLiteral("quillmere.routedChat.beta.v1");
// The prefix matters: a record whose session ID begins otherwise is not loaded, as the test with
// "main-2F1A6C39" shows.
const QString routedStateSession = QStringLiteral("quillmere-routed-2F1A6C39-5E7B-4C1D-9A0E-3B8D7F6A1C24");

// A turn needs this object to be restored; one test removes it to make a turn unreadable.
QJsonObject routedStateSelection()
{
    return QJsonObject{{QStringLiteral("routerTask"), QStringLiteral("reasoning")},
                       {QStringLiteral("task"), QStringLiteral("reasoning")},
                       {QStringLiteral("modelID"), QStringLiteral("openai/b")},
                       {QStringLiteral("explanation"), QStringLiteral("Analysis request")},
                       {QStringLiteral("routeMargin"), 0.7},
                       {QStringLiteral("wasAmbiguous"), false},
                       {QStringLiteral("excerpted"), false},
                       {QStringLiteral("routerModel"), QStringLiteral("onnx/gliner2.5-small-v1")},
                       {QStringLiteral("probabilities"), QJsonObject{{QStringLiteral("reasoning"), 0.8}}}};
}

// With `finished` false the answer's keys are absent rather than null, and a last turn of that
// shape loads as pending.
QJsonObject routedStateTurn(const QString &id, const QString &prompt, bool finished)
{
    // createdAt carries six decimals, so a save that rounded to seconds or milliseconds would fail
    // the round trip below.
    QJsonObject turn{{QStringLiteral("id"), id},
                     {QStringLiteral("prompt"), prompt},
                     {QStringLiteral("createdAt"), 787654321.123456},
                     {QStringLiteral("selection"), routedStateSelection()}};
    if (finished) {
        turn.insert(QStringLiteral("reply"), QStringLiteral("An answer"));
        turn.insert(QStringLiteral("actualModelID"), QStringLiteral("openai/b"));
        turn.insert(QStringLiteral("inputTokens"), 120);
        turn.insert(QStringLiteral("outputTokens"), 45);
        turn.insert(QStringLiteral("modelMatched"), true);
    }
    return turn;
}

// Without `pending` the pendingPrompt key is left out altogether, which is also the shape a new
// conversation is expected to write.
QByteArray routedStateRecord(const QJsonArray &turns, const QString &session = routedStateSession,
                             const std::optional<QString> &pending = std::nullopt)
{
    QJsonObject record{{QStringLiteral("sessionID"), session}, {QStringLiteral("turns"), turns}};
    if (pending)
        record.insert(QStringLiteral("pendingPrompt"), *pending);
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// The IDs differ in their first digit alone but are well-formed UUIDs, which loading demands: a
// turn with "not-a-uuid" is dropped.
const QString routedStateFirstID = QStringLiteral("0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
const QString routedStateSecondID = QStringLiteral("1A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");
const QString routedStateThirdID = QStringLiteral("2A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9");

} // namespace

using RoutedChatStateTest = RoutedViewModelFixture;

TEST_F(RoutedChatStateTest, FirstStartIsAnEmptyConversationWithAFreshRoutedID)
{
    RoutedChatViewModel &chat = make();
    EXPECT_TRUE(chat.turns().isEmpty());
    EXPECT_EQ(chat.draft(), QString());
    // Construction does not ask the router anything by itself here, so the state is still
    // "checking" and not ready until a refresh.
    EXPECT_EQ(chat.status(), QStringLiteral("Checking the local router…"));
    EXPECT_FALSE(chat.routerReady());
    EXPECT_FALSE(chat.pendingPrompt());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^quillmere-routed-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(chat.sessionID())
                    .hasMatch())
        << chat.sessionID().toStdString();
    EXPECT_FALSE(preferences->contains(routedStateKey)); // nothing is written before a change
}

TEST_F(RoutedChatStateTest, AStoredRecordComesBackAndIsWrittenAsTheSameJSON)
{
    const QByteArray bytes = routedStateRecord({routedStateTurn(routedStateFirstID, QStringLiteral("Compare A and B"), true),
                                                routedStateTurn(routedStateSecondID, QStringLiteral("Then C?"), false)});
    preferences->setValue(routedStateKey, bytes);
    RoutedChatViewModel &chat = make();
    ASSERT_EQ(chat.turns().size(), 2);
    EXPECT_EQ(chat.sessionID(), routedStateSession);
    EXPECT_EQ(chat.turns().at(0).reply, QStringLiteral("An answer"));
    EXPECT_EQ(chat.turns().at(0).inputTokens, 120);
    // A turn without the optional keys is pending, and so is the conversation.
    EXPECT_TRUE(chat.turns().at(1).isPending());
    EXPECT_TRUE(chat.hasPendingTurn());
    // The list gives an invalid QVariant for a missing reply, not an empty string, so a view can
    // tell "no answer yet" from an answer without text.
    EXPECT_EQ(chat.turnList()->data(chat.turnList()->index(1), RoutedChatTurnList::ReplyRole), QVariant());

    chat.save();
    // Both sides are parsed before comparing, so the order of keys and the spacing do not count,
    // while a key added, lost or changed does.
    EXPECT_EQ(QJsonDocument::fromJson(preferences->value(routedStateKey).toByteArray()), QJsonDocument::fromJson(bytes));
    EXPECT_EQ(stored().value(QStringLiteral("turns")).toArray().at(0).toObject().value(QStringLiteral("createdAt")).toDouble(),
              787654321.123456);
    // A record that loads completely leaves no backup copy behind.
    EXPECT_FALSE(preferences->contains(routedStateKey + QStringLiteral(".unreadable")));
}

TEST_F(RoutedChatStateTest, APromptWhoseModelWasBeingChosenComesBackAsTheDraft)
{
    // The stored pendingPrompt belongs to no turn yet. After a restart it returns to the composer
    // and is not taken up as a running request, so one turn and no pending prompt are expected.
    preferences->setValue(routedStateKey,
                          routedStateRecord({routedStateTurn(routedStateFirstID, QStringLiteral("First"), true)},
                                            routedStateSession, QStringLiteral("Summarise this")));
    RoutedChatViewModel &chat = make();
    EXPECT_EQ(chat.draft(), QStringLiteral("Summarise this"));
    EXPECT_FALSE(chat.pendingPrompt());
    EXPECT_EQ(chat.turns().size(), 1);
    EXPECT_EQ(chat.sessionID(), routedStateSession);
}

TEST_F(RoutedChatStateTest, ARecordOfAnotherConversationIsIgnoredAndKeptAside)
{
    // The turn itself is valid; the session ID alone makes the record foreign. The model then
    // starts empty under a fresh ID, and the original bytes move to the backup key unchanged.
    const QByteArray foreign = routedStateRecord({routedStateTurn(routedStateFirstID, QStringLiteral("First"), true)},
                                                 QStringLiteral("main-2F1A6C39"));
    preferences->setValue(routedStateKey, foreign);
    RoutedChatViewModel &chat = make();
    EXPECT_TRUE(chat.turns().isEmpty());
    EXPECT_TRUE(chat.sessionID().startsWith(QStringLiteral("quillmere-routed-")));
    EXPECT_EQ(preferences->value(routedStateKey + QStringLiteral(".unreadable")).toByteArray(), foreign);
}

TEST_F(RoutedChatStateTest, AnUnreadableTurnIsLeftOutAndTheRecordBackedUpBeforeTheFirstWrite)
{
    // Two kinds of damage sit among good turns: one turn lacks its selection, another has an ID
    // that is no UUID. Of the four turns, "One" and "Three" remain, in their stored order.
    QJsonObject broken = routedStateTurn(routedStateSecondID, QStringLiteral("Lost selection"), true);
    broken.remove(QStringLiteral("selection"));
    QJsonObject badID = routedStateTurn(QStringLiteral("not-a-uuid"), QStringLiteral("Bad id"), true);
    const QByteArray bytes = routedStateRecord({routedStateTurn(routedStateFirstID, QStringLiteral("One"), true), broken,
                                                routedStateTurn(routedStateThirdID, QStringLiteral("Three"), true), badID});
    preferences->setValue(routedStateKey, bytes);
    RoutedChatViewModel &chat = make();
    ASSERT_EQ(chat.turns().size(), 2);
    EXPECT_EQ(chat.turns().at(0).prompt, QStringLiteral("One"));
    EXPECT_EQ(chat.turns().at(1).prompt, QStringLiteral("Three"));
    // The backup has to exist before save(), since that write stores just the two readable turns
    // and would otherwise lose the others for good.
    EXPECT_EQ(preferences->value(routedStateKey + QStringLiteral(".unreadable")).toByteArray(), bytes);

    chat.save();
    EXPECT_EQ(stored().value(QStringLiteral("turns")).toArray().size(), 2);

    // A second damaged record is kept beside the first, never over it.
    const QByteArray notJSON = "{\"sessionID\":";
    preferences->setValue(routedStateKey, notJSON);
    // This destroys the first model, so `chat` dangles from here on and the checks go through
    // `model` instead.
    make();
    EXPECT_TRUE(model->turns().isEmpty());
    EXPECT_EQ(preferences->value(routedStateKey + QStringLiteral(".unreadable")).toByteArray(), bytes);
    // The first backup name is taken, so the next free one gets a numbered suffix: ".unreadable",
    // then ".unreadable.2".
    EXPECT_EQ(preferences->value(routedStateKey + QStringLiteral(".unreadable.2")).toByteArray(), notJSON);
}

TEST_F(RoutedChatStateTest, OnlyTheLastTurnDecidesWhetherOneIsPending)
{
    const auto withError = [](QJsonObject turn) {
        turn.insert(QStringLiteral("error"), QStringLiteral("Timed out"));
        return turn;
    };
    // The third case is the telling one: its first turn has neither reply nor error, yet the
    // conversation is not pending because the last turn ended with an error.
    const struct
    {
        const char *name;
        QJsonArray turns;
        bool pending;
    } cases[] = {
        {"no turn", {}, false},
        {"last without reply or error", {routedStateTurn(routedStateFirstID, QStringLiteral("A"), true),
                                         routedStateTurn(routedStateSecondID, QStringLiteral("B"), false)}, true},
        {"earlier unfinished, last with an error", {routedStateTurn(routedStateFirstID, QStringLiteral("A"), false),
                                                    withError(routedStateTurn(routedStateSecondID, QStringLiteral("B"), false))}, false},
        {"last with a reply", {routedStateTurn(routedStateFirstID, QStringLiteral("A"), true)}, false},
    };
    for (const auto &example : cases) {
        // Each case overwrites the record and builds a new model from it, so nothing carries over
        // from the case before.
        preferences->setValue(routedStateKey, routedStateRecord(example.turns));
        EXPECT_EQ(make().hasPendingTurn(), example.pending) << example.name;
    }
}

TEST_F(RoutedChatStateTest, ANewConversationClearsTheTurnsAndTheComposerUnderANewID)
{
    preferences->setValue(routedStateKey,
                          routedStateRecord({routedStateTurn(routedStateFirstID, QStringLiteral("One"), true)}));
    RoutedChatViewModel &chat = make();
    chat.setDraft(QStringLiteral("half written"));
    // Set up before the refused call, so the single reset counted later also proves that the
    // refusal did not reset the list.
    QSignalSpy resets(chat.turnList(), &QAbstractItemModel::modelReset);

    chat.setIsBusy(true);
    chat.newConversation(); // refused while a send runs
    EXPECT_EQ(chat.turns().size(), 1);
    EXPECT_EQ(chat.sessionID(), routedStateSession);
    chat.setIsBusy(false);

    chat.newConversation();
    EXPECT_EQ(resets.size(), 1);
    EXPECT_TRUE(chat.turns().isEmpty());
    EXPECT_EQ(chat.draft(), QString());
    EXPECT_NE(chat.sessionID(), routedStateSession);
    // The status depends on the router: it was never ready in this model, so the text asks for
    // setup. Once setRouterReady(true) has run, the same call reports a ready conversation.
    EXPECT_EQ(chat.status(), QStringLiteral("Set up the local router to begin"));
    // newConversation() saves by itself. The whole object is compared, so a leftover pendingPrompt
    // or old turn would fail here.
    EXPECT_EQ(stored(), (QJsonObject{{QStringLiteral("sessionID"), chat.sessionID()}, {QStringLiteral("turns"), QJsonArray()}}));

    chat.setRouterReady(true);
    chat.newConversation();
    EXPECT_EQ(chat.status(), QStringLiteral("New routed conversation ready"));
}
