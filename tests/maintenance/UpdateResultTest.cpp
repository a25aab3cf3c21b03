/*
 * Checks how the output of an OpenClaw update is read and judged, without running any command.
 * Text is first scanned for JSON objects, an envelope is picked from them, and separate rules then
 * decide whether that envelope is an advisory finalization, a completed upgrade, a refusal, a
 * plugin failure or a resumable consent. Most rule tests start from a fixture envelope and change
 * one or a few members, so a row shows which member turns the verdict. The last test covers the
 * step after that, where failure text is routed to a recovery sheet.
 */
#include "maintenance/MaintenanceFailureRouting.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/OpenClawUpdateResult.h"
#include "support/FakeTool.h"
#include "support/JsonText.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <gmock/gmock.h>

using testing::StartsWith;

namespace {

QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixturePath(QStringLiteral("update-result/") + name));
    // The function returns a value, so a fatal ASSERT cannot be used here. A missing fixture
    // records a failure with its name and yields empty bytes, and the test goes on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QJsonObject envelopeFixture(const char *name)
{
    // Bytes that do not parse give an empty object rather than an error, so a broken fixture shows
    // up as rows with the wrong verdict.
    return QJsonDocument::fromJson(fixtureBytes(QString::fromUtf8(name))).object();
}

// One change to an envelope: the member at a dotted path set to a JSON value, or removed (null
// `value` pointer).
struct Change
{
    const char *path;
    // JSON text, so a string carries its own quotes ("\"ok\""). The text "null" sets a JSON null,
    // while nullptr removes the member; the rules often judge the two differently.
    const char *value;
};

// Works on a copy and returns it. For postUpdate.plugins.status it descends through postUpdate and
// plugins, sets status in the innermost object, and puts each changed object back into its parent
// on the way out.
QJsonObject changedObject(QJsonObject object, const QStringList &path, const char *value)
{
    const QString key = path.first();
    if (path.size() > 1) {
        // value() returns a copy, so without this insert the nested change would be lost. A parent
        // that is missing or not an object is replaced by a new object.
        object.insert(key, changedObject(object.value(key).toObject(), path.mid(1), value));
    } else if (!value) {
        object.remove(key);
    } else {
        // The value may be a bare string, number, true or null, so it is wrapped in an array to be
        // parsed as a whole document: "\"ok\"" becomes ["ok"], whose first element is then stored.
        const QJsonDocument wrapped = QJsonDocument::fromJson(QByteArray("[") + value + "]");
        EXPECT_TRUE(wrapped.isArray()) << value;
        object.insert(key, wrapped.array().first());
    }
    return object;
}

QJsonObject changed(const char *fixture, std::initializer_list<Change> changes)
{
    QJsonObject envelope = envelopeFixture(fixture);
    // Changes apply in the order given, each to the result of the one before. Paths are split at
    // every dot, so a member whose own name contains a dot cannot be addressed.
    for (const Change &change : changes)
        envelope = changedObject(envelope, QString::fromUtf8(change.path).split(QLatin1Char('.')), change.value);
    return envelope;
}

// The doctor lint finding and the plugin warning below describe the same advisory in two sections
// of the envelope. The upgrade test sets both; the finalization test needs only the finding.
const char *const plaintextFinding =
    R"([{"severity":"warning","checkId":"core/doctor/security","requirement":"config.plaintext_secrets"}])";
const char *const plaintextWarning =
    R"([{"reason":"doctor-advisory","message":"WARNING: openclaw.json contains plaintext secret-bearing config fields."}])";

} // namespace

