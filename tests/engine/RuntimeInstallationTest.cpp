/*
 * Checks how one Gateway service is chosen from the LaunchAgents definitions in a home folder, and
 * which state folder and configuration file go with that choice. The selection tests write
 * services into a temporary home through the fixture, then pass different OPENCLAW_ variables as a
 * map and compare the outcome. A helper folds label, no service and refusal into one string, so a
 * single table can hold all three. The later tests need no selection: they look at a record's
 * profile and version, the form of service labels, and the resolving of paths that exist only in
 * part.
 */
#include "engine/OpenClawRuntimeInstallation.h"

#include "support/GatewayServiceFixture.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using platform::Environment;

namespace {

// The last part of the label is the profile name, and the fixture's state folder follows it: this
// service goes with the profile "work" and the folder .openclaw-work.
const QString workLabel = QStringLiteral("ai.openclaw.work");

// The selected service's label, "none", or the refusal's message.
QString selection(const QString &home, const Environment &environment)
{
    try {
        const auto installation = OpenClawRuntimeInstallation::managed(home, environment);
        // A service without a label gets its own text, so it can't be mistaken for "none", which
        // means that no service was chosen at all.
        return installation ? installation->serviceLabel.value_or(QStringLiteral("(no label)"))
                            : QStringLiteral("none");
    } catch (const MaintenanceError &error) {
        return error.message();
    }
}

// gtest builds a new object for each test, so services installed by one test don't reach the next.
// home must stay declared before fixture, because members are initialised in that order and
// fixture is built from home. The quote and spaces in the folder name put awkward characters into
// the paths under test.
class RuntimeSelection : public testing::Test
{
protected:
    TemporaryHome home{QStringLiteral("it's a home")};
    GatewayServiceFixture fixture{home};
};

} // namespace

