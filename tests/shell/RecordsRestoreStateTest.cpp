// The stored records at start: read on a worker while the window opens, and an action that changes a
// record before they are in is made on top of them, never stored over them.
#include "StateObjectFixture.h"

#include "chat/ChatStore.h"
#include "models/ModelUsageStore.h"
#include "platform/StoredData.h"
#include "records/RecordFixtures.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>

namespace {

using platform::Preferences;

QStringList messageTexts(const QList<ChatMessage> &messages)
{
    QStringList texts;
    for (const ChatMessage &message : messages)
        texts.append(message.text);
    return texts;
}

} // namespace

// Preferences with records in their database, holding a history laid through the stores.
class RecordsRestoreState : public StateObjectFixture
{
protected:
    RecordsRestoreState() { layHistory(); }

    // A fresh folder with the history and nothing else.
    void layHistory()
    {
        folder = std::make_unique<QTemporaryDir>();
        Preferences::replaceStandardForTesting(openPreferences());
        ChatStore::persistChatSessions(preferences(), {stored});
        ChatStore::persistChatSavedNotes(preferences(), {QStringLiteral("stored note")});
        preferences().sync();
    }
    ~RecordsRestoreState() override { Preferences::replaceStandardForTesting(Preferences::makeInMemory()); }

    std::unique_ptr<Preferences> openPreferences()
    {
        return Preferences::makeFileBacked(folder->filePath(QStringLiteral("Quillmere.conf")), folder->path());
    }

    // What a later start reads back, once every write asked has been made.
    ChatStore::RestoredSessions storedSessions(InstallerViewModel &state)
    {
        state.chat()->flushChatStore();
        std::unique_ptr<Preferences> again = openPreferences();
        // Every discussion with its messages, read from their rows.
        ChatStore::RestoredSessions restored = ChatStore::restoreChatSessions(*again, {});
        for (ChatSession &session : restored.sessions) {
            if (!session.messagesHeld)
                session.messages = ChatStore::readChatSessionMessages(*again, session.id).value_or(QList<ChatMessage>{});
            session.messagesHeld = true;
        }
        return restored;
    }
    QStringList storedNotes(InstallerViewModel &state)
    {
        state.chat()->flushChatStore();
        return ChatStore::restoreChatSavedNotes(*openPreferences()).value_or(QStringList());
    }

    // `count` discussions of 50 messages, the first the newest, laid in place of the one laid first.
    QList<ChatSession> layDiscussions(int count)
    {
        QList<ChatSession> many;
        for (int i = 0; i < count; ++i) {
            ChatSession session = numberedDiscussion(QStringLiteral("Discussion %1").arg(i), 50);
            session.updatedAt = platform::ReferenceDate{double(800000000 - i)};
            many.append(session);
        }
        EXPECT_TRUE(ChatStore::persistChatSessions(preferences(), many, {stored}));
        preferences().sync();
        return many;
    }
    static ChatSession shownDiscussion(const ChatController &chat, const QString &id)
    {
        for (const ChatSession &session : chat.chatSessions())
            if (session.id == id)
                return session;
        return ChatSession{};
    }

    const ChatSession stored = numberedDiscussion(QStringLiteral("Stored"), 400);
    std::unique_ptr<QTemporaryDir> folder;
};

TEST_F(RecordsRestoreState, TheRecordsArriveAfterConstructionThroughTheEventLoop)
{
    std::unique_ptr<InstallerViewModel> state = makeStateBeforeRecords();
    // Construction returned without them: they come back to the main thread through its events.
    EXPECT_FALSE(state->core()->recordsRestored());
    EXPECT_FALSE(sessionTitles(state->chat()->chatSessions()).contains(QStringLiteral("Stored")));
    EXPECT_TRUE(state->chat()->chatSavedNotes().isEmpty());

    QSignalSpy restored(state->core(), &ApplicationCore::recordsRestoredChanged);
    ASSERT_TRUE(waitUntil([&] { return state->core()->recordsRestored(); }));
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(sessionTitles(state->chat()->chatSessions()), QStringList{QStringLiteral("Stored")});
    EXPECT_EQ(messageTexts(state->chat()->chatSessions().constFirst().messages), messageTexts(stored.messages));
    EXPECT_EQ(state->chat()->chatSavedNotes(), QStringList{QStringLiteral("stored note")});
    EXPECT_EQ(state->chat()->selectedChatSessionID(), state->chat()->chatSessions().constFirst().id);
    // Applied once: asking again changes nothing.
    state->ensureRecordsRestored();
    EXPECT_EQ(restored.count(), 1);
}

