// A year of history survives the built program killed (SIGKILL) at any instant: in the first start
// after the build that kept a discussion a part, which moves 100 discussions of 1,000 messages into
// message rows, and in the starts after it, each opening ten discussions and writing a message into
// each. Every discussion, message and card is counted after every kill: none lost, none doubled.
// Twenty discussions, the ten opened among them, hold two messages the application cannot read (the
// move keeps them): they keep their rows, and the messages written after them are written beside.
#include "tour/LaunchedApplication.h"

#include "board/KanbanBoardStore.h"
#include "chat/ChatStore.h"
#include "platform/Preferences.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using platform::Preferences;

constexpr int killedDiscussions = 100;
constexpr int killedMessages = 1000;
constexpr int killedCards = 500;
constexpr int unreadableDiscussions = 20; // each with two messages that cannot be read
const QString noteText = QStringLiteral("Written while the records were checked.");

void copyTree(const QString &from, const QString &to)
{
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(file, target)) << file.toStdString();
    }
}

struct Counted
{
    qsizetype discussions = 0;
    QSet<QString> messageIDs;
    qsizetype messages = 0; // with any doubled
    qsizetype notes = 0;
    qsizetype cards = 0;
    qsizetype unreadable = 0; // shown in their places as messages that could not be read
};

class HistoryKilled : public testing::Test
{
protected:
    void SetUp() override
    {
        LaunchedApplication::layReturningUser(home.path());
        auto preferences = open(home.filePath(QStringLiteral(".config/Quillmere")), dataFolder());
        // The discussions as the build before kept them: a discussion a part.
        QList<Preferences::RecordPart> parts;
        for (int d = 0; d < killedDiscussions; ++d) {
            ChatSession session = ChatSession::fresh(QStringLiteral("Discussion %1").arg(d + 1));
            session.messages.clear();
            for (int m = 0; m < killedMessages; ++m) {
                session.messages.append(ChatMessage::make(m % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                                          QStringLiteral("Message %1 of discussion %2, long enough to "
                                                                         "stand for a real one in a transcript.")
                                                              .arg(m + 1)
                                                              .arg(d + 1)));
                original.insert(session.messages.constLast().id.toString());
            }
            session.updatedAt = platform::ReferenceDate{double(800000000 - d)};
            QJsonObject stored = session.toJson();
            if (d < unreadableDiscussions) {
                // One in the middle whose id is no UUID, and the last one without a date.
                QJsonArray messages = stored.value(QLatin1String("messages")).toArray();
                for (const int m : {killedMessages / 2, killedMessages - 1}) {
                    QJsonObject message = messages.at(m).toObject();
                    original.remove(QUuid(message.value(QLatin1String("id")).toString()).toString());
                    if (m == killedMessages - 1)
                        message.remove(QLatin1String("createdAt"));
                    else
                        message.insert(QLatin1String("id"), QStringLiteral("message-%1").arg(m + 1));
                    messages.replace(m, message);
                }
                stored.insert(QLatin1String("messages"), messages);
            }
            parts.append({session.id, QJsonDocument(stored).toJson(QJsonDocument::Compact), {}});
        }
        preferences->setRecordParts(QString::fromLatin1(ChatStore::sessionsKey.name), parts);
        KanbanBoardStore::Restored board = KanbanBoardStore::restoreKanbanBoard(*preferences, home.path(), environment());
        for (int c = 0; c < killedCards; ++c) {
            KanbanCard card;
            card.id = QStringLiteral("kanban-card-%1").arg(c);
            card.title = QStringLiteral("Card %1").arg(c + 1);
            card.createdAt = card.updatedAt = platform::ReferenceDate::now();
            board.columns[c % board.columns.size()].cards.append(card);
        }
        KanbanBoardStore::persistKanbanBoard(*preferences, board.identity, board.columns);
        preferences->sync();
    }

