/*
 * Exercises file writing, folder creation, link inspection and bounded reading on real files,
 * along with the path rules and the preference store. Tests that touch the disk build their own
 * throwaway home, act through the platform calls, then read modes and contents back, so a result
 * is judged by what is on disk as well as by what the call returned. The umask and the environment
 * belong to the whole process, so tests that change them put them back before the next case or
 * test starts. One test races a reader thread against a loop of renames and has to join that
 * thread before its locals go away.
 */
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Preferences.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

using platform::FileSystem;

namespace {

// A path that does not exist falls back to the mode of a default LinkStatus, so the comparison
// fails instead of an empty optional being dereferenced. The comparisons with 0600 and 0700 need a
// mode that holds permission bits without the file type.
mode_t modeOf(const QString &path)
{
    return FileSystem::linkStatus(path).value_or(FileSystem::LinkStatus{}).mode;
}

// The marker text keeps a file that cannot be opened from passing for an empty one.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A umask that would leave new files readable by everyone, for the life of a test.
class PermissiveUmask
{
public:
    // umask() sets the new mask and returns the old one in a single call, which is how the value
    // to restore is obtained.
    PermissiveUmask() : m_previous(::umask(0)) {}
    ~PermissiveUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

TEST(FileSystem, AtomicWritesCreatePrivateFilesInPrivateFoldersWhateverTheUmask)
{
    TemporaryHome home;
    // Declared after the home, so it is destroyed first and the old mask is back before the home
    // is cleared away.
    PermissiveUmask umask;
    const QString path = home.filePath(QStringLiteral("a/b/openclaw.json"));
    QString error;
    // Neither a nor a/b exists yet, so the write has to make both. A failure ends the test here,
    // since the checks below need the file.
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, "{}\n", 0600, &error)) << error.toStdString();
    EXPECT_EQ(contentsOf(path), "{}\n");
    EXPECT_EQ(modeOf(path), 0600);
    // With a umask of 0 nothing is masked off, so 0700 can only come from a mode that was asked
    // for explicitly; a plain 0777 would show up as 0777.
    EXPECT_EQ(modeOf(home.filePath(QStringLiteral("a"))), 0700);
    EXPECT_EQ(modeOf(home.filePath(QStringLiteral("a/b"))), 0700);

