// One instance per user, with two real starts of the built program: the second raises the first
// one's window and leaves, and the first one's stored records are what they were; a lock left by an
// instance that died does not keep the next start out (which removes the routed request file it
// left), and one held on another machine is either taken over (not renewed for long) or said,
// never a silent end.
#include "tour/LaunchedApplication.h"

#include "chat/ChatStore.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/OwnThreadPool.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "shell/SingleInstance.h"
#include "support/TemporaryHome.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <csignal>
#include <string_view>

#include <sys/stat.h>
#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

class SingleInstanceStart : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(home.filePath(QStringLiteral(".config/Quillmere")));
        QSettings settings(preferencesFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("quillmere.onboardingCompleted"), true);
        settings.setValue(QStringLiteral("quillmere.chat.sessions.v1"),
                          QByteArray(R"([{"id":"quillmere-ui-chat-5A1D6C0E-3C2B-4F7A-9E41-0D6B1C2A3F10","title":"Kept",)"
                                     R"("subtitle":"OpenClaw assistant","updatedAt":786000000,"messages":[)"
                                     R"({"id":"9B2F4C1E-7D3A-4E5B-8C6D-1A2B3C4D5E6F","role":"user","text":"Mine","createdAt":785999990}]}])"));
    }

    QString preferencesFile() const { return home.filePath(QStringLiteral(".config/Quillmere/Quillmere.conf")); }
    QByteArray preferencesDigest() const
    {
        QFile file(preferencesFile());
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }
    platform::Environment environment() const
    {
        return LaunchedApplication::environment(home.path(), {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                                              {QStringLiteral("QUILLMERE_BENCH_MARKS"), QStringLiteral("1")}});
    }

    TemporaryHome home;
};

// Whether a stored discussion holds a message with this text, read as the chat reads them: the
// discussions from their rows, then each one's messages from theirs.
bool storedMessageSays(platform::Preferences &preferences, const QString &text)
{
    for (const ChatSession &session : ChatStore::restoreChatSessions(preferences, {}).sessions) {
        const QList<ChatMessage> messages = session.messagesHeld
            ? session.messages
            : ChatStore::readChatSessionMessages(preferences, session.id).value_or(QList<ChatMessage>{});
        for (const ChatMessage &message : messages) {
            if (message.text == text)
                return true;
        }
    }
    return false;
}

TEST_F(SingleInstanceStart, SecondStartRaisesTheFirstWindowAndLeavesItsRecordsAlone)
{
    LaunchedApplication first;
    ASSERT_TRUE(first.start(environment(), home.filePath(QStringLiteral("first.out"))));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("start-up-finished home"), 120s)) << first.output().toStdString();
    // The records are read, and the history moved, after the first frame: what the second start
    // must leave alone is what the first has written by then.
    ASSERT_TRUE(first.waitForLine(QStringLiteral("records-restored"), 120s)) << first.output().toStdString();
    const QByteArray before = preferencesDigest();

    const LaunchedApplication::Run second = LaunchedApplication::run(environment(), 60s);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitStatus, 0) << second.errors.toStdString();
    // It never opened a window of its own.
    EXPECT_FALSE(second.lines.contains(QStringLiteral("first-frame"))) << second.lines.join(u'\n').toStdString();

    EXPECT_TRUE(first.waitForLine(QStringLiteral("raised"), 30s)) << first.output().toStdString();
    EXPECT_TRUE(first.isRunning());
    EXPECT_EQ(preferencesDigest(), before);
    const auto preferences = platform::Preferences::makeFileBacked(
        preferencesFile(), home.filePath(QStringLiteral(".local/share/Quillmere")));
    EXPECT_TRUE(storedMessageSays(*preferences, QStringLiteral("Mine")));
    first.stop();
}

