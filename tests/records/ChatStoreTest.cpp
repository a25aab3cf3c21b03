/*
 * Checks what chat sessions, projects, notes and memories look like after a trip through the
 * preferences, and how the background writer orders its work. Most tests put a value into a fresh
 * in-memory store, either as raw bytes or through a persist function, then call the matching
 * restore. They look at both the returned records and the stored value afterwards, because a
 * restore also writes: it settles the selection, writes a changed list back and sets damaged bytes
 * aside under another key. The writer's test uses no preferences; its jobs share local variables
 * under a mutex, and two semaphores fix the moment at which more work is asked for.
 */
#include "chat/ChatStore.h"
#include "chat/ChatStoreWriter.h"

#include "engine/SecretRedactor.h"
#include "records/RecordFixtures.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace {

using platform::Preferences;

// Spelled out here and not taken from ChatStore::sessionsKey, so a change of the key there makes
// these tests fail: lists already stored under this name would no longer be found.
const char *const sessionsKey = "quillmere.chat.sessions.v1";

// Builds a session with a chosen id and date. ChatSession::fresh() puts a greeting into the
// messages, so they are always replaced, and leaving the argument out gives a session with none.
// The id matters beyond identity: its prefix makes the session a normal or a developer one.
ChatSession storedSession(const QString &id, double updatedAt, QList<ChatMessage> messages = {})
{
    ChatSession session = ChatSession::fresh(QStringLiteral("Stored"));
    session.id = id;
    session.updatedAt = {updatedAt};
    session.messages = std::move(messages);
    return session;
}

// Each call makes a session with a new id, so a test that compares ids has to keep the list it
// passed in.
QList<ChatSession> initialSessions()
{
    return {ChatSession::fresh(QStringLiteral("Main setup"))};
}

TEST(ChatRecords, StoredSessionsReadWithTheirDefaultsAndGoBackInTheirOwnForm)
{
    auto preferences = Preferences::makeInMemory();
    const QByteArray fixture = recordFixture("chat-sessions.json");
    preferences->setValue(QString::fromLatin1(sessionsKey), fixture);

    const ChatStore::RestoredSessions restored = ChatStore::restoreChatSessions(*preferences, initialSessions());

    ASSERT_EQ(restored.sessions.size(), 2);
    const ChatSession &newer = restored.sessions.at(0);
    const ChatSession &older = restored.sessions.at(1);
    EXPECT_EQ(newer.title, QStringLiteral("Newer chat"));
    EXPECT_EQ(newer.runtimeSessionKeyVersion, 2);
    EXPECT_EQ(newer.projectID, QStringLiteral("quillmere-chat-project-2E4C6A8B-0D1F-4A3C-9B5E-7D9F1A3C5E70"));
    EXPECT_EQ(newer.messages.at(0).imagePath, QStringLiteral("/Users/me/.quillmere-installer/chat-images/a.png"));
    // A missing version stays missing and is not filled in with the 2 that new sessions carry, so
    // an older session can still be told from a new one.
    EXPECT_EQ(older.runtimeSessionKeyVersion, std::nullopt);
    EXPECT_EQ(older.projectID, std::nullopt);
    ASSERT_EQ(older.messages.size(), 2);
    EXPECT_FALSE(older.messages.at(0).pinned);
    EXPECT_EQ(older.messages.at(0).metadata, std::nullopt);
    EXPECT_TRUE(older.messages.at(1).pinned);
    EXPECT_EQ(older.messages.at(1).modelName, QStringLiteral("gpt-5.4-mini"));
    // Compared as a QUuid, which ignores the case of the letters; the written form is checked as
    // text further down.
    EXPECT_EQ(older.messages.at(0).id, QUuid(QStringLiteral("9B2F4C1E-7D3A-4E5B-8C6D-1A2B3C4D5E6F")));
    // No selection stored: the first normal session, stored as the selection.
    EXPECT_EQ(restored.selectedSessionID, newer.id);
    EXPECT_EQ(preferences->get(ChatStore::selectedSessionKey), newer.id);

    // The restore has written the list back by now, newest first, so the older session is at index
    // 1 here as well.
    const QJsonArray written = storedArray(*preferences, sessionsKey);
    ASSERT_EQ(written.size(), 2);
    const QJsonObject writtenOlder = written.at(1).toObject();
    // An optional field without a value is left out, not written as null; contains() would be true
    // for a null.
    EXPECT_FALSE(writtenOlder.contains(QLatin1String("runtimeSessionKeyVersion")));
    EXPECT_FALSE(writtenOlder.contains(QLatin1String("projectID")));
    EXPECT_FALSE(writtenOlder.contains(QLatin1String("futureKey")));
    EXPECT_EQ(written.at(0).toObject().value(QLatin1String("runtimeSessionKeyVersion")).toInt(), 2);
    // A date keeps its number to the last bit.
    const QJsonArray original = QJsonDocument::fromJson(fixture).array();
    // The fixture lists the older session first, so its index 0 is compared with index 1 of the
    // written list.
    EXPECT_EQ(writtenOlder.value(QLatin1String("updatedAt")).toDouble(),
              original.at(0).toObject().value(QLatin1String("updatedAt")).toDouble());
    const QJsonObject firstMessage = writtenOlder.value(QLatin1String("messages")).toArray().at(0).toObject();
    // The written id is upper case without braces, whereas QUuid::toString() gives lower case in
    // braces by default.
    EXPECT_EQ(firstMessage.value(QLatin1String("id")).toString(), QStringLiteral("9B2F4C1E-7D3A-4E5B-8C6D-1A2B3C4D5E6F"));
    // Unlike the optional fields, pinned is written even when it is false.
    EXPECT_EQ(firstMessage.value(QLatin1String("pinned")), QJsonValue(false));
    EXPECT_FALSE(firstMessage.contains(QLatin1String("metadata")));
    EXPECT_FALSE(written.at(1).toObject().value(QLatin1String("messages")).toArray().at(1).toObject().contains(
        QLatin1String("reactions")));
}

