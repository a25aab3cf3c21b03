/*
 * Tests three things about storage: clearing the npm cache, the rule for enough free space, and
 * the measured snapshot shown to the user. The clean-up tests go through a scene object that owns
 * a temporary home and a fake lsof, records the commands asked for and can step in between the
 * idle check and the deletion. Errors are compared as whole texts, since the wording tells the
 * user whether something was deleted. The remaining tests call the recovery class directly, with
 * free space supplied by a lambda or read from the real volume.
 */
#include "engine/InstallerEngine.h"
#include "maintenance/MaintenanceError.h"
#include "recovery/OpenClawStorageRecovery.h"
#include "support/FakeToolFolder.h"
#include "support/NoFreeDescriptors.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gmock/gmock.h>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

// Folds both endings into one string, so a table can hold the expected result as text. Exceptions
// of other types pass through and fail the test.
QString outcome(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const MaintenanceError &error) {
        return error.message();
    }
    return QStringLiteral("<done>");
}

// lsof's field output: `count` processes, each holding one file below `cache`.
QByteArray holders(int count, const QString &cache)
{
    // Fields end in a NUL and each set of them in a newline. The NULs are added as single
    // characters because one inside a string literal would cut it short. The first round gives
    // p101, cnpm, then f21, tREG and the path ending in /1.
    QByteArray output;
    for (int i = 1; i <= count; ++i)
        output += "p" + QByteArray::number(100 + i) + '\0' + "cnpm" + '\0' + '\n' + "f" + QByteArray::number(20 + i)
            + '\0' + "tREG" + '\0' + "n" + cache.toUtf8() + "/" + QByteArray::number(i) + '\0' + '\n';
    return output;
}

// A home with a fake lsof standing in for the system's, and the clean-up run through the real
// login-shell runner.
class CleanupScene
{
public:
    // `lsof` is a reference obtained from `tools`, so `tools` has to stay declared ahead of it.
    // The home's name can be chosen to test awkward paths.
    explicit CleanupScene(const QString &homeName = QStringLiteral("home"))
        : home(homeName)
        , lsof(tools.standIn(platform::Tool::Lsof, QStringLiteral("lsof")))
    {
    }

