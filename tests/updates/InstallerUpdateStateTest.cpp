// The application's own update from the updates controller: the release checks, the plain refusal
// on Linux, and the macOS branch against an HTTPS host on 127.0.0.1 with fake signing tools.
#include "support/ControllerFixture.h"
#include "updates/UpdatesWorld.h"

#include "platform/ChildProcess.h"
#include "platform/HostSystem.h"
#include "support/FakeToolFolder.h"
#include "support/LoopbackHttpsServer.h"
#include "updates/QuillmereSelfUpdater.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <functional>

using namespace Qt::StringLiterals;

namespace installer_update_test {

// Well formed but the digest of no image served here; startWith() also takes it as the sign that a
// test chose no digest of its own.
const QString validDigest(64, QLatin1Char('a'));

// Drives the controller as the application would: a test alters a release, passes it to
// startInstallerUpdate() and reads the status, the log and the running flag. The running build is
// 1.9 (120) and the offered one 1.10 (121).
class InstallerUpdateState : public ControllerFixture
{
protected:
    InstallerUpdateState()
    {
        updates().setInstallerCurrentVersion(QStringLiteral("1.9"));
        updates().setInstallerBuildNumber(QStringLiteral("120"));
        updates().installerDownloadOptions.trustedCertificates = {server.certificate()};
        // Counts the requests to quit, which would otherwise have to end the test program.
        updates().applicationQuit = [this] { ++quits; };
    }
    // The override is set through a free function and not held by this object, so it is cleared
    // here, or the next test would run as the wrong system.
    ~InstallerUpdateState() override { platform::setHostSystemOverride(std::nullopt); }

    UpdatesController::InstallerUpdateManifest release(const QString &url = QStringLiteral("https://d.example/quillmere.dmg")) const
    {
        // 1.10 is newer than 1.9 only when the parts are compared as numbers; as text it would
        // sort before it.
        return {QStringLiteral("1.10"), QStringLiteral("121"), url, std::nullopt, validDigest};
    }

