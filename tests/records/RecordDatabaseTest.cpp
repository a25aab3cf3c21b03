#include "chat/ChatStore.h"
#include "developer/DeveloperProjectStore.h"
#include "models/ModelUsageStore.h"
#include "platform/EarlierRecords.h"
#include "platform/FileSystem.h"
#include "platform/StoredData.h"

#include "records/RecordFixtures.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::Preferences;

mode_t modeOf(const QString &path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

const QString discussionsKey = QString::fromLatin1(ChatStore::sessionsKey.name);

qsizetype messagesIn(const QList<ChatSession> &sessions)
{
    qsizetype count = 0;
    for (const ChatSession &session : sessions)
        count += session.messageCount();
    return count;
}

// The discussion with its messages read from their rows, as the chat holds one before it changes
// it; `written` (what the writer last wrote) knows it so too.
void hold(Preferences &preferences, QList<ChatSession> &sessions, qsizetype index, QList<ChatSession> *written = nullptr)
{
    ChatSession &session = sessions[index];
    if (session.messagesHeld)
        return;
    session.messages = ChatStore::readChatSessionMessages(preferences, session.id).value_or(QList<ChatMessage>{});
    session.messagesHeld = true;
    if (written)
        (*written)[index] = session;
}

// What the records' observer was told.
struct RecordEvents
{
    void observe(Preferences &preferences)
    {
        preferences.setRecordObserver([this](const Preferences::RecordEvent &event) {
            QMutexLocker locker(&mutex);
            events.append(event);
        });
    }
    QList<Preferences::RecordEvent> taken()
    {
        QMutexLocker locker(&mutex);
        return std::exchange(events, {});
    }
    QMutex mutex;
    QList<Preferences::RecordEvent> events;
};

// A history as earlier builds kept it: records made through the stores, beside small settings in
// the preferences file.
class RecordDatabase : public testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        auto memory = Preferences::makeInMemory();
        ChatStore::persistChatSessions(*memory, {long_, short_});
        ChatStore::persistChatSavedNotes(*memory, {QStringLiteral("Restart the gateway after a model change.")});
        ChatStore::persistChatProjectMemories(*memory, {{QStringLiteral("project-1"), {QStringLiteral("Uses Qt.")}}});
        ModelUsageStore::persistModelUsageRecords(
            *memory, {{QUuid::createUuid(), platform::ReferenceDate::now(), QStringLiteral("lmstudio/qm-test"), 100, 20, 120, 0}});
        DeveloperProjectStore::persistDeveloperProjects(*memory, {});
        for (const char *key : {ChatStore::sessionsKey.name, ChatStore::savedNotesKey.name, ChatStore::projectMemoriesKey.name,
                                ModelUsageStore::recordsKey.name, DeveloperProjectStore::projectsKey.name})
            records.insert(QString::fromLatin1(key), memory->value(QString::fromLatin1(key)).toByteArray());
    }

    QString preferencesFile() const { return folder.filePath(QStringLiteral("config/Quillmere.conf")); }
    QString dataFolder() const { return folder.filePath(QStringLiteral("data")); }
    QString recordsFolder() const { return dataFolder() + QStringLiteral("/Records"); }
    QString databaseFile() const { return dataFolder() + QLatin1Char('/') + Preferences::databaseName(); }
    std::unique_ptr<Preferences> open() const { return Preferences::makeFileBacked(preferencesFile(), dataFolder()); }

    // The records in the preferences file, as the build before record files kept them.
    void layInPreferencesFile() const
    {
        QDir().mkpath(QFileInfo(preferencesFile()).absolutePath());
        QSettings settings(preferencesFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("quillmere.onboardingCompleted"), true);
        settings.setValue(QString::fromLatin1(ChatStore::selectedSessionKey.name), QStringLiteral("chosen"));
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    // A record in a file of its own, as the build before the database kept it.
    void layFile(const QString &name, const QByteArray &bytes) const
    {
        ASSERT_TRUE(platform::FileSystem::writeFileAtomically(recordsFolder() + QLatin1Char('/') + name, bytes, 0600));
    }
    // The discussions a file each, with the order naming them or not.
    void layParts(const QList<ChatSession> &sessions, bool withOrder) const
    {
        QJsonArray order;
        for (const ChatSession &session : sessions) {
            const QString name = QString::fromLatin1(QCryptographicHash::hash(session.id.toUtf8(), QCryptographicHash::Sha1).toHex())
                                 + QStringLiteral(".json");
            layFile(discussionsKey + QStringLiteral(".parts/") + name, QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));
            order.append(name);
        }
        if (withOrder)
            layFile(discussionsKey + QStringLiteral(".parts/order.json"), QJsonDocument(order).toJson(QJsonDocument::Compact));
    }

    // Every record reads as the earlier build wrote it; the preferences file keeps its settings only.
    void expectMoved(Preferences &preferences) const
    {
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            EXPECT_EQ(preferences.record(it.key()).toByteArray(), it.value()) << it.key().toStdString();
        QSettings file(preferencesFile(), QSettings::IniFormat);
        for (const QString &key : file.allKeys())
            EXPECT_FALSE(records.contains(key)) << key.toStdString();
        EXPECT_TRUE(file.value(QStringLiteral("quillmere.onboardingCompleted")).toBool());
        EXPECT_EQ(file.value(QString::fromLatin1(ChatStore::selectedSessionKey.name)).toString(), QStringLiteral("chosen"));
        EXPECT_FALSE(QFileInfo::exists(recordsFolder())) << QDir(recordsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ').toStdString();
        EXPECT_EQ(modeOf(databaseFile()), 0600u);
        EXPECT_EQ(modeOf(databaseFile() + QStringLiteral("-wal")), 0600u);
        EXPECT_EQ(modeOf(dataFolder()), 0700u);
    }

    QTemporaryDir folder;
    const ChatSession long_ = numberedDiscussion(QStringLiteral("Long"), 200);
    const ChatSession short_ = numberedDiscussion(QStringLiteral("Short"), 3);
    QMap<QString, QByteArray> records;
};

