// The checks both halves of the self-update share: the command runner and its stop procedure, the
// signature check, a bundle's identity, where the installed application may live, the staging
// folder's trust, the requesting process, other instances, the newer-build rule, the request file
// and the reason a relaunched application shows.
#include "updates/SelfUpdateFixture.h"

#include "support/FakeTool.h"

#include <QtCore/QElapsedTimer>

namespace {

using SelfUpdateChecks = SelfUpdateFixture;

// Tells whether a run left its private working folder behind in the given temporary directory.
// Hidden entries are listed too, so a leftover cannot escape by its attributes, and a directory
// that does not exist gives an empty list and so false.
bool privateCommandFolderLeft(const QString &temporary)
{
    return !QDir(temporary).entryList({QStringLiteral("quillmere-command-*")}, QDir::AllEntries | QDir::Hidden).isEmpty();
}

// Runs a fake codesign through the runner once per row and checks the result, the cleanup and the
// time taken. A fake that ignores TERM may need several attempts, so the time bounds are worked
// out from the limit of the current attempt, not from the one in the row.
TEST_F(SelfUpdateChecks, TheRunnerKeepsTheFirst8192BytesAndStopsWhatRunsTooLong)
{
    // Three blanks and 19,997 letters make 20,000 bytes. The cut at 8192 comes before the
    // trimming: the kept part is 3 blanks plus 8189 letters, and the message shows the 8189.
    // Trimming first would leave 8192 letters.
    const QByteArray large = "  \n" + QByteArray(19997, 'a');
    struct Row
    {
        const char *name;
        FakeReply reply;
        std::chrono::milliseconds limit;
        // Empty means the run must throw. Both ways out of the run are checked against it: a
        // returned text never equals an empty optional, and a thrown error requires it to be
        // empty, so neither outcome can pass for the other.
        std::optional<QString> output; // success
        QString message;               // failure
        std::chrono::milliseconds afterLimit{0}; // how long the runner waits past the limit
    };
    const Row rows[] = {
        {"20,000 bytes then failure", {.output = large, .exitCode = 1}, 10s, {},
         QStringLiteral("codesign failed: ") + QString(8189, QLatin1Char('a'))},
        {"success untrimmed", {.output = "  valid on disk \n"}, 10s, QStringLiteral("  valid on disk \n"), {}},
        {"errors count as output", {.errors = " rejected\n", .exitCode = 3}, 10s, {},
         QStringLiteral("codesign failed: rejected")},
        {"the limit passing", {.delay = 60s}, 300ms, {}, QStringLiteral("codesign timed out. The update was stopped.")},
        // Stopped only by the KILL that follows the TERM's 3 s of grace.
        {"a tool ignoring TERM", {.delay = 60s, .ignoreTerm = true}, 1s, {},
         QStringLiteral("codesign timed out. The update was stopped."), 3000ms},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A TERM that comes before the fake has even started to run its script ends it however it
        // would answer: on a busy machine that start can take longer than the limit. Such a run
        // says nothing about a tool that ignores TERM, and is tried again with twice the limit
        // until the fake has recorded its call, which it does only once it ignores TERM.
        std::chrono::milliseconds limit = row.limit;
        // With the row's limit of 1 s, the six attempts allow 1, 2, 4, 8, 16 and 32 s. Even the
        // last one, with 3 s of grace and 15 s of slack, ends at 50 s, still short of the fake's
        // 60 s delay. More attempts or a longer first limit would break that margin.
        for (int attempt = 1;; ++attempt) {
            // A new folder for each attempt keeps the recorded calls apart, so an empty list below
            // speaks of this attempt alone. The tool is a reference obtained from the folder,
            // which therefore has to stay in scope until the checks are done.
            FakeToolFolder folder;
            const FakeTool &tool = folder.tool(QStringLiteral("codesign")).reply(row.reply);
            // Changes the limit on a local copy of the fixture's system, so the short limits used
            // here do not reach other rows.
            QuillmereSelfUpdater::System limited = system();
            limited.commandLimit = limit;
            QElapsedTimer timer;
            timer.start();
            try {
                const QString output = QuillmereSelfUpdater::run(tool.path(), {QStringLiteral("--verify")}, limited);
                EXPECT_EQ(std::optional<QString>(output), row.output);
            } catch (const UpdateError &error) {
                EXPECT_FALSE(row.output);
                EXPECT_EQ(error.message(), row.message);
            }
            // Read before the checks that follow, so that listing the temporary directory does not
            // count towards the run's time.
            const qint64 elapsed = timer.elapsed();
            // Checked after success, failure and timeout alike, since the runner has to remove its
            // folder on each of these ways out.
            EXPECT_FALSE(privateCommandFolderLeft(temporary.path()));
            if (row.reply.ignoreTerm && tool.calls().isEmpty() && attempt < 6) {
                limit *= 2;
                continue;
            }
            if (row.reply.ignoreTerm) {
                // Reached with no recorded call only after the sixth attempt. The assertion then
                // ends the whole test, because a time measured on a fake that never ran its script
                // would prove nothing.
                ASSERT_FALSE(tool.calls().isEmpty()) << "the fake never started before its limit passed";
                // The lower bound shows that the grace period was really waited out: at the first
                // limit of 1 s the run must last at least 4000 ms. A shorter run means that TERM
                // alone ended the tool.
                EXPECT_GE(elapsed, (limit + row.afterLimit).count()) << "the tool ended at its TERM";
            }
            // The 15 s of slack absorb a busy machine while still telling a stopped tool from one
            // left to finish: the 300 ms row must end within 15.3 s, far below its 60 s delay.
            EXPECT_LT(elapsed, (limit + row.afterLimit).count() + 15000) << "rather than the minute the tool would take";
            break;
        }
    }
}

TEST_F(SelfUpdateChecks, TheSignatureCheckAsksCodesignForTheDesignatedRequirementAndGatekeeperOnlyWhenAsked)
{
    makeBundle(installed(), QStringLiteral("1.0"), QStringLiteral("1"));
    // The trailing slash is deliberate: the arguments expected below end in the path without it,
    // so the check must tidy the path before handing it to codesign.
    QuillmereSelfUpdater::verifySignature(installed() + QStringLiteral("/"), false, system());
    ASSERT_EQ(codesign->calls().size(), 1);
    // Compares the whole list, order included. The leading "=" tells codesign that the requirement
    // follows as text instead of naming a file. The requirement ties the identifier to the signing
    // certificate's organizational unit, so a bundle validly signed by somebody else is still
    // refused.
    EXPECT_EQ(codesign->calls().constFirst().arguments,
              (QStringList{QStringLiteral("--verify"), QStringLiteral("--deep"), QStringLiteral("--strict"),
                           QStringLiteral("-R"),
                           QStringLiteral("=anchor apple generic and identifier \"app.quillmere.Quillmere\" and "
                                          "certificate leaf[subject.OU] = \"Q7M3RW4L2E\""),
                           installed()}));
    EXPECT_TRUE(spctl->calls().isEmpty());

    // From here spctl refuses, on its error stream and with a newline at the end. The expected
    // message starts with spctl, so this also shows that codesign was passed first and that the
    // tool's own words reach the user trimmed.
    spctl->reply(FakeReply{.errors = "rejected\n", .exitCode = 3});
    try {
        QuillmereSelfUpdater::verifySignature(installed(), true, system());
        ADD_FAILURE() << "Gatekeeper's refusal passed";
    } catch (const UpdateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("spctl failed: rejected"));
    }
    // The earlier call without Gatekeeper left no spctl call, so the one counted here belongs to
    // the second check. The size is asserted because taking the first element of an empty list is
    // not allowed.
    ASSERT_EQ(spctl->calls().size(), 1);
    EXPECT_EQ(spctl->calls().constFirst().arguments,
              (QStringList{QStringLiteral("--assess"), QStringLiteral("--type"), QStringLiteral("execute"), installed()}));
}

