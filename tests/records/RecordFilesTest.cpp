/*
 * Checks how Preferences moves chat, usage and project records out of one settings file into a
 * file each, and how chat sessions are later split into one file per discussion. The fixture
 * writes a combined settings file and keeps the bytes of each record; makeFileBacked then does the
 * move, and expectMovedWhole compares the result with those bytes. One test kills forked children
 * during the move. The last two store the sessions again first, because that and a sync turn the
 * single sessions file into a ".parts" folder.
 */
#include "chat/ChatStore.h"
#include "developer/DeveloperProjectStore.h"
#include "models/ModelUsageStore.h"
#include "platform/StoredData.h"

#include "records/RecordFixtures.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::Preferences;

// Uses lstat, so a symbolic link gives its own mode and not its target's. The mask drops the file
// type bits, and a path that can't be read gives 0, which fails a comparison with 0600 or 0700.
mode_t modeOf(const QString &path)
{
    struct stat status{};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

QByteArray digestOf(const QString &path)
{
    // A file that can't be opened gives an empty array, which differs from any real digest, as
    // those have 32 bytes.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// A preferences file as the build before records had files of their own writes it: the records
// made through the stores, beside small settings.
class RecordFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // half-made folder.
        ASSERT_TRUE(folder.isValid());
        auto memory = Preferences::makeInMemory();
        ChatStore::persistChatSessions(*memory, {numberedDiscussion(QStringLiteral("Long"), 200), numberedDiscussion(QStringLiteral("Short"), 3)});
        ChatStore::persistChatSavedNotes(*memory, {QStringLiteral("Restart the gateway after a model change.")});
        ChatStore::persistChatProjectMemories(*memory, {{QStringLiteral("project-1"), {QStringLiteral("Uses Qt.")}}});
        ModelUsageStore::persistModelUsageRecords(
            *memory, {{QUuid::createUuid(), platform::ReferenceDate::now(), QStringLiteral("lmstudio/qm-test"), 100, 20, 120, 0}});
        DeveloperProjectStore::persistDeveloperProjects(*memory, {});
        const QStringList keys{QString::fromLatin1(ChatStore::sessionsKey.name), QString::fromLatin1(ChatStore::savedNotesKey.name),
                               QString::fromLatin1(ChatStore::projectMemoriesKey.name),
                               QString::fromLatin1(ModelUsageStore::recordsKey.name),
                               QString::fromLatin1(DeveloperProjectStore::projectsKey.name)};
        QSettings settings(preferencesFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("quillmere.onboardingCompleted"), true);
        settings.setValue(QString::fromLatin1(ChatStore::selectedSessionKey.name), QStringLiteral("chosen"));
        for (const QString &key : keys) {
            // The same bytes go into the map and the settings file, so later comparisons are with
            // exactly what the stores produced, whatever their format.
            records.insert(key, memory->value(key).toByteArray());
            settings.setValue(key, records.value(key));
        }
        // Write errors show in status() only once the values have gone to disk, so the sync comes
        // before the check.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    QString preferencesFile() const { return folder.filePath(QStringLiteral("config/Quillmere.conf")); }
    QString recordsFolder() const { return folder.filePath(QStringLiteral("data/Records")); }

    // Every record reads back as the earlier build wrote it, and none is left in the preferences file.
    void expectMovedWhole(Preferences &preferences) const
    {
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_EQ(preferences.record(it.key()).toByteArray(), it.value());
            // Moving keeps each record as one file. The sessions become a ".parts" folder only
            // when they are persisted again, so this check doesn't hold after that.
            EXPECT_FALSE(preferences.recordPath(it.key()).endsWith(QStringLiteral(".parts")));
            EXPECT_EQ(modeOf(preferences.recordPath(it.key())), 0600u);
        }
        QSettings file(preferencesFile(), QSettings::IniFormat);
        for (const QString &key : file.allKeys())
            EXPECT_FALSE(records.contains(key)) << key.toStdString();
        EXPECT_TRUE(file.value(QStringLiteral("quillmere.onboardingCompleted")).toBool());
        EXPECT_EQ(file.value(QString::fromLatin1(ChatStore::selectedSessionKey.name)).toString(), QStringLiteral("chosen"));
        EXPECT_EQ(modeOf(preferencesFile()), 0600u);
        EXPECT_EQ(modeOf(recordsFolder()), 0700u);
    }

    QTemporaryDir folder;
    // Record key to the bytes SetUp stored under it. Its five entries also set the last kill point
    // in the interrupted move.
    QMap<QString, QByteArray> records;
};

