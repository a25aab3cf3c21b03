// The two structural rules that accept an update result with only known advisories left.
#include "maintenance/OpenClawUpdateResult.h"

#include "maintenance/UpdateEnvelopeFacts.h"

using namespace Qt::StringLiterals;
namespace Facts = UpdateEnvelopeFacts;

namespace {

// A deny list, used for both npm outcomes and package steps: a status that is not listed here does
// not by itself count as a failure.
const QStringList &failingOutcomeStates()
{
    static const QStringList states{u"error"_s, u"failed"_s, u"blocked"_s};
    return states;
}

// An allow list, the reverse of the failing states: a doctor or plugins section of a finalisation
// whose status is not listed is refused.
const QStringList &acceptableSectionStates()
{
    static const QStringList states{u"ok"_s, u"warning"_s};
    return states;
}

// Every element of a non-empty array of objects has `reason` "doctor-advisory" (and, when given,
// the plaintext-secret `message`).
bool allDoctorAdvisories(const QJsonValue &warnings, bool plaintextSecretMessage)
{
    // Needed because `std::all_of` is true for an empty array, which would let a section that
    // warns without naming a warning pass.
    if (!Facts::isNonEmptyArrayOfObjects(warnings))
        return false;
    const QJsonArray array = warnings.toArray();
    return std::all_of(array.begin(), array.end(), [plaintextSecretMessage](const QJsonValue &element) {
        const QJsonObject warning = element.toObject();
        return Facts::stringIs(warning, "reason"_L1, "doctor-advisory"_L1)
            && (!plaintextSecretMessage
                || Facts::stringIs(warning, "message"_L1,
                                   "WARNING: openclaw.json contains plaintext secret-bearing config fields."_L1));
    });
}

} // namespace

// Tells whether nothing but plaintext-secret findings stand under `key`. A missing key and an
// empty array both pass, so a caller that needs at least one finding has to test for that itself,
// as `isPlaintextSecretConvergenceAdvisory` does.
bool OpenClawUpdateResult::hasOnlyPlaintextSecretAdvisories(const QJsonObject &parent, const char *key)
{
    const QLatin1StringView name(key);
    if (!parent.contains(name))
        return true;
    if (!Facts::isArrayOfObjects(parent.value(name)))
        return false;
    const QJsonArray findings = parent.value(name).toArray();
    return std::all_of(findings.begin(), findings.end(), [](const QJsonValue &element) {
        const QJsonObject finding = element.toObject();
        return Facts::stringIs(finding, "severity"_L1, "warning"_L1)
            && Facts::stringIs(finding, "checkId"_L1, "core/doctor/security"_L1)
            && Facts::stringIs(finding, "requirement"_L1, "config.plaintext_secrets"_L1);
    });
}

// The one excuse both rules share for a warning. The lint findings and the plugin warnings must
// both be present and both speak of plaintext secrets; the non-empty test comes first because
// `hasOnlyPlaintextSecretAdvisories` also accepts no findings at all.
bool OpenClawUpdateResult::isPlaintextSecretConvergenceAdvisory(const QJsonObject &lint, const QJsonObject &plugins)
{
    return Facts::isNonEmptyArrayOfObjects(lint.value("doctorLintFindings"_L1))
        && hasOnlyPlaintextSecretAdvisories(lint, "doctorLintFindings")
        && Facts::stringIs(plugins, "status"_L1, "warning"_L1)
        && allDoctorAdvisories(plugins.value("warnings"_L1), true);
}

bool OpenClawUpdateResult::hasCleanSyncAndOutcomes(const QJsonObject &plugins)
{
    const QJsonObject npm = Facts::object(plugins, "npm"_L1);
    // The `outcomes` array has to be there but may be empty: with no elements the `none_of` below
    // is true.
    if (!Facts::hasCleanSync(plugins) || !Facts::isObject(plugins, "npm"_L1)
        || !Facts::isArrayOfObjects(npm.value("outcomes"_L1)))
        return false;
    const QJsonArray outcomes = npm.value("outcomes"_L1).toArray();
    // The consent code is tested apart from the status, so an outcome that reports no failure but
    // asks for consent still refuses the result.
    return std::none_of(outcomes.begin(), outcomes.end(), [](const QJsonValue &element) {
        const QJsonObject outcome = element.toObject();
        return Facts::stringIsOneOf(outcome, "status"_L1, failingOutcomeStates())
            || Facts::stringIs(outcome, "code"_L1, Facts::consentCode());
    });
}