    QStringList logLines() { return world.core().logs().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    UpdatesController &updates() { return world.updates; }

    LoopbackHttpsServer server;
    // Declared after the server and so destroyed first: the controller goes before the host it
    // downloads from.
    UpdatesWorld world;
    int quits = 0;
};

const QString linuxLine = QStringLiteral("Automatic app updates are not available on this system: it has no code signatures, "
                                         "Gatekeeper or disk images. The running Quillmere app was not changed.");
const QString urlLine = QStringLiteral("No installer download URL found in manifest. Click CHECK, then retry.");
const QString skippedLine = QStringLiteral("DMG update skipped: the verified manifest does not describe a newer Quillmere build.");
const QString blockedLine = QStringLiteral("DMG update blocked: the release manifest is missing a valid SHA256 checksum.");

// One change to a release that is otherwise acceptable, and the status and first log line it must
// lead to.
struct CheckCase
{
    const char *name;
    std::function<void(UpdatesController::InstallerUpdateManifest &)> change;
    const char *status; // the status after the checks ("Up to date" as the test starts)
    QString firstLine;  // empty: nothing logged
};

TEST_F(InstallerUpdateState, TheChecksRefuseInOrderAndLinuxFetchesNothing)
{
    platform::setHostSystemOverride(platform::HostSystem::Linux);
    using Release = UpdatesController::InstallerUpdateManifest;
    // The Linux line means that the manifest passed its checks and only the system refused, so it
    // marks the accepted forms: a scheme in capitals, a digest in capitals with blanks around it,
    // the same version with build 121 over 120. Version goes before build: 1.8 is skipped although
    // its build 121 is higher. A bad address or a release that is not newer leaves the status
    // alone, while a bad digest sets it to blocked.
    const CheckCase cases[] = {
        {"a newer release", [](Release &) {}, "Update blocked", linuxLine},
        {"capital scheme", [](Release &r) { r.dmgUrl.replace(QStringLiteral("https:"), QStringLiteral("HTTPS:")); }, "Update blocked",
         linuxLine},
        {"plain http", [](Release &r) { r.dmgUrl = QStringLiteral("http://d.example/quillmere.dmg"); }, "Up to date", urlLine},
        {"a file", [](Release &r) { r.dmgUrl = QStringLiteral("file:///tmp/quillmere.dmg"); }, "Up to date", urlLine},
        {"no host", [](Release &r) { r.dmgUrl = QStringLiteral("https:///quillmere.dmg"); }, "Up to date", urlLine},
        {"empty address", [](Release &r) { r.dmgUrl.clear(); }, "Up to date", urlLine},
        {"digest in capitals, spaced", [](Release &r) { r.sha256 = QStringLiteral("  ") + validDigest.toUpper() + QStringLiteral("\n"); },
         "Update blocked", linuxLine},
        {"63 digits", [](Release &r) { r.sha256 = validDigest.left(63); }, "Update blocked", blockedLine},
        {"65 digits", [](Release &r) { r.sha256 = validDigest + QLatin1Char('a'); }, "Update blocked", blockedLine},
        {"a g", [](Release &r) { r.sha256 = validDigest.left(63) + QLatin1Char('g'); }, "Update blocked", blockedLine},
        {"no digest", [](Release &r) { r.sha256.reset(); }, "Update blocked", blockedLine},
        {"equal build", [](Release &r) { r.latestVersion = QStringLiteral("1.9"); r.latestBuild = QStringLiteral("120"); },
         "Up to date", skippedLine},
        {"same version, higher build", [](Release &r) { r.latestVersion = QStringLiteral("1.9"); }, "Update blocked", linuxLine},
        {"no build", [](Release &r) { r.latestBuild = QString(); }, "Up to date", skippedLine},
        {"older", [](Release &r) { r.latestVersion = QStringLiteral("1.8"); }, "Up to date", skippedLine},
        {"empty version", [](Release &r) { r.latestVersion.clear(); }, "Up to date", skippedLine},
    };
    for (const CheckCase &c : cases) {
        // The cases share one controller, so log and status are put back each time; "Up to date"
        // after the call then means that the status was not touched.
        world.core().setLogs(QString());
        updates().setInstallerUpdateStatus(QStringLiteral("Up to date"));
        // The address is the live server's, so that a download started by mistake would show in
        // its requests after the loop.
        Release r = release(QString::fromLatin1(server.url("/quillmere.dmg")));
        c.change(r);
        updates().startInstallerUpdate(r);
        EXPECT_EQ(updates().installerUpdateStatus(), QString::fromUtf8(c.status)) << c.name;
        // Stops the test when nothing was logged, since constFirst() needs a line to be there.
        ASSERT_FALSE(logLines().isEmpty()) << c.name;
        EXPECT_EQ(logLines().constFirst(), c.firstLine) << c.name;
        EXPECT_FALSE(world.core().isRunning()) << c.name;
    }
    settle();
    EXPECT_TRUE(server.requests().isEmpty());

    // Another long run holds the gate: not a word.
    world.core().setLogs(QString());
    // The flag is set by hand in place of a real run. This release passes the checks above, so the
    // empty log comes from the gate alone.
    world.core().setIsRunning(true);
    updates().startInstallerUpdate(release());
    EXPECT_EQ(world.core().logs(), QString());
}

// The macOS branch on this machine: the platform switch set to macOS, the disk image a tar that
// the hdiutil fake unpacks, codesign and spctl answering by scenario, PlistBuddy reading the plist.
class InstallerUpdateMacState : public InstallerUpdateState
{
protected:
    InstallerUpdateMacState()
    {
        // The base class is built first, so this holds for the whole test; its destructor clears
        // it.
        platform::setHostSystemOverride(platform::HostSystem::MacOS);
        // The update's private folder is made below TMPDIR, so the blanks in this path reach every
        // command that is given the image's path.
        environment.set(QStringLiteral("TMPDIR"), temporary.path() + QStringLiteral("/tmp with blanks"));
        QDir().mkpath(temporary.path() + QStringLiteral("/tmp with blanks"));
        // The team is reported on the error output, where codesign writes its details. The plain
        // reply after it answers the other calls.
        codesign.reply({.arguments = {QStringLiteral("-dv")}}, {.errors = "TeamIdentifier=" + team.toUtf8() + "\n"});
        codesign.reply(FakeReply{});
        tools.standIn(platform::Tool::Spctl, QStringLiteral("spctl")).reply(FakeReply{});
        tools.standInActing(platform::Tool::Hdiutil, QStringLiteral("hdiutil"));
        tools.standInActing(platform::Tool::PlistBuddy, QStringLiteral("PlistBuddy"));
        // Stands in for the installation: it only notes what it was given. Size and folder rights
        // are read at this moment because the folder is gone by the time the test looks.
        updates().installerHandOver = [this](const QString &image, const QString &version, const QString &build) {
            handedOver = {image, version, build, QString::number(QFileInfo(image).size())};
            handedFolderMode = QFileInfo(QFileInfo(image).path()).permissions();
        };
    }