TEST_F(RecordsRestoreState, AnActionAskedBeforeTheRecordsAreInIsMadeOnTopOfThem)
{
    const struct
    {
        const char *name;
        std::function<void(InstallerViewModel &)> act;
        QStringList sessions;
        QStringList notes;
    } cases[] = {
        {"a new discussion", [](InstallerViewModel &state) { state.chat()->newChatSession(); },
         {QStringLiteral("Discussion 2"), QStringLiteral("Stored")}, {QStringLiteral("stored note")}},
        {"a note saved",
         [](InstallerViewModel &state) {
             state.chat()->saveChatMessageAsNote(ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("new note")));
         },
         {QStringLiteral("Stored")}, {QStringLiteral("stored note"), QStringLiteral("new note")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        layHistory();
        std::unique_ptr<InstallerViewModel> state = makeStateBeforeRecords();
        ASSERT_FALSE(state->core()->recordsRestored());
        c.act(*state);
        EXPECT_TRUE(state->core()->recordsRestored());
        EXPECT_EQ(sessionTitles(state->chat()->chatSessions()), c.sessions);
        EXPECT_EQ(sessionTitles(storedSessions(*state).sessions), c.sessions);
        EXPECT_EQ(storedNotes(*state), c.notes);
        // The stored discussion whole, whatever the action said in it after.
        EXPECT_EQ(messageTexts(storedSessions(*state).sessions.constLast().messages).first(stored.messages.size()),
                  messageTexts(stored.messages));
        // The records' own delivery, arriving later, changes nothing.
        settle();
        EXPECT_EQ(sessionTitles(state->chat()->chatSessions()), c.sessions);
    }
}

// A start shows the records and writes none that reading them left as they were.
TEST_F(RecordsRestoreState, AStartRewritesNoRecordItReadUnchanged)
{
    QList<ModelUsageRecord> usage;
    for (int i = 0; i < 3; ++i) // newest first, as they are kept
        usage.append({QUuid::createUuid(), platform::ReferenceDate::now().addingSeconds(-i), QStringLiteral("openai/gpt-5"), 100,
                      10, 110, 0.01});
    ModelUsageStore::persistModelUsageRecords(preferences(), usage);
    preferences().sync();
    const QMap<QString, qint64> before = rowsIn(preferences().databasePath());
    ASSERT_TRUE(before.contains(QStringLiteral("record ") + QString::fromLatin1(ModelUsageStore::recordsKey.name)));

    std::unique_ptr<InstallerViewModel> state = makeStateBeforeRecords();
    ASSERT_TRUE(waitUntil([&] { return state->core()->recordsRestored(); }));
    EXPECT_EQ(state->home()->modelUsageRecords().size(), 3);
    state->chat()->flushChatStore();
    // (The board, never stored, is: a first start lays its columns.)
    const QMap<QString, qint64> after = rowsIn(preferences().databasePath());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
}

// The conversations a start read are the ones on disk, moved into message rows from the forms
// before (a discussion a part, or the list whole): the first change after it writes the discussion
// it changed alone, no message of it again, and every discussion is kept.
TEST_F(RecordsRestoreState, TheFirstChangeAfterAStartWritesTheDiscussionItChanged)
{
    const QString key = QString::fromLatin1(ChatStore::sessionsKey.name);
    const ChatSession older = numberedDiscussion(QStringLiteral("Older"), 60);
    const ChatSession newer = numberedDiscussion(QStringLiteral("Newer"), 60);
    const struct
    {
        const char *name;
        std::function<void(Preferences &)> lay;
        bool inParts;
    } cases[] = {
        {"in parts",
         [&](Preferences &store) {
             store.setRecordParts(key, {{newer.id, QJsonDocument(newer.toJson()).toJson(QJsonDocument::Compact), {}},
                                        {older.id, QJsonDocument(older.toJson()).toJson(QJsonDocument::Compact), {}}});
         },
         true},
        {"whole",
         [&](Preferences &store) {
             store.setRecord(key, QJsonDocument(QJsonArray{newer.toJson(), older.toJson()}).toJson(QJsonDocument::Compact));
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing but the earlier form.
        folder = std::make_unique<QTemporaryDir>();
        Preferences::replaceStandardForTesting(openPreferences());
        c.lay(preferences());
        preferences().sync();
        ASSERT_EQ(rowsIn(preferences().databasePath()).contains(QStringLiteral("order ") + key), c.inParts);
        std::unique_ptr<InstallerViewModel> state = makeStateBeforeRecords();
        ASSERT_TRUE(waitUntil([&] { return state->core()->recordsRestored(); }));
        ASSERT_EQ(sessionTitles(state->chat()->chatSessions()), (QStringList{QStringLiteral("Newer"), QStringLiteral("Older")}));
        state->chat()->flushChatStore();
        const QMap<QString, qint64> rows = rowsIn(preferences().databasePath());
        for (const QString &form : {QStringLiteral("record "), QStringLiteral("order ")})
            EXPECT_FALSE(rows.contains(form + key));
        EXPECT_TRUE(rows.keys().filter(key).isEmpty()) << rows.keys().join(u',').toStdString();
        const QMap<QString, qint64> before = entryRowsIn(preferences().databasePath());
        EXPECT_EQ(before.size(), older.messages.size() + newer.messages.size());

        state->chat()->moveChatSession(older.id, QStringLiteral("project-1"));
        state->chat()->flushChatStore();

        // Its own fields alone: no message is written again.
        EXPECT_EQ(entryRowsIn(preferences().databasePath()), before);
        const QList<ChatSession> stored = storedSessions(*state).sessions;
        ASSERT_EQ(sessionTitles(stored), (QStringList{QStringLiteral("Older"), QStringLiteral("Newer")}));
        EXPECT_EQ(stored.at(0).projectID, std::optional<QString>(QStringLiteral("project-1")));
        EXPECT_EQ(messageTexts(stored.at(0).messages), messageTexts(older.messages));
        EXPECT_EQ(messageTexts(stored.at(1).messages), messageTexts(newer.messages));
    }
}

// Where the history is in the database a start holds the selected discussion's messages alone. A
// discussion shown has its messages read on the store's worker and shown when they arrive; the ones
// used last keep them, the others let them go; a change to a discussion without them reads them
// first, and every message is stored.
TEST_F(RecordsRestoreState, ADiscussionsMessagesAreReadWhenItIsShownAndOnlyAFewAreKept)
{
    const QList<ChatSession> many = layDiscussions(9);
    std::unique_ptr<InstallerViewModel> state = makeState();
    ChatController *chat = state->chat();
    const auto held = [chat] {
        qsizetype count = 0;
        for (const ChatSession &session : chat->chatSessions())
            count += session.messagesHeld;
        return count;
    };
    const auto shown = [chat](const QString &id) { return shownDiscussion(*chat, id); };
    ASSERT_EQ(chat->activeChatSessionID(), many.at(0).id);
    EXPECT_EQ(held(), 1);
    EXPECT_EQ(shown(many.at(5).id).messageCount(), many.at(5).messages.size());
    for (int i = 1; i < 9; ++i) {
        chat->selectChatSession(many.at(i).id);
        ASSERT_TRUE(waitUntil([&] { return chat->selectedChatSession()->messagesHeld; }));
        EXPECT_EQ(messageTexts(chat->selectedChatSession()->messages), messageTexts(many.at(i).messages));
    }
    // The selected one and the four used last.
    ASSERT_TRUE(waitUntil([&] { return held() == ChatController::heldChatSessionLimit + 1; })) << held();
    const ChatSession letGo = shown(many.at(1).id);
    ASSERT_FALSE(letGo.messagesHeld);
    EXPECT_EQ(letGo.messageCount(), many.at(1).messages.size());
    EXPECT_EQ(letGo.lastMessage(), many.at(1).messages.constLast());

    chat->appendChatMessage(ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("A late reply")), letGo.id);
    ASSERT_TRUE(waitUntil([&] { return shown(letGo.id).messagesHeld; }));
    EXPECT_EQ(shown(letGo.id).messages.size(), many.at(1).messages.size() + 1);
    EXPECT_EQ(shown(letGo.id).messages.constLast().text, QStringLiteral("A late reply"));
    for (const ChatSession &read : storedSessions(*state).sessions) {
        for (const ChatSession &laid : many) {
            if (read.id == laid.id) {
                EXPECT_EQ(read.messages.size(), laid.messages.size() + (laid.id == letGo.id)) << read.title.toStdString();
            }
        }
    }
}

// With the database locked by another program the writer waits up to its busy limit (5 s) for each
// write. A change to a discussion held without its messages never waits for the writer: filing it
// into a project shows at once, a late reply once its messages are read, and both are stored when
// the lock goes, with every earlier message; changes left waiting at quit are made before the end.
TEST_F(RecordsRestoreState, AChangeToADiscussionWithoutItsMessagesNeverWaitsForTheWriter)
{
    const QList<ChatSession> many = layDiscussions(7);
    std::unique_ptr<InstallerViewModel> state = makeState();
    ChatController *chat = state->chat();
    ASSERT_TRUE(waitUntil([&] { return state->core()->recordsRestored(); }));
    const auto shown = [chat](const QString &id) { return shownDiscussion(*chat, id); };
    const QString later = many.at(3).id;
    const QString quitting = many.at(4).id;
    ASSERT_FALSE(shown(later).messagesHeld);
    ASSERT_FALSE(shown(quitting).messagesHeld);

    QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
    locker.setDatabaseName(preferences().databasePath());
    ASSERT_TRUE(locker.open());
    ASSERT_TRUE(QSqlQuery(locker).exec(QStringLiteral("BEGIN IMMEDIATE")));
    // The writer now waits for the lock with this change of the selected discussion.
    chat->appendChatMessage(ChatMessage::make(QStringLiteral("user"), QStringLiteral("While locked")),
                            chat->activeChatSessionID());
    QElapsedTimer waited;
    waited.start();
    chat->moveChatSession(later, QStringLiteral("project-1"));
    chat->appendChatMessage(ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("A late reply")), later);
    // Far below the writer's wait for the lock, which a wait for the writer would take at least.
    EXPECT_LT(waited.elapsed(), 2500);
    EXPECT_EQ(shown(later).projectID, std::optional<QString>(QStringLiteral("project-1")));
    EXPECT_FALSE(shown(later).messagesHeld);
    ASSERT_TRUE(QSqlQuery(locker).exec(QStringLiteral("COMMIT")));
    locker.close();
    locker = {};
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));

    ASSERT_TRUE(waitUntil([&] { return shown(later).messagesHeld; }, 20000));
    EXPECT_EQ(shown(later).messages.size(), many.at(3).messages.size() + 1);
    // A change asked just before the quit: made and stored by the quit's flush.
    chat->appendChatMessage(ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("At quit")), quitting);
    for (const ChatSession &read : storedSessions(*state).sessions) {
        if (read.id == later) {
            EXPECT_EQ(read.projectID, std::optional<QString>(QStringLiteral("project-1")));
            ASSERT_EQ(read.messages.size(), many.at(3).messages.size() + 1);
            EXPECT_EQ(read.messages.constLast().text, QStringLiteral("A late reply"));
        } else if (read.id == quitting) {
            ASSERT_EQ(read.messages.size(), many.at(4).messages.size() + 1);
            EXPECT_EQ(read.messages.constLast().text, QStringLiteral("At quit"));
        } else if (read.id == chat->activeChatSessionID()) {
            EXPECT_EQ(read.messages.constLast().text, QStringLiteral("While locked"));
        }
    }
}