// With nothing installed the selection is empty rather than refused, and the paths come from the
// variables alone. OPENCLAW_STATE_DIR beats the profile, and the configuration file sits in the
// state folder unless OPENCLAW_CONFIG_PATH names another. So " /srv/state/ " with the profile
// "work" gives /srv/state and /srv/state/openclaw.json.
TEST_F(RuntimeSelection, WithoutServicesTheDefaultsAndTheVariablesDecide)
{
    struct Case
    {
        Environment environment;
        QString state;
        QString config;
    };
    const QString dotOpenclaw = home.filePath(QStringLiteral(".openclaw"));
    // A "~" in the state path follows OPENCLAW_HOME, so /srv/oc with ~/s gives /srv/oc/s. A "~" in
    // OPENCLAW_HOME itself means the real home folder. The literal text "undefined" in
    // OPENCLAW_HOME is treated as if the variable were not set.
    const QList<Case> cases = {
        {{}, dotOpenclaw, dotOpenclaw + QStringLiteral("/openclaw.json")},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral(" work ")}},
         home.filePath(QStringLiteral(".openclaw-work")),
         home.filePath(QStringLiteral(".openclaw-work/openclaw.json"))},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("default")}},
         dotOpenclaw,
         dotOpenclaw + QStringLiteral("/openclaw.json")},
        {{{QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral(" /srv/state/ ")},
          {QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work")}},
         QStringLiteral("/srv/state"),
         QStringLiteral("/srv/state/openclaw.json")},
        {{{QStringLiteral("OPENCLAW_CONFIG_PATH"), QStringLiteral("\t/etc/openclaw.json\n")}},
         dotOpenclaw,
         QStringLiteral("/etc/openclaw.json")},
        // Paths are read as the tool reads them: trimmed, "~" for the home folder, and the home
        // folder of OpenClaw's own state moved by OPENCLAW_HOME.
        {{{QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral(" ~/.openclaw-work\n")}},
         home.filePath(QStringLiteral(".openclaw-work")),
         home.filePath(QStringLiteral(".openclaw-work/openclaw.json"))},
        {{{QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral("~")},
          {QStringLiteral("OPENCLAW_CONFIG_PATH"), QStringLiteral("~/etc/../openclaw.json")}},
         home.path(),
         home.filePath(QStringLiteral("openclaw.json"))},
        {{{QStringLiteral("OPENCLAW_HOME"), QStringLiteral(" /srv/oc ")}},
         QStringLiteral("/srv/oc/.openclaw"),
         QStringLiteral("/srv/oc/.openclaw/openclaw.json")},
        {{{QStringLiteral("OPENCLAW_HOME"), QStringLiteral("~/alt")}, {QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work")}},
         home.filePath(QStringLiteral("alt/.openclaw-work")),
         home.filePath(QStringLiteral("alt/.openclaw-work/openclaw.json"))},
        {{{QStringLiteral("OPENCLAW_HOME"), QStringLiteral("/srv/oc")}, {QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral("~/s")}},
         QStringLiteral("/srv/oc/s"),
         QStringLiteral("/srv/oc/s/openclaw.json")},
        {{{QStringLiteral("OPENCLAW_HOME"), QStringLiteral("undefined")}}, dotOpenclaw, dotOpenclaw + QStringLiteral("/openclaw.json")},
        // Set but empty counts as unset.
        {{{QStringLiteral("OPENCLAW_PROFILE"), QString()},
          {QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QString()},
          {QStringLiteral("OPENCLAW_STATE_DIR"), QString()},
          {QStringLiteral("OPENCLAW_CONFIG_PATH"), QString()}},
         dotOpenclaw,
         dotOpenclaw + QStringLiteral("/openclaw.json")},
    };
    for (const Case &c : cases) {
        const std::string name = QStringList(c.environment.values()).join(QLatin1Char('|')).toStdString();
        // Finding no service must not keep the two calls below from giving paths for the same
        // variables.
        EXPECT_EQ(selection(home.path(), c.environment), QStringLiteral("none")) << name;
        EXPECT_EQ(OpenClawRuntimeInstallation::selectedState(home.path(), c.environment), c.state) << name;
        EXPECT_EQ(OpenClawRuntimeInstallation::selectedConfig(home.path(), c.environment), c.config) << name;
    }

    // Files that are not gateway services: reserved names, another letter case, hidden, other suffix.
    for (const QString &name : {QStringLiteral("ai.openclaw.node"), QStringLiteral("ai.openclaw.ssh-tunnel"),
                                QStringLiteral("ai.OpenClaw.work"), QStringLiteral("AI.openclaw.gateway"),
                                QStringLiteral(".ai.openclaw.gateway"), QStringLiteral("ai.openclaw._work")})
        fixture.installService(name);
    // The junk content makes a wrong pick visible. A definition that is taken for a service but
    // can't be parsed leads to a refusal, so "none" shows that these files were passed over by
    // name.
    home.write(QStringLiteral("Library/LaunchAgents/ai.openclaw.gateway.plist.bak"), "junk");
    home.write(QStringLiteral("Library/LaunchAgents/ai.openclaw.gateway.PLIST"), "junk");
    EXPECT_EQ(selection(home.path(), {}), QStringLiteral("none"));
    EXPECT_TRUE(OpenClawRuntimeInstallation::installedGatewayServices(home.path()).isEmpty());
}

// Both the default and the work service are installed, so without a variable there is no single
// answer. The rows go from badly formed values, through a label and a profile that disagree, to a
// service that isn't installed or has a different state or configuration.
TEST_F(RuntimeSelection, RefusesAmbiguousOrContradictorySelections)
{
    fixture.installService(GatewayServiceFixture::defaultLabel);
    fixture.installService(workLabel);
    struct Case
    {
        Environment environment;
        const char *message;
    };
    // No installed service uses this folder, so filtering by it leaves nothing. That must be a
    // refusal and not "none", because services do exist.
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    // A label or profile made up of blanks is refused, whereas one that is set but empty counts as
    // unset in the test above. Disagreement between label and profile is refused even though both
    // services exist, since following either one could act on the wrong service.
    const QList<Case> cases = {
        {{},
         "Multiple OpenClaw Gateway profiles are installed. Set OPENCLAW_PROFILE before using Quillmere repair so it "
         "cannot target the wrong service."},
        {{{QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral("  ")}},
         "OPENCLAW_LAUNCHD_LABEL is invalid. No OpenClaw service was selected."},
        {{{QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral("ai.openclaw.node")}},
         "OPENCLAW_LAUNCHD_LABEL is invalid. No OpenClaw service was selected."},
        {{{QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral("ai.openclaw.work\nx")}},
         "OPENCLAW_LAUNCHD_LABEL is invalid. No OpenClaw service was selected."},
        // The label is checked before anything else.
        {{{QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral("com.example.gateway")},
          {QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral(" ")}},
         "OPENCLAW_LAUNCHD_LABEL is invalid. No OpenClaw service was selected."},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral(" \t\n")}},
         "OPENCLAW_PROFILE is empty. No OpenClaw service was selected."},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("node")}},
         "OPENCLAW_PROFILE contains unsupported characters. No OpenClaw service was selected."},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("ssh-tunnel")}},
         "OPENCLAW_PROFILE contains unsupported characters. No OpenClaw service was selected."},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("my work")}},
         "OPENCLAW_PROFILE contains unsupported characters. No OpenClaw service was selected."},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("../work")}},
         "OPENCLAW_PROFILE contains unsupported characters. No OpenClaw service was selected."},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work")},
          {QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), GatewayServiceFixture::defaultLabel}},
         "OPENCLAW_LAUNCHD_LABEL and OPENCLAW_PROFILE select different services. No OpenClaw service was changed."},
        {{{QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral("ai.openclaw.other")},
          {QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("other")}},
         "The explicitly selected OpenClaw LaunchAgent is not installed. No other service was selected."},
        {{{QStringLiteral("OPENCLAW_STATE_DIR"), elsewhere}},
         "The selected OpenClaw state does not match an installed Gateway service. No service was changed."},
        // The filters apply to an explicitly selected service too.
        {{{QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), workLabel},
          {QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral(".openclaw"))}},
         "The selected OpenClaw state does not match an installed Gateway service. No service was changed."},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work")},
          {QStringLiteral("OPENCLAW_CONFIG_PATH"), home.filePath(QStringLiteral(".openclaw/openclaw.json"))}},
         "The selected OpenClaw state does not match an installed Gateway service. No service was changed."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(selection(home.path(), c.environment), QString::fromUtf8(c.message))
            << QStringList(c.environment.values()).join(QLatin1Char('|')).toStdString();
        // Every configuration reader stops with the same refusal.
        try {
            OpenClawRuntimeInstallation::selectedConfig(home.path(), c.environment);
            // Reached only if the call returned. Without this line, a selection that was wrongly
            // accepted would pass the test unnoticed.
            ADD_FAILURE() << "selectedConfig did not refuse: " << c.message;
        } catch (const MaintenanceError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
            // selection() looks at the message alone, so the recovery flag is checked here.
            EXPECT_TRUE(error.allowsServiceRecovery());
        }
    }

    // Two services on one state directory: a state filter cannot tell them apart.
    fixture.installService(workLabel,
                           {{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral(".openclaw"))}});
    // Both the default and the work service now use .openclaw, so the filter leaves two. The
    // message differs from the one given without variables, because here a state was requested and
    // only a profile can settle the choice.
    EXPECT_EQ(
        selection(home.path(), {{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral(".openclaw"))}}),
        QStringLiteral(
            "Multiple OpenClaw Gateway services target the requested state. Select one profile before repair."));
}