TEST(UpdateResultObjects, FindsEachTopLevelObjectOnceInMixedOutput)
{
    const QString output = QString::fromUtf8(fixtureBytes(QStringLiteral("mixed-output.txt")));
    const QList<QJsonObject> found = OpenClawUpdateResult::objects(output);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(found.size(), 4);
    // The brace inside the string must not close the object, otherwise the text would be cut in
    // the middle of a value.
    EXPECT_EQ(found[0].value(QLatin1String("note")).toString(), QStringLiteral("a } in a string"));
    EXPECT_TRUE(found[1].contains(QLatin1String("result"))) << "the nested object is reported with its parent only";
    EXPECT_EQ(found[2].value(QLatin1String("reason")).toString(), QStringLiteral("first"));

    // The last envelope wins; the one nested in a step line is not an envelope of its own.
    const auto envelope = OpenClawUpdateResult::envelope(output);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->value(QLatin1String("status")).toString(), QStringLiteral("ok"));

    // Scanning must recover from bad input. In the second row the outer object fails to parse, so
    // the search continues inside it and finds {"inner": true}; in the fourth, the unclosed braces
    // are passed over until {"x":1}. Empty text gives no objects.
    const struct
    {
        const char *text;
        int objects;
    } shapes[] = {
        {R"([{"a":1},{"b":2}])", 0},                 // a top-level array is dropped whole
        {R"({"broken": [1, 2 {"inner": true}})", 1}, // a malformed object yields the inner one
        {R"({ "a": "}" } {"b": "\"}"})", 2},           // closers inside strings
        {"{{{{ never closed {\"x\":1}", 1},
        {"", 0},
    };
    for (const auto &shape : shapes)
        EXPECT_EQ(OpenClawUpdateResult::objects(QString::fromUtf8(shape.text)).size(), shape.objects) << shape.text;
}

