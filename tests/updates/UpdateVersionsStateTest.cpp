// The release manifest half of the version check, against a manifest host on 127.0.0.1, and the
// model identifiers a check rewrites for the installed OpenClaw.
#include "install/InstallWorld.h"
#include "support/ControllerFixture.h"

#include "install/InstallSettings.h"
#include "support/CatalogServer.h"
#include "support/FakeToolFolder.h"

#include <QtCore/QDateTime>

using namespace Qt::StringLiterals;

namespace update_versions_test {

// The build and digest carry blanks, the digest is in capitals and the address uses the older
// image name, so that applying this manifest shows each clean-up the controller makes.
const QByteArray goodManifest = R"({"latestVersion":"9.0.0","latestBuild":" 900 ","dmgUrl":"https://d.example/v9/QuillmereInstaller.dmg",)"
                                R"("sha256":" ABCDEF ","notesUrl":null,"channel":"stable"})";

// The version check starts at the install controller, whose probes publish here: the world has
// it on top of the updates, as the root has.
class UpdateVersionsState : public ControllerFixture
{
protected:
    // The members exist before this body runs, so the server already has its port. The world is
    // built before the variable is set, which works because the location is read when a fetch
    // starts, not when the controller is made.
    UpdateVersionsState()
    {
        environment.set(QStringLiteral("QUILLMERE_INSTALLER_UPDATE_URL"),
                        QStringLiteral("http://127.0.0.1:%1/quillmere-installer-latest.json").arg(server.port()));
    }

    // Fetches the manifest and waits for its answer to be applied.
    void fetch()
    {
        // Callers set the server's answer first. The status must read "Checking..." as soon as the
        // call returns; otherwise the wait below would end at once on the previous status and the
        // caller would read old fields.
        updates().refreshInstallerManifest();
        EXPECT_EQ(updates().installerUpdateStatus(), QStringLiteral("Checking..."));
        EXPECT_TRUE(waitUntil([this] { return updates().installerUpdateStatus() != QLatin1String("Checking..."); }));
    }

    UpdatesController &updates() { return world.updates(); }