// A write of the conversations that failed (here the database locked past the writer's wait) is tried
// again at quit, when it may go through: the message is stored though nothing changed after it.
TEST_F(RecordsRestoreState, AConversationsWriteThatFailedIsTriedAgainAtQuit)
{
    std::unique_ptr<InstallerViewModel> state = makeState();
    ChatController *chat = state->chat();
    ASSERT_TRUE(waitUntil([&] { return state->core()->recordsRestored(); }));
    {
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        locker.setDatabaseName(preferences().databasePath());
        ASSERT_TRUE(locker.open());
        ASSERT_TRUE(QSqlQuery(locker).exec(QStringLiteral("BEGIN IMMEDIATE")));
        chat->appendChatMessage(ChatMessage::make(QStringLiteral("user"), QStringLiteral("Not saved at first")),
                                chat->activeChatSessionID());
        ASSERT_TRUE(waitUntil([&] { return state->recordsNotice().contains(QStringLiteral("conversations")); }));
        ASSERT_TRUE(QSqlQuery(locker).exec(QStringLiteral("COMMIT")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    const QList<ChatSession> stored = storedSessions(*state).sessions;
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.constFirst().messages.constLast().text, QStringLiteral("Not saved at first"));
}

// A store reading back what it writes, on a worker, against the application's preferences: what it
// writes is kept aside and made by the owner, and only what differs.
TEST(PreferencesOverlay, ReadsThroughKeepsWritesAndListsOnlyChanges)
{
    auto base = Preferences::makeInMemory();
    base->setValue(QStringLiteral("kept"), QStringLiteral("a"));
    base->setRecord(QStringLiteral("record"), QByteArray("[1]"));
    base->setValue(QStringLiteral("gone"), 3);

    auto overlay = Preferences::makeOverlay(*base);
    EXPECT_EQ(overlay->value(QStringLiteral("kept")), QVariant(QStringLiteral("a")));
    EXPECT_EQ(overlay->record(QStringLiteral("record")), QVariant(QByteArray("[1]")));
    overlay->setValue(QStringLiteral("kept"), QStringLiteral("a"));       // the same again: no change
    overlay->setRecord(QStringLiteral("record"), QByteArray("[1,2]"));    // changed
    overlay->setRecord(QStringLiteral("new"), QByteArray("{}"));           // new
    overlay->remove(QStringLiteral("gone"));
    overlay->remove(QStringLiteral("never"));                              // was not there: no change
    EXPECT_FALSE(overlay->contains(QStringLiteral("gone")));
    // Nothing reached the base.
    EXPECT_EQ(base->record(QStringLiteral("record")), QVariant(QByteArray("[1]")));
    EXPECT_TRUE(base->contains(QStringLiteral("gone")));

    const QVariantMap changes = overlay->changes();
    EXPECT_EQ(changes.keys(), (QStringList{QStringLiteral("gone"), QStringLiteral("new"), QStringLiteral("record")}));
    base->applyChanges(changes);
    EXPECT_EQ(base->record(QStringLiteral("record")), QVariant(QByteArray("[1,2]")));
    EXPECT_EQ(base->record(QStringLiteral("new")), QVariant(QByteArray("{}")));
    EXPECT_FALSE(base->contains(QStringLiteral("gone")));
    EXPECT_EQ(base->value(QStringLiteral("kept")), QVariant(QStringLiteral("a")));
}

// A record coded by its writer: the caller's thread neither codes nor writes it, a read right after
// sees it, and the bytes are the ones the stores always wrote.
TEST(PreferencesCodedRecord, IsCodedOnTheWriterAndReadsBackAtOnce)
{
    QTemporaryDir folder;
    auto preferences = Preferences::makeFileBacked(folder.filePath(QStringLiteral("Quillmere.conf")), folder.path());
    const platform::PreferenceKey<QByteArray> key{"quillmere.test.coded.v1", {}};
    QThread *coder = nullptr;
    for (int round = 0; round < 3; ++round) {
        const QJsonArray array{round, QStringLiteral("text")};
        preferences->setRecordCoded(QString::fromLatin1(key.name), [array, &coder] {
            coder = QThread::currentThread();
            return QJsonDocument(array).toJson(QJsonDocument::Compact);
        });
        EXPECT_EQ(platform::StoredData::read(*preferences, key),
                  QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
    EXPECT_NE(coder, nullptr);
    EXPECT_NE(coder, QThread::currentThread());

    // A list written through the stores reads back as the same bytes as one coded in place.
    const QStringList notes{QStringLiteral("one"), QStringLiteral("two")};
    ChatStore::persistChatSavedNotes(*preferences, notes);
    preferences->sync();
    EXPECT_EQ(preferences->record(QString::fromLatin1(ChatStore::savedNotesKey.name)),
              QVariant(QJsonDocument(QJsonArray::fromStringList(notes)).toJson(QJsonDocument::Compact)));
}