TEST_F(SingleInstanceStart, AnEarlierBuildsFolderMovesBeforeItsRecordsAreRead)
{
    // The discussions as an earlier build kept them, in the macOS folder, with its lock left behind.
    const QString earlier = home.filePath(QStringLiteral("Library/Application Support/Quillmere"));
    {
        QSettings(preferencesFile(), QSettings::IniFormat).remove(QStringLiteral("quillmere.chat.sessions.v1"));
        // A record file of its own, as the build before the records database wrote it.
        home.write(QStringLiteral("Library/Application Support/Quillmere/Records/quillmere.chat.sessions.v1"),
                   QByteArray(R"([{"id":"quillmere-ui-chat-5A1D6C0E-3C2B-4F7A-9E41-0D6B1C2A3F10","title":"Kept",)"
                              R"("subtitle":"OpenClaw assistant","updatedAt":786000000,"messages":[)"
                              R"({"id":"9B2F4C1E-7D3A-4E5B-8C6D-1A2B3C4D5E6F","role":"user","text":"Moved","createdAt":785999990}]}])"));
    }
    // Its lock as it leaves it when it ends: naming a process that no longer runs.
    home.write(QStringLiteral("Library/Application Support/Quillmere/Quillmere.lock"),
               "999999\nQuillmere\n" + QSysInfo::machineHostName().toUtf8() + '\n');

    LaunchedApplication app;
    ASSERT_TRUE(app.start(environment(), home.filePath(QStringLiteral("app.out"))));
    ASSERT_TRUE(app.waitForLine(QStringLiteral("start-up-finished home"), 120s)) << app.output().toStdString();
    app.askToQuit();
    EXPECT_EQ(app.waitForEnd(60s), 0);
    EXPECT_TRUE(app.output().contains(QStringLiteral("Quillmere's data moved from"))) << app.output().toStdString();
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_EQ(QDir(home.filePath(QStringLiteral(".local/share/Quillmere"))).entryList({QStringLiteral("*.earlier-build*")}),
              QStringList());
    const auto moved = platform::Preferences::makeFileBacked(
        preferencesFile(), home.filePath(QStringLiteral(".local/share/Quillmere")));
    EXPECT_TRUE(storedMessageSays(*moved, QStringLiteral("Moved")));
}

// The data folder a link to the earlier build's folder: one folder under two names, one lock. The
// start comes to Home with the history there and quits; nothing moved, nothing lost.
TEST_F(SingleInstanceStart, ADataFolderLinkedToTheEarlierOneStartsWithItsHistory)
{
    home.write(QStringLiteral("Library/Application Support/Quillmere/Records/quillmere.notes.v1"), "kept");
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".local/share"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("Library/Application Support/Quillmere")),
                            home.filePath(QStringLiteral(".local/share/Quillmere"))));

    LaunchedApplication app;
    ASSERT_TRUE(app.start(environment(), home.filePath(QStringLiteral("app.out"))));
    ASSERT_TRUE(app.waitForLine(QStringLiteral("start-up-finished home"), 120s)) << app.output().toStdString();
    app.askToQuit();
    EXPECT_EQ(app.waitForEnd(60s), 0);
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral(".local/share/Quillmere"))).isSymLink());
    const auto preferences = platform::Preferences::makeFileBacked(
        preferencesFile(), home.filePath(QStringLiteral(".local/share/Quillmere")));
    EXPECT_TRUE(storedMessageSays(*preferences, QStringLiteral("Mine")));
    EXPECT_EQ(preferences->record(QStringLiteral("quillmere.notes.v1")).toByteArray(), "kept");
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("Library/Application Support/Quillmere/Records.sqlite"))));
}