// Works by elimination: each block returns false on the first fact that does not fit, and only an
// envelope that passes them all is accepted. The phase timings are walked twice, because judging
// their outcomes needs the lint and plugins sections, which are checked in between.
bool OpenClawUpdateResult::isStructurallyAdvisoryFinalization(const QJsonObject &envelope, int exitCode)
{
    if (exitCode != 0 || envelope.isEmpty())
        return false;
    if (!Facts::stringIs(envelope, "status"_L1, "warning"_L1) || !Facts::stringIs(envelope, "mode"_L1, "finalize"_L1)
        || !Facts::isBoolean(envelope, "restart"_L1, false))
        return false;
    // Presence alone refuses here, even with a null value; the package upgrade rule is looser and
    // accepts null for `reason`, `recovery` and `verification`.
    if (envelope.contains("reason"_L1) || envelope.contains("recovery"_L1) || envelope.contains("verification"_L1))
        return false;
    if (!Facts::emptyOrAbsent(envelope, "failureFacts"_L1))
        return false;

    const QJsonValue phaseTimings = envelope.value("phaseTimings"_L1);
    if (!Facts::isNonEmptyArrayOfObjects(phaseTimings))
        return false;
    // This pass only vets the names. An entry whose `phase` is not a string gets through here, and
    // the second pass then accepts it only as "completed", since the advisory exception needs the
    // phase name.
    for (const QJsonValue &entry : phaseTimings.toArray()) {
        const QJsonObject timing = entry.toObject();
        if (Facts::isString(timing, "phase"_L1)
            && !Facts::finalisationPhases().contains(timing.value("phase"_L1).toString()))
            return false;
    }

    const QJsonObject postUpdate = Facts::object(envelope, "postUpdate"_L1);
    if (!Facts::isObject(envelope, "postUpdate"_L1) || !Facts::isNonEmptyObject(postUpdate, "doctor"_L1))
        return false;
    const QJsonObject doctor = Facts::object(postUpdate, "doctor"_L1);
    if (!Facts::stringIsOneOf(doctor, "status"_L1, acceptableSectionStates())
        || !Facts::emptyOrAbsent(doctor, "failureFacts"_L1))
        return false;
    if (!Facts::isNonEmptyObject(postUpdate, "plugins"_L1))
        return false;
    const QJsonObject plugins = Facts::object(postUpdate, "plugins"_L1);
    if (!Facts::stringIsOneOf(plugins, "status"_L1, acceptableSectionStates()))
        return false;
    const bool doctorWarns = Facts::stringIs(doctor, "status"_L1, "warning"_L1);
    const bool pluginsWarn = Facts::stringIs(plugins, "status"_L1, "warning"_L1);
    // The envelope's own status is "warning", so one of the two sections must account for it. With
    // doctor "ok" and plugins "ok" the warning has no known source and the result is refused.
    if (!doctorWarns && !pluginsWarn)
        return false;

    if (!Facts::stringIs(Facts::object(plugins, "assessment"_L1), "kind"_L1, "no-payload-repair"_L1)
        || plugins.contains("reason"_L1) || !Facts::emptyOrAbsent(plugins, "failureFacts"_L1)
        || !Facts::emptyOrAbsent(plugins, "integrityDrifts"_L1))
        return false;
    if (!hasCleanSyncAndOutcomes(plugins))
        return false;

    if (!Facts::isNonEmptyObject(plugins, "doctorLint"_L1))
        return false;
    const QJsonObject lint = Facts::object(plugins, "doctorLint"_L1);
    // The lint must have ended by itself with code 0 and complete output, otherwise its list of
    // findings could be cut short and prove nothing.
    if (!Facts::isZero(lint, "exitCode"_L1) || !Facts::stringIs(lint, "termination"_L1, "exit"_L1)
        || !Facts::notTrue(lint, "outputLimitExceeded"_L1)
        || !hasOnlyPlaintextSecretAdvisories(lint, "doctorLintFindings")
        || !Facts::emptyOrAbsent(lint, "failureFacts"_L1))
        return false;

    // Second pass: each phase must be "completed", with one exception. A "targetConfigConvergence"
    // phase with outcome "warning" passes if the lint and plugins sections show the
    // plaintext-secret advisory. That advisory requires plugins status "warning", so when only the
    // doctor warns, no phase may warn.
    for (const QJsonValue &entry : phaseTimings.toArray()) {
        const QJsonObject timing = entry.toObject();
        const bool completed = Facts::stringIs(timing, "outcome"_L1, "completed"_L1);
        const bool convergenceAdvisory = Facts::stringIs(timing, "phase"_L1, "targetConfigConvergence"_L1)
            && Facts::stringIs(timing, "outcome"_L1, "warning"_L1)
            && isPlaintextSecretConvergenceAdvisory(lint, plugins);
        if (!completed && !convergenceAdvisory)
            return false;
    }

    // The doctor's warnings are plain strings, so they can only be checked for being there; their
    // text is not judged.
    if (doctorWarns) {
        if (!Facts::isNonEmptyArrayOfStrings(doctor.value("warnings"_L1)))
            return false;
    }
    // Here the reason "doctor-advisory" is enough, whatever the message says. If the plugins
    // status is "ok", its warnings are not looked at.
    return !pluginsWarn || allDoctorAdvisories(plugins.value("warnings"_L1), false);
}

