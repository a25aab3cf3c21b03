// The staged copy's half of the self-update, run in this process on bundles under the temporary
// ~/Applications: the requesting application is a small process of the test's that quits once the
// helper says it is ready, and the applications the helper launches are scripts noting how they
// were started.
#include "updates/SelfUpdateFixture.h"

#include "updates/QuillmereUpdateTransaction.h"

#include <QtCore/QUuid>

namespace {

// The helper runs inside the test process, against a separate small process that plays the
// requesting application. The order is startParent(), then stage(request()), then runHelper():
// request() copies parentPID, so a request made earlier would carry process id 0.
class SelfUpdateHelper : public SelfUpdateFixture
{
protected:
    SelfUpdateHelper() { makeBundle(installed(), QStringLiteral("1.4"), QStringLiteral("14")); }

    QuillmereSelfUpdater::Request request() const
    {
        // Agrees with the installed bundle and with the launch date in applicationRecord(), so
        // unchanged it passes the helper's checks; tests alter one field at a time.
        return {installed(), QStringLiteral("1.5"), QStringLiteral("15"), QStringLiteral("1.4"), QStringLiteral("14"),
                qint32(parentPID), platform::ReferenceDate{787654321.125}};
    }

    // A private staging folder with the new application and the request; the path of the request.
    QString stage(const QuillmereSelfUpdater::Request &request, const QByteArray &script = AppScript::launches,
                  const Identity &candidate = {QStringLiteral("1.5"), QStringLiteral("15")}, QString folder = {})
    {
        // A fresh UUID per call keeps several stagings in one test apart. Tests that must know the
        // path beforehand pass their own folder.
        if (folder.isEmpty())
            folder = applications() + QStringLiteral("/.quillmere-update-")
                + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        makePrivateFolder(folder);
        makeBundle(folder + QStringLiteral("/Quillmere.app"), candidate.version, candidate.build, script);
        // A side effect to keep in mind: the staged copy becomes the running helper's own bundle.
        // A test that wants another value must set ownBundle after staging.
        ownBundle = folder + QStringLiteral("/Quillmere.app");
        // Mode 0600, as the hand-over writes it; a request the group can read is refused.
        writeBytes(folder + QStringLiteral("/request.json"), request.toJson(), QFile::ReadOwner | QFile::WriteOwner);
        return folder + QStringLiteral("/request.json");
    }

    // The requesting application: quits once `ready` appears, or never.
    void startParent(const QString &ready = {})
    {
        // With a path, the shell polls every 0.05 seconds and quits once that file exists. After
        // `-c` and the script, the next argument becomes `$0`, which is how the path gets in
        // without quoting. With no path, the process sleeps for 60 seconds and ignores `ready`.
        platform::ChildProcess::Options options;
        options.program = QStringLiteral("/bin/sh");
        options.arguments = ready.isEmpty()
            ? QStringList{QStringLiteral("-c"), QStringLiteral("exec sleep 60")}
            : QStringList{QStringLiteral("-c"), QStringLiteral("while [ ! -e \"$0\" ]; do sleep 0.05; done"), ready};
        options.output = platform::ChildProcess::Output::Null;
        ASSERT_TRUE(parent.start(options));
        // The process id has to be taken first, because the record is built from it.
        parentPID = parent.pid();
        parentRecord = applicationRecord(parentPID, installed());
    }

    // Calls the updater directly instead of starting a program. As the tests use it, 0 means
    // updated, 1 refused or failed, and 2 arguments of the wrong shape.
    int runHelper(const QString &requestFile, const QuillmereSelfUpdater::System &system)
    {
        return QuillmereSelfUpdater::runHelper({QStringLiteral("Quillmere"), QStringLiteral("--apply-self-update"), requestFile},
                                               system);
    }

    // The helper leaves its reason beside the request; with no such file the text is empty.
    QString errorText(const QString &requestFile) const
    {
        return readText(QFileInfo(requestFile).path() + QStringLiteral("/error.txt"));
    }
    QString launchedWith() const { return readText(home.filePath(QStringLiteral("launched-args"))); }
    Identity installedIdentity() const { return QuillmereSelfUpdater::identity(installed()); }

    // Plays the application that asked for the update, though it is really a child of the test
    // process.
    platform::ChildProcess parent;
};

// Includes hidden entries and sorts them, so two listings can be compared directly to show that
// nothing was added or removed.
QStringList entriesOf(const QString &folder)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    entries.sort();
    return entries;
}