// Projects are ordered by creation time, oldest first, the opposite of sessions, which come newest
// first by their last update.
TEST(ChatRecords, StoredProjectsComeOldestFirstWithTheirDefaults)
{
    auto preferences = Preferences::makeInMemory();
    preferences->setValue(QString::fromLatin1(ChatStore::projectsKey.name), recordFixture("chat-projects.json"));

    const auto projects = ChatStore::restoreChatProjects(*preferences);

    ASSERT_TRUE(projects.has_value());
    ASSERT_EQ(projects->size(), 2);
    const ChatProject &plain = projects->at(0);
    EXPECT_EQ(plain.id, QStringLiteral("quillmere-chat-project-A"));
    EXPECT_EQ(plain.icon, QStringLiteral("folder"));
    EXPECT_EQ(plain.colorName, QStringLiteral("red"));
    EXPECT_EQ(plain.brief, QString());
    EXPECT_EQ(projects->at(1).icon, QStringLiteral("hammer"));
    const QJsonObject written = storedArray(*preferences, ChatStore::projectsKey.name).at(0).toObject();
    // QJsonObject keeps its keys sorted, so the expected names are in alphabetical order, not in
    // the order of the fields. The brief is written although it is empty.
    EXPECT_EQ(written.keys(), (QStringList{QStringLiteral("brief"), QStringLiteral("colorName"),
                                           QStringLiteral("createdAt"), QStringLiteral("icon"), QStringLiteral("id"),
                                           QStringLiteral("title")}));
    // Equal creation times keep their stored order.
    QList<ChatProject> tied{ChatProject::fresh(1), ChatProject::fresh(2), ChatProject::fresh(3)};
    // With the times 5, 5 and 1 the third project comes first, and the two that tie follow as they
    // were stored. This needs a stable sort.
    tied[0].createdAt = tied[1].createdAt = {5};
    tied[2].createdAt = {1};
    ChatStore::persistChatProjects(*preferences, tied);
    EXPECT_EQ(idsOf(*ChatStore::restoreChatProjects(*preferences)), (QStringList{tied[2].id, tied[0].id, tied[1].id}));
}