TEST_F(RecordFiles, AnEarlierBuildsPreferencesFileMovesWholeAndTheStoresReadIt)
{
    // Gives the file mode 0604, so the 0600 expected in expectMovedWhole holds only if opening the
    // preferences also takes away the others' read access.
    QFile::setPermissions(preferencesFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    auto preferences = Preferences::makeFileBacked(preferencesFile(), recordsFolder());
    expectMovedWhole(*preferences);

    // A second start finds nothing more to move and reads the same; the stores read it.
    preferences.reset();
    auto again = Preferences::makeFileBacked(preferencesFile(), recordsFolder());
    expectMovedWhole(*again);
    const ChatStore::RestoredSessions restored = ChatStore::restoreChatSessions(*again, {});
    ASSERT_EQ(restored.sessions.size(), 2);
    // numberedDiscussion appends 200 and 3 messages to what ChatSession::fresh starts with, so 205
    // counts two beyond the 203 appended.
    EXPECT_EQ(restored.sessions.at(0).messages.size() + restored.sessions.at(1).messages.size(), 205);
    EXPECT_EQ(ChatStore::restoreChatSavedNotes(*again)->size(), 1);
}

TEST_F(RecordFiles, AMoveKilledHalfWayLosesNothingAndTheNextStartFinishesIt)
{
    const QByteArray before = digestOf(preferencesFile());
    // What a stop leaves besides: a record file of other bytes than the preferences file holds.
    QDir().mkpath(recordsFolder());
    QFile damaged(recordsFolder() + QLatin1Char('/') + QString::fromLatin1(ChatStore::savedNotesKey.name));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("[\"half");
    // Closing flushes the bytes before the fork; otherwise parent and child would each hold a copy
    // of the unwritten buffer.
    damaged.close();

    // Each round starts from the folder the previous one left. The last needs five steps to reach
    // its kill, so the step has to be called for records that earlier rounds already moved too.
    for (const int killedAfter : {1, 3, int(records.size())}) {
        SCOPED_TRACE(killedAfter);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int moved = 0;
            // Set in the child alone, so the parent's own move at the end runs without it. SIGKILL
            // can't be caught, so no destructor or flush tidies up after the stop.
            Preferences::setMoveStepForTesting([&moved, killedAfter](const QString &) {
                if (++moved == killedAfter)
                    ::raise(SIGKILL);
            });
            Preferences::makeFileBacked(preferencesFile(), recordsFolder());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that finishes its move leaves through _exit, which skips the exit handlers
        // inherited from the test program, and fails here: the kill point was not reached.
        ASSERT_TRUE(WIFSIGNALED(status));
        // Holds even for a kill at the fifth step, so the old values may leave the preferences
        // file only after the last record's step.
        EXPECT_EQ(digestOf(preferencesFile()), before);
    }

    auto preferences = Preferences::makeFileBacked(preferencesFile(), recordsFolder());
    expectMovedWhole(*preferences);
}

TEST_F(RecordFiles, AChatChangeWritesThatDiscussionAndASettingWritesNoRecord)
{
    auto preferences = Preferences::makeFileBacked(preferencesFile(), recordsFolder());
    QList<ChatSession> sessions = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    ChatStore::persistChatSessions(*preferences, sessions);
    preferences->sync();
    // Asked for after the persist and sync, since the path changes from a single file to the
    // folder of parts.
    const QString parts = preferences->recordPath(QString::fromLatin1(ChatStore::sessionsKey.name));
    ASSERT_TRUE(parts.endsWith(QStringLiteral(".parts")));
    EXPECT_EQ(modeOf(parts), 0700u);
    const QStringList files = QDir(parts).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3); // two discussions and their order
    // A file replaced by a new one gets another inode, while one left alone keeps its own. A write
    // in place would go unnoticed by this comparison.
    QMap<QString, ino_t> inodes;
    for (const QString &file : files) {
        EXPECT_EQ(modeOf(parts + QLatin1Char('/') + file), 0600u) << file.toStdString();
        inodes.insert(file, inodeOf(parts + QLatin1Char('/') + file));
    }
    const QMap<QString, ino_t> recordInodes = inodesIn(recordsFolder());

    // A setting: the preferences file alone changes.
    preferences->setValue(QStringLiteral("quillmere.appearance"), QStringLiteral("dark"));
    preferences->sync();
    for (auto it = recordInodes.cbegin(); it != recordInodes.cend(); ++it)
        EXPECT_EQ(inodeOf(recordsFolder() + QLatin1Char('/') + it.key()), it.value()) << it.key().toStdString();
    for (auto it = inodes.cbegin(); it != inodes.cend(); ++it)
        EXPECT_EQ(inodeOf(parts + QLatin1Char('/') + it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(modeOf(preferencesFile()), 0600u);

    // One new message: that discussion and the order are written, the other discussion is not.
    const QList<ChatSession> written = sessions;
    // The two lists share their data until this line detaches sessions, so written still holds the
    // discussions as last stored.
    sessions[1].messages.append(ChatMessage::make(QStringLiteral("user"), QStringLiteral("One more")));
    // The earlier list lets the store tell which discussion differs. Of the three files two are
    // expected to change, and one keeps its inode.
    ChatStore::persistChatSessions(*preferences, sessions, written);
    preferences->sync();
    EXPECT_EQ(filesRewritten(inodes, parts).size(), 2);

    // A new start reads the change.
    preferences.reset();
    auto reopened = Preferences::makeFileBacked(preferencesFile(), recordsFolder());
    const QList<ChatSession> restored = ChatStore::restoreChatSessions(*reopened, {}).sessions;
    ASSERT_EQ(restored.size(), 2);
    EXPECT_EQ(restored.at(1).messages.constLast().text, QStringLiteral("One more"));
}

TEST_F(RecordFiles, ADamagedDiscussionIsSetAsideAndTheOthersRead)
{
    auto preferences = Preferences::makeFileBacked(preferencesFile(), recordsFolder());
    const QList<ChatSession> sessions = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    ChatStore::persistChatSessions(*preferences, sessions);
    preferences->sync();
    const QString parts = preferences->recordPath(QString::fromLatin1(ChatStore::sessionsKey.name));
    QStringList files = QDir(parts).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // The order file is no discussion; without this it could be the one damaged below.
    files.removeAll(QStringLiteral("order.json"));
    ASSERT_EQ(files.size(), 2);
    QFile damaged(parts + QLatin1Char('/') + files.first());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{\"id\": \"half");
    damaged.close();

    // Reads through the same open Preferences, so a single discussion comes back only if the parts
    // are read from disk again.
    const QList<ChatSession> restored = ChatStore::restoreChatSessions(*preferences, {}).sessions;
    EXPECT_EQ(restored.size(), 1);
    // The damaged file is expected under its own name in a folder beside the parts, ending in
    // ".parts.unreadable", with its bytes unchanged.
    QFile kept(parts + QStringLiteral(".unreadable/") + files.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "{\"id\": \"half");
}

} // namespace
