#include "board/KanbanBoardStore.h"
#include "chat/ChatStore.h"
#include "platform/RecordJoin.h"
#include "platform/StoredData.h"

#include "records/RecordFixtures.h"

#include <QtCore/QMutex>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::Preferences;
using platform::RecordJoin;

KanbanCard card(const char *id, const char *title, double updatedAt)
{
    KanbanCard made;
    made.id = QString::fromUtf8(id);
    made.title = QString::fromUtf8(title);
    made.createdAt = platform::ReferenceDate{800000000};
    made.updatedAt = platform::ReferenceDate{updatedAt};
    return made;
}

QList<KanbanColumn> board(const QMap<QString, QList<KanbanCard>> &cards)
{
    QList<KanbanColumn> columns = KanbanColumn::defaults();
    for (KanbanColumn &column : columns)
        column.cards = cards.value(column.id);
    return columns;
}

// Column id: card titles, top first.
QMap<QString, QStringList> titlesOf(const QList<KanbanColumn> &columns)
{
    QMap<QString, QStringList> titles;
    for (const KanbanColumn &column : columns) {
        for (const KanbanCard &card : column.cards)
            titles[column.id].append(card.title);
    }
    return titles;
}

// A home this build has moved into its database, and an earlier build that then wrote its own
// records where it keeps them (the preferences file).
class EarlierBuildJoin : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString preferencesFile() const { return folder.filePath(QStringLiteral("config/Quillmere.conf")); }
    std::unique_ptr<Preferences> open() const
    {
        return Preferences::makeFileBacked(preferencesFile(), folder.filePath(QStringLiteral("data")));
    }
    void earlierBuildWrites(const std::function<void(Preferences &)> &write) const
    {
        auto memory = Preferences::makeInMemory();
        write(*memory);
        QSettings settings(preferencesFile(), QSettings::IniFormat);
        for (const QString &key : memory->changes().keys())
            settings.setValue(key, memory->value(key));
    }
    // The next start: what the window was told of the move.
    QList<Preferences::RecordEvent> startAgain(std::unique_ptr<Preferences> *preferences) const
    {
        *preferences = open();
        QMutex mutex;
        QList<Preferences::RecordEvent> events;
        (*preferences)->setRecordObserver([&](const Preferences::RecordEvent &event) {
            QMutexLocker locker(&mutex);
            events.append(event);
        });
        (*preferences)->sync();
        (*preferences)->setRecordObserver({});
        return events;
    }

    QTemporaryDir folder;
};

// Cards changed on both sides: every card is on the board once, where it was changed last; the
// older copy of the one card both changed is kept aside, and the window is told where.
TEST_F(EarlierBuildJoin, ABoardIsJoinedCardByCardAndWhatIsKeptAsideIsSaid)
{
    const auto &boardKey = KanbanBoardStore::unselectedBoardKey;
    const QString key = QString::fromLatin1(boardKey.name);
    const QList<KanbanColumn> atMove = board({{QStringLiteral("backlog"), {card("a", "A", 10), card("b", "B", 10)}},
                                              {QStringLiteral("doing"), {card("c", "C", 10)}}});
    {
        auto preferences = open();
        KanbanBoardStore::persistKanbanBoard(*preferences, std::nullopt, atMove);
        // This build: A edited, D made at the top of the backlog.
        KanbanBoardStore::persistKanbanBoard(
            *preferences, std::nullopt,
            board({{QStringLiteral("backlog"), {card("d", "D mine", 30), card("a", "A mine", 30), card("b", "B", 10)}},
                   {QStringLiteral("doing"), {card("c", "C", 10)}}}));
    }
    // The earlier build, from the board as it was: A edited before this build did, B edited, C moved
    // to Done, E made in Ready.
    earlierBuildWrites([](Preferences &earlier) {
        KanbanBoardStore::persistKanbanBoard(
            earlier, std::nullopt,
            board({{QStringLiteral("backlog"), {card("a", "A theirs", 20), card("b", "B theirs", 40)}},
                   {QStringLiteral("ready"), {card("e", "E theirs", 40)}},
                   {QStringLiteral("done"), {card("c", "C", 40)}}}));
    });

    std::unique_ptr<Preferences> preferences;
    const QList<Preferences::RecordEvent> events = startAgain(&preferences);
    const std::optional<QList<KanbanColumn>> joined =
        platform::StoredData::readList<KanbanColumn>(*preferences, boardKey, &KanbanColumn::fromJson);
    ASSERT_TRUE(joined);
    const QMap<QString, QStringList> expected{
        {QStringLiteral("backlog"), {QStringLiteral("D mine"), QStringLiteral("A mine"), QStringLiteral("B theirs")}},
        {QStringLiteral("ready"), {QStringLiteral("E theirs")}},
        {QStringLiteral("done"), {QStringLiteral("C")}},
    };
    EXPECT_EQ(titlesOf(*joined), expected);

    // Aside, in the board's own form: the older A and B, and C where it was before its move.
    const QString asideKey = key + QStringLiteral(".earlier-build");
    const QByteArray asideBytes = preferences->record(asideKey).toByteArray();
    QList<KanbanColumn> aside;
    for (const QJsonValue &column : QJsonDocument::fromJson(asideBytes).array()) {
        qsizetype skipped = 0;
        if (std::optional<KanbanColumn> decoded = KanbanColumn::fromJson(column, &skipped))
            aside.append(*decoded);
    }
    EXPECT_EQ(titlesOf(aside), (QMap<QString, QStringList>{{QStringLiteral("backlog"), {QStringLiteral("A theirs"), QStringLiteral("B")}},
                                                             {QStringLiteral("doing"), {QStringLiteral("C")}}}));

    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.constFirst().kind, Preferences::RecordEvent::Kind::EarlierJoined);
    EXPECT_EQ(events.constFirst().records, QStringList{key});
    EXPECT_EQ(events.constFirst().keptAside, QStringList{asideKey});
    EXPECT_EQ(events.constFirst().detail, preferences->databasePath());
}