TEST(UpdateResultObjects, AnEnvelopeNeedsStepsOrTheFinalizeMembers)
{
    // status, root and mode alone are not enough. Either a steps array, which may be empty, or the
    // finalize members must be present, and types count: a null restart or a numeric root
    // disqualifies the object.
    const struct
    {
        const char *text;
        bool envelope;
    } cases[] = {
        {R"({"status":"ok","root":"/r","mode":"npm"})", false},
        {R"({"status":"ok","root":"/r","mode":"npm","steps":[]})", true},
        {R"({"status":"warning","root":"/r","mode":"finalize","restart":false,"phaseTimings":[],"postUpdate":{}})", true},
        {R"({"status":"warning","root":"/r","mode":"finalize","restart":null,"phaseTimings":[],"postUpdate":{}})", false},
        {R"({"status":"ok","root":7,"mode":"npm","steps":[]})", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpenClawUpdateResult::envelope(QString::fromUtf8(c.text)).has_value(), c.envelope) << c.text;
}

TEST(UpdateResultRules, AdvisoryFinalization)
{
    // Each changed row differs from an accepted envelope in the members it names. Null is not the
    // same as absent: failureFacts may be an empty array but not null. A doctor warning must come
    // with at least one warning text, a convergence warning passes only with the plaintext
    // finding, and a consent code refuses the envelope even on an outcome whose status is
    // "updated".
    const struct
    {
        const char *name;
        QJsonObject envelope;
        int exitCode;
        bool accepted;
    } cases[] = {
        {"the advisory finalisation", envelopeFixture("finalize-advisory.json"), 0, true},
        {"exit code 1", envelopeFixture("finalize-advisory.json"), 1, false},
        {"recovery null", changed("finalize-advisory.json", {{"recovery", "null"}}), 0, false},
        {"both sections ok", changed("finalize-advisory.json", {{"postUpdate.plugins.status", "\"ok\""}}), 0, false},
        {"a phase outside the list",
         changed("finalize-advisory.json", {{"phaseTimings", R"([{"phase":"install","outcome":"completed"}])"}}), 0, false},
        {"doctor warns without warnings",
         changed("finalize-advisory.json", {{"postUpdate.doctor", R"({"status":"warning","warnings":[]})"}}), 0, false},
        {"doctor warns with warnings",
         changed("finalize-advisory.json", {{"postUpdate.doctor", R"({"status":"warning","warnings":["stale"]})"}}), 0,
         true},
        {"failureFacts null", changed("finalize-advisory.json", {{"failureFacts", "null"}}), 0, false},
        {"failureFacts empty", changed("finalize-advisory.json", {{"failureFacts", "[]"}}), 0, true},
        {"convergence warning from plaintext secrets only",
         changed("finalize-advisory.json",
                 {{"phaseTimings", R"([{"phase":"targetConfigConvergence","outcome":"warning"}])"},
                  {"postUpdate.plugins.doctorLint.doctorLintFindings", plaintextFinding}}),
         0, true},
        {"convergence warning without the findings",
         changed("finalize-advisory.json", {{"phaseTimings", R"([{"phase":"targetConfigConvergence","outcome":"warning"}])"}}),
         0, false},
        {"a consent outcome",
         changed("finalize-advisory.json",
                 {{"postUpdate.plugins.npm.outcomes", R"([{"status":"updated","code":"PLUGIN_CAPABILITY_CONSENT_REQUIRED"}])"}}),
         0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpenClawUpdateResult::isStructurallyAdvisoryFinalization(c.envelope, c.exitCode), c.accepted) << c.name;
}

TEST(UpdateResultRules, CompletedPackageUpgrade)
{
    // Built once because two rows use it with opposite allowances, which shows that the allowance
    // alone changes the verdict.
    const QJsonObject warningPlugins = changed("package-upgrade.json",
                                               {{"postUpdate.plugins.status", "\"warning\""},
                                                {"postUpdate.plugins.warnings", plaintextWarning},
                                                {"postUpdate.plugins.doctorLint.doctorLintFindings", plaintextFinding}});
    // At least one step is required, and a step with a null exit code, a signal or killed set
    // spoils the upgrade, while a null termination does not. A doctor section may be a string or
    // have status ok, but not be an empty object. A recovery is accepted only with exactly the
    // restart flag and the version, and only while the envelope still has its after member.
    const struct
    {
        const char *name;
        QJsonObject envelope;
        // Passed as the second argument; it lets plugin warnings through when they concern
        // plaintext secrets.
        bool allowance;
        bool accepted;
    } cases[] = {
        {"the completed upgrade", envelopeFixture("package-upgrade.json"), false, true},
        {"doctor a string", changed("package-upgrade.json", {{"postUpdate.doctor", "\"skipped\""}}), false, true},
        {"doctor empty", changed("package-upgrade.json", {{"postUpdate.doctor", "{}"}}), false, false},
        {"doctor ok", changed("package-upgrade.json", {{"postUpdate.doctor", R"({"status":"ok"})"}}), false, true},
        {"plaintext advisories without the allowance", warningPlugins, false, false},
        {"plaintext advisories with the allowance", warningPlugins, true, true},
        {"step exit code null", changed("package-upgrade.json", {{"steps", R"([{"exitCode":null}])"}}), false, false},
        {"step signal", changed("package-upgrade.json", {{"steps", R"([{"exitCode":0,"signal":"SIGTERM"}])"}}), false, false},
        {"step killed", changed("package-upgrade.json", {{"steps", R"([{"killed":true}])"}}), false, false},
        {"step termination null", changed("package-upgrade.json", {{"steps", R"([{"termination":null}])"}}), false, true},
        {"no steps", changed("package-upgrade.json", {{"steps", "[]"}}), false, false},
        {"reason and verification null",
         changed("package-upgrade.json", {{"reason", "null"}, {"verification", "null"}}), false, true},
        {"restart true", changed("package-upgrade.json", {{"restart", "true"}}), false, false},
        {"a safe recovery",
         changed("package-upgrade.json", {{"recovery", R"({"serviceRestartSafe":true,"version":"2026.9.6"})"}}), false, true},
        {"a recovery with another member",
         changed("package-upgrade.json",
                 {{"recovery", R"({"serviceRestartSafe":true,"version":"2026.9.6","reason":"x"})"}}),
         false, false},
        {"a recovery without after",
         changed("package-upgrade.json", {{"recovery", R"({"serviceRestartSafe":true,"version":"2026.9.6"})"}, {"after", nullptr}}),
         false, false},
        {"mode finalize", changed("package-upgrade.json", {{"mode", "\"finalize\""}}), false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OpenClawUpdateResult::isStructurallyCompletedPackageUpgrade(c.envelope, c.allowance), c.accepted)
            << c.name;
}

TEST(UpdateResultRules, RefusalsAndPluginFailures)
{
    const QString tail = QStringLiteral(" Diagnose the selected installation with openclaw triage before restarting it.");
    // With no reason given, the message falls back to runtime-verification-failed.
    EXPECT_EQ(OpenClawUpdateResult::serviceRecoveryRefusal(json(R"({"recovery":{"serviceRestartSafe":false}})")),
              QStringLiteral("OpenClaw could not verify that this installation is safe to restart "
                             "(runtime-verification-failed). Quillmere did not reinstall or restart the Gateway after "
                             "this result.")
                  + tail);
    // This reason adds the advice against rolling back code alone, because the candidate's Doctor
    // may already have migrated the state that older code would have to read.
    EXPECT_EQ(OpenClawUpdateResult::serviceRecoveryRefusal(
                  json(R"({"recovery":{"serviceRestartSafe":false,"reason":"state-migration-started"}})")),
              QStringLiteral("OpenClaw could not verify that this installation is safe to restart (state-migration-started). "
                             "Quillmere did not reinstall or restart the Gateway after this result. Candidate Doctor may "
                             "have migrated state; keep the candidate installed and do not roll back code alone.")
                  + tail);
    EXPECT_EQ(OpenClawUpdateResult::serviceRecoveryRefusal(json(R"({"recovery":{"serviceRestartSafe":true}})")), std::nullopt);
    // Only an explicit false is a refusal; an absent flag, like true, gives no message.
    EXPECT_EQ(OpenClawUpdateResult::serviceRecoveryRefusal(json(R"({"recovery":{}})")), std::nullopt);

    EXPECT_EQ(OpenClawUpdateResult::pluginFailure(envelopeFixture("package-upgrade.json")), std::nullopt);
    // The plugin status is error both here and in the repair case below. What picks the approval
    // text is the consent code in this fixture's outcomes. The envelope's JSON follows the text on
    // a new line, hence the closing brace character in the expected prefix.
    const auto consent = OpenClawUpdateResult::pluginFailure(changed("plugin-consent.json", {{"postUpdate.plugins.status", "\"error\""}}));
    ASSERT_TRUE(consent);
    EXPECT_THAT(consent->toStdString(), StartsWith("Plugin approval required. The OpenClaw core is installed; new plugin "
                                                   "permissions were not accepted. Review Plugin Permissions, then Finish "
                                                   "Repair. The core will not be reinstalled.\n{"));
    const auto repair = OpenClawUpdateResult::pluginFailure(
        changed("package-upgrade.json", {{"postUpdate.plugins.status", "\"error\""}}));
    ASSERT_TRUE(repair);
    EXPECT_THAT(repair->toStdString(), StartsWith("The OpenClaw core is installed, but plugin repair needs attention. Repair "
                                                  "will resume without reinstalling the core.\n{"));

    EXPECT_TRUE(OpenClawUpdateResult::needsPluginApproval(QStringLiteral("Error: PLUGIN_CAPABILITY_CONSENT_REQUIRED for A")));
    // The code appears only below the startup log heading. Those lines may stem from an earlier
    // run, so they must not ask for an approval now.
    EXPECT_FALSE(OpenClawUpdateResult::needsPluginApproval(
        QStringLiteral("gateway failed\nRecent startup log (last 20):\nPLUGIN_CAPABILITY_CONSENT_REQUIRED")));
}

TEST(PluginConsent, OnlyAnEnvelopeThatAgreesEverywhereIsResumable)
{
    // The strictness is uneven on purpose of each member: a removed, null or true value can differ
    // in effect. A timing without a phase passes, but "complete" is no substitute for "completed",
    // and only a JSON true marks the output limit as exceeded, not the text "true". Every plugin
    // error must carry the consent code, and a blocked outcome refuses the envelope even beside a
    // valid consent error. The ids in the errors must also agree with those in the warnings.
    const struct
    {
        const char *name;
        QJsonObject envelope;
        int exitCode;
        bool resumable;
    } cases[] = {
        {"consent for A", envelopeFixture("plugin-consent.json"), 0, true},
        {"a non-zero exit", envelopeFixture("plugin-consent.json"), 1, false},
        {"no restart", changed("plugin-consent.json", {{"restart", nullptr}}), 0, false},
        {"restart true", changed("plugin-consent.json", {{"restart", "true"}}), 0, false},
        {"reason null", changed("plugin-consent.json", {{"reason", "null"}}), 0, false},
        {"failureFacts empty", changed("plugin-consent.json", {{"failureFacts", "[]"}}), 0, true},
        {"failureFacts null", changed("plugin-consent.json", {{"failureFacts", "null"}}), 0, false},
        {"failureFacts an object", changed("plugin-consent.json", {{"failureFacts", "{}"}}), 0, false},
        {"failureFacts one element", changed("plugin-consent.json", {{"failureFacts", "[1]"}}), 0, false},
        {"phaseTimings empty", changed("plugin-consent.json", {{"phaseTimings", "[]"}}), 0, true},
        {"outcome complete", changed("plugin-consent.json", {{"phaseTimings", R"([{"phase":"doctor","outcome":"complete"}])"}}),
         0, false},
        {"a phase outside the list",
         changed("plugin-consent.json", {{"phaseTimings", R"([{"phase":"install","outcome":"completed"}])"}}), 0, false},
        {"a timing without phase", changed("plugin-consent.json", {{"phaseTimings", R"([{"outcome":"completed"}])"}}), 0,
         true},
        {"doctor warns without warnings",
         changed("plugin-consent.json", {{"postUpdate.doctor", R"({"status":"warning","warnings":[]})"}}), 0, false},
        {"doctor error", changed("plugin-consent.json", {{"postUpdate.doctor.status", "\"error\""}}), 0, false},
        {"assessment without reason", changed("plugin-consent.json", {{"postUpdate.plugins.assessment.reason", nullptr}}), 0,
         false},
        {"output limit exceeded",
         changed("plugin-consent.json", {{"postUpdate.plugins.doctorLint.outputLimitExceeded", "true"}}), 0, false},
        {"output limit the text true",
         changed("plugin-consent.json", {{"postUpdate.plugins.doctorLint.outputLimitExceeded", "\"true\""}}), 0, true},
        {"no error outcome", changed("plugin-consent.json", {{"postUpdate.plugins.npm.outcomes", R"([{"status":"updated"}])"}}),
         0, false},
        {"an error of another code",
         changed("plugin-consent.json",
                 {{"postUpdate.plugins.npm.outcomes", R"([{"pluginId":"A","status":"error","code":"E_NETWORK"}])"}}),
         0, false},
        {"a blocked outcome anywhere",
         changed("plugin-consent.json",
                 {{"postUpdate.plugins.npm.outcomes",
                   R"([{"pluginId":"A","status":"error","code":"PLUGIN_CAPABILITY_CONSENT_REQUIRED"},{"status":"blocked"}])"}}),
         0, false},
        {"A and B against warnings for A and A",
         changed("plugin-consent.json",
                 {{"postUpdate.plugins.npm.outcomes",
                   R"([{"pluginId":"A","status":"error","code":"PLUGIN_CAPABILITY_CONSENT_REQUIRED"},
                       {"pluginId":"B","status":"error","code":"PLUGIN_CAPABILITY_CONSENT_REQUIRED"}])"},
                  {"postUpdate.plugins.warnings", R"([{"pluginId":"A"},{"pluginId":"A"}])"}}),
         0, false},
        {"A and B against warnings for A, B and C",
         changed("plugin-consent.json",
                 {{"postUpdate.plugins.npm.outcomes",
                   R"([{"pluginId":"A","status":"error","code":"PLUGIN_CAPABILITY_CONSENT_REQUIRED"},
                       {"pluginId":"B","status":"error","code":"PLUGIN_CAPABILITY_CONSENT_REQUIRED"}])"},
                  {"postUpdate.plugins.warnings", R"([{"pluginId":"A"},{"pluginId":"B"},{"pluginId":"C"}])"}}),
         0, false},
        {"two errors for A, two warnings for A",
         changed("plugin-consent.json",
                 {{"postUpdate.plugins.npm.outcomes",
                   R"([{"pluginId":"A","status":"error","code":"PLUGIN_CAPABILITY_CONSENT_REQUIRED"},
                       {"pluginId":"A","status":"error","code":"PLUGIN_CAPABILITY_CONSENT_REQUIRED"}])"},
                  {"postUpdate.plugins.warnings", R"([{"pluginId":"A"},{"pluginId":"A","reason":"x"}])"}}),
         0, true},
    };
    // The A and B against A and A row has two entries on each side, so comparing lengths would
    // accept it; the ids themselves have to be compared. Two errors for A with two warnings for A
    // do agree, so a repeated id is allowed.
    for (const auto &c : cases)
        EXPECT_EQ(OpenClawRuntimeMaintenance::isStructurallyResumablePluginConsent(c.envelope, c.exitCode), c.resumable)
            << c.name;

    // The same rule as in the failureFacts rows, called directly: nullopt stands for an absent
    // member and passes like an empty array, while a member that is present but null does not.
    EXPECT_TRUE(OpenClawRuntimeMaintenance::emptyOrAbsentUpdateFacts(std::nullopt));
    EXPECT_TRUE(OpenClawRuntimeMaintenance::emptyOrAbsentUpdateFacts(QJsonArray()));
    EXPECT_FALSE(OpenClawRuntimeMaintenance::emptyOrAbsentUpdateFacts(QJsonValue(QJsonValue::Null)));
}