    // A disk image as the hdiutil fake reads it: a tar of an application folder.
    QByteArray image(const QString &version, const QString &build, const QString &appName = QStringLiteral("Quillmere.app"))
    {
        // The folder goes when the method returns; the image leaves it as bytes in memory.
        QTemporaryDir root;
        const QString contents = root.path() + QLatin1Char('/') + appName + QStringLiteral("/Contents");
        QDir().mkpath(contents);
        QFile plist(contents + QStringLiteral("/Info.plist"));
        EXPECT_TRUE(plist.open(QIODevice::WriteOnly));
        QString escapedVersion = version;
        // The ampersand goes first, or the one in &apos; would be escaped again. 1.10' becomes
        // 1.10&apos; and reads back as 1.10'. No other character is escaped, so a version passed
        // here must not hold a '<'.
        escapedVersion.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('\''), QStringLiteral("&apos;"));
        // One arg() call with all three values replaces the markers in a single pass, so a percent
        // sign in a version is not taken for a marker.
        plist.write(QStringLiteral("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
                                   "<key>CFBundleIdentifier</key><string>%1</string>\n"
                                   "<key>CFBundleShortVersionString</key><string>%2</string>\n"
                                   "<key>CFBundleVersion</key><string>%3</string>\n</dict></plist>\n")
                        .arg(QuillmereSelfUpdater::bundleIdentifier(), escapedVersion, build)
                        .toUtf8());
        // Closed before tar runs, so that the buffered text is in the file.
        plist.close();
        const QString tar = root.path() + QStringLiteral("/image.tar");
        platform::ChildProcess process;
        // With -C the names in the archive start at the application folder, as in
        // Quillmere.app/Contents/Info.plist, and carry nothing of the temporary path.
        EXPECT_TRUE(process.start({.program = QStringLiteral("/bin/tar"),
                                   .arguments = {QStringLiteral("-cf"), tar, QStringLiteral("-C"), root.path(), appName}}));
        // Waits for tar to end; the archive is complete only after that.
        EXPECT_EQ(process.collect().exitStatus, 0);
        QFile file(tar);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Serves `bytes` as the release's image and starts the update with its digest.
    void startWith(const QByteArray &bytes, UpdatesController::InstallerUpdateManifest r)
    {
        server.answer("/quillmere.dmg", {200, bytes});
        r.dmgUrl = QString::fromLatin1(server.url("/quillmere.dmg"));
        // Only the placeholder digest is replaced, so a test can pass a wrong one and have it
        // kept.
        if (r.sha256 == validDigest)
            r.sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        updates().startInstallerUpdate(r);
    }

    // Waits for either of the two final statuses; the caller then checks which one it was.
    bool ended()
    {
        return waitUntil([this] {
            const QString status = updates().installerUpdateStatus();
            return status == QLatin1String("Update failed") || status == QLatin1String("Restarting...");
        });
    }

    // An update's folder is known by its prefix, in the TMPDIR that the constructor set.
    QStringList leftoverFolders() const
    {
        return QDir(temporary.path() + QStringLiteral("/tmp with blanks")).entryList({QStringLiteral("quillmere-update-*")}, QDir::Dirs);
    }