// A discussion both builds added to keeps every message of both, each once, in order; nothing
// goes aside, and the notice says it was joined.
TEST_F(EarlierBuildJoin, ADiscussionIsJoinedMessageByMessage)
{
    const QString key = QString::fromLatin1(ChatStore::sessionsKey.name);
    const ChatSession atMove = numberedDiscussion(QStringLiteral("Shared"), 4);
    ChatSession mine = atMove;
    mine.messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("Mine")));
    mine.updatedAt = atMove.updatedAt.addingSeconds(30);
    ChatSession theirs = atMove;
    theirs.messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("Theirs")));
    theirs.messages.append(ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("Their answer")));
    theirs.updatedAt = atMove.updatedAt.addingSeconds(20);
    const ChatSession fresh = numberedDiscussion(QStringLiteral("Made by the earlier build"), 2);
    {
        auto preferences = open();
        ChatStore::persistChatSessions(*preferences, {mine});
    }
    earlierBuildWrites([&](Preferences &earlier) { ChatStore::persistChatSessions(earlier, {fresh, theirs}); });

    std::unique_ptr<Preferences> preferences;
    QList<Preferences::RecordEvent> events = startAgain(&preferences);
    // The conversations are joined where they are first read.
    QMutex mutex;
    preferences->setRecordObserver([&](const Preferences::RecordEvent &event) {
        QMutexLocker locker(&mutex);
        events.append(event);
    });
    const QList<ChatSession> joined = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    preferences->setRecordObserver({});
    ASSERT_EQ(joined.size(), 2);
    const auto shared = std::find_if(joined.cbegin(), joined.cend(), [&](const ChatSession &s) { return s.id == atMove.id; });
    ASSERT_NE(shared, joined.cend());
    QStringList texts;
    for (const ChatMessage &message : shared->messages)
        texts.append(message.text);
    EXPECT_EQ(texts.mid(atMove.messages.size()),
              (QStringList{QStringLiteral("Mine"), QStringLiteral("Theirs"), QStringLiteral("Their answer")}));
    EXPECT_EQ(shared->messages.mid(0, atMove.messages.size()), atMove.messages);
    EXPECT_FALSE(preferences->record(key + QStringLiteral(".earlier-build")).isValid());
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.constFirst().kind, Preferences::RecordEvent::Kind::EarlierJoined);
    EXPECT_EQ(events.constFirst().records, QStringList{key});
    EXPECT_TRUE(events.constFirst().keptAside.isEmpty());
    EXPECT_EQ(events.constFirst().detail, preferences->databasePath());
}

// The join itself, on decoded lists: what differs only in when it changed is taken, never set aside;
// an id one side holds twice keeps both copies.
TEST(RecordJoin, TakesTheNewerAndKeepsEveryCopyItCannotTake)
{
    const auto object = [](const char *json) { return QJsonDocument::fromJson(json).array(); };
    const struct
    {
        const char *name;
        const char *stored;
        const char *incoming;
        const char *joined;
        const char *aside;
    } cases[] = {
        {"the newer element is taken whole, the older set aside",
         R"([{"id":"x","v":1,"updatedAt":1}])", R"([{"id":"x","v":2,"updatedAt":2}])",
         R"([{"id":"x","v":2,"updatedAt":2}])", R"([{"id":"x","v":1,"updatedAt":1}])"},
        {"inner lists joined; the element's own fields only newer",
         R"([{"id":"s","title":"t","updatedAt":1,"messages":[{"id":"1"}]}])",
         R"([{"id":"s","title":"t","updatedAt":2,"messages":[{"id":"1"},{"id":"2"}]}])",
         R"([{"id":"s","title":"t","updatedAt":2,"messages":[{"id":"1"},{"id":"2"}]}])", "[]"},
        {"an older title is kept aside with no inner elements",
         R"([{"id":"s","title":"new","updatedAt":2,"messages":[{"id":"1"}]}])",
         R"([{"id":"s","title":"old","updatedAt":1,"messages":[{"id":"1"},{"id":"2"}]}])",
         R"([{"id":"s","title":"new","updatedAt":2,"messages":[{"id":"1"},{"id":"2"}]}])",
         R"([{"id":"s","title":"old","updatedAt":1,"messages":[]}])"},
        {"an id held twice by the incoming side: the second copy aside",
         R"([{"id":"a"}])", R"([{"id":"b","n":1},{"id":"b","n":2}])",
         R"([{"id":"a"},{"id":"b","n":1}])", R"([{"id":"b","n":2}])"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RecordJoin::Result result = RecordJoin::joinByID(object(c.stored), object(c.incoming));
        EXPECT_EQ(result.joined, object(c.joined)) << QJsonDocument(result.joined).toJson().toStdString();
        EXPECT_EQ(result.aside, object(c.aside)) << QJsonDocument(result.aside).toJson().toStdString();
    }
}

} // namespace