// Three services are installed and the variables must narrow them down to one. Profile and label
// choose by name; state and configuration choose by comparing resolved paths, so different
// spellings of the same folder have to match.
TEST_F(RuntimeSelection, PicksTheOneServiceTheVariablesName)
{
    fixture.installService(GatewayServiceFixture::defaultLabel);
    fixture.installService(workLabel);
    // The work state lives behind a link, and does not exist yet.
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("real"))));
    // "linked" points to "real", and the service is defined with real/state while a row below asks
    // for linked/./state/. They are equal only after the link has been resolved, although the
    // state folder itself doesn't exist.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("real")), home.filePath(QStringLiteral("linked"))));
    fixture.installService(QStringLiteral("ai.openclaw.linked"),
                           {{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral("real/state"))}});
    struct Case
    {
        Environment environment;
        QString label;
    };
    // "default" and "gateway" both lead to the default service. A profile that isn't installed
    // gives "none" when it stands alone, but becomes a refusal once a label names the same missing
    // service. With OPENCLAW_HOME set to ~/linked, ~/state turns into linked/state and, through
    // the link, into real/state.
    const QList<Case> cases = {
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral(" work\n")}}, workLabel},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("default")}}, GatewayServiceFixture::defaultLabel},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("gateway")}}, GatewayServiceFixture::defaultLabel},
        {{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("absent")}}, QStringLiteral("none")},
        {{{QStringLiteral("OPENCLAW_LAUNCHD_LABEL"), QStringLiteral(" ai.openclaw.work ")},
          {QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work")}},
         workLabel},
        {{{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral("linked/./state/"))}},
         QStringLiteral("ai.openclaw.linked")},
        {{{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral(".openclaw-work/sub/.."))}}, workLabel},
        {{{QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral("~/.openclaw-work\n")}}, workLabel},
        {{{QStringLiteral("OPENCLAW_HOME"), QStringLiteral("~/linked")},
          {QStringLiteral("OPENCLAW_STATE_DIR"), QStringLiteral("~/state")}},
         QStringLiteral("ai.openclaw.linked")},
        {{{QStringLiteral("OPENCLAW_CONFIG_PATH"), home.filePath(QStringLiteral(".openclaw/openclaw.json"))}},
         GatewayServiceFixture::defaultLabel},
    };
    for (const Case &c : cases)
        EXPECT_EQ(selection(home.path(), c.environment), c.label)
            << QStringList(c.environment.values()).join(QLatin1Char('|')).toStdString();

    const Environment work = {{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work")}};
    const auto selected = OpenClawRuntimeInstallation::managed(home.path(), work);
    // ASSERT, because the next line dereferences the optional and must not run when it is empty.
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->profile(), QStringLiteral("work"));
    // The two path functions make the selection themselves from the same variables, so their
    // answers must agree with the service found above.
    EXPECT_EQ(OpenClawRuntimeInstallation::selectedState(home.path(), work),
              home.filePath(QStringLiteral(".openclaw-work")));
    EXPECT_EQ(OpenClawRuntimeInstallation::selectedConfig(home.path(), work),
              home.filePath(QStringLiteral(".openclaw-work/openclaw.json")));
}