// Accepts a missing or null `recovery`, or one that only confirms the installed version. For
// example, `serviceRestartSafe` true and `version` "2026.8.1" pass if `after.version` is also
// "2026.8.1"; another version there refuses.
bool OpenClawUpdateResult::completedPackageRecoveryIsSafe(const QJsonObject &envelope)
{
    if (Facts::absentOrNull(envelope, "recovery"_L1))
        return true;
    if (!Facts::isObject(envelope, "recovery"_L1))
        return false;
    const QJsonObject recovery = Facts::object(envelope, "recovery"_L1);
    const QStringList names = recovery.keys(); // sorted
    // The comparison is exact, so an additional member such as `reason` refuses the result even
    // when the restart is marked safe.
    if (names != QStringList{u"serviceRestartSafe"_s, u"version"_s}
        || !Facts::isBoolean(recovery, "serviceRestartSafe"_L1, true))
        return false;
    const QString version = recovery.value("version"_L1).toString();
    const QJsonObject after = Facts::object(envelope, "after"_L1);
    return Facts::isString(recovery, "version"_L1) && !version.isEmpty() && Facts::isObject(envelope, "after"_L1)
        && Facts::isString(after, "version"_L1) && after.value("version"_L1).toString() == version;
}

// Missing members do not count against a step, but those present must show a normal end. A step
// without `exitCode` passes that test, while one that carries the member must have zero there.
bool OpenClawUpdateResult::passesStepTest(const QJsonObject &step)
{
    return (!step.contains("exitCode"_L1) || Facts::isZero(step, "exitCode"_L1))
        && (Facts::absentOrNull(step, "termination"_L1) || Facts::stringIs(step, "termination"_L1, "exit"_L1))
        && Facts::absentOrNull(step, "signal"_L1) && Facts::notTrue(step, "killed"_L1)
        && Facts::notTrue(step, "outputLimitExceeded"_L1)
        && !Facts::stringIsOneOf(step, "status"_L1, failingOutcomeStates())
        && Facts::emptyOrAbsent(step, "failureFacts"_L1);
}