// Fixes the texts, id prefixes and version that new records are born with. A normal session opens
// with a greeting from the assistant, while a developer session starts without messages; both
// carry version 2.
TEST(ChatRecords, NewRecordsCarryTheirFixedTextsAndVersion)
{
    const ChatSession chat = ChatSession::fresh(QStringLiteral("Main setup"));
    static const QRegularExpression upperUuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(chat.id.startsWith(QLatin1String("quillmere-ui-chat-")));
    // The prefix "quillmere-ui-chat-" is 18 characters long, so mid(18) is the UUID alone. The
    // anchored pattern refuses lower case, braces and anything after it.
    EXPECT_TRUE(upperUuid.match(chat.id.mid(18)).hasMatch()) << chat.id.toStdString();
    EXPECT_EQ(chat.subtitle, QStringLiteral("OpenClaw assistant"));
    ASSERT_EQ(chat.messages.size(), 1);
    EXPECT_EQ(chat.messages.at(0).role, QStringLiteral("assistant"));
    EXPECT_EQ(chat.messages.at(0).text, QStringLiteral("Hi, I\u2019m OpenClaw inside Quillmere. Ask me anything about your setup."));
    // The size is in UTF-16 units, where the curly apostrophe counts as one.
    EXPECT_EQ(chat.messages.at(0).text.size(), 68);
    EXPECT_EQ(chat.runtimeSessionKeyVersion, 2);

    const ChatSession developer = ChatSession::developerFresh();
    EXPECT_TRUE(developer.id.startsWith(QLatin1String("quillmere-developer-chat-")));
    EXPECT_EQ(developer.title, QStringLiteral("Developer workspace"));
    EXPECT_EQ(developer.subtitle, QStringLiteral("AI Developer"));
    EXPECT_TRUE(developer.messages.isEmpty());
    EXPECT_EQ(developer.runtimeSessionKeyVersion, 2);

    const ChatProject project = ChatProject::fresh(3);
    EXPECT_TRUE(project.id.startsWith(QLatin1String("quillmere-chat-project-")));
    EXPECT_EQ(project.title, QStringLiteral("Project 3"));
}

// Redaction happens in two places, in ChatMessage::make() and in ChatMessage::fromJson(), so a
// text that was stored unmasked is still masked on its way back in.
TEST(ChatRecords, MessageTextIsRedactedOnCreationAndOnEveryRead)
{
    const QString jsonText = QStringLiteral(R"({"apiKey": "sk-live-0123456789abcdef", "port": 1234})");
    const ChatMessage made = ChatMessage::make(QStringLiteral("user"), jsonText);
    EXPECT_EQ(made.text, SecretRedactor::redactConfigText(jsonText));
    // The comparison above would also hold if the redactor returned its input unchanged; this line
    // makes sure that the key is really gone.
    EXPECT_FALSE(made.text.contains(QLatin1String("sk-live")));

    // A value stored before a secret was recognised is masked when it is read.
    QJsonObject stored = made.toJson();
    // Replacing the text in the finished JSON goes round make() and leaves the other fields valid,
    // so only fromJson() can do the masking.
    stored.insert(QLatin1String("text"), QStringLiteral("my key is OPENAI_API_KEY=sk-abcdefghijklmnop"));
    const auto read = ChatMessage::fromJson(stored);
    ASSERT_TRUE(read.has_value());
    // Only the value is replaced; the name of the variable and the words before it stay readable.
    EXPECT_EQ(read->text, QStringLiteral("my key is OPENAI_API_KEY=<redacted>"));
}