// Without a name, every candidate has to be parsed before a choice can be made, so one broken
// definition stops the selection whatever its position. Skipping it could leave a single service
// that looks like a clear answer when it isn't.
TEST_F(RuntimeSelection, TheFirstServiceThatDoesNotParseStopsTheSelection)
{
    const char *unsupported = "The Gateway service has an unsupported launch command. Its files were left unchanged.";
    // The broken one sorts first in one round and last in the other.
    for (const QString &broken : {QStringLiteral("ai.openclaw.aaa"), QStringLiteral("ai.openclaw.zzz")}) {
        // Each round needs a home of its own. In a shared one the broken definition of the first
        // round would still be there in the second and would always sort first. The home and
        // fixture of the test class are not used here.
        TemporaryHome round;
        GatewayServiceFixture services(round);
        services.installService(workLabel);
        // The label is a proper one, so the file counts as a Gateway service; it is the launch
        // command, /bin/true with two arguments, that the parser refuses.
        services.writeService(broken, {QStringLiteral("/bin/true"), QStringLiteral("x"), QStringLiteral("gateway")});
        EXPECT_EQ(selection(round.path(), {}), QString::fromUtf8(unsupported)) << broken.toStdString();
        // A state filter matching the good service doesn't help, because a definition has to be
        // parsed before its state can be compared.
        EXPECT_EQ(selection(round.path(),
                            {{QStringLiteral("OPENCLAW_STATE_DIR"), round.filePath(QStringLiteral(".openclaw-work"))}}),
                  QString::fromUtf8(unsupported));
        try {
            OpenClawRuntimeInstallation::installedGatewayServices(round.path());
            // Guards against a listing that leaves out the broken service and returns the rest as
            // if it were complete.
            ADD_FAILURE() << "the listing parsed a broken definition";
        } catch (const MaintenanceError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(unsupported));
        }
        // Naming the good one passes the broken one by.
        EXPECT_EQ(selection(round.path(), {{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("work")}}), workLabel);
    }
}