TEST_F(RecordDatabase, EveryEarlierFormMovesInWholeAndTheStoresReadIt)
{
    const QByteArray sessions = records.value(discussionsKey);
    const struct
    {
        const char *name;
        std::function<void(const RecordDatabase &)> lay;
    } cases[] = {
        {"in the preferences file", [](const RecordDatabase &t) { t.layInPreferencesFile(); }},
        {"in files, the discussions in parts",
         [](const RecordDatabase &t) {
             t.layInPreferencesFile();
             QSettings settings(t.preferencesFile(), QSettings::IniFormat);
             for (auto it = t.records.cbegin(); it != t.records.cend(); ++it) {
                 settings.remove(it.key());
                 if (it.key() != discussionsKey)
                     t.layFile(it.key(), it.value());
             }
             t.layParts({t.long_, t.short_}, true);
         }},
        // A first rewrite into parts stopped with one written: the whole file beside them is the history.
        {"a parts folder without its order beside the whole file",
         [&sessions](const RecordDatabase &t) {
             t.layInPreferencesFile();
             QSettings(t.preferencesFile(), QSettings::IniFormat).remove(discussionsKey);
             t.layFile(discussionsKey, sessions);
             t.layParts({t.short_}, false);
         }},
        // A move out of the preferences file stopped after its first file: both hold the list.
        {"the preferences file beside a file it was moving to",
         [&sessions](const RecordDatabase &t) {
             t.layInPreferencesFile();
             t.layFile(discussionsKey, sessions);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dataFolder()).removeRecursively();
        QFile::remove(preferencesFile());
        c.lay(*this);
        RecordEvents events;
        {
            auto preferences = open();
            events.observe(*preferences);
            expectMoved(*preferences);
        }
        EXPECT_TRUE(events.taken().isEmpty());
        // A second start finds nothing more to move and reads the same; the stores read it.
        auto again = open();
        expectMoved(*again);
        const ChatStore::RestoredSessions restored = ChatStore::restoreChatSessions(*again, {});
        EXPECT_EQ(sessionTitles(restored.sessions), (QStringList{QStringLiteral("Short"), QStringLiteral("Long")}));
        EXPECT_EQ(messagesIn(restored.sessions), messagesIn({long_, short_}));
    }
}

TEST_F(RecordDatabase, ADamagedDiscussionFileIsKeptAsideAndTheOthersMove)
{
    layParts({long_, short_}, true);
    const QString damaged = recordsFolder() + QLatin1Char('/') + discussionsKey + QStringLiteral(".parts/")
                            + QDir(recordsFolder() + QLatin1Char('/') + discussionsKey + QStringLiteral(".parts"))
                                  .entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)
                                  .constFirst();
    ASSERT_FALSE(damaged.endsWith(QStringLiteral("order.json")));
    const QString shortFile = QString::fromLatin1(QCryptographicHash::hash(short_.id.toUtf8(), QCryptographicHash::Sha1).toHex());
    const bool shortDamaged = damaged.contains(shortFile);
    layFile(discussionsKey + QStringLiteral(".parts/") + QFileInfo(damaged).fileName(), "{\"id\": \"half");

    auto preferences = open();
    const QList<ChatSession> restored = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    EXPECT_EQ(sessionTitles(restored), QStringList{shortDamaged ? QStringLiteral("Long") : QStringLiteral("Short")});
    EXPECT_EQ(preferences->record(discussionsKey + QStringLiteral(".unreadable")).toByteArray(), "{\"id\": \"half");
    EXPECT_FALSE(QFileInfo::exists(recordsFolder()));
}

