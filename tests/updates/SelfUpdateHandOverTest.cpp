// The running application's half of the self-update, on a temporary ~/Applications/Quillmere.app
// with fakes: codesign and spctl answer by scenario, hdiutil "mounts" a tar of a Quillmere.app and
// ditto copies it. The staged copy's executable is a script playing the helper.
#include "updates/SelfUpdateFixture.h"

#include "platform/FileAttributes.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

namespace {

// Here the test process itself plays the running Quillmere 1.4 (14): parentRecord carries its own
// process id and ownBundle is the installed bundle. A test makes an image, calls prepareAndLaunch,
// then looks at the staging folder and the tools' calls.
class SelfUpdateHandOver : public SelfUpdateFixture
{
protected:
    SelfUpdateHandOver()
    {
        makeBundle(installed(), QStringLiteral("1.4"), QStringLiteral("14"));
        ownBundle = installed();
        parentRecord = applicationRecord(::getpid(), installed());
        hdiutilLog = tools.standInActing(platform::Tool::Hdiutil, QStringLiteral("hdiutil"));
        tools.standInActing(platform::Tool::Ditto, QStringLiteral("ditto"));
    }

    // A disk image, as the hdiutil fake reads it: a tar of a Quillmere.app.
    QString image(const QString &build, const QByteArray &helper = AppScript::helperReady)
    {
        // One folder per build, so images of builds 15 and 16 do not overwrite each other.
        const QString root = imageRoot.filePath(build);
        makeBundle(root + QStringLiteral("/Quillmere.app"), QStringLiteral("1.5"), build, helper);
        const QString path = root + QStringLiteral(".dmg");
        // With `-C root` the archive holds a top-level Quillmere.app instead of the full temporary
        // path. The image is written beside `root`, not inside the tree being packed.
        EXPECT_EQ(runTool(QStringLiteral("/bin/tar"), {QStringLiteral("-cf"), path, QStringLiteral("-C"), root, QStringLiteral("Quillmere.app")}), 0);
        return path;
    }

    // The names start with a dot, so without QDir::Hidden the list would be empty even when a
    // folder was left behind.
    QStringList stagingFolders() const
    {
        return QDir(applications()).entryList({QStringLiteral(".quillmere-update-*")}, QDir::Dirs | QDir::Hidden);
    }

    QStringList hdiutilCalls() const
    {
        const QString log = readText(hdiutilLog);
        // Splitting an empty string gives a list with one empty entry, which would count as a
        // call; a missing log must count as none.
        return log.isEmpty() ? QStringList() : log.split(QLatin1Char('\n'));
    }