TEST_F(SingleInstanceStart, LockOfAnInstanceThatDiedIsTakenOver)
{
    // The lock file as an instance leaves it when it is killed: the process it names has ended.
    platform::ChildProcess gone;
    platform::ChildProcess::Options options;
    options.program = QStringLiteral("/bin/true");
    ASSERT_TRUE(gone.start(options));
    const qint64 deadPid = gone.pid();
    gone.waitForExit();
    const QString support = home.filePath(QStringLiteral(".local/share/Quillmere"));
    home.write(QStringLiteral(".local/share/Quillmere/Quillmere.lock"),
               QByteArray::number(deadPid) + "\nQuillmere\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    // It was sending a routed turn: the prompt's file is still in its private temporary folder.
    const QString temporary = home.filePath(QStringLiteral(".runtime/quillmere-files-")) + platform::Paths::dataFolderTag(support);
    ASSERT_TRUE(platform::FileSystem::makeOwnerOnlyDirectory(temporary));
    const QString prompt = temporary + QStringLiteral("/quillmere-routed-chat-6F9619FF-8B86-D011-B42D-00C04FC964FF.txt");
    ASSERT_TRUE(platform::FileSystem::createFile(prompt, "the user's words"));

    LaunchedApplication app;
    ASSERT_TRUE(app.start(environment(), home.filePath(QStringLiteral("app.out"))));
    EXPECT_TRUE(app.waitForLine(QStringLiteral("first-frame"), 120s)) << app.output().toStdString();
    EXPECT_TRUE(app.isRunning());
    const QDeadlineTimer deadline(60s);
    while (QFileInfo::exists(prompt) && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_FALSE(QFileInfo::exists(prompt)) << "the start removes what the killed run left";
    app.stop();
}

// The lock file as an instance on another machine (a network home, a home restored from a backup)
// leaves it, last renewed `age` ago.
void writeForeignLock(const QString &folder, std::chrono::seconds age)
{
    QDir().mkpath(folder);
    QFile file(SingleInstance::lockPath(folder));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("4242\nQuillmere\nstudio-mac\n0123456789abcdef0123456789abcdef\n"
               "fedcba98-7654-3210-fedc-ba9876543210\n");
    ASSERT_TRUE(file.flush()); // a write after the time would set it again
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age.count()), QFileDevice::FileModificationTime));
}

QByteArray lockHolderPid(const QString &folder)
{
    QFile file(SingleInstance::lockPath(folder));
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray();
}

TEST_F(SingleInstanceStart, ALockOfAnotherMachineRenewedLatelyIsSaidInAWindowNotASilentEnd)
{
    writeForeignLock(home.filePath(QStringLiteral(".local/share/Quillmere")), std::chrono::minutes(5));
    LaunchedApplication app;
    ASSERT_TRUE(app.start(environment(), home.filePath(QStringLiteral("app.out"))));
    EXPECT_TRUE(app.waitForLine(QStringLiteral("start-blocked"), 120s)) << app.output().toStdString();
    EXPECT_TRUE(app.isRunning());
    app.stop();
}

TEST(SingleInstanceForeignLock, TakenOverWhenNotRenewedForLongElseHeldUntilTheUserStartsAnyway)
{
    using namespace std::chrono;
    const struct
    {
        const char *name;
        seconds age;
        SingleInstance::Claim claim;
    } cases[] = {
        {"thirty days old", duration_cast<seconds>(hours(24 * 30)), SingleInstance::Claim::Claimed},
        {"just past its lifetime", SingleInstance::foreignLockLifetime + minutes(1), SingleInstance::Claim::Claimed},
        {"renewed five minutes ago", minutes(5), SingleInstance::Claim::HeldElsewhere},
        {"renewed just now", seconds(0), SingleInstance::Claim::HeldElsewhere},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryHome home;
        const QString folder = home.filePath(QStringLiteral("support"));
        writeForeignLock(folder, c.age);
        SingleInstance instance(folder);
        EXPECT_EQ(instance.claim(), c.claim);
        if (c.claim == SingleInstance::Claim::HeldElsewhere) {
            EXPECT_EQ(instance.holderMachine(), QStringLiteral("studio-mac"));
            EXPECT_EQ(lockHolderPid(folder), "4242");
            EXPECT_TRUE(instance.claimAnyway());
        }
        EXPECT_EQ(lockHolderPid(folder), QByteArray::number(QCoreApplication::applicationPid()));
    }
}

TEST(SingleInstanceRelease, TheLockIsGivenBackOnlyOnceTheLastRecordsAreWritten)
{
    const TemporaryHome home;
    const QString folder = home.filePath(QStringLiteral("support"));
    const QString record = home.filePath(QStringLiteral("record"));
    {
        SingleInstance instance(folder);
        ASSERT_EQ(instance.claim(), SingleInstance::Claim::Claimed);
        // The last writes of a quitting program, still running on the workers.
        for (QThreadPool *pool : {QThreadPool::globalInstance(), &platform::newOwnThreadPool(1)}) {
            pool->start([record, pool] {
                QThread::msleep(400);
                QFile file(record + QString::number(quintptr(pool)));
                file.open(QIODevice::WriteOnly);
            });
        }
    }
    EXPECT_FALSE(QFile::exists(SingleInstance::lockPath(folder)));
    EXPECT_EQ(QDir(home.path()).entryList({QStringLiteral("record*")}).size(), 2);
}