// A start killed anywhere in the move leaves the earlier sources or the committed database; the
// next one finishes and every discussion and message is there.
TEST_F(RecordDatabase, AMoveKilledAnywhereLosesNothing)
{
    QList<ChatSession> many;
    for (int i = 0; i < 40; ++i)
        many.append(numberedDiscussion(QStringLiteral("Discussion %1").arg(i), 100));
    auto memory = Preferences::makeInMemory();
    ChatStore::persistChatSessions(*memory, many);
    records.insert(discussionsKey, memory->value(discussionsKey).toByteArray());
    layInPreferencesFile();
    layFile(discussionsKey, records.value(discussionsKey));
    layParts(many.mid(0, 7), false);

    const auto startKilled = [this](const std::function<void()> &inChild, int killAfterMicroseconds) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            inChild();
            auto preferences = open();
            preferences->record(discussionsKey);
            ::_exit(0);
        }
        if (killAfterMicroseconds >= 0) {
            ::usleep(useconds_t(killAfterMicroseconds));
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
    };
    // Right after the commit, before any source is removed; then at times spread over the move.
    startKilled([] { platform::EarlierRecords::setCommittedStepForTesting([] { ::raise(SIGKILL); }); }, -1);
    for (int microseconds = 0; microseconds < 60000; microseconds += 2500)
        startKilled([] {}, microseconds);

    auto preferences = open();
    expectMoved(*preferences);
    const QList<ChatSession> restored = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    EXPECT_EQ(restored.size(), 40);
    EXPECT_EQ(messagesIn(restored), messagesIn(many));
}

// An earlier build started between two starts of this one writes its own fresh records into the
// preferences file: they join the stored ones, and nothing stored is replaced.
TEST_F(RecordDatabase, AnEarlierBuildsLaterWritesJoinTheStoredRecords)
{
    layInPreferencesFile();
    {
        auto preferences = open();
        expectMoved(*preferences);
    }
    const ChatSession fresh = ChatSession::fresh(QStringLiteral("Main setup"));
    ChatSession longAgain = long_;
    longAgain.messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("Added by the earlier build")));
    longAgain.updatedAt = long_.updatedAt.addingSeconds(60);
    ChatSession shortOlder = short_;
    shortOlder.messages.clear();
    shortOlder.updatedAt = short_.updatedAt.addingSeconds(-60);
    {
        auto memory = Preferences::makeInMemory();
        ChatStore::persistChatSessions(*memory, {fresh, longAgain, shortOlder});
        ChatStore::persistChatSavedNotes(*memory, {});
        QSettings settings(preferencesFile(), QSettings::IniFormat);
        settings.setValue(discussionsKey, memory->value(discussionsKey));
        settings.setValue(QString::fromLatin1(ChatStore::savedNotesKey.name), memory->value(QString::fromLatin1(ChatStore::savedNotesKey.name)));
    }

    auto preferences = open();
    RecordEvents events;
    events.observe(*preferences);
    const QList<ChatSession> restored = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    // Every message of each discussion, and the new one: nothing of the discussions goes aside.
    EXPECT_EQ(sessionTitles(restored).size(), 3);
    EXPECT_TRUE(sessionTitles(restored).contains(QStringLiteral("Main setup")));
    for (const ChatSession &session : restored) {
        if (session.id == long_.id) {
            EXPECT_EQ(session.messageCount(), long_.messages.size() + 1);
        }
        if (session.id == short_.id) {
            EXPECT_EQ(session.messageCount(), short_.messages.size());
        }
    }
    EXPECT_FALSE(preferences->record(discussionsKey + QStringLiteral(".earlier-build")).isValid());
    // A note list is no list of ids: the stored one stays, the earlier build's is kept beside.
    const QString notesKey = QString::fromLatin1(ChatStore::savedNotesKey.name);
    EXPECT_EQ(preferences->record(notesKey).toByteArray(), records.value(notesKey));
    EXPECT_EQ(preferences->record(notesKey + QStringLiteral(".earlier-build")).toByteArray(), "[]");
    const QList<Preferences::RecordEvent> said = events.taken();
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.constFirst().kind, Preferences::RecordEvent::Kind::EarlierJoined);
    EXPECT_EQ(said.constFirst().records, (QStringList{notesKey, discussionsKey}));
    EXPECT_EQ(said.constFirst().keptAside, QStringList{notesKey + QStringLiteral(".earlier-build")});
    EXPECT_FALSE(QSettings(preferencesFile(), QSettings::IniFormat).contains(discussionsKey));
}