// Covers refusals where the helper must not even leave a reason: wrong arguments end with 2, and a
// request file or folder that fails the checks ends with 1 and no error.txt.
TEST_F(SelfUpdateHelper, OtherArgumentShapesAndUntrustedFoldersAreRefusedWithoutWritingAnything)
{
    startParent();
    const QString requestFile = stage(request());
    const QString staging = QFileInfo(requestFile).path();
    const QStringList before = entriesOf(staging);
    const QString program = QStringLiteral("Quillmere");
    const QString sw = QStringLiteral("--apply-self-update");
    // Too few arguments, too many, and the right ones in the wrong order.
    EXPECT_EQ(QuillmereSelfUpdater::runHelper({program, sw}, system()), 2);
    EXPECT_EQ(QuillmereSelfUpdater::runHelper({program, sw, requestFile, requestFile}, system()), 2);
    EXPECT_EQ(QuillmereSelfUpdater::runHelper({program, requestFile, sw}, system()), 2);

    const QString renamed = staging + QStringLiteral("/other.json");
    // QFile::copy keeps the permissions, so this copy differs from the good request only in its
    // name.
    QFile::copy(requestFile, renamed);
    // Lacks the leading dot of `.quillmere-update-`.
    const QString unprefixed = applications() + QStringLiteral("/quillmere-update-1");
    const QString unprefixedRequest = stage(request(), AppScript::launches, {QStringLiteral("1.5"), QStringLiteral("15")}, unprefixed);
    const QString link = applications() + QStringLiteral("/.quillmere-update-link");
    // The link's name has the right prefix and it leads to a proper staging folder, so being a
    // link is what is left to refuse.
    QFile::link(staging, link);
    const QString wide = stage(request());
    // Mode 0640: the one extra bit, reading by the group, is enough for a refusal.
    QFile::setPermissions(wide, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    for (const QString &untrusted : {renamed, unprefixedRequest, link + QStringLiteral("/request.json"), wide}) {
        SCOPED_TRACE(untrusted.toStdString());
        const QStringList entries = entriesOf(QFileInfo(untrusted).path());
        EXPECT_EQ(runHelper(untrusted, system()), 1);
        // Equal listings mean that neither error.txt nor `ready` was written there.
        EXPECT_EQ(entriesOf(QFileInfo(untrusted).path()), entries);
    }
    // The copy was put there by the test itself, so it goes before the comparison with the first
    // listing.
    QFile::remove(renamed);
    EXPECT_EQ(entriesOf(staging), before);
    EXPECT_EQ(installedIdentity(), (Identity{QStringLiteral("1.4"), QStringLiteral("14")}));
}

// In these rows the request file itself is accepted, so the helper may write its reason beside it.
// In every row it must stop before writing `ready`, the signal on which the application would
// quit.
TEST_F(SelfUpdateHelper, EveryRefusalBeforeTheApplicationQuitsLeavesItsReasonAndTheInstalledApplication)
{
    startParent();
    const QString notRequester = QStringLiteral("The requesting process is not the installed Quillmere app.");
    const QString mismatch = QStringLiteral("The Quillmere update version or build does not match its release manifest.");
    struct Row
    {
        const char *name;
        // A function rather than a path, because staging has to happen after the loop has reset
        // parentPID and `others`.
        std::function<QString()> stage; // the request file
        QString message;
    };
    auto padded = [&](qsizetype size) {
        QuillmereSelfUpdater::Request asked = request();
        asked.parentPID = 1; // read whole, then refused for who asked
        QByteArray json = asked.toJson();
        // Spaces after the object are valid JSON, so only the size changes. 16,384 bytes are still
        // read and then refused for the requester; one byte more is refused for its size, so the
        // limit itself is allowed.
        json.append(QByteArray(size - json.size(), ' '));
        const QString requestFile = stage(asked);
        // Replaces the request stage() wrote but keeps its 0600 mode; with a wider mode the helper
        // would refuse without leaving a reason.
        writeBytes(requestFile, json);
        return requestFile;
    };
    const Row rows[] = {
        {"a request of 16,384 bytes", [&] { return padded(16384); }, notRequester},
        {"a request of 16,385 bytes", [&] { return padded(16385); }, QStringLiteral("Update request is too large.")},
        {"a request that is not JSON", [&] {
             const QString requestFile = stage(request());
             writeBytes(requestFile, "not json");
             return requestFile;
         }, QStringLiteral("The update request is not valid JSON: illegal value.")},
        {"an application outside the Applications folders", [&] {
             QuillmereSelfUpdater::Request asked = request();
             asked.destination = home.filePath(QStringLiteral("Downloads/Quillmere.app"));
             return stage(asked);
         }, QStringLiteral("Install Quillmere in Applications or your user Applications folder before using automatic updates.")},
        {"a staging folder on another volume", [&] {
             // The folder is really under the same temporary home, but directly in it instead of
             // in ~/Applications beside the installed bundle. That alone brings the refusal.
             return stage(request(), AppScript::launches, {QStringLiteral("1.5"), QStringLiteral("15")},
                          home.filePath(QStringLiteral(".quillmere-update-elsewhere")));
         }, QStringLiteral("The update must be staged on the application's volume.")},
        {"a helper not run from the staged copy", [&] {
             const QString requestFile = stage(request());
             // Set after stage(), which would otherwise point ownBundle at the staged copy again.
             ownBundle = installed();
             return requestFile;
         }, QStringLiteral("The update helper must run from the authenticated staged app.")},
        {"a staged copy of another build", [&] {
             // The request announces 1.5 (15) while the staged bundle says 1.5 (16).
             return stage(request(), AppScript::launches, {QStringLiteral("1.5"), QStringLiteral("16")});
         }, mismatch},
        {"an installed application of another build", [&] {
             QuillmereSelfUpdater::Request asked = request();
             // The request names 1.4 (13) as the application to replace, but 1.4 (14) is
             // installed.
             asked.previousBuild = QStringLiteral("13");
             return stage(asked);
         }, mismatch},
        {"an identical build", [&] {
             // The request and the staged copy agree on 1.4 (14), so the mismatch check passes and
             // the comparison with the installed build is what refuses.
             QuillmereSelfUpdater::Request asked = request();
             asked.version = QStringLiteral("1.4");
             asked.build = QStringLiteral("14");
             return stage(asked, AppScript::launches, {QStringLiteral("1.4"), QStringLiteral("14")});
         }, QStringLiteral("The update helper refused an older or identical app build.")},
        {"a requester that is not this process's parent (started by hand)", [&] {
             const QString requestFile = stage(request());
             // Changed after staging: the request still names the process from startParent(),
             // while the system now reports a different parent.
             parentPID = ::getppid();
             return requestFile;
         }, notRequester},
        {"a launch date off by a millisecond", [&] {
             QuillmereSelfUpdater::Request asked = request();
             // A double near 787654321 has steps of about 0.0000001, so a millisecond survives
             // being written and read, and the dates differ.
             asked.parentLaunchDate->seconds += 0.001;
             return stage(asked);
         }, notRequester},
        {"another instance running", [&] {
             // The requester is listed as well, so this adds a second instance. The offset puts
             // its process id above 99999, the highest macOS assigns, so it cannot belong to a
             // real process.
             others = {applicationRecord(::getpid() + 100000, installed())};
             return stage(request());
         }, QStringLiteral("Close the other Quillmere instance before installing this update.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The row about the parent changes parentPID and the last one fills `others`; without this
        // reset a row would be refused for the reason of the one before.
        parentPID = parent.pid();
        others.clear();
        const QString requestFile = row.stage();
        EXPECT_EQ(runHelper(requestFile, system()), 1);
        EXPECT_EQ(errorText(requestFile), row.message);
        // The reason and the signal exclude each other here: had `ready` appeared, the requester
        // could have quit for an update that was then refused.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(requestFile).path() + QStringLiteral("/ready")));
        EXPECT_EQ(installedIdentity(), (Identity{QStringLiteral("1.4"), QStringLiteral("14")}));
        // The application is still running, so nothing may be started in its place.
        EXPECT_TRUE(launchedWith().isEmpty());
    }
}

TEST_F(SelfUpdateHelper, ASuccessfulUpdateLaunchesTheNewApplicationAndRemovesTheStagingFolder)
{
    // A fixed name, because the parent must be told where `ready` will appear before stage()
    // creates the folder, and stage() in turn needs the parent's process id.
    const QString folder = applications() + QStringLiteral("/.quillmere-update-5A0E");
    startParent(folder + QStringLiteral("/ready"));
    const QString requestFile = stage(request(), AppScript::launches, {QStringLiteral("1.5"), QStringLiteral("15")}, folder);
    EXPECT_EQ(runHelper(requestFile, system()), 0);
    // The whole folder goes, including the request and the previous application that was exchanged
    // into it.
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(installedIdentity(), (Identity{QStringLiteral("1.5"), QStringLiteral("15")}));
    EXPECT_EQ(launchedWith(), QStringLiteral("--self-update-completed"));
    // The new application has to be started from its installed place, not from the staging folder
    // that is about to disappear.
    EXPECT_EQ(readText(home.filePath(QStringLiteral("launched-exe"))), installed() + QStringLiteral("/Contents/MacOS/Quillmere"));
}

// The new script exits with 3 and notes nothing, so the launch notes checked below can only come
// from the previous bundle, whose script is the default AppScript::launches.
TEST_F(SelfUpdateHelper, ANewApplicationThatExitsAtOnceIsExchangedBackAndThePreviousOneRelaunchedWithTheReason)
{
    const QString folder = applications() + QStringLiteral("/.quillmere-update-5A0F");
    startParent(folder + QStringLiteral("/ready"));
    const QString requestFile = stage(request(), AppScript::exitsAtOnce, {QStringLiteral("1.5"), QStringLiteral("15")}, folder);
    EXPECT_EQ(runHelper(requestFile, system()), 1);
    EXPECT_EQ(installedIdentity(), (Identity{QStringLiteral("1.4"), QStringLiteral("14")}));
    // Here the staging folder has to stay, because the relaunched application is given the path of
    // error.txt inside it.
    EXPECT_EQ(errorText(requestFile), QStringLiteral("The updated Quillmere did not finish launching; the previous app was restored."));
    EXPECT_EQ(launchedWith(), QStringLiteral("--self-update-failed ") + folder + QStringLiteral("/error.txt"));
    // The relaunched application finds the reason where it looks for it.
    EXPECT_EQ(QuillmereSelfUpdater::launchFailureMessage({QStringLiteral("Quillmere"), QStringLiteral("--self-update-failed"),
                                                          folder + QStringLiteral("/error.txt")},
                                                         home.path()),
              errorText(requestFile));
}

TEST_F(SelfUpdateHelper, AnApplicationThatNeverQuitsKeepsItsBundleAndNothingIsRelaunched)
{
    // Without a path the parent sleeps on when `ready` appears.
    startParent();
    const QString requestFile = stage(request());
    QuillmereSelfUpdater::System impatient = system();
    // Half a second is enough, since this parent outlasts any wait used here.
    impatient.quitWait = 500ms;
    EXPECT_EQ(runHelper(requestFile, impatient), 1);
    EXPECT_EQ(errorText(requestFile), QStringLiteral("Quillmere did not quit. The installed app was left unchanged."));
    // Unlike the earlier refusals, the helper passed its checks and signalled before it gave up,
    // so `ready` and error.txt are both present.
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(requestFile).path() + QStringLiteral("/ready")));
    EXPECT_EQ(installedIdentity(), (Identity{QStringLiteral("1.4"), QStringLiteral("14")}));
    // The old application is still running, so starting another would make a second instance.
    EXPECT_TRUE(launchedWith().isEmpty());
}

TEST_F(SelfUpdateHelper, ANewApplicationThatCannotBeStoppedStaysAndNothingIsRelaunched)
{
    const QString folder = applications() + QStringLiteral("/.quillmere-update-5A10");
    startParent(folder + QStringLiteral("/ready"));
    // This script notes its process id only in unfinished-pid, so lookup() has no record of it and
    // the wait for the launch runs out. The destructor uses that note to end it.
    const QString requestFile = stage(request(), AppScript::neverFinishes, {QStringLiteral("1.5"), QStringLiteral("15")}, folder);
    QuillmereSelfUpdater::System stuck = system();
    stuck.launchWait = 500ms;
    // Stopping does nothing, so the new application still runs from the installed bundle when the
    // helper decides whether to exchange back.
    stuck.stopLaunched = [](platform::ChildProcess &) {};
    EXPECT_EQ(runHelper(requestFile, stuck), 1);
    EXPECT_EQ(errorText(requestFile), QuillmereUpdateTransaction::RollbackUnsafe().message());
    // The bundles stay exchanged: 1.5 (15) is installed and 1.4 (14) lies in the staging folder.
    // Exchanging back would move the bundle from under a live process.
    EXPECT_EQ(installedIdentity(), (Identity{QStringLiteral("1.5"), QStringLiteral("15")}));
    EXPECT_EQ(QuillmereSelfUpdater::identity(folder + QStringLiteral("/Quillmere.app")),
              (Identity{QStringLiteral("1.4"), QStringLiteral("14")}));
    // The previous application's script would have noted its arguments, so an empty note shows it
    // was not relaunched.
    EXPECT_TRUE(launchedWith().isEmpty());
}

} // namespace