// A folder that can take no lock file (the disk is full): the first start runs, and a second one,
// with room or without, finds it and leaves rather than write the same records beside it.
TEST(SingleInstanceWithoutLockFile, ASecondStartFindsTheFirstAndLeaves)
{
    for (const bool roomForTheSecond : {false, true}) {
        SCOPED_TRACE(roomForTheSecond ? "the second start has room" : "neither has room");
        const TemporaryHome home;
        const QString folder = home.filePath(QStringLiteral("support"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // No file may grow at all: the lock file's few bytes cannot be written.
        rlimit room{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &room), 0);
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = room;
        full.rlim_cur = 0;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        SingleInstance first(folder);
        const SingleInstance::Claim firstClaim = first.claim();
        if (roomForTheSecond)
            setrlimit(RLIMIT_FSIZE, &room);
        SingleInstance second(folder);
        const SingleInstance::Claim secondClaim = second.claim();
        setrlimit(RLIMIT_FSIZE, &room);
        std::signal(SIGXFSZ, previousSignal);

        EXPECT_EQ(firstClaim, SingleInstance::Claim::Claimed);
        EXPECT_FALSE(QFile::exists(SingleInstance::lockPath(folder)) && !roomForTheSecond);
        EXPECT_TRUE(first.holdsLock());
        EXPECT_EQ(secondClaim, SingleInstance::Claim::RaisedFirst);
        EXPECT_FALSE(second.holdsLock());
        // Once the first has ended, a start takes its place.
        first.release();
        SingleInstance third(folder);
        EXPECT_EQ(third.claim(), SingleInstance::Claim::Claimed);
    }
}

// Anything but a regular file where the lock file goes is refused without being opened (a FIFO
// would hold the start for ever), as a lock file that cannot be made is: the folder is locked.
TEST(SingleInstanceLockPath, AFifoAFolderOrALinkIsRefusedWithoutWaiting)
{
    for (const char *kind : {"fifo", "folder", "link to a fifo"}) {
        SCOPED_TRACE(kind);
        const TemporaryHome home;
        const QString folder = home.filePath(QStringLiteral("support"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString lock = SingleInstance::lockPath(folder);
        const QByteArray fifo = QFile::encodeName(kind == std::string_view("link to a fifo") ? home.filePath(QStringLiteral("fifo")) : lock);
        if (kind == std::string_view("folder"))
            ASSERT_TRUE(QDir().mkpath(lock));
        else
            ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        if (kind == std::string_view("link to a fifo"))
            ASSERT_TRUE(QFile::link(QFile::decodeName(fifo), lock));

        SingleInstance first(folder);
        EXPECT_EQ(first.claim(), SingleInstance::Claim::Claimed);
        EXPECT_TRUE(first.holdsLock());
        SingleInstance second(folder);
        EXPECT_EQ(second.claim(), SingleInstance::Claim::RaisedFirst);
        EXPECT_FALSE(second.holdsLock());
        first.release();
        // Left as it was.
        struct stat status{};
        ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &status), 0);
        EXPECT_FALSE(S_ISREG(status.st_mode));
    }
}

TEST(SingleInstanceName, SameForOneFolderAndDifferentForAnother)
{
    EXPECT_EQ(SingleInstance::serverName(QStringLiteral("/home/a/Library/Application Support/Quillmere")),
              SingleInstance::serverName(QStringLiteral("/home/a/Library/Application Support/Quillmere")));
    EXPECT_NE(SingleInstance::serverName(QStringLiteral("/home/a/Library/Application Support/Quillmere")),
              SingleInstance::serverName(QStringLiteral("/home/b/Library/Application Support/Quillmere")));
}

} // namespace