TEST_F(RecordDatabase, AChatChangeWritesThatDiscussionAndASettingWritesNoRecord)
{
    layInPreferencesFile();
    auto preferences = open();
    QList<ChatSession> sessions = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    ChatStore::persistChatSessions(*preferences, sessions);
    preferences->sync();
    // The discussions are rows of their own: nothing of them is a record or a part any more.
    const auto entryRows = [this] {
        QMap<QString, qint64> rows = rowsIn(databaseFile());
        rows.insert(entryRowsIn(databaseFile()));
        return rows;
    };
    QMap<QString, qint64> rows = entryRows();
    EXPECT_FALSE(rows.contains(QStringLiteral("record ") + discussionsKey));
    EXPECT_FALSE(rows.contains(QStringLiteral("order ") + discussionsKey));
    EXPECT_TRUE(rows.contains(QStringLiteral("entry ") + long_.id + QStringLiteral(" 0")));

    preferences->setValue(QStringLiteral("quillmere.appearance"), QStringLiteral("dark"));
    preferences->sync();
    EXPECT_EQ(rowsRewritten(rows, databaseFile()), QStringList());

    // One new message: that message's row, and no other message.
    QList<ChatSession> written = sessions;
    hold(*preferences, sessions, 1, &written);
    const qsizetype before = sessions[1].messages.size();
    sessions[1].messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("One more")));
    ChatStore::persistChatSessions(*preferences, sessions, written);
    preferences->sync();
    QStringList rewritten;
    const QMap<QString, qint64> after = entryRows();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (rows.value(it.key(), -1) != it.value())
            rewritten.append(it.key());
    EXPECT_EQ(rewritten, QStringList{QStringLiteral("entry %1 %2").arg(sessions[1].id).arg(before)});

    preferences.reset();
    auto again = open();
    const QList<ChatSession> restored = ChatStore::restoreChatSessions(*again, {}).sessions;
    ASSERT_EQ(restored.size(), 2);
    EXPECT_EQ(ChatStore::readChatSessionMessages(*again, restored.at(1).id)->constLast().text, QStringLiteral("One more"));
}