bool OpenClawUpdateResult::isStructurallyCompletedPackageUpgrade(const QJsonObject &envelope,
                                                                 bool allowPlaintextAdvisory)
{
    const QJsonObject postUpdate = Facts::object(envelope, "postUpdate"_L1);
    const QJsonObject plugins = Facts::object(postUpdate, "plugins"_L1);
    const QJsonObject lint = Facts::object(plugins, "doctorLint"_L1);
    // Worked out first because it loosens three later tests: the plugins status, the plugin
    // warnings and the lint findings. It holds only if the caller allows it and the whole advisory
    // pattern matches; a lone warning without matching findings gains nothing.
    const bool allowance = allowPlaintextAdvisory && Facts::isObject(envelope, "postUpdate"_L1)
        && Facts::isNonEmptyObject(postUpdate, "plugins"_L1) && Facts::isObject(plugins, "doctorLint"_L1)
        && isPlaintextSecretConvergenceAdvisory(lint, plugins);

    // The envelope itself must say "ok" even with the allowance, which excuses warnings in the
    // plugins section only.
    if (envelope.isEmpty() || !Facts::stringIs(envelope, "status"_L1, "ok"_L1)
        || !Facts::stringIsOneOf(envelope, "mode"_L1, {u"npm"_s, u"pnpm"_s, u"bun"_s}))
        return false;
    if (!(Facts::absentOrNull(envelope, "restart"_L1) || Facts::isBoolean(envelope, "restart"_L1, false))
        || !Facts::absentOrNull(envelope, "reason"_L1))
        return false;
    if (!completedPackageRecoveryIsSafe(envelope) || !Facts::absentOrNull(envelope, "verification"_L1)
        || !Facts::emptyOrAbsent(envelope, "failureFacts"_L1))
        return false;

    const QJsonValue steps = envelope.value("steps"_L1);
    if (!Facts::isNonEmptyArrayOfObjects(steps))
        return false;
    for (const QJsonValue &step : steps.toArray()) {
        if (!passesStepTest(step.toObject()))
            return false;
    }

    if (!Facts::isNonEmptyObject(envelope, "postUpdate"_L1) || !Facts::isObject(postUpdate, "plugins"_L1))
        return false;
    if (!(Facts::stringIs(plugins, "status"_L1, "ok"_L1) || allowance) || plugins.isEmpty()
        || !Facts::absentOrNull(plugins, "reason"_L1))
        return false;
    // Failure facts and integrity drifts have no `allowance` alternative; only `warnings` does.
    if (!Facts::stringIs(Facts::object(plugins, "assessment"_L1), "kind"_L1, "no-payload-repair"_L1)
        || !Facts::emptyOrAbsent(plugins, "failureFacts"_L1)
        || !(Facts::emptyOrAbsent(plugins, "warnings"_L1) || allowance)
        || !Facts::emptyOrAbsent(plugins, "integrityDrifts"_L1))
        return false;
    if (!hasCleanSyncAndOutcomes(plugins))
        return false;
    if (!Facts::isNonEmptyObject(plugins, "doctorLint"_L1) || !Facts::isZero(lint, "exitCode"_L1)
        || !Facts::stringIs(lint, "termination"_L1, "exit"_L1) || !Facts::absentOrNull(lint, "signal"_L1)
        || !Facts::notTrue(lint, "killed"_L1) || !Facts::notTrue(lint, "outputLimitExceeded"_L1)
        || !(Facts::emptyOrAbsent(lint, "doctorLintFindings"_L1) || allowance)
        || !Facts::emptyOrAbsent(lint, "failureFacts"_L1))
        return false;

    // The doctor section is optional here, unlike in a finalisation. When it is an object it must
    // be non-empty and "ok"; a doctor "warning" is refused even with the allowance.
    if (!Facts::isObject(postUpdate, "doctor"_L1))
        return true;
    const QJsonObject doctor = Facts::object(postUpdate, "doctor"_L1);
    return !doctor.isEmpty() && Facts::stringIs(doctor, "status"_L1, "ok"_L1)
        && Facts::emptyOrAbsent(doctor, "failureFacts"_L1);
}