    // Outside the temporary home, so images neither appear in ~/Applications nor depend on its
    // permissions.
    QTemporaryDir imageRoot;
    QString hdiutilLog;
};

// Follows one complete hand-over and checks what it leaves for the helper, then repeats it for a
// process without a launch date. A refusal would throw UpdateError, which is not caught here and
// so fails the test.
TEST_F(SelfUpdateHandOver, StagesACheckedCopyWritesThePrivateRequestAndWaitsForTheHelper)
{
    const QString dmg = image(QStringLiteral("15"));
    QuillmereSelfUpdater::prepareAndLaunch(dmg, QStringLiteral("1.5"), QStringLiteral("15"), system());

    ASSERT_EQ(stagingFolders().size(), 1);
    const QString name = stagingFolders().constFirst();
    static const QRegularExpression uuid(QStringLiteral(
        "^\\.quillmere-update-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    // The name must be the prefix plus an upper-case UUID, which is also the form the helper test
    // gives its own staging folders.
    EXPECT_TRUE(uuid.match(name).hasMatch()) << name.toStdString();
    const QString staging = applications() + QLatin1Char('/') + name;
    // 0700: only the owner may enter the folder that holds the request and the new application.
    EXPECT_EQ(platform::FileAttributes::read(staging)->permissions, 0700u);
    QStringList entries = QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    entries.sort();
    // The sort is by character code, so the capital Q comes first and `ready` precedes
    // `request.json`. The script playing the helper wrote `ready`; its presence shows that the
    // staged executable really ran.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Quillmere.app"), QStringLiteral("mount"), QStringLiteral("ready"),
                                    QStringLiteral("request.json")}));
    // The mount point itself stays, but with the image detached nothing may be left in it.
    EXPECT_TRUE(QDir(staging + QStringLiteral("/mount")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(QuillmereSelfUpdater::identity(staging + QStringLiteral("/Quillmere.app")),
              (Identity{QStringLiteral("1.5"), QStringLiteral("15")}));
    const QString request = staging + QStringLiteral("/request.json");
    EXPECT_EQ(platform::FileAttributes::read(request)->permissions, 0600u);
    // Compared as JSON objects, so the order of the keys does not matter. The previous version and
    // build come from the installed bundle, the process id and date from the record of this
    // process.
    EXPECT_EQ(QJsonDocument::fromJson(readText(request).toUtf8()).object(),
              (QJsonObject{{QStringLiteral("destination"), installed()},
                           {QStringLiteral("version"), QStringLiteral("1.5")},
                           {QStringLiteral("build"), QStringLiteral("15")},
                           {QStringLiteral("previousVersion"), QStringLiteral("1.4")},
                           {QStringLiteral("previousBuild"), QStringLiteral("14")},
                           {QStringLiteral("parentPID"), int(::getpid())},
                           {QStringLiteral("parentLaunchDate"), 787654321.125}}));
    // The script notes its arguments before it writes `ready`, so the note is complete by the time
    // the hand-over returns. The request's path is the only thing passed besides the switch.
    EXPECT_EQ(readText(home.filePath(QStringLiteral("helper-args"))), QStringLiteral("--apply-self-update ") + request);
    const QString mount = staging + QStringLiteral("/mount");
    // The order counts too: one attach, read-only and on the staging folder's own mount point,
    // then one detach of that same mount point.
    EXPECT_EQ(hdiutilCalls(), (QStringList{QStringLiteral("attach %1 -readonly -nobrowse -quiet -mountpoint %2").arg(dmg, mount),
                                           QStringLiteral("detach %1 -quiet").arg(mount)}));
    // The installed bundle without Gatekeeper; the image's and the copy's with it.
    EXPECT_EQ(codesign->calls().size(), 3);
    EXPECT_EQ(spctl->calls().size(), 2);
    // The hand-over only prepares; the installed bundle stays at 1.4 (14) until the helper
    // exchanges it.
    EXPECT_EQ(QuillmereSelfUpdater::identity(installed()), (Identity{QStringLiteral("1.4"), QStringLiteral("14")}));

    // A process the system gives no launch date: the request leaves the key out.
    parentRecord->launchDate.reset();
    // The first staging folder is still there, so two are expected and the loop skips the first by
    // its name.
    QuillmereSelfUpdater::prepareAndLaunch(dmg, QStringLiteral("1.5"), QStringLiteral("15"), system());
    ASSERT_EQ(stagingFolders().size(), 2);
    for (const QString &folder : stagingFolders()) {
        if (folder != name) {
            EXPECT_FALSE(readText(applications() + QLatin1Char('/') + folder + QStringLiteral("/request.json"))
                             .contains(QStringLiteral("parentLaunchDate")));
        }
    }
}

// Each row breaks one condition and expects the exact message, no staging folder, an unchanged
// installed bundle and, where the image was attached, its detachment.
TEST_F(SelfUpdateHandOver, EveryRefusalLeavesNoStagingFolderAndNoAttachedImage)
{
    const QString location = QStringLiteral(
        "Install Quillmere in Applications or your user Applications folder before using automatic updates.");
    const QString mismatch = QStringLiteral("The Quillmere update version or build does not match its release manifest.");
    const QString notNewer = QStringLiteral("The downloaded Quillmere build is not newer than the running app.");
    struct Row
    {
        const char *name;
        // Runs after the per-row reset and before the image is made and the updater called, so it
        // can override the fixture's state for this row alone.
        std::function<void()> prepare;
        QString build; // expected, and the image's unless `imageBuild`
        QString message;
        // True where the refusal comes after the image was attached: two hdiutil calls are then
        // expected, otherwise none.
        bool attached = false;
        // Empty means the image carries `build`. The mismatch row asks for 15 and gets an image of
        // 16, so 1.5 (16) is found where 1.5 (15) was announced.
        QString imageBuild;
        QByteArray helper = AppScript::helperReady;
        QString version = QStringLiteral("1.5");
    };
    const Row rows[] = {
        {"a copy outside the Applications folders", [&] {
             ownBundle = home.filePath(QStringLiteral("Downloads/Quillmere.app"));
             makeBundle(ownBundle, QStringLiteral("1.4"), QStringLiteral("14"));
         }, QStringLiteral("15"), location},
        {"the same version and build", [] {}, QStringLiteral("14"), notNewer, false, {}, AppScript::helperReady,
         QStringLiteral("1.4")},
        {"an empty build", [] {}, QString(), notNewer},
        {"no record of this process", [&] { parentRecord.reset(); }, QStringLiteral("15"),
         QStringLiteral("Cannot establish the identity of the running Quillmere process.")},
        {"an image of another build", [] {}, QStringLiteral("15"), mismatch, true, QStringLiteral("16")},
        {"Gatekeeper refusing the image", [&] { spctl->reply(FakeReply{.errors = "rejected", .exitCode = 3}); },
         QStringLiteral("15"), QStringLiteral("spctl failed: rejected"), true},
        {"a helper that refuses", [] {}, QStringLiteral("15"),
         QStringLiteral("Close the other Quillmere instance before installing this update."), true, {}, AppScript::helperRefuses},
        {"a helper that hangs", [] {}, QStringLiteral("15"), QStringLiteral("Update helper did not become ready."), true,
         {}, AppScript::hangs},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Undoes what an earlier row changed, such as ownBundle in Downloads, the missing
        // parentRecord or the rejecting spctl.
        ownBundle = installed();
        parentRecord = applicationRecord(::getpid(), installed());
        spctl->reply(FakeReply{});
        // The log grows with every call, so it is removed to let each row count from zero.
        QFile::remove(hdiutilLog);
        row.prepare();
        const QString dmg = image(row.imageBuild.isEmpty() ? row.build : row.imageBuild, row.helper);
        QuillmereSelfUpdater::System waiting = system();
        // Only the hung helper uses this up; one second keeps that row short.
        waiting.readyWait = 1s;
        QElapsedTimer timer;
        timer.start();
        try {
            QuillmereSelfUpdater::prepareAndLaunch(dmg, row.version, row.build, waiting);
            // Reached only when nothing was thrown, that is, when a hand-over that should be
            // refused went through.
            ADD_FAILURE() << "handed over";
        } catch (const UpdateError &error) {
            EXPECT_EQ(error.message(), row.message);
        }
        // A helper's own refusal ends the wait at once; a hung helper is stopped after the wait.
        EXPECT_LT(timer.elapsed(), 30000) << "rather than the minute a hung helper sleeps";
        EXPECT_TRUE(stagingFolders().isEmpty());
        const QStringList calls = hdiutilCalls();
        EXPECT_EQ(calls.size(), row.attached ? 2 : 0);
        if (row.attached) {
            // With two calls in all, a detach as the last one means the image was released on the
            // way out of the failure.
            EXPECT_TRUE(calls.constLast().startsWith(QStringLiteral("detach "))) << calls.constLast().toStdString();
        }
        EXPECT_EQ(QuillmereSelfUpdater::identity(installed()), (Identity{QStringLiteral("1.4"), QStringLiteral("14")}));
    }
}

TEST_F(SelfUpdateHandOver, AnApplicationsFolderThisAccountCannotWriteNeedsAnAdministrator)
{
    // Permission bits do not hold back user id 0, so the refusal under test could not happen.
    if (::getuid() == 0)
        GTEST_SKIP() << "the superuser may write anywhere";
    // Mode 0500: the folder can still be listed and entered, but no staging folder can be created
    // in it.
    QFile::setPermissions(applications(), QFile::ReadOwner | QFile::ExeOwner);
    try {
        // The image is made under imageRoot, so the read-only Applications folder does not get in
        // its way.
        QuillmereSelfUpdater::prepareAndLaunch(image(QStringLiteral("15")), QStringLiteral("1.5"), QStringLiteral("15"), system());
        ADD_FAILURE() << "handed over";
    } catch (const UpdateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("macOS does not allow this account to replace Quillmere in Applications. Install "
                                                  "Quillmere in your user Applications folder to enable updates without "
                                                  "administrator permission."));
    }
    // Write permission comes back before the checks, also so that the temporary home can be
    // emptied when the test ends.
    QFile::setPermissions(applications(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(stagingFolders().isEmpty());
    // The refusal has to come before the image is attached.
    EXPECT_TRUE(hdiutilCalls().isEmpty());
}

} // namespace