// A write the disk cannot take rolls back, is said, keeps every earlier record, and is made with
// the next change once the disk has room.
TEST_F(RecordDatabase, AFullDiskIsSaidAndSurvived)
{
    layInPreferencesFile();
    auto preferences = open();
    RecordEvents events;
    events.observe(*preferences);
    QList<ChatSession> sessions = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    ChatStore::persistChatSessions(*preferences, sessions);
    preferences->sync();
    ASSERT_TRUE(events.taken().isEmpty());

    // Full: a long new message in the long discussion does not fit.
    preferences->limitDatabaseGrowthForTesting(2);
    QList<ChatSession> written = sessions;
    hold(*preferences, sessions, 0, &written);
    hold(*preferences, sessions, 1, &written);
    sessions[0].messages.append(ChatMessage::make(QStringLiteral("assistant"), QString(200000, QLatin1Char('x'))));
    // Not taken: the chat's writer writes it again with the next change, against nothing written.
    EXPECT_FALSE(ChatStore::persistChatSessions(*preferences, sessions, written));
    preferences->sync();
    QList<Preferences::RecordEvent> said = events.taken();
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said.constFirst().kind, Preferences::RecordEvent::Kind::NotSaved);
    EXPECT_EQ(said.constFirst().key, discussionsKey);
    EXPECT_TRUE(said.constFirst().detail.contains(QStringLiteral("full"))) << said.constFirst().detail.toStdString();
    {
        // What another start reads meanwhile: everything as it was.
        auto reader = open();
        EXPECT_EQ(messagesIn(ChatStore::restoreChatSessions(*reader, {}).sessions), messagesIn({long_, short_}));
    }

    // Room again: the next change, to the other discussion, writes the one that failed as well.
    preferences->limitDatabaseGrowthForTesting(-1);
    written = {};
    sessions[1].messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("Later")));
    ChatStore::persistChatSessions(*preferences, sessions, written);
    preferences->sync();
    said = events.taken();
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said.constFirst().kind, Preferences::RecordEvent::Kind::SavedAgain);
    preferences.reset();
    EXPECT_EQ(messagesIn(ChatStore::restoreChatSessions(*open(), {}).sessions), messagesIn({long_, short_}) + 2);
}

// A database the disk will not let open at start (SQLite cannot size its shared-memory file, as on a
// full disk): what the stores read is not what is stored, so nothing read then is written over it,
// even once the disk has room again, and each refusal is said.
TEST_F(RecordDatabase, ARecordThatCouldNotBeReadIsNeverWrittenOver)
{
    layInPreferencesFile();
    open().reset(); // moves the earlier records into the database
    const QString notes = QString::fromLatin1(ChatStore::savedNotesKey.name);
    // No file may grow past a few bytes: as full a disk as this process can make without a mount.
    QFile::remove(databaseFile() + QStringLiteral("-shm"));
    rlimit room{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &room), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = room;
    full.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    {
        auto preferences = open();
        RecordEvents events;
        events.observe(*preferences);
        QList<ChatSession> shown = ChatStore::restoreChatSessions(*preferences, {}).sessions;
        EXPECT_LE(messagesIn(shown), 1); // a first start's greeting at most
        EXPECT_FALSE(preferences->record(notes).isValid());
        QList<Preferences::RecordEvent> said = events.taken();
        const auto unread = [&said](const QString &key) {
            return std::any_of(said.cbegin(), said.cend(), [&key](const Preferences::RecordEvent &event) {
                return event.kind == Preferences::RecordEvent::Kind::NotRead && event.key == key && !event.detail.isEmpty();
            });
        };
        EXPECT_TRUE(unread(discussionsKey));
        EXPECT_TRUE(unread(notes));

        // Room again, and the user goes on with what was shown.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &room), 0);
        std::signal(SIGXFSZ, previousSignal);
        const QList<ChatSession> written = shown;
        shown.append(numberedDiscussion(QStringLiteral("New"), 2));
        ChatStore::persistChatSessions(*preferences, shown, written);
        ChatStore::persistChatSavedNotes(*preferences, {QStringLiteral("new")});
        preferences->sync();
        said = events.taken();
        EXPECT_TRUE(unread(discussionsKey));
        EXPECT_TRUE(unread(notes));
    }
    auto preferences = open();
    EXPECT_EQ(messagesIn(ChatStore::restoreChatSessions(*preferences, {}).sessions), messagesIn({long_, short_}));
    EXPECT_EQ(preferences->record(notes).toByteArray(), records.value(notes));
}