#if !defined(Q_OS_MACOS)
TEST(SelfUpdateSignature, LinuxSaysPlainlyThatItCannotVerifySignatures)
{
    // This test has no fixture and passes no system of its own, so tool overrides set earlier in
    // the same process have to go first. With a fake codesign still in place, the check could find
    // a tool to run.
    platform::ToolPaths::clearOverrides();
    for (const bool gatekeeper : {false, true}) {
        try {
            QuillmereSelfUpdater::verifySignature(QStringLiteral("/Applications/Quillmere.app"), gatekeeper);
            ADD_FAILURE() << "a signature passed without codesign";
        } catch (const UpdateError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Code signature and Gatekeeper verification are not available on this system."));
        }
    }
}
#endif

// Builds one bundle per way of being wrong, then reads each. A wrong kind of bundle gives the
// fixed identity message, while a folder with no property list gives an error that names the
// missing file.
TEST_F(SelfUpdateChecks, IdentityIsReadOnlyFromARealBundleWithTheProductsIdentifierAndExecutable)
{
    const QString foreign = QStringLiteral("The update bundle does not have the expected Quillmere identity.");
    const QString base = home.filePath(QStringLiteral("bundles"));
    makeBundle(base + QStringLiteral("/xml/Quillmere.app"), QStringLiteral("1.9"), QStringLiteral("19"));
    // The zeros are placeholders for the property list copied in below. The row expects 2.4.0 and
    // 240, so a copy that failed could not go unnoticed.
    makeBundle(base + QStringLiteral("/binary/Quillmere.app"), QStringLiteral("0"), QStringLiteral("0"));
    // QFile::copy does not overwrite, so the generated property list must be removed before the
    // binary one can take its place.
    QFile::remove(base + QStringLiteral("/binary/Quillmere.app/Contents/Info.plist"));
    QFile::copy(fixturePath(QStringLiteral("self-update/binary-Info.plist")), base + QStringLiteral("/binary/Quillmere.app/Contents/Info.plist"));
    // The link leads to the valid XML bundle, so being a link is the one ground for refusing it.
    QFile::link(base + QStringLiteral("/xml/Quillmere.app"), base + QStringLiteral("/link.app"));
    writeBytes(base + QStringLiteral("/file/Quillmere.app"), "not a bundle");
    writeBytes(base + QStringLiteral("/identifier/Quillmere.app/Contents/Info.plist"),
               infoPlist(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("com.example.Other")));
    writeBytes(base + QStringLiteral("/executable/Quillmere.app/Contents/Info.plist"),
               infoPlist(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("app.quillmere.Quillmere"), QStringLiteral("Other")));
    // A well-formed property list whose root is an array: parsing succeeds, but there are no keys
    // to look up, and that must count as a foreign bundle.
    writeBytes(base + QStringLiteral("/array/Quillmere.app/Contents/Info.plist"),
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>");
    QDir().mkpath(base + QStringLiteral("/empty/Quillmere.app"));

    struct Row
    {
        const char *bundle;
        std::optional<Identity> identity;
        QString message; // empty: a system error naming the file
    };
    const Row rows[] = {
        {"xml/Quillmere.app", Identity{QStringLiteral("1.9"), QStringLiteral("19")}, {}},
        {"binary/Quillmere.app", Identity{QStringLiteral("2.4.0"), QStringLiteral("240")}, {}},
        {"link.app", {}, foreign},
        {"file/Quillmere.app", {}, foreign},
        {"identifier/Quillmere.app", {}, foreign},
        {"executable/Quillmere.app", {}, foreign},
        {"array/Quillmere.app", {}, foreign},
        {"empty/Quillmere.app", {}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bundle);
        try {
            EXPECT_EQ(std::optional<Identity>(QuillmereSelfUpdater::identity(base + QLatin1Char('/') + QLatin1String(row.bundle))),
                      row.identity);
        } catch (const UpdateError &error) {
            EXPECT_FALSE(row.identity);
            // The wording of a system error can differ between platforms, so only the file's name
            // is looked for. A row that expects an identity also has an empty message, but the
            // check above already fails it.
            if (row.message.isEmpty())
                EXPECT_TRUE(error.message().contains(QStringLiteral("Info.plist"))) << error.message().toStdString();
            else
                EXPECT_EQ(error.message(), row.message);
        }
    }
}

TEST_F(SelfUpdateChecks, TheInstalledApplicationMustBeExactlyInAnApplicationsFolderWithoutLinks)
{
    const QString location = QStringLiteral(
        "Install Quillmere in Applications or your user Applications folder before using automatic updates.");
    makeBundle(installed(), QStringLiteral("1.0"), QStringLiteral("1"));
    // This bundle and the next are real ones, so their name or their depth below Applications is
    // what gets them refused, not their contents.
    makeBundle(applications() + QStringLiteral("/Quillmere 2.app"), QStringLiteral("1.0"), QStringLiteral("1"));
    makeBundle(applications() + QStringLiteral("/Tools/Quillmere.app"), QStringLiteral("1.0"), QStringLiteral("1"));
    // A second home whose Applications folder is a link to the first one's. The path through it
    // reaches a genuine bundle, so the refusal must come from the link in the middle of the path.
    TemporaryHome linked(QStringLiteral("linked"));
    QFile::link(applications(), linked.filePath(QStringLiteral("Applications")));
    // Here the place and the name are right but a plain file stands there. The different message
    // shows that the location is accepted before the bundle itself is looked at.
    TemporaryHome filed(QStringLiteral("filed"));
    writeBytes(filed.filePath(QStringLiteral("Applications/Quillmere.app")), "a file");

    struct Row
    {
        QString bundle;
        QString home;
        QString message; // empty: accepted
    };
    // A trailing slash and a "/./" are tidied away and accepted. The Downloads row gets the
    // location message although no bundle is made there, so the place is judged before existence.
    const Row rows[] = {
        {installed(), home.path(), {}},
        {installed() + QStringLiteral("/"), home.path(), {}},
        {applications() + QStringLiteral("/./Quillmere.app"), home.path(), {}},
        {applications() + QStringLiteral("/Quillmere 2.app"), home.path(), location},
        {applications() + QStringLiteral("/Tools/Quillmere.app"), home.path(), location},
        {home.filePath(QStringLiteral("Downloads/Quillmere.app")), home.path(), location},
        {linked.filePath(QStringLiteral("Applications/Quillmere.app")), linked.path(), location},
        {filed.filePath(QStringLiteral("Applications/Quillmere.app")), filed.path(),
         QStringLiteral("The installed Quillmere app is not a regular application bundle.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.bundle.toStdString());
        try {
            QuillmereSelfUpdater::validateDestination(row.bundle, row.home);
            EXPECT_TRUE(row.message.isEmpty());
        } catch (const UpdateError &error) {
            EXPECT_EQ(error.message(), row.message);
        }
    }
}

TEST_F(SelfUpdateChecks, AStagingFolderIsTrustedOnlyWhenNamedAndPrivateAndNotReachedThroughALink)
{
    const QString invalid = QStringLiteral("Invalid update staging directory.");
    const QString notPrivate = QStringLiteral("The update request is not privately owned by this user.");
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    // Sets the folder's permissions explicitly, because those mkpath gives depend on the process's
    // umask. The request is written after that, which works because the folders used here keep
    // write and search rights for their owner.
    auto staging = [&](const QString &name, QFile::Permissions folder, QFile::Permissions request) {
        const QString path = applications() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        QFile::setPermissions(path, folder);
        writeBytes(path + QStringLiteral("/request.json"), "{}", request);
        return path;
    };
    const QFile::Permissions folder = owner | QFile::ExeOwner;
    const QString good = staging(QStringLiteral(".quillmere-update-A"), folder, owner);
    const QString unnamed = staging(QStringLiteral("quillmere-update-B"), folder, owner);
    // One extra read bit for the group, on the request here and on the folder in the next case, is
    // enough to lose trust. Both must be private, not just one of them.
    const QString wideRequest = staging(QStringLiteral(".quillmere-update-C"), folder, owner | QFile::ReadGroup);
    const QString wideFolder
        = staging(QStringLiteral(".quillmere-update-D"), folder | QFile::ReadGroup | QFile::ExeGroup, owner);
    const QString linkedRequest = staging(QStringLiteral(".quillmere-update-E"), folder, owner);
    // QFile::link fails when the name is taken, so the real request goes first. Its replacement
    // points to a request that is itself private, which leaves the link as the only fault.
    QFile::remove(linkedRequest + QStringLiteral("/request.json"));
    QFile::link(good + QStringLiteral("/request.json"), linkedRequest + QStringLiteral("/request.json"));
    // The link's own name fits the required pattern and its target is the good folder, so a check
    // that followed links would accept it.
    const QString link = applications() + QStringLiteral("/.quillmere-update-link");
    QFile::link(good, link);
    writeBytes(good + QStringLiteral("/other.json"), "{}", owner);

    struct Row
    {
        QString staging;
        QString request;
        QString message; // empty: trusted
    };
    const Row rows[] = {
        {good, QStringLiteral("request.json"), {}},
        {unnamed, QStringLiteral("request.json"), invalid},
        {good, QStringLiteral("other.json"), invalid},
        {link, QStringLiteral("request.json"), invalid},
        {wideRequest, QStringLiteral("request.json"), notPrivate},
        {wideFolder, QStringLiteral("request.json"), notPrivate},
        {linkedRequest, QStringLiteral("request.json"), notPrivate},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE((row.staging + QLatin1Char('/') + row.request).toStdString());
        try {
            QuillmereSelfUpdater::validateStaging(row.staging, row.staging + QLatin1Char('/') + row.request);
            EXPECT_TRUE(row.message.isEmpty());
        } catch (const UpdateError &error) {
            EXPECT_EQ(error.message(), row.message);
        }
    }
}

TEST_F(SelfUpdateChecks, TheRequestingProcessMustBeTheInstalledApplicationThatAsked)
{
    // The fixture's parent pid, the record and the request start out in agreement. The record's
    // path has a trailing slash and the destination has none, so the unchanged first row also
    // proves that paths are compared after tidying.
    parentPID = 4242;
    const platform::RunningApplication parent = applicationRecord(4242, installed() + QStringLiteral("/"));
    QuillmereSelfUpdater::Request request;
    request.destination = installed();
    request.parentPID = 4242;
    request.parentLaunchDate = parent.launchDate;

    struct Row
    {
        const char *name;
        std::function<void(platform::RunningApplication &, QuillmereSelfUpdater::Request &)> change;
        bool matches;
    };
    const Row rows[] = {
        {"the application that asked", [](auto &, auto &) {}, true},
        {"no launch date in the request", [](auto &record, auto &request) {
             // The launch date is optional in the request: without one, whatever the record holds
             // is accepted. The reverse does not hold, as a later row shows: a date in the request
             // with none on record is a mismatch.
             request.parentLaunchDate.reset();
             record.launchDate = platform::ReferenceDate{1};
         }, true},
        {"pid 1", [](auto &record, auto &request) { record.pid = request.parentPID = 1; }, false},
        {"pid 0", [](auto &record, auto &request) { record.pid = request.parentPID = 0; }, false},
        {"not this process's parent", [](auto &, auto &request) { request.parentPID = 4243; }, false},
        {"the other allowed path", [](auto &, auto &request) { request.destination = QStringLiteral("/Applications/Quillmere.app"); }, false},
        {"a launch date off by a microsecond", [](auto &record, auto &) { record.launchDate->seconds += 1e-6; }, false},
        {"no launch date on record", [](auto &record, auto &) { record.launchDate.reset(); }, false},
        {"terminated", [](auto &record, auto &) { record.terminated = true; }, false},
        {"another identifier", [](auto &record, auto &) { record.bundleIdentifier = QStringLiteral("com.example.Other"); }, false},
        {"no bundle", [](auto &record, auto &) { record.bundlePath.reset(); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both are copied for each row, so one row's change cannot leak into the next.
        platform::RunningApplication record = parent;
        QuillmereSelfUpdater::Request asked = request;
        row.change(record, asked);
        // The fixture's parent follows the request, so with pid 1 or 0 all three pids agree and
        // only the rule against such low pids can refuse. For 4243 it stays 4242, which makes the
        // request name a process that is not the parent.
        parentPID = asked.parentPID == 4243 ? 4242 : asked.parentPID;
        EXPECT_EQ(QuillmereSelfUpdater::parentMatches(record, asked, system()), row.matches);
    }
}

// Walks one list through several states. Process 10 counts until it is excluded; 11 then decides
// the answer, first terminated, then running, then without a bundle path; 12 runs from another
// path and never counts.
TEST_F(SelfUpdateChecks, OtherInstancesCountOnlyWhenRunningFromTheSameBundle)
{
    others = {applicationRecord(10, installed()), applicationRecord(11, installed() + QStringLiteral("/")),
              applicationRecord(12, QStringLiteral("/Applications/Quillmere.app"))};
    others[1].terminated = true;
    EXPECT_TRUE(QuillmereSelfUpdater::hasOtherRunningApp(installed(), {}, system()));
    EXPECT_FALSE(QuillmereSelfUpdater::hasOtherRunningApp(installed(), {10}, system()));
    others[1].terminated = false;
    EXPECT_TRUE(QuillmereSelfUpdater::hasOtherRunningApp(installed(), {10}, system()));
    others[1].bundlePath.reset();
    EXPECT_FALSE(QuillmereSelfUpdater::hasOtherRunningApp(installed(), {10}, system()));
}

TEST(SelfUpdateRules, ANewerReleaseComparesItsDigitRunsByValue)
{
    struct Row
    {
        const char *version, *build, *oldVersion, *oldBuild;
        bool newer;
    };
    // The version decides first: 1.10 beats 1.9 because 10 exceeds 9, despite its lower build, and
    // build 200 cannot rescue 1.3. Equal versions fall back to the build, where 100 beats 99
    // though it sorts lower as text. An empty version or build on either side means not newer,
    // even for 1.5 against 1.4.
    const Row rows[] = {
        {"1.10", "1", "1.9", "9", true},
        {"1.4", "100", "1.4", "99", true},
        {"1.4", "99", "1.4", "99", false},
        {"1.3", "200", "1.4", "1", false},
        {"1.5", "", "1.4", "1", false},
        {"1.5", "2", "", "1", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(QuillmereSelfUpdater::isNewer(QLatin1String(row.version), QLatin1String(row.build),
                                                QLatin1String(row.oldVersion), QLatin1String(row.oldBuild)),
                  row.newer)
            << row.version << " (" << row.build << ") after " << row.oldVersion << " (" << row.oldBuild << ")";
}

TEST(SelfUpdateRules, TheRequestFileReadsBackEveryFieldAndTheLaunchDateToTheLastBit)
{
    // Doubles of this size lie about 0.00000012 apart, so the date needs all 16 digits. Written
    // with 15, as 787654321.123457, it would read back as a different number and the exact
    // comparison of launch dates would fail.
    QuillmereSelfUpdater::Request request{QStringLiteral("/Applications/Quillmere.app"), QStringLiteral("1.10"),
                                          QStringLiteral("110"), QStringLiteral("1.9"), QStringLiteral("99"), 4242,
                                          platform::ReferenceDate{787654321.1234567}};
    const QuillmereSelfUpdater::Request back = QuillmereSelfUpdater::Request::fromJson(request.toJson());
    EXPECT_EQ(back.destination, request.destination);
    EXPECT_EQ(back.build, request.build);
    EXPECT_EQ(back.previousVersion, request.previousVersion);
    EXPECT_EQ(back.previousBuild, request.previousBuild);
    EXPECT_EQ(back.parentPID, 4242);
    EXPECT_EQ(back.parentLaunchDate, request.parentLaunchDate);
    EXPECT_TRUE(request.toJson().contains("\"parentLaunchDate\":787654321.1234567"));

    // A missing date leaves the key out altogether, and reading such a file gives no date again,
    // not zero.
    request.parentLaunchDate.reset();
    EXPECT_FALSE(request.toJson().contains("parentLaunchDate"));
    EXPECT_FALSE(QuillmereSelfUpdater::Request::fromJson(request.toJson()).parentLaunchDate);

    // In order: a root that is no object, broken JSON, a missing pid, a build given as a number, a
    // fractional pid, a pid of 2 to the 32nd, which would become 0 if cut to 32 bits, and a date
    // given as text. Wrong types are refused, not converted.
    const QByteArray refused[] = {
        "[]", "{", R"({"destination":"/A","version":"1","build":"1","previousVersion":"1","previousBuild":"1"})",
        R"({"destination":"/A","version":"1","build":1,"previousVersion":"1","previousBuild":"1","parentPID":2})",
        R"({"destination":"/A","version":"1","build":"1","previousVersion":"1","previousBuild":"1","parentPID":2.5})",
        R"({"destination":"/A","version":"1","build":"1","previousVersion":"1","previousBuild":"1","parentPID":4294967296})",
        R"({"destination":"/A","version":"1","build":"1","previousVersion":"1","previousBuild":"1","parentPID":2,"parentLaunchDate":"x"})",
    };
    for (const QByteArray &json : refused)
        EXPECT_THROW(QuillmereSelfUpdater::Request::fromJson(json), UpdateError) << json.constData();
}

TEST_F(SelfUpdateChecks, ARelaunchShowsTheReasonOnlyFromAPrivateErrorFileBesideTheApplication)
{
    const QString staging = applications() + QStringLiteral("/.quillmere-update-0F3B");
    makePrivateFolder(staging);
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    writeBytes(staging + QStringLiteral("/request.json"), "{}", owner);
    const QString errorFile = staging + QStringLiteral("/error.txt");
    // Complete and private, but placed directly in the home folder, so that its location is the
    // only thing wrong with it.
    const QString outside = home.filePath(QStringLiteral(".quillmere-update-AA"));
    makePrivateFolder(outside);
    writeBytes(outside + QStringLiteral("/request.json"), "{}", owner);
    writeBytes(outside + QStringLiteral("/error.txt"), "reason", owner);
    // Placed correctly and holding a private reason, but without the request.json that the folder
    // is expected to contain.
    const QString unrequested = applications() + QStringLiteral("/.quillmere-update-BB");
    makePrivateFolder(unrequested);
    writeBytes(unrequested + QStringLiteral("/error.txt"), "reason", owner);

    struct Row
    {
        const char *name;
        QByteArray contents;
        QStringList arguments;
        // Empty means there is nothing to show. That differs from an empty text, so the row with
        // only blanks would fail if the function returned a trimmed but empty message.
        std::optional<QString> message;
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    };
    const QString program = QStringLiteral("Quillmere");
    const QString flag = QStringLiteral("--self-update-failed");
    // The size limit is inclusive: 16,384 bytes are shown in full, while one byte more drops the
    // whole message instead of shortening it. The path must be a separate argument right after the
    // switch; joined with "=" it is ignored.
    const Row rows[] = {
        {"the reason, trimmed", "\n The updated Quillmere did not finish launching. \n", {program, flag, errorFile},
         QStringLiteral("The updated Quillmere did not finish launching.")},
        {"16,384 bytes", QByteArray(16384, 'r'), {program, flag, errorFile}, QString(16384, QLatin1Char('r'))},
        {"16,385 bytes", QByteArray(16385, 'r'), {program, flag, errorFile}, {}},
        {"empty", "", {program, flag, errorFile}, {}},
        {"only blanks", " \n", {program, flag, errorFile}, {}},
        {"not UTF-8", "\xff\xfe", {program, flag, errorFile}, {}},
        {"readable by others", "reason", {program, flag, errorFile}, {}, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther},
        {"nothing after the switch", "reason", {program, flag}, {}},
        {"the switch joined to its value", "reason", {program, flag + QStringLiteral("=") + errorFile}, {}},
        {"request.json deleted", "reason", {program, flag, unrequested + QStringLiteral("/error.txt")}, {}},
        {"outside both Applications folders", "reason", {program, flag, outside + QStringLiteral("/error.txt")}, {}},
        {"another file name", "reason", {program, flag, staging + QStringLiteral("/request.json")}, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Rewritten with the row's own permissions, so the file readable by others does not affect
        // later rows. Rows that name another path or none still have a good reason lying here,
        // which shows that the function does not go looking for it.
        writeBytes(errorFile, row.contents, row.permissions);
        EXPECT_EQ(QuillmereSelfUpdater::launchFailureMessage(row.arguments, home.path()), row.message);
    }
}

} // namespace