TEST(MaintenanceFailureRouting, PluginApprovalBeforeAFullDiskAndOnlyFromThePrimarySection)
{
    using Sheet = MaintenanceFailureRouting::Sheet;
    const QString both = QStringLiteral("Plugin approval required. ENOSPC while writing");
    // The text matches both sheets. Approval has to be tested first, or the disk error would hide
    // the step the user must take.
    EXPECT_EQ(MaintenanceFailureRouting::route(both), (MaintenanceFailureRouting::Route{Sheet::PluginRecovery, both}));

    // The disk error is recognised in capitals and without the ENOSPC code. The log heading limits
    // where the match is looked for, not what is shown: the old line stays in the diagnostic.
    const QString disk = QStringLiteral("npm ERR! NO SPACE LEFT ON DEVICE\nRecent startup log (last 20):\nold line");
    EXPECT_EQ(MaintenanceFailureRouting::route(disk), (MaintenanceFailureRouting::Route{Sheet::StorageRecovery, disk}))
        << "the whole text is the diagnostic";
    // Here the disk error stands only under the startup log heading, so nothing is routed; empty
    // text gives no route either.
    EXPECT_EQ(MaintenanceFailureRouting::route(QStringLiteral("failed\nRecent startup log (last 20):\nENOSPC")), std::nullopt);
    EXPECT_EQ(MaintenanceFailureRouting::route(QString()), std::nullopt);

    const auto redacted = MaintenanceFailureRouting::route(
        QStringLiteral("ENOSPC writing config with OPENROUTER_API_KEY=sk-or-v1-0123456789abcdef0123456789abcdef"));
    ASSERT_TRUE(redacted);
    // The searched part occurs twice in the key, so masking that leaves either half readable fails
    // the test.
    EXPECT_FALSE(redacted->diagnostic.contains(QStringLiteral("0123456789abcdef")));
}