// The file for the reserved name "node" can't be parsed, so a listing that returns at all shows
// that the name is ruled out before the content is read.
TEST_F(RuntimeSelection, ListsEveryInstalledGatewayService)
{
    fixture.installService(GatewayServiceFixture::defaultLabel);
    fixture.installService(workLabel, {}, QStringLiteral("work-prefix"));
    home.write(QStringLiteral("Library/LaunchAgents/ai.openclaw.node.plist"), "not even a plist");
    QStringList labels;
    for (const OpenClawRuntimeInstallation &installation :
         OpenClawRuntimeInstallation::installedGatewayServices(home.path()))
        labels.append(installation.serviceLabel.value_or(QString()));
    // Sorted so that the test doesn't depend on the order of the listing. The expected list is in
    // sorted order too, with "gateway" before "work".
    labels.sort();
    EXPECT_EQ(labels, (QStringList{GatewayServiceFixture::defaultLabel, workLabel}));
}

// A selected profile is trimmed and wins over the label, so " work " with ai.openclaw.other gives
// "work". A blank one falls back to the label, and ai.openclaw.team gives "team". The default
// service's label gives no profile at all; "default" comes back only if it was selected
// explicitly, so callers must be ready for an empty result.
TEST(RuntimeInstallationRecord, ProfileComesFromTheSelectionOrTheLabel)
{
    struct Case
    {
        std::optional<QString> selectedProfile;
        std::optional<QString> serviceLabel;
        std::optional<QString> profile;
    };
    const QList<Case> cases = {
        {QStringLiteral(" work "), QStringLiteral("ai.openclaw.other"), QStringLiteral("work")},
        {QStringLiteral("  "), QStringLiteral("ai.openclaw.team"), QStringLiteral("team")},
        {std::nullopt, QStringLiteral("ai.openclaw.gateway"), std::nullopt},
        {std::nullopt, QStringLiteral("com.example.gateway"), std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral("default"), QStringLiteral("ai.openclaw.gateway"), QStringLiteral("default")},
    };
    for (const Case &c : cases) {
        OpenClawRuntimeInstallation installation;
        installation.selectedProfile = c.selectedProfile;
        installation.serviceLabel = c.serviceLabel;
        EXPECT_EQ(installation.profile(), c.profile) << c.serviceLabel.value_or(QStringLiteral("-")).toStdString();
    }
}

// The manifest must be a JSON object whose name is exactly "openclaw", in lower case, and whose
// version is a string. Anything else gives no version and no error.
TEST(RuntimeInstallationRecord, VersionComesOnlyFromAnOpenClawManifest)
{
    TemporaryHome home;
    struct Case
    {
        QByteArray manifest;
        std::optional<QString> version;
    };
    // An empty version string is returned as a present but empty value. Having a result therefore
    // doesn't mean there is text in it.
    const QList<Case> cases = {
        {R"({"name":"openclaw","version":"2026.9.6"})", QStringLiteral("2026.9.6")},
        {R"({"name":"openclaw","version":""})", QString()},
        {R"({"name":"OpenClaw","version":"1.0.0"})", std::nullopt},
        {R"({"name":"openclaw","version":1})", std::nullopt},
        {R"({"name":"openclaw"})", std::nullopt},
        {R"(["openclaw"])", std::nullopt},
        {"not json", std::nullopt},
    };
    OpenClawRuntimeInstallation installation;
    installation.package = home.filePath(QStringLiteral("openclaw"));
    // This has to run before the loop, whose first pass writes the manifest.
    EXPECT_EQ(installation.version(), std::nullopt) << "missing manifest";
    for (const Case &c : cases) {
        // The same record is asked again after each rewrite, so version() must read the file on
        // each call. A remembered 2026.9.6 from the first row would fail the second.
        home.write(QStringLiteral("openclaw/package.json"), c.manifest);
        EXPECT_EQ(installation.version(), c.version) << c.manifest.toStdString();
    }
}