    // Declared before the world, so it is destroyed after it and is still there while the
    // controllers go away.
    CatalogServer server;
    InstallWorld world;
};

TEST_F(UpdateVersionsState, AManifestIsAppliedAndAFailureKeepsItsFields)
{
    server.answer({200, goodManifest});
    fetch();
    EXPECT_EQ(updates().installerUpdateStatus(), QStringLiteral("Update available"));
    EXPECT_EQ(updates().installerLatestVersion(), QStringLiteral("9.0.0"));
    EXPECT_EQ(updates().installerLatestBuild(), QStringLiteral("900"));
    EXPECT_EQ(updates().installerDownloadURL(), QStringLiteral("https://d.example/v9/quillmere.dmg"));
    // Trimmed and put in lower case: " ABCDEF " becomes "abcdef".
    EXPECT_EQ(updates().installerExpectedSHA256(), QStringLiteral("abcdef"));
    EXPECT_TRUE(updates().hasAvailableUpdates());
    // The pending release holds the cleaned values too, not the text as received, and the JSON
    // null for notesUrl stays an unset optional.
    const UpdatesController::InstallerUpdateManifest offered = updates().pendingInstallerRelease();
    EXPECT_EQ(offered.latestBuild, QStringLiteral("900"));
    EXPECT_EQ(offered.sha256, QStringLiteral("abcdef"));
    EXPECT_FALSE(offered.notesUrl);
    // Fatal on a mismatch, because constFirst() below must not be called on an empty list.
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_TRUE(server.requests().constFirst().startsWith("GET /quillmere-installer-latest.json "));

    // One failure for each stage: the HTTP status, the JSON syntax, a required key and a value's
    // type. The last two name a version 9.1, so a partly applied manifest would show as a change
    // from 9.0.0.
    const CatalogServer::Answer failures[] = {
        {404, "not here"},
        {200, "{not json"},
        {200, R"({"latestVersion":"9.1.0"})"},                                  // no dmgUrl
        {200, R"({"latestVersion":9.1,"dmgUrl":"https://d.example/q.dmg"})"},   // a number
    };
    for (const CatalogServer::Answer &failure : failures) {
        server.answer(failure);
        fetch();
        EXPECT_EQ(updates().installerUpdateStatus(), QStringLiteral("Manifest unavailable")) << failure.body.toStdString();
        EXPECT_EQ(updates().installerLatestVersion(), QStringLiteral("9.0.0"));
        EXPECT_EQ(updates().installerExpectedSHA256(), QStringLiteral("abcdef"));
        // The release on offer survives as well: after a failed check only the status text
        // differs, and the earlier offer can still be read.
        EXPECT_EQ(updates().pendingInstallerRelease().latestVersion, QStringLiteral("9.0.0"));
    }
}

TEST_F(UpdateVersionsState, AManifestWithoutDigestIsAppliedWithAnEmptyOne)
{
    server.answer({200, R"({"latestVersion":"0.0.1","dmgUrl":"https://d.example/q.dmg"})"});
    fetch();
    // 0.0.1 is older than the running application, so this status also shows that a manifest
    // without the optional keys was accepted and not reported as unavailable.
    EXPECT_EQ(updates().installerUpdateStatus(), QStringLiteral("Up to date"));
    EXPECT_EQ(updates().installerExpectedSHA256(), QString());
    EXPECT_EQ(updates().installerLatestBuild(), QString());
}

TEST_F(UpdateVersionsState, AnEmptyLocationIsInvalidAndAsksNothing)
{
    // Set but empty differs from unset: an empty value gives an empty location, while unsetting it
    // further down brings back the built-in https address.
    environment.set(QStringLiteral("QUILLMERE_INSTALLER_UPDATE_URL"), QString());
    EXPECT_EQ(updates().installerUpdateManifestURL(), QString());
    updates().refreshInstallerManifest();
    // Reported before the call returns, without passing through "Checking...", so there is nothing
    // to wait for.
    EXPECT_EQ(updates().installerUpdateStatus(), QStringLiteral("Manifest URL invalid"));
    settle();
    EXPECT_EQ(server.requestCount(), 0);
    // isCheckingUpdates() may be true on account of another component, so it counts here only
    // together with the installer's own status.
    EXPECT_FALSE(updates().isCheckingUpdates() && updates().installerUpdateStatus() == QLatin1String("Checking..."));

    environment.unset(QStringLiteral("QUILLMERE_INSTALLER_UPDATE_URL"));
    EXPECT_TRUE(updates().installerUpdateManifestURL().startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(updates().installerUpdateManifestURL().endsWith(QStringLiteral("/quillmere-installer-latest.json")));
}

TEST_F(UpdateVersionsState, TheDerivedFlagsReadTheStatusTexts)
{
    updates().setInstallerUpdateStatus(QStringLiteral("Up to date"));
    updates().setOpenclawUpdateStatus(QStringLiteral("Not installed"));
    updates().setNodeVersion(QStringLiteral("v26.10.0"));
    updates().setNodeUpToDate(true);
    EXPECT_FALSE(updates().hasAvailableUpdates()); // a missing OpenClaw is not an update
    EXPECT_FALSE(updates().isCheckingUpdates());
    // Only the two Node fields change between the two checks of hasAvailableUpdates(). A missing
    // Node therefore counts as an available update, unlike the missing OpenClaw above.
    updates().setNodeVersion(QStringLiteral("Not installed"));
    updates().setNodeUpToDate(false);
    EXPECT_TRUE(updates().hasAvailableUpdates());
    // One component still being checked is enough for the whole screen to count as checking.
    updates().setOpenclawUpdateStatus(QStringLiteral("Checking..."));
    EXPECT_TRUE(updates().isCheckingUpdates());
}

TEST_F(UpdateVersionsState, ACheckRewritesTheSignInModelsForTheInstalledOpenClawAndStoresThem)
{
    server.answer({200, goodManifest});
    world.models().setSelectedChatModel(QStringLiteral("openai-codex/gpt-5.4"));
    // The blanks around the identifier must not hide it from the rewrite, and they are gone from
    // the result.
    world.core().setCurrentModel(QStringLiteral(" openai-codex/gpt-5.4 "));
    // Set before refreshVersions(), so the check takes its versions from here and not from the
    // tools of the machine running the test.
    world.install.installedVersionsProbe = [] {
        InstallController::InstalledVersions versions;
        versions.openclaw = {QStringLiteral("2026.9.6"), QStringLiteral("Unknown"), false};
        versions.brew = versions.node = versions.lmStudio = QStringLiteral("Not installed");
        return versions;
    };
    world.install.refreshVersions();
    // One refresh starts both the component check and the manifest fetch, which end in either
    // order, so both statuses must have left "Checking..." before anything is read.
    ASSERT_TRUE(waitUntil([this] {
        return updates().openclawUpdateStatus() != QLatin1String("Checking...")
            && updates().installerUpdateStatus() != QLatin1String("Checking...");
    }));
    EXPECT_EQ(updates().openclawUpdateStatus(), QStringLiteral("Unknown"));
    EXPECT_EQ(updates().installerUpdateStatus(), QStringLiteral("Update available"));
    EXPECT_EQ(world.models().selectedChatModel(), QStringLiteral("openai/gpt-5.4"));
    EXPECT_EQ(world.core().currentModel(), QStringLiteral("openai/gpt-5.4"));
    // The stored value follows the field.
    EXPECT_EQ(preferences().get(ModelsController::chatSelectedModelKey), world.models().selectedChatModel());
}

TEST_F(UpdateVersionsState, ThePrechecksLookAtTheSelectedConfigurationAndTheRunningBundle)
{
    // The inputs are worked out afresh on each call: writing the file between two calls is enough
    // to change the answer, with no refresh.
    EXPECT_FALSE(updates().updateScreenInputs().configExists);
    home.write(u".openclaw/openclaw.json"_s, "{}");
    EXPECT_TRUE(updates().updateScreenInputs().configExists);
    // This test runs from a build folder, not an Applications folder.
    EXPECT_FALSE(updates().updateScreenInputs().appInApplications);
}

// npm is asked for the latest OpenClaw at most once a day: its answer is kept with its time; a
// kept answer older than a day or one from the future is asked again.
TEST_F(UpdateVersionsState, TheLatestOpenClawIsAskedOfNpmAtMostOnceADay)
{
    FakeToolFolder tools;
    tools.putFirstOnPath();
    FakeTool &npm = tools.tool(QStringLiteral("npm"));
    npm.reply({.output = "2026.9.7\n"});
    // Waits for the latest version first and then for the status that depends on it. The caller
    // must put the version back to "Checking..." beforehand, or the first wait passes on the value
    // left by an earlier check.
    const auto check = [this] {
        world.install.refreshVersions();
        return waitUntil([this] { return updates().openclawLatestVersion() != QLatin1String("Checking..."); })
            && waitUntil([this] { return updates().openclawUpdateStatus() != QLatin1String("Checking..."); });
    };
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    struct Row
    {
        const char *name;
        // The stored form is the time in seconds since the epoch, a blank, then the version.
        QString kept;
        // Calls to npm this row should cause; zero also means that the kept version is the one
        // shown.
        qsizetype asks;
    };
    // An hour is 3600 s, below the day's 86400 s, so that answer is used; two days are 172800 s,
    // so npm is asked. The margins are wide enough that a slow run does not move a row across the
    // limit.
    const Row rows[] = {
        {"nothing kept", {}, 1},
        {"kept an hour ago", QString::number(now - 3600) + u" 2026.9.5"_s, 0},
        {"kept two days ago", QString::number(now - 2 * 86400) + u" 2026.9.5"_s, 1},
        {"kept in the future", QString::number(now + 86400) + u" 2026.9.5"_s, 1},
        {"unreadable", u"soon"_s, 1},
    };
    for (const Row &row : rows) {
        preferences().set(InstallSettings::openclawLatestVersionCheck, row.kept);
        // The fake tool's calls add up over the rows, so each row counts only the difference.
        const qsizetype before = npm.calls().size();
        updates().setOpenclawLatestVersion(u"Checking..."_s);
        ASSERT_TRUE(check()) << row.name;
        EXPECT_EQ(npm.calls().size() - before, row.asks) << row.name;
        EXPECT_EQ(updates().openclawLatestVersion(), row.asks ? u"2026.9.7"_s : u"2026.9.5"_s) << row.name;
    }
    // The answer just kept serves the next check.
    const qsizetype before = npm.calls().size();
    // Nothing is stored by hand here: the last row's unreadable value made npm run, and the answer
    // saved then must carry this check without another call.
    updates().setOpenclawLatestVersion(u"Checking..."_s);
    ASSERT_TRUE(check());
    EXPECT_EQ(npm.calls().size(), before);
    EXPECT_TRUE(preferences().get(InstallSettings::openclawLatestVersionCheck).endsWith(u" 2026.9.7"_s));
}

// A failed ask is the answer for the day's later starts, so that a start while offline does not
// start npm again; the user's "check now" asks again, and its answer replaces the failure.
TEST_F(UpdateVersionsState, AFailedAskAnswersTheDaysStartsButNotTheUsersCheck)
{
    FakeToolFolder tools;
    tools.putFirstOnPath();
    FakeTool &npm = tools.tool(QStringLiteral("npm"));
    npm.reply({.output = "npm error code EAI_AGAIN\n", .exitCode = 1});
    // The two entry points differ in how they treat a kept failure: the start accepts it, the
    // user's refresh does not. Both go through the same waits.
    const auto check = [this](bool atStart) {
        updates().setOpenclawLatestVersion(u"Checking..."_s);
        if (atStart)
            world.install.refreshVersionsAtStart();
        else
            world.install.refreshVersions();
        return waitUntil([this] { return updates().openclawLatestVersion() != QLatin1String("Checking..."); })
            && waitUntil([this] { return updates().openclawUpdateStatus() != QLatin1String("Checking..."); });
    };
    preferences().set(InstallSettings::openclawLatestVersionCheck, QString());
    for (int start = 0; start < 2; ++start) {
        ASSERT_TRUE(check(true)) << start;
        // The count is 1 in both rounds: the first start runs npm and fails, the second reads the
        // kept "Unknown".
        EXPECT_EQ(npm.calls().size(), 1) << start;
        EXPECT_EQ(updates().openclawLatestVersion(), u"Unknown"_s) << start;
        EXPECT_TRUE(preferences().get(InstallSettings::openclawLatestVersionCheck).endsWith(u" Unknown"_s));
    }

    npm.reply({.output = "2026.9.7\n"});
    // The failure is only moments old, yet this check runs npm again, taking the count from 1 to
    // 2.
    ASSERT_TRUE(check(false));
    EXPECT_EQ(npm.calls().size(), 2);
    EXPECT_EQ(updates().openclawLatestVersion(), u"2026.9.7"_s);
    // The kept "Unknown" was replaced, so this start shows 2026.9.7 and the count stays at 2.
    ASSERT_TRUE(check(true));
    EXPECT_EQ(npm.calls().size(), 2);
    EXPECT_EQ(updates().openclawLatestVersion(), u"2026.9.7"_s);
}

} // namespace update_versions_test