// A message is dropped only if three things hold together: the session is a developer one, the
// role is user, and the text equals the prompt once blanks and line feeds around it are trimmed.
// Each of the last three cases breaks one of these conditions and keeps the message.
TEST(ChatRecords, RestoreDropsOnlyTheExactContinuationPromptOfDeveloperUsers)
{
    const QString prompt = ChatSession::developerContinuationPrompt;
    struct Case
    {
        const char *name;
        bool developer;
        QString role;
        QString text;
        bool kept;
    };
    const Case cases[] = {
        {"the prompt itself", true, QStringLiteral("user"), prompt, false},
        {"blank lines and spaces around it", true, QStringLiteral("user"), QStringLiteral("\n\n  ") + prompt + QStringLiteral(" \n"), false},
        {"one character differs", true, QStringLiteral("user"), prompt.chopped(1) + QLatin1Char('!'), true},
        {"said by the assistant", true, QStringLiteral("assistant"), prompt, true},
        {"in a normal chat", false, QStringLiteral("user"), prompt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto preferences = Preferences::makeInMemory();
        // The id's prefix is all that sets the two kinds of session apart here; storedSession()
        // sets no other mark.
        const QString id = c.developer ? QStringLiteral("quillmere-developer-chat-1") : QStringLiteral("quillmere-ui-chat-1");
        // The neighbours on both sides show that the middle message alone goes, and that the order
        // of the rest holds.
        ChatSession session = storedSession(
            id, 100, {ChatMessage::make(QStringLiteral("user"), QStringLiteral("before")), ChatMessage::make(c.role, c.text),
                      ChatMessage::make(QStringLiteral("assistant"), QStringLiteral("after"))});
        ChatStore::persistChatSessions(*preferences, {session});

        const auto restored = ChatStore::restoreChatSessions(*preferences, initialSessions());
        const ChatSession &back = restored.sessions.at(0);
        EXPECT_EQ(back.messages.size(), c.kept ? 3 : 2);
        EXPECT_EQ(back.messages.constFirst().text, QStringLiteral("before"));
        EXPECT_EQ(back.messages.constLast().text, QStringLiteral("after"));
        // Dropping the prompt does not count as an update, so the session keeps its date and with
        // it its place in the list.
        EXPECT_EQ(back.updatedAt, session.updatedAt);
    }
}

// Two rules meet here. Sessions are sorted by date, newest first, and ties keep their stored
// order: the dates 10, 30 and 10 for A, B and C give B, A, C. The selection must name a normal
// session that exists, or it falls to the newest normal one: with the developer session at 50, A
// at 10 and B at 20, the developer session leads the list but B is selected.
TEST(ChatRecords, RestoreOrdersSessionsAndSettlesTheSelection)
{
    const QString chatA = QStringLiteral("quillmere-ui-chat-A");
    const QString chatB = QStringLiteral("quillmere-ui-chat-B");
    const QString chatC = QStringLiteral("quillmere-ui-chat-C");
    const QString developer = QStringLiteral("quillmere-developer-chat-D");
    struct Case
    {
        const char *name;
        QList<ChatSession> stored;
        QString storedSelection;
        QStringList order;
        QString selected;
    };
    const Case cases[] = {
        {"newest first, equal dates in stored order",
         {storedSession(chatA, 10), storedSession(chatB, 30), storedSession(chatC, 10)}, chatC, {chatB, chatA, chatC}, chatC},
        {"a selection naming a developer session falls to the newest normal one",
         {storedSession(developer, 50), storedSession(chatA, 10), storedSession(chatB, 20)}, developer,
         {developer, chatB, chatA}, chatB},
        {"an unknown selection falls to the newest normal one", {storedSession(chatA, 10)}, QStringLiteral("gone"), {chatA}, chatA},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto preferences = Preferences::makeInMemory();
        ChatStore::persistChatSessions(*preferences, c.stored);
        preferences->set(ChatStore::selectedSessionKey, c.storedSelection);

        const auto restored = ChatStore::restoreChatSessions(*preferences, initialSessions());
        EXPECT_EQ(idsOf(restored.sessions), c.order);
        EXPECT_EQ(restored.selectedSessionID, c.selected);
        // The settled selection is stored too, so a stale or unknown id does not have to be
        // settled again at the next start.
        EXPECT_EQ(preferences->get(ChatStore::selectedSessionKey), c.selected);
        // A second restore reads what the first one left behind and must come to the same order.
        EXPECT_EQ(idsOf(ChatStore::restoreChatSessions(*preferences, initialSessions()).sessions), c.order);
    }
}

TEST(ChatRecords, OnlyDeveloperSessionsStoredGivesANewSelectedMainSetup)
{
    auto preferences = Preferences::makeInMemory();
    ChatStore::persistChatSessions(*preferences, {storedSession(QStringLiteral("quillmere-developer-chat-D"), 10)});

    // The initial list is empty, so the "Main setup" session in the result has to come from the
    // restore itself. A list with developer sessions alone would leave nothing that can be
    // selected.
    const auto restored = ChatStore::restoreChatSessions(*preferences, {});

    ASSERT_EQ(restored.sessions.size(), 2);
    // The new session stands behind the stored developer session.
    const ChatSession &mainSetup = restored.sessions.at(1);
    EXPECT_EQ(mainSetup.title, QStringLiteral("Main setup"));
    EXPECT_EQ(restored.selectedSessionID, mainSetup.id);
    // Unlike an initial session, this one is written at once, so the stored selection names a
    // session that is in the stored list.
    EXPECT_EQ(storedArray(*preferences, sessionsKey).size(), 2);
}

TEST(ChatRecords, NothingOrAnEmptyListStoredKeepsTheInitialSessionUnstored)
{
    for (const QByteArray &stored : {QByteArray(), QByteArray("[]")}) {
        auto preferences = Preferences::makeInMemory();
        // A null array stands for a key that was not set at all, while "[]" is a stored list
        // without entries; both must give the same result.
        if (!stored.isNull())
            preferences->setValue(QString::fromLatin1(sessionsKey), stored);
        const QList<ChatSession> initial = initialSessions();
        const auto restored = ChatStore::restoreChatSessions(*preferences, initial);
        EXPECT_EQ(idsOf(restored.sessions), idsOf(initial));
        EXPECT_EQ(restored.selectedSessionID, initial.at(0).id);
        // The caller gets the initial session to show, but the stored value stays as it was.
        EXPECT_EQ(storedBytes(*preferences, sessionsKey), stored);
    }
}

// Damage is contained at the smallest level. A bad id or date costs the message, a missing title
// costs the session, and a wrong type in an optional field costs only that field's value. Before
// the shortened list replaces the stored one, the original bytes are copied to a key of their own.
TEST(ChatRecords, AnUnreadableSessionOrMessageLosesOnlyItselfAndTheBytesAreKeptFirst)
{
    auto preferences = Preferences::makeInMemory();
    const QByteArray damaged = R"([
      {"id": "quillmere-ui-chat-good", "title": "Good", "subtitle": "s", "updatedAt": 20, "messages": [
        {"id": "3D5F7A9C-1E2B-4C4D-8F6A-8B0C2D4E6F81", "role": "user", "text": "kept", "createdAt": 1},
        {"id": "not-a-uuid", "role": "user", "text": "bad id", "createdAt": 2},
        {"id": "4D5F7A9C-1E2B-4C4D-8F6A-8B0C2D4E6F81", "role": "user", "text": "bad date", "createdAt": "yesterday"},
        {"id": "5D5F7A9C-1E2B-4C4D-8F6A-8B0C2D4E6F81", "role": "user", "text": "odd pin", "createdAt": 3, "pinned": "yes",
         "modelName": 7}
      ]},
      {"id": "quillmere-ui-chat-no-title", "subtitle": "s", "updatedAt": 30, "messages": []},
      {"id": "quillmere-ui-chat-other", "title": "Other", "subtitle": "s", "updatedAt": 10, "messages": []}
    ])";
    preferences->setValue(QString::fromLatin1(sessionsKey), damaged);

    const auto restored = ChatStore::restoreChatSessions(*preferences, initialSessions());

    EXPECT_EQ(idsOf(restored.sessions), (QStringList{QStringLiteral("quillmere-ui-chat-good"), QStringLiteral("quillmere-ui-chat-other")}));
    const QList<ChatMessage> &messages = restored.sessions.at(0).messages;
    // Of four messages, the one with the malformed id and the one whose date is a word are gone.
    // The last one stays: its pinned and modelName have wrong types and fall back to false and to
    // no value.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.at(0).text, QStringLiteral("kept"));
    EXPECT_EQ(messages.at(1).text, QStringLiteral("odd pin"));
    EXPECT_FALSE(messages.at(1).pinned);
    EXPECT_EQ(messages.at(1).modelName, std::nullopt);
    // The original bytes survive the restore's own write-back.
    EXPECT_EQ(storedBytes(*preferences, "quillmere.chat.sessions.v1.unreadable"), damaged);
    // The write-back holds the two readable sessions; the one without a title lives on only in the
    // copy.
    EXPECT_EQ(storedArray(*preferences, sessionsKey).size(), 2);

    // A second damaged value later keeps the first copy and goes beside it.
    const QByteArray damagedAgain = R"([{"id": "quillmere-ui-chat-x", "title": 5}])";
    preferences->setValue(QString::fromLatin1(sessionsKey), damagedAgain);
    ChatStore::restoreChatSessions(*preferences, initialSessions());
    EXPECT_EQ(storedBytes(*preferences, "quillmere.chat.sessions.v1.unreadable"), damaged);
    // The copy gets a numbered key when the plain one is taken, so later damage does not overwrite
    // the first copy.
    EXPECT_EQ(storedBytes(*preferences, "quillmere.chat.sessions.v1.unreadable.2"), damagedAgain);
}