    // Replacing narrows a wider file too, and leaves no temporary file behind.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // The file is now 0604 and no mode is passed, so 0600 shows that the default applies and that
    // the replaced file's mode is not carried over.
    ASSERT_TRUE(FileSystem::writeFileAtomically(path, "{\"a\": 1}\n"));
    EXPECT_EQ(modeOf(path), 0600);
    // Hidden entries are included because a leftover temporary file with a leading dot would
    // otherwise go unnoticed.
    EXPECT_EQ(QDir(home.filePath(QStringLiteral("a/b"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("openclaw.json")});
}

// Under umask 000 the shared folders met on the way (and any folder above one) are made 0755, as
// any program makes them; every other folder takes the mode asked for; a folder already there keeps
// its own.
TEST(FileSystem, FoldersAreMadeWithoutWriteForOthersWhateverTheUmask)
{
    struct Case
    {
        const char *name;
        const char *xdgDataHome; // below the temporary root, when set
        const char *made;        // below the home, or the root where it starts with '/'
        mode_t mode;
        std::vector<std::pair<const char *, mode_t>> expected;
        const char *before = nullptr; // a folder there before, 0711
    };
    // In the second case 0700 is asked for, yet .config comes out 0755 because it is a shared
    // folder; the narrow mode starts at the first folder below it. In the third case the same
    // border moves to /data/share, because the environment names that as the data folder.
    const Case cases[] = {
        {"the data folder", nullptr, ".local/share/Quillmere", 0700,
         {{".local", 0755}, {".local/share", 0755}, {".local/share/Quillmere", 0700}}},
        {"a folder deep in the program's own", nullptr, ".config/Quillmere/Records/one", 0700,
         {{".config", 0755}, {".config/Quillmere", 0700}, {".config/Quillmere/Records", 0700}}},
        {"a data folder the environment moved", "data/share", "/data/share/Quillmere", 0700,
         {{"/data", 0755}, {"/data/share", 0755}, {"/data/share/Quillmere", 0700}}},
        {"a folder of documents", nullptr, "Downloads/reports/2026", 0755,
         {{"Downloads", 0755}, {"Downloads/reports", 0755}, {"Downloads/reports/2026", 0755}}},
        {"a folder that was there keeps its mode", nullptr, ".cache/Quillmere", 0700, {{".cache", 0711}}, ".cache"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryHome home;
        // The parent of the home, so that places starting with '/' land beside the home and not
        // inside it: "/data" becomes root + "/data", while ".cache" goes below the home.
        const QString root = QFileInfo(home.path()).path();
        const auto place = [&](const char *relative) {
            const QString path = QString::fromUtf8(relative);
            return path.startsWith(u'/') ? root + path : home.filePath(path);
        };
        if (c.xdgDataHome)
            qputenv("XDG_DATA_HOME", QFile::encodeName(root + QLatin1Char('/') + QLatin1String(c.xdgDataHome)));
        // Made before the mask is opened. A common umask of 022 takes nothing away from 0711, a
        // mode that makeDirectory is not asked for in these cases, so finding it afterwards shows
        // the folder was left alone.
        if (c.before)
            ::mkdir(QFile::encodeName(place(c.before)).constData(), 0711);
        {
            // The inner scope limits the open mask to this one call.
            PermissiveUmask umask;
            QString error;
            // Deliberately not an ASSERT: returning here would leave XDG_DATA_HOME set for the
            // tests that follow.
            EXPECT_TRUE(FileSystem::makeDirectory(place(c.made), c.mode, &error)) << error.toStdString();
        }
        qunsetenv("XDG_DATA_HOME");
        EXPECT_EQ(modeOf(place(c.made)), c.mode);
        for (const auto &[folder, mode] : c.expected)
            EXPECT_EQ(modeOf(place(folder)), mode) << folder;
    }
}

TEST(FileSystem, AFailedWriteLeavesWhatWasThereAndSaysWhy)
{
    TemporaryHome home;
    // A folder where the file should be: the replacement cannot happen, even for root.
    home.write(QStringLiteral("config.json/kept"), "user data");
    const QString path = home.filePath(QStringLiteral("config.json"));
    QString error;
    EXPECT_FALSE(FileSystem::writeFileAtomically(path, "new", 0600, &error));
    // The message has to open with the path, so the user can tell which file was meant.
    EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
    EXPECT_EQ(contentsOf(home.filePath(QStringLiteral("config.json/kept"))), "user data");
    // The listing takes in hidden entries and folders, so a temporary file left by the failed
    // attempt would appear beside config.json.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("config.json")});
}

TEST(FileSystem, LinksAreSeenForWhatTheyAre)
{
    TemporaryHome home;
    home.write(QStringLiteral("real/file"), "x");
    // QFile::link takes the target first and the name of the new link second. The second link
    // points at a path that is never created.
    QFile::link(home.filePath(QStringLiteral("real")), home.filePath(QStringLiteral("linked")));
    QFile::link(home.filePath(QStringLiteral("missing")), home.filePath(QStringLiteral("dangling")));

    const auto dangling = FileSystem::linkStatus(home.filePath(QStringLiteral("dangling")));
    ASSERT_TRUE(dangling);
    // The status describes the link itself, so a link with no target still has one, while realPath
    // follows it and comes back empty.
    EXPECT_TRUE(dangling->isSymbolicLink);
    EXPECT_FALSE(FileSystem::realPath(home.filePath(QStringLiteral("dangling"))));
    EXPECT_FALSE(FileSystem::linkStatus(home.filePath(QStringLiteral("missing"))));
    // Both sides go through realPath because the temporary root may itself lie behind a link, so a
    // plain path string need not match.
    EXPECT_EQ(FileSystem::realPath(home.filePath(QStringLiteral("linked/file"))),
              FileSystem::realPath(home.filePath(QStringLiteral("real/file"))));
    // The file was written without execute permission. The folder in the next check has search
    // bits, which share those mode bits, so the bits alone must not decide.
    EXPECT_FALSE(FileSystem::isExecutableFile(home.filePath(QStringLiteral("real/file"))));
    EXPECT_FALSE(FileSystem::isExecutableFile(home.filePath(QStringLiteral("real"))));
}

#ifndef Q_OS_MACOS
TEST(Paths, TheDataFolderIsTheXdgOneOfTheHomeGiven)
{
    struct Case
    {
        const char *xdgDataHome;
        const char *expected;
    };
    const Case cases[] = {
        {"", "/home/ann/.local/share/Quillmere"},
        {"/data/ann", "/data/ann/Quillmere"},
        {"/data/ann/", "/data/ann/Quillmere"},
        {"data/ann", "/home/ann/.local/share/Quillmere"}, // relative: ignored, as the XDG rules say
    };
    // Home and XDG value are passed in as text, so the result does not hang on the environment of
    // the test run. An empty value gives the default below the home, and "/data/ann/" must not
    // produce a double slash.
    for (const Case &c : cases)
        EXPECT_EQ(platform::Paths::dataFolder(QStringLiteral("/home/ann"), QString::fromUtf8(c.xdgDataHome)),
                  QString::fromUtf8(c.expected))
            << c.xdgDataHome;
    EXPECT_EQ(platform::Paths::earlierDataFolder(QStringLiteral("/home/ann")),
              QStringLiteral("/home/ann/Library/Application Support/Quillmere"));
    EXPECT_EQ(platform::Paths::nodeBin(QStringLiteral("/home/ann")),
              platform::Paths::dataFolder(QStringLiteral("/home/ann")) + QStringLiteral("/Node/bin"));
}
#endif

TEST(Paths, TheUsersFoldersFollowHomeAndTheTemporaryFolderIsPrivate)
{
    TemporaryHome home;
    EXPECT_EQ(platform::Paths::applicationSupport(), home.filePath(QStringLiteral(".local/share/Quillmere")));
    EXPECT_EQ(platform::Paths::launchAgents(), home.filePath(QStringLiteral("Library/LaunchAgents")));
    QString error;
    const QString temporary = platform::Paths::privateTemporaryDirectory(&error);
    // An empty path means failure, and the mode check below would then say nothing useful.
    ASSERT_FALSE(temporary.isEmpty()) << error.toStdString();
    EXPECT_EQ(modeOf(temporary), 0700);
}

TEST(Preferences, TypedKeysFallBackToTheirDefaults)
{
    // This key can be constexpr because its default is a bool; QString is not a literal type, so
    // the next key is an ordinary constant.
    static constexpr platform::PreferenceKey<bool> advanced{"quillmere.test.advanced.v1", false};
    const platform::PreferenceKey<QString> appearance{"quillmere.test.appearance", QStringLiteral("dark")};
    const auto preferences = platform::Preferences::makeInMemory();

    // Nothing is stored yet, so both values come from the defaults carried by the keys.
    EXPECT_EQ(preferences->get(appearance), QStringLiteral("dark"));
    EXPECT_FALSE(preferences->get(advanced));
    preferences->set(appearance, QStringLiteral("light"));
    preferences->set(advanced, true);
    EXPECT_EQ(preferences->get(appearance), QStringLiteral("light"));
    EXPECT_TRUE(preferences->get(advanced));
    // Removal goes by name, not by typed key. Afterwards the earlier true must be gone and the
    // default false must return.
    preferences->remove(QString::fromLatin1(advanced.name));
    EXPECT_FALSE(preferences->contains(QString::fromLatin1(advanced.name)));
    EXPECT_FALSE(preferences->get(advanced));
}

TEST(FileSystem, OnlyRegularFilesWithinTheLimitAreRead)
{
    TemporaryHome home;
    home.write(QStringLiteral("small"), "12345");
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    QDir().mkpath(home.filePath(QStringLiteral("folder")));

    // The limit is inclusive: five bytes pass with a limit of 5 and are refused with a limit of 4.
    EXPECT_EQ(FileSystem::readRegularFile(home.filePath(QStringLiteral("small")), 5), QByteArray("12345"));
    const struct
    {
        const char *name;
        qint64 limit;
        // Null where only a non-empty message is required, without fixing its wording.
        const char *reason;
    } refused[] = {
        {"small", 4, "The file is larger than 4 bytes"},
        {"fifo", 1024, "Not a regular file"}, // opening it would wait for a writer for ever
        {"folder", 1024, "Is a directory"},
        {"missing", 1024, nullptr},
    };
    for (const auto &c : refused) {
        // Fresh for each case, so an earlier message cannot satisfy a later check.
        QString error;
        EXPECT_FALSE(FileSystem::readRegularFile(home.filePath(QString::fromLatin1(c.name)), c.limit, &error)) << c.name;
        if (c.reason)
            EXPECT_EQ(error, QString::fromLatin1(c.reason));
        else
            EXPECT_FALSE(error.isEmpty());
    }
}

// A FIFO swapped into the file's place at any moment, even between a look at the file and its
// opening, must never block the reader.
TEST(FileSystem, AFIFOSwappedInNeverBlocksTheReader)
{
    TemporaryHome home;
    const QString path = home.filePath(QStringLiteral("openclaw.json"));
    const QByteArray encoded = QFile::encodeName(path);
    std::atomic<bool> done = false;
    std::atomic<int> reads = 0;
    // The result is ignored, since a read may meet the file, the FIFO or, at the start, nothing.
    // What counts is that each call returns.
    std::thread reader([&] {
        for (int i = 0; i < 3000; ++i) {
            FileSystem::readRegularFile(path, 1024);
            ++reads;
        }
        done = true;
    });
    const QByteArray file = QFile::encodeName(home.filePath(QStringLiteral("file")));
    const QByteArray fifo = QFile::encodeName(home.filePath(QStringLiteral("fifo")));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each round renames a file and then a FIFO over the path. A rename replaces its target in one
    // step, so once the first has happened the reader finds one or the other. The 20 seconds bound
    // the test if the reader hangs.
    while (!done && std::chrono::steady_clock::now() < until) {
        home.write(QStringLiteral("file"), "{}");
        ::rename(file.constData(), encoded.constData());
        ::mkfifo(fifo.constData(), 0600);
        ::rename(fifo.constData(), encoded.constData());
    }
    if (!done) {
        // Records the failure without returning: leaving with the thread still joinable would
        // terminate the whole test program.
        ADD_FAILURE() << "the reader blocked on a FIFO after " << reads.load() << " reads";
        // Set the reader free to end the test: a writer opening the FIFO lets its open return, and
        // a regular file in its place keeps it from blocking again.
        while (!done) {
            // Without O_NONBLOCK this open would itself wait for a reader. With it, the call fails
            // at once when nobody is reading, hence the check before closing.
            const int writer = ::open(encoded.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            home.write(QStringLiteral("file"), "{}");
            ::rename(file.constData(), encoded.constData());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The thread holds references to locals of this test, so it must end before they do.
    reader.join();
}