// A record read or written before reads again without the writer, which may be busy with a long
// write meanwhile: a reader (the window's thread) never waits for a write.
TEST_F(RecordDatabase, ARecordReadBeforeReadsAgainWhileTheWriterIsBusy)
{
    layInPreferencesFile();
    auto preferences = open();
    const QString notes = QString::fromLatin1(ChatStore::savedNotesKey.name);
    const QString usage = QString::fromLatin1(ModelUsageStore::recordsKey.name);
    ASSERT_EQ(preferences->record(notes).toByteArray(), records.value(notes));
    preferences->setRecord(QStringLiteral("quillmere.test.written.v1"), QByteArray("[1]"));
    preferences->sync();

    QSemaphore coding;
    QSemaphore release;
    std::atomic_bool releasedByWatchdog = false;
    preferences->setRecordCoded(usage, [&coding, &release] {
        coding.release();
        release.acquire();
        return QByteArray("[]");
    });
    coding.acquire();
    // Should a read wait for the writer, the watchdog lets the write go on, and the check below fails.
    QSemaphore readsDone;
    std::unique_ptr<QThread> watchdog(QThread::create([&] {
        if (!readsDone.tryAcquire(1, 60000)) {
            releasedByWatchdog = true;
            release.release();
        }
    }));
    watchdog->start();
    EXPECT_EQ(preferences->record(notes).toByteArray(), records.value(notes));
    EXPECT_EQ(preferences->record(QStringLiteral("quillmere.test.written.v1")).toByteArray(), "[1]");
    EXPECT_FALSE(releasedByWatchdog);
    readsDone.release();
    watchdog->wait();
    if (!releasedByWatchdog)
        release.release();
    preferences->sync();
    EXPECT_EQ(preferences->record(usage).toByteArray(), "[]");
}

// A folder, a link or a device where the database or its log should be: the records are read where
// they are, nothing is removed, nothing there is touched (a link's target keeps its mode), and every
// write says it could not be made.
TEST_F(RecordDatabase, SomethingElseInTheDatabasesPlaceKeepsTheEarlierRecords)
{
    const QString target = folder.filePath(QStringLiteral("elsewhere"));
    const auto linkToTarget = [target](const QString &path) {
        return platform::FileSystem::writeFileAtomically(target, "theirs", 0644) && QFile::link(target, path);
    };
    const struct
    {
        const char *name;
        const char *suffix;
        std::function<bool(const QString &)> lay;
        const char *said;
    } cases[] = {
        {"a folder", "", [](const QString &path) { return QDir().mkpath(path); }, "is a folder"},
        {"a link to nothing", "",
         [](const QString &path) { return QFile::link(path + QStringLiteral(".gone"), path); }, "is a link to nothing"},
        {"a link to a file", "", linkToTarget, "is a link"},
        {"its log a link to a file", "-wal", linkToTarget, "is a link"},
        {"its shared memory a link to a file", "-shm", linkToTarget, "is a link"},
        {"its log a pipe", "-wal",
         [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; },
         "is not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dataFolder()).removeRecursively();
        layInPreferencesFile();
        QFile::remove(target);
        ASSERT_TRUE(platform::FileSystem::makePrivateDirectory(dataFolder()));
        ASSERT_TRUE(c.lay(databaseFile() + QLatin1String(c.suffix)));
        {
            auto preferences = open();
            RecordEvents events;
            events.observe(*preferences);
            EXPECT_EQ(preferences->record(discussionsKey).toByteArray(), records.value(discussionsKey));
            ChatStore::persistChatSavedNotes(*preferences, {QStringLiteral("new")});
            preferences->sync();
            const QList<Preferences::RecordEvent> said = events.taken();
            ASSERT_GE(said.size(), 2);
            EXPECT_TRUE(said.constFirst().detail.contains(QLatin1String(c.said))) << said.constFirst().detail.toStdString();
            EXPECT_EQ(said.constLast().key, QString::fromLatin1(ChatStore::savedNotesKey.name));
            EXPECT_EQ(preferences->record(QString::fromLatin1(ChatStore::savedNotesKey.name)).toByteArray(), "[\"new\"]");
        }
        QSettings settings(preferencesFile(), QSettings::IniFormat);
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            EXPECT_EQ(settings.value(it.key()).toByteArray(), it.value()) << it.key().toStdString();
        if (QFileInfo::exists(target)) {
            EXPECT_EQ(modeOf(target), 0644u);
            EXPECT_EQ(platform::FileSystem::readRegularFile(target, 100), QByteArray("theirs"));
        }
        EXPECT_FALSE(QFileInfo::exists(databaseFile()) && QFileInfo(databaseFile()).isFile()
                     && !QFileInfo(databaseFile()).isSymLink());

        // Once it is gone, the next start moves them.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(databaseFile() + QLatin1String(suffix));
        QDir(databaseFile()).removeRecursively();
        auto preferences = open();
        expectMoved(*preferences);
    }
}

} // namespace