    QTemporaryDir temporary;
    FakeToolFolder tools;
    // Must stay below `tools`: members are initialised in the order of their declaration, and this
    // one calls into it.
    FakeTool &codesign = tools.standIn(platform::Tool::Codesign, QStringLiteral("codesign"));
    QString team = QuillmereSelfUpdater::teamIdentifier();
    // Image path, version, build and the image's size in bytes, in that order; empty as long as
    // nothing was handed over.
    QStringList handedOver;
    QFile::Permissions handedFolderMode;
};

TEST_F(InstallerUpdateMacState, AVerifiedImageIsHandedOverAndTheAppQuits)
{
    // A version with a quote cannot leave its quotes in the script.
    auto r = release();
    // Put between single quotes unescaped, this would close them after 1.10 and run touch, leaving
    // a file "escaped" in the home folder. The test looks for that file at the end.
    r.latestVersion = QStringLiteral("1.10' ; touch \"$HOME/escaped\" ; '");
    startWith(image(r.latestVersion, QStringLiteral("121")), r);
    // Read straight after the call, before any waiting: the gate is taken and the status set
    // before the download has ended.
    EXPECT_TRUE(world.core().isRunning());
    EXPECT_EQ(updates().installerUpdateStatus(), QStringLiteral("Downloading update..."));
    ASSERT_TRUE(ended());
    settle();
    EXPECT_EQ(updates().installerUpdateStatus(), QStringLiteral("Restarting...")) << world.core().logs().toStdString();
    ASSERT_EQ(handedOver.size(), 4);
    EXPECT_TRUE(handedOver[0].endsWith(QStringLiteral("/quillmere.dmg")));
    EXPECT_EQ(handedOver[1], r.latestVersion);
    EXPECT_EQ(handedOver[2], QStringLiteral("121"));
    // The image was still there, and not empty, when it was handed over.
    EXPECT_NE(handedOver[3], QStringLiteral("0"));
    EXPECT_EQ(handedFolderMode, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser
                                    | QFile::ExeUser);
    EXPECT_EQ(quits, 1);
    // After a success the gate stays closed, unlike after a failure, so no other long run can
    // begin while the application is quitting.
    EXPECT_TRUE(world.core().isRunning());
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("escaped"))));
    EXPECT_TRUE(leftoverFolders().isEmpty());
    const QStringList lines = logLines();
    // An ASSERT, because the lines are read by index below.
    ASSERT_EQ(lines.size(), 4) << world.core().logs().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Downloading the signed Quillmere update. Quillmere will install it and relaunch automatically."));
    // Only the start is compared; the rest of the line is left open.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Downloaded update DMG. SHA256 verified;")));
    EXPECT_EQ(lines[2], QStringLiteral("Verified Quillmere ") + r.latestVersion + QStringLiteral(" (121). Preparing automatic installation..."));
    EXPECT_EQ(lines[3], QStringLiteral("Update ready. Quillmere is restarting; your settings and conversations are preserved."));
}

// `arrange` runs just before the update starts. `appName` is the folder put in the image, except
// for the value "redirect", which makes the loop use the moved address and build no image.
struct MacFailureCase
{
    const char *name;
    std::function<void()> arrange;
    QString appName;
    QString message;
};

TEST_F(InstallerUpdateMacState, EveryFailureLeavesTheAppAndNoFolderBehind)
{
    // The fakes are not reset between cases, so the one that changes codesign's answer stands
    // last. It goes in with replyFirst() to come ahead of the constructor's answer for the same
    // arguments.
    const MacFailureCase cases[] = {
        {"no app in the image", [] {}, QStringLiteral("Other.app"),
         QStringLiteral("Update verification failed before installation: Quillmere.app not found in DMG")},
        {"redirect to http", [this] {
             server.answer("/moved.dmg", {302, {}, "http://127.0.0.1:9/quillmere.dmg"});
         },
         QStringLiteral("redirect"), QStringLiteral("Download failed")},
        {"another team", [this] {
             codesign.replyFirst({.arguments = {QStringLiteral("-dv")}}, {.errors = "TeamIdentifier=ZZZZ999999\n"});
         },
         QStringLiteral("Quillmere.app"),
         QStringLiteral("Update verification failed before installation: Unexpected DMG signing team: ZZZZ999999")},
    };
    for (const MacFailureCase &c : cases) {
        world.core().setLogs(QString());
        // Without this the "Update failed" of the case before could satisfy ended() at once.
        updates().setInstallerUpdateStatus(QStringLiteral("Update available"));
        handedOver.clear();
        c.arrange();
        if (c.appName == QLatin1String("redirect")) {
            // The placeholder digest can stay: the redirect is refused before there are any bytes
            // to compare.
            auto r = release(QString::fromLatin1(server.url("/moved.dmg")));
            updates().startInstallerUpdate(r);
        } else {
            startWith(image(QStringLiteral("1.10"), QStringLiteral("121"), c.appName), release());
        }
        ASSERT_TRUE(ended()) << c.name;
        settle();
        EXPECT_EQ(updates().installerUpdateStatus(), QStringLiteral("Update failed")) << c.name;
        const QStringList lines = logLines();
        ASSERT_GE(lines.size(), 2) << c.name;
        // The reason and the reassurance are the last two lines, however many progress lines a
        // case logged before it failed.
        EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("Quillmere DMG update failed: ") + c.message) << c.name;
        EXPECT_EQ(lines.constLast(), QStringLiteral("The running Quillmere app was not changed.")) << c.name;
        // The gate is open again, so the user can retry.
        EXPECT_FALSE(world.core().isRunning()) << c.name;
        EXPECT_TRUE(handedOver.isEmpty()) << c.name;
        // Never set back in the loop, so it covers the earlier cases too.
        EXPECT_EQ(quits, 0) << c.name;
        EXPECT_TRUE(leftoverFolders().isEmpty()) << c.name;
    }
}

} // namespace installer_update_test