    QString cache() const { return home.filePath(QStringLiteral(".npm/_cacache")); }
    void writeCache() const { home.write(QStringLiteral(".npm/_cacache/content-v2/sha512/ab/cd"), QByteArray(4096, 'x')); }
    // What is left in ~/.npm besides the cache: a set-aside folder would show here.
    QStringList npmEntries() const
    {
        // QDir::Hidden brings in names that start with a dot. If .npm doesn't exist, the list is
        // empty.
        return QDir(home.filePath(QStringLiteral(".npm"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    // Runs one clean-up with a new recovery object and returns its outcome as text. The callback
    // it passes stands where the idle check is run: it records the command, takes the scripted
    // result or runs the command for real, then lets afterCheck change the disk before clearCache
    // sees the result.
    QString clear(bool confirmed = true)
    {
        OpenClawStorageRecovery recovery(home.path(), {});
        if (removal)
            recovery.removeTree = removal;
        return outcome([&] {
            recovery.clearCache(confirmed, [&](const QString &command) {
                commands.append(command);
                // A scripted result bypasses the shell, so the fake lsof isn't called at all in
                // that case.
                const ShellResult result = scripted ? *scripted : engine.runShell(command);
                if (afterCheck)
                    afterCheck();
                return result;
            });
        });
    }

    TemporaryHome home;
    FakeToolFolder tools;
    FakeTool &lsof;
    InstallerEngine engine;
    QStringList commands;
    // Left empty, these three hooks change nothing: the command runs, nothing happens after it,
    // and the recovery's own removal is used.
    std::optional<ShellResult> scripted;
    std::function<void()> afterCheck;
    OpenClawStorageRecovery::RemoveTree removal;
};

const QString linkedCache = QStringLiteral(
    "The default npm cache is linked, custom or not owned by this user. Automatic cleanup is unavailable; no files were "
    "deleted.");
// Ends in a newline because the cases append the reason for the failure on the next line.
const QString notIdle = QStringLiteral("Could not verify that the npm cache is idle. Nothing was deleted.\n");

} // namespace

TEST(CacheCleanup, RefusesWithoutConfirmationOrAPlainCacheOfThisUserAndRunsNothing)
{
    const struct
    {
        const char *name;
        bool confirmed;
        std::function<void(CleanupScene &)> arrange;
        QString result;
    } cases[] = {
        {"unconfirmed", false, [](CleanupScene &s) { s.writeCache(); },
         QStringLiteral("Cache cleanup requires your confirmation.")},
        {"no .npm", true, [](CleanupScene &) {}, QStringLiteral("<done>")},
        {".npm without a cache", true, [](CleanupScene &s) { QDir().mkpath(s.home.filePath(QStringLiteral(".npm"))); },
         QStringLiteral("<done>")},
        {".npm a link", true,
         [](CleanupScene &s) {
             // The link's target holds a _cacache of its own, so the cache path does resolve. It
             // is the link at .npm that must cause the refusal.
             s.home.write(QStringLiteral("elsewhere/_cacache/x"), "x");
             QFile::link(s.home.filePath(QStringLiteral("elsewhere")), s.home.filePath(QStringLiteral(".npm")));
         },
         linkedCache},
        {"the cache a link", true,
         [](CleanupScene &s) {
             s.home.write(QStringLiteral("elsewhere/x"), "x");
             // The link needs its parent folder to exist. Here .npm is a real folder and just the
             // cache inside it is a link.
             QDir().mkpath(s.home.filePath(QStringLiteral(".npm")));
             QFile::link(s.home.filePath(QStringLiteral("elsewhere")), s.cache());
         },
         linkedCache},
        {"the cache another user's", true,
         [](CleanupScene &s) {
             s.writeCache();
             // Changes the owner of the cache folder itself, which normally takes root privileges.
             // The ASSERT leaves this lambda, not the surrounding test.
             ASSERT_EQ(::lchown(QFile::encodeName(s.cache()).constData(), ::getuid() + 4242, ::getgid()), 0);
         },
         linkedCache},
    };
    for (const auto &c : cases) {
        CleanupScene scene;
        c.arrange(scene);
        // Some cases start without a cache, so the later check compares with this state and
        // doesn't simply demand that a cache exists.
        const bool hadCache = QFileInfo::exists(scene.cache());
        EXPECT_EQ(scene.clear(c.confirmed), c.result) << c.name;
        // With neither a command recorded nor an lsof call, the refusal must have come before the
        // idle check.
        EXPECT_TRUE(scene.commands.isEmpty()) << c.name;
        EXPECT_TRUE(scene.lsof.calls().isEmpty()) << c.name;
        EXPECT_EQ(QFileInfo::exists(scene.cache()), hadCache) << c.name << ": nothing deleted";
    }
}

TEST(CacheCleanup, DeletesOnlyAnIdleCacheThatStayedWhereItWas)
{
    // The expected text is a function because it may contain the cache path, which isn't known
    // until the scene has been built. `deleted` says whether the cache is gone at the end, whoever
    // removed it.
    const struct
    {
        const char *name;
        std::function<void(CleanupScene &)> arrange;
        std::function<QString(const CleanupScene &)> result;
        bool deleted;
    } cases[] = {
        {"lsof finds nothing: exit 1, no output",
         [](CleanupScene &s) { s.lsof.reply({.exitCode = 1}); }, [](const CleanupScene &) { return QStringLiteral("<done>"); },
         true},
        {"seven holders: the first five are named",
         [](CleanupScene &s) { s.lsof.reply({.output = holders(7, s.cache())}); },
         [](const CleanupScene &s) {
             // The first holder reads "npm (PID 101), FD 21: <cache>/1". Holders 6 and 7 are left
             // out without a remark.
             QString expected = QStringLiteral("The npm cache is in use. Let the download finish before cleaning it.");
             for (int i = 1; i <= 5; ++i)
                 expected += QStringLiteral("\nnpm (PID %1), FD %2: %3/%4").arg(100 + i).arg(20 + i).arg(s.cache()).arg(i);
             return expected;
         },
         false},
        {"lsof fails", [](CleanupScene &s) { s.lsof.reply({.output = "lsof: illegal option\n", .exitCode = 2}); },
         [](const CleanupScene &) {
             // The tool's output is appended without its final newline. With empty output, as in
             // the next case, the text ends right after the newline that follows the exit status.
             // That status, 142, is 128 plus 14, the number of SIGALRM.
             return notIdle + QStringLiteral("File inspection failed (exit 2).\nlsof: illegal option");
         },
         false},
        {"the time limit passes: the alarm's status",
         [](CleanupScene &s) { s.scripted = ShellResult{142, QString()}; },
         [](const CleanupScene &) { return notIdle + QStringLiteral("File inspection failed (exit 142).\n"); }, false},
        {"the cache goes away during the check",
         [](CleanupScene &s) {
             // Exit 1 without output counts as idle, so the check passes and it is the vanished
             // folder that stops the clean-up.
             s.lsof.reply({.exitCode = 1});
             // Stands for another program removing the cache. That is why the case expects it gone
             // although the message says that nothing was deleted.
             s.afterCheck = [&s] { QDir(s.cache()).removeRecursively(); };
         },
         [](const CleanupScene &) { return QStringLiteral("The cache location changed. Nothing was deleted."); }, true},
        {"the deletion fails: the set-aside folder goes back",
         [](CleanupScene &s) {
             s.lsof.reply({.exitCode = 1});
             // Reports an error without touching the folder, so the tree is whole when the
             // clean-up has to put it back.
             s.removal = [](const QString &) { return std::make_error_code(std::errc::permission_denied); };
         },
         [](const CleanupScene &s) {
             // The reason is the error code's own text, and the location named is the original
             // one, not the set-aside name.
             return QStringLiteral("Cache cleanup could not finish: Permission denied. Remaining cache location: ")
                 + s.cache() + QStringLiteral(". Models and backups were not touched.");
         },
         false},
    };
    for (const auto &c : cases) {
        CleanupScene scene;
        scene.writeCache();
        c.arrange(scene);
        EXPECT_EQ(scene.clear(), c.result(scene)) << c.name;
        EXPECT_EQ(!QFileInfo::exists(scene.cache()), c.deleted) << c.name;
        // Looks at the whole of .npm, so a set-aside folder left behind would fail the case even
        // if the cache path itself were right.
        EXPECT_EQ(scene.npmEntries(), c.deleted ? QStringList() : QStringList{QStringLiteral("_cacache")}) << c.name;
        // The idle check is asked for once per clean-up, whatever its result.
        ASSERT_EQ(scene.commands.size(), 1) << c.name;
    }
}

TEST(CacheCleanup, TheIdleCheckGetsAQuotedPathUnchangedAndATimeLimit)
{
    // An apostrophe would end a single-quoted shell word and the space would split an unquoted
    // one, so the path arrives whole only if the command quotes it properly.
    CleanupScene scene(QStringLiteral("it's home"));
    scene.writeCache();
    scene.lsof.reply({.exitCode = 1});
    EXPECT_EQ(scene.clear(), QStringLiteral("<done>"));
    ASSERT_EQ(scene.lsof.calls().size(), 1);
    EXPECT_EQ(scene.lsof.calls().first().arguments,
              (QStringList{QStringLiteral("-nP"), QStringLiteral("+w"), QStringLiteral("-F0pcftn"), QStringLiteral("+D"),
                           scene.cache()}));
    // The limit is looked for in the command text because the fake lsof sees just its own
    // arguments. An alarm set before exec stays pending in the program that replaces perl, so it
    // ends lsof after 120 seconds; 127 is the status if the exec fails.
    EXPECT_THAT(scene.commands.first().toStdString(), testing::HasSubstr("perl -e 'alarm 120; exec @ARGV or exit 127' "));
}

TEST(StorageRule, RequireSpacePassesAtEqualityAndOtherwiseSendsTheUserToStorageRecovery)
{
    const auto free = [](const QString &) -> quint64 { return 2'147'483'648ULL; };
    // Having exactly what is required is enough, and the amount available is returned.
    EXPECT_EQ(OpenClawStorageRecovery::requireSpace(QStringLiteral("/Users/me"), 2'147'483'648ULL, free),
              2'147'483'648ULL);
    // One byte more than is free. Both amounts round to 2.15 GB, so the message shows equal
    // figures although the comparison failed.
    EXPECT_EQ(outcome([&] { OpenClawStorageRecovery::requireSpace(QStringLiteral("/Users/me"), 2'147'483'649ULL, free); }),
              QStringLiteral("Not enough free disk space at /Users/me. Available: 2.15 GB; required: 2.15 GB. Disk space is "
                             "blocking OpenClaw repair. Open Storage Recovery to review space and clear the npm download "
                             "cache with your approval. Models, projects, chats and existing backups are not deleted. "
                             "Free enough space, then retry repair; your message will not be resent."));
    // When free space can't be read, the reader's own error comes through unchanged and isn't
    // turned into advice about a full disk.
    EXPECT_EQ(outcome([] {
                  OpenClawStorageRecovery::requireSpace(QStringLiteral("/x"), 1, [](const QString &) -> quint64 {
                      throw MaintenanceError(QStringLiteral("no volume"));
                  });
              }),
              QStringLiteral("no volume"));
}

TEST(StorageRule, AFullDiskCountsOnlyInThePrimarySection)
{
    // The two gateway texts contain words that count elsewhere, but behind a startup log or
    // diagnostic heading. Old log lines there must not make an unrelated failure look like a full
    // disk.
    const struct
    {
        const char *text;
        bool full;
    } cases[] = {
        {"npm ERR! code ENOSPC", true},
        {"write failed: No space left on device", true},
        {"Not enough free disk space at /Users/me.", true},
        {"Disk quota exceeded", true},
        {"EDQUOT", true},
        {"gateway failed\nRecent startup log (last 20 lines):\nENOSPC: no space left on device", false},
        {"gateway failed\nQuillmere Gateway diagnostic: edquot", false},
        {"", false},
        {"spaces are fine", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpenClawStorageRecovery::isStorageFailure(QString::fromUtf8(c.text)), c.full) << c.text;
}

TEST(StorageSnapshot, MeasuresFreeSpaceTheRepairEstimateAndAllocatedSizes)
{
    TemporaryHome home;
    OpenClawStorageRecovery recovery(home.path(), {});

    // No state: the reserve alone; no cache, and no backups folder measures 0.
    OpenClawStorageRecovery::Snapshot snapshot = recovery.snapshot();
    // Read from the real volume, so nothing more exact than "above zero" can be expected.
    EXPECT_GT(snapshot.available, 0u);
    EXPECT_EQ(snapshot.required, 2'147'483'648ULL);
    EXPECT_EQ(snapshot.detail, QStringLiteral("Includes update reserve. Offline backup space is checked separately "
                                              "before the Gateway is stopped."));
    // No cache gives no value at all, whereas a missing backups folder gives a plain 0.
    EXPECT_EQ(snapshot.cacheBytes, std::nullopt);
    EXPECT_EQ(snapshot.backupBytes, 0u);

    // A state of 10 entries and 1,000,000 bytes; a cache and backups measured by allocated blocks.
    for (int i = 0; i < 9; ++i)
        home.write(QStringLiteral(".openclaw/f%1").arg(i), QByteArray(i == 0 ? 1'000'000 - 8 : 1, 'x'));
    home.write(QStringLiteral(".npm/_cacache/index/a"), QByteArray(10, 'x'));
    home.write(QStringLiteral(".local/share/Quillmere/runtime-backups/b.tar.gz"), QByteArray(5000, 'x'));
    snapshot = recovery.snapshot();
    // The nine files hold 999,992 + 8 × 1 = 1,000,000 bytes, and with the .openclaw folder itself
    // they make ten entries. The 50,000 equals a twentieth of the bytes and the 40,960 equals 10 ×
    // 4,096; with the reserve the sum is 2,148,574,608.
    EXPECT_EQ(snapshot.required, 1'000'000ULL + 50'000 + 40'960 + 2'147'483'648ULL);
    EXPECT_EQ(snapshot.detail, QStringLiteral("Conservative offline backup estimate plus update reserve. Actual free space "
                                              "is checked again before repair."));
    ASSERT_TRUE(snapshot.cacheBytes);
    // Allocated space is counted in blocks of 512 bytes, so the total has to be a multiple of
    // that.
    EXPECT_EQ(*snapshot.cacheBytes % 512, 0u);
    EXPECT_GE(*snapshot.cacheBytes, 512u) << "allocated blocks, not the 10 bytes written";
    ASSERT_TRUE(snapshot.backupBytes);
    EXPECT_GE(*snapshot.backupBytes, 5000u);

    // A cache that is not safe to clean is not measured either.
    QDir(home.filePath(QStringLiteral(".npm/_cacache"))).removeRecursively();
    // The link points at a folder with a megabyte in it, so following it would give a clearly
    // non-empty size instead of no value.
    QFile::link(home.filePath(QStringLiteral(".openclaw")), home.filePath(QStringLiteral(".npm/_cacache")));
    EXPECT_EQ(recovery.snapshot().cacheBytes, std::nullopt);
}

TEST(StorageSnapshot, AnUnresolvableRuntimeLeavesTheReserveAndSaysWhy)
{
    TemporaryHome home;
    // The state folder exists here, so the plain reserve below is due to the rejected profile name
    // and not to missing state.
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
    OpenClawStorageRecovery recovery(home.path(), {{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("-bad")}});
    const OpenClawStorageRecovery::Snapshot snapshot = recovery.snapshot();
    EXPECT_EQ(snapshot.required, 2'147'483'648ULL);
    // The reason is added to the usual text and nothing is thrown, so the rest of the snapshot can
    // still be shown.
    EXPECT_EQ(snapshot.detail,
              QStringLiteral("Includes update reserve. Offline backup space is checked separately before the Gateway is "
                             "stopped. Backup estimate unavailable: OPENCLAW_PROFILE contains unsupported characters. No "
                             "OpenClaw service was selected."));
}

// A folder that cannot be opened at all is reported in the measurement's own words, the system's
// reason after them.
TEST(StorageSnapshot, AFolderThatCannotBeOpenedCannotBeMeasured)
{
    TemporaryHome home;
    // Written before the descriptors run out, since creating a file needs one itself.
    home.write(QStringLiteral("backups/one"), "x");
    QString message;
    {
        // Holds the shortage for this block alone. The message is copied out and checked after the
        // block, when files can be opened again.
        NoFreeDescriptors none;
        try {
            OpenClawStorageRecovery::size(home.filePath(QStringLiteral("backups")));
        } catch (const MaintenanceError &error) {
            message = error.message();
        }
    }
    EXPECT_THAT(message.toStdString(), testing::StartsWith("Could not measure storage.\n"));
    // This is the system's text for EMFILE, the error for a process that has reached its limit of
    // open files.
    EXPECT_THAT(message.toStdString(), testing::HasSubstr("Too many open files"));
}