    static std::unique_ptr<Preferences> open(const QString &configFolder, const QString &data)
    {
        return Preferences::makeFileBacked(configFolder + QStringLiteral("/Quillmere.conf"), data);
    }
    QString dataFolder() const { return home.filePath(QStringLiteral(".local/share/Quillmere")); }
    platform::Environment environment() const
    {
        return LaunchedApplication::environment(home.path(), {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                                              {QStringLiteral("QUILLMERE_BENCH_MARKS"), QStringLiteral("1")},
                                                              {QStringLiteral("QUILLMERE_DISCUSSION_TOUR"), QStringLiteral("10")},
                                                              {QStringLiteral("QUILLMERE_DISCUSSION_TOUR_NOTE"), noteText}});
    }
    // What the next start reads, read from a copy (reading finishes a move): every discussion with
    // its messages from their rows, and the board's cards.
    Counted counted() const
    {
        QTemporaryDir copy;
        copyTree(home.filePath(QStringLiteral(".config/Quillmere")), copy.filePath(QStringLiteral("config")));
        copyTree(dataFolder(), copy.filePath(QStringLiteral("data")));
        auto preferences = open(copy.filePath(QStringLiteral("config")), copy.filePath(QStringLiteral("data")));
        Counted counted;
        for (const ChatSession &session : ChatStore::restoreChatSessions(*preferences, {}).sessions) {
            ++counted.discussions;
            const std::optional<QList<ChatMessage>> messages =
                session.messagesHeld ? session.messages : ChatStore::readChatSessionMessages(*preferences, session.id);
            EXPECT_TRUE(messages.has_value());
            EXPECT_EQ(session.messageCount(), messages.value_or(QList<ChatMessage>{}).size());
            for (const ChatMessage &message : messages.value_or(QList<ChatMessage>{})) {
                if (message.unreadable) {
                    ++counted.unreadable;
                    continue;
                }
                ++counted.messages;
                counted.messageIDs.insert(message.id.toString());
                counted.notes += message.text == noteText;
            }
        }
        for (const KanbanColumn &column :
             KanbanBoardStore::restoreKanbanBoard(*preferences, home.path(), environment()).columns)
            counted.cards += column.cards.size();
        return counted;
    }
    void expectWhole(const Counted &now, qsizetype notesBefore)
    {
        EXPECT_EQ(now.discussions, killedDiscussions);
        EXPECT_EQ(now.messages, now.messageIDs.size()); // none doubled
        EXPECT_EQ(now.unreadable, 2 * unreadableDiscussions);
        EXPECT_EQ(now.messages + now.unreadable, killedDiscussions * killedMessages + now.notes);
        EXPECT_TRUE(now.messageIDs.contains(original)); // none lost
        EXPECT_GE(now.notes, notesBefore);               // no note written lost
        EXPECT_EQ(now.cards, killedCards);
    }

    TemporaryHome home;
    QSet<QString> original;
};

// Its time is sixteen starts of the program over a year of history and, after each kill, a count of
// every one of its 100,000 messages, read back as a start reads them from a copy of what the kill
// left: the count is what the test proves, and each kill point finds the records in another state.
TEST_F(HistoryKilled, TheMoveToMessageRowsAndTheWritesAfterItLoseNothingWhereverTheyAreKilled)
{
    // The first kills fall in the move (the first of them before it), the later ones in the
    // discussions opened and written after it; each start takes up what the one before left.
    qsizetype notes = 0;
    for (const auto after : {40ms, 150ms, 300ms, 450ms, 600ms, 800ms, 1000ms, 1300ms, 1700ms, 2200ms, 2800ms, 3500ms,
                             4500ms, 6000ms, 8000ms}) {
        SCOPED_TRACE(after.count());
        LaunchedApplication app;
        ASSERT_TRUE(app.start(environment(), home.filePath(QStringLiteral("killed.out"))));
        QThread::msleep(after.count());
        app.kill();
        const Counted now = counted();
        expectWhole(now, notes);
        notes = now.notes;
    }
    // A start left to finish its ten discussions and quit.
    LaunchedApplication app;
    ASSERT_TRUE(app.start(environment(), home.filePath(QStringLiteral("clean.out"))));
    EXPECT_TRUE(app.waitForLine(QStringLiteral("discussion-tour-finished"), 300s)) << app.output().toStdString();
    EXPECT_EQ(app.waitForEnd(120s), 0);
    const Counted now = counted();
    expectWhole(now, notes + 10);
}

} // namespace