// The prefix must match in letter case, and what follows starts with a letter or digit and may go
// on with letters, digits, "_" or "-". "node" and "ssh-tunnel" are reserved. The label is taken as
// it stands: blanks around the environment variable are trimmed during selection, but here a
// trailing space is an error.
TEST(RuntimeInstallationRecord, RecognisesGatewayServiceLabels)
{
    for (const char *label : {"ai.openclaw.gateway", "ai.openclaw.work", "ai.openclaw.W0rk_2-b", "ai.openclaw.9",
                              "ai.openclaw.Gateway" /* letter case matters: not the reserved name */})
        EXPECT_TRUE(OpenClawRuntimeInstallation::isGatewayServiceLabel(QString::fromUtf8(label))) << label;
    // The label with a newline at the end has its own entry because a plain "$" in a Perl-style
    // pattern also matches just before a final newline. The entry with "ö" shows that letters
    // outside ASCII don't count as letters here.
    for (const char *label : {"ai.openclaw.", "ai.openclaw.node", "ai.openclaw.ssh-tunnel", "ai.openclaw.-work",
                              "ai.openclaw._work", "ai.openclaw.work.two", "ai.openclaw.work\n", "ai.openclaw.wörk",
                              "AI.openclaw.work", "ai.openclaw.gateway ", "com.openclaw.work"})
        EXPECT_FALSE(OpenClawRuntimeInstallation::isGatewayServiceLabel(QString::fromUtf8(label))) << label;
}

// Links are followed as far as the path exists and the rest is appended in tidied form. This lets
// selection compare state folders that haven't been created yet: link/inner/not/yet becomes
// target/inner/not/yet.
TEST(RuntimeInstallationRecord, CanonicalPathResolvesTheExistingPartOnly)
{
    TemporaryHome home;
    // The temporary folder may itself lie behind a link, as is usual on macOS, so the expected
    // paths start from the resolved home. Building them from home.path() would then fail for the
    // wrong reason.
    const QString real = platform::FileSystem::realPath(home.path()).value_or(home.path());
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("target/inner"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("target")), home.filePath(QStringLiteral("link"))));
    // The target is never created, so this link can't be followed and the expected result keeps
    // the link's own name.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("nowhere")), home.filePath(QStringLiteral("dangling"))));
    struct Case
    {
        QString path;
        QString canonical;
    };
    // In the third row "missing" doesn't exist and is cancelled by the ".." after it, while the
    // "." and the doubled slash at the end disappear. The root stays "/" and does not shrink to an
    // empty text, and a path with no existing part besides the root comes back unchanged.
    const QList<Case> cases = {
        {home.filePath(QStringLiteral("link")), real + QStringLiteral("/target")},
        {home.filePath(QStringLiteral("link/inner/not/yet")), real + QStringLiteral("/target/inner/not/yet")},
        {home.filePath(QStringLiteral("link/./missing/../inner//")), real + QStringLiteral("/target/inner")},
        {home.filePath(QStringLiteral("dangling/state")), real + QStringLiteral("/dangling/state")},
        {QStringLiteral("/"), QStringLiteral("/")},
        {QStringLiteral("/no-such-root-folder/state"), QStringLiteral("/no-such-root-folder/state")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OpenClawRuntimeInstallation::canonicalPath(c.path), c.canonical) << c.path.toStdString();
}