// The same rule for plain lists and for lists by project: the number among the notes and the null
// among the memories of project A are skipped, and the strings around them stay.
TEST(ChatRecords, NotesAndMemoriesKeepEveryReadableNote)
{
    auto preferences = Preferences::makeInMemory();
    const QByteArray notes = R"(["first", 2, "third"])";
    const QByteArray memories = R"({"quillmere-chat-project-A": ["uses pnpm", null], "quillmere-chat-project-B": "oops",
                                    "quillmere-chat-project-C": []})";
    preferences->setValue(QString::fromLatin1(ChatStore::savedNotesKey.name), notes);
    preferences->setValue(QString::fromLatin1(ChatStore::projectMemoriesKey.name), memories);

    EXPECT_EQ(ChatStore::restoreChatSavedNotes(*preferences), (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
    const auto restoredMemories = ChatStore::restoreChatProjectMemories(*preferences);
    ASSERT_TRUE(restoredMemories.has_value());
    EXPECT_EQ(restoredMemories->value(QStringLiteral("quillmere-chat-project-A")), QStringList{QStringLiteral("uses pnpm")});
    // An empty list is a valid value and keeps its project, whereas project B, which holds a
    // string where a list belongs, is left out altogether.
    EXPECT_TRUE(restoredMemories->contains(QStringLiteral("quillmere-chat-project-C")));
    EXPECT_FALSE(restoredMemories->contains(QStringLiteral("quillmere-chat-project-B")));

    // Each key has its own copy, so damage in the notes and in the memories can be kept side by
    // side.
    EXPECT_EQ(storedBytes(*preferences, "quillmere.chat.savedNotes.v1.unreadable"), notes);
    EXPECT_EQ(storedBytes(*preferences, "quillmere.chat.projectMemories.v1.unreadable"), memories);
    EXPECT_EQ(storedArray(*preferences, ChatStore::savedNotesKey.name).size(), 2);
}

TEST(ChatRecords, AListThatReadsBackAsItWasIsNotRewritten)
{
    auto preferences = Preferences::makeInMemory();
    // The sessions are already in the order a restore gives, 20 before 10, so sorting changes
    // nothing and gives no cause for a write.
    ChatStore::persistChatSessions(*preferences, {storedSession(QStringLiteral("quillmere-ui-chat-B"), 20,
                                                                {ChatMessage::make(QStringLiteral("user"), QStringLiteral("hi"))}),
                                                 storedSession(QStringLiteral("quillmere-ui-chat-A"), 10)});
    // The same list written by another hand: indented.
    const QByteArray indented = QJsonDocument::fromJson(storedBytes(*preferences, sessionsKey)).toJson(QJsonDocument::Indented);
    preferences->setValue(QString::fromLatin1(sessionsKey), indented);
    ChatStore::restoreChatSessions(*preferences, initialSessions());
    // Any write would have made the list compact, so finding the indented bytes again proves that
    // none took place. The comparison is on what the list says, not on its bytes.
    EXPECT_EQ(storedBytes(*preferences, sessionsKey), indented);

    // A message id in lower case reads the same but is written in its own form.
    QByteArray lowerCaseID = indented;
    const QString id = storedArray(*preferences, sessionsKey).at(0).toObject().value(QLatin1String("messages"))
                           .toArray().at(0).toObject().value(QLatin1String("id")).toString();
    lowerCaseID.replace(id.toLatin1(), id.toLower().toLatin1());
    preferences->setValue(QString::fromLatin1(sessionsKey), lowerCaseID);
    ChatStore::restoreChatSessions(*preferences, initialSessions());
    EXPECT_TRUE(storedBytes(*preferences, sessionsKey).contains(id.toLatin1()));
    // The whole list was written again, in compact form. JSON escapes line feeds inside strings,
    // so a raw one could only come from the indentation.
    EXPECT_FALSE(storedBytes(*preferences, sessionsKey).contains('\n'));
}

// The writer keeps at most one waiting job for each name. Asking again under the same name
// replaces the job but keeps its place in the queue, and a job that is already running is left to
// finish.
TEST(ChatRecords, TheWriterWritesOffTheCallerOneAtATimeTheLatestOfEachPartAndAllBeforeFlushReturns)
{
    ChatStoreWriter writer;
    QSemaphore firstStarted;
    QSemaphore release;
    QMutex mutex;
    QStringList written;
    QList<QThread *> threads;
    int running = 0;
    int mostAtOnce = 0;
    // Makes a job that records its thread, how many jobs run at once and its value. The value and
    // the flag are captured by copy because the job runs after this call has returned; the rest is
    // captured by reference, so the jobs must finish while these locals are alive.
    const auto write = [&](const QString &value, bool holds = false) {
        return [&, value, holds] {
            {
                // The lock covers only the counting. If it were held while the job waits below, a
                // second job running at the same time would be stuck here uncounted, and
                // mostAtOnce would stay 1.
                QMutexLocker locker(&mutex);
                mostAtOnce = std::max(mostAtOnce, ++running);
                threads.append(QThread::currentThread());
            }
            if (holds) {
                // Tells the test that the job is under way, then holds it until the test lets go.
                firstStarted.release();
                release.acquire();
            }
            QMutexLocker locker(&mutex);
            written.append(value);
            --running;
        };
    };

    writer.schedule(QStringLiteral("sessions"), write(QStringLiteral("sessions 1"), true));
    // Without this wait the first job might still be queued when "sessions 2" is asked, and would
    // be replaced instead of run.
    firstStarted.acquire();
    // While the first write runs, the sessions are asked three times and the notes once: the
    // sessions are written again once, with the last value, in the order first asked.
    writer.schedule(QStringLiteral("sessions"), write(QStringLiteral("sessions 2")));
    writer.schedule(QStringLiteral("notes"), write(QStringLiteral("notes 1")));
    writer.schedule(QStringLiteral("sessions"), write(QStringLiteral("sessions 3")));
    writer.schedule(QStringLiteral("sessions"), write(QStringLiteral("sessions 4")));
    // This has to come before the flush, which would otherwise wait forever for the job that is
    // being held.
    release.release();
    // Once flush() returns, no job is left running, so the results below can be read without the
    // mutex.
    writer.flush();

    // "sessions 2" and "sessions 3" were replaced before their turn. "sessions 4" still comes
    // before "notes 1", because the sessions were asked for first.
    EXPECT_EQ(written, (QStringList{QStringLiteral("sessions 1"), QStringLiteral("sessions 4"), QStringLiteral("notes 1")}));
    EXPECT_EQ(mostAtOnce, 1);
    for (QThread *thread : threads)
        EXPECT_NE(thread, QThread::currentThread());

    // Destroying a writer writes what is still asked.
    {
        // There is no flush here: the end of the block destroys the writer, and the destructor has
        // to run the waiting job and wait for it before the value is read.
        ChatStoreWriter last;
        last.schedule(QStringLiteral("notes"), write(QStringLiteral("notes 2")));
    }
    EXPECT_EQ(written.constLast(), QStringLiteral("notes 2"));
}

} // namespace
