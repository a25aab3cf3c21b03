// The one update outcome that is neither a failure nor a success: the new core is installed and
// the post-update pass finished, but plugins wait for the user to accept new capabilities.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "maintenance/UpdateEnvelopeFacts.h"

#include <QtCore/QSet>

using namespace Qt::StringLiterals;
namespace Facts = UpdateEnvelopeFacts;

namespace {

// The string member `key` of each element that has one.
QSet<QString> stringMembers(const QList<QJsonObject> &elements, QLatin1StringView key)
{
    // A set drops order and duplicates, so two elements naming the same plugin leave one entry.
    // Elements whose member is missing or not a string are skipped silently, so callers must check
    // for those themselves.
    QSet<QString> values;
    for (const QJsonObject &element : elements) {
        if (Facts::isString(element, key))
            values.insert(element.value(key).toString());
    }
    return values;
}

// A value that is not an array gives an empty list, and an element that is not an object becomes
// an empty object. The consent check therefore tests each array with isArrayOfObjects before it
// relies on this conversion.
QList<QJsonObject> objectsOf(const QJsonValue &array)
{
    QList<QJsonObject> elements;
    for (const QJsonValue &element : array.toArray())
        elements.append(element.toObject());
    return elements;
}

} // namespace

// No value at all counts as empty. The shared rule is asked only once there is a value to
// dereference.
bool OpenClawRuntimeMaintenance::emptyOrAbsentUpdateFacts(const std::optional<QJsonValue> &value)
{
    return !value || UpdateEnvelopeFacts::emptyOrAbsent(*value);
}

// Works by elimination: each block returns false at the first fact that does not fit, and only an
// envelope that passes them all is accepted. It reads nothing but its two arguments. The shape
// checks come first because the comparison of errors and warnings at the end relies on them.
bool OpenClawRuntimeMaintenance::isStructurallyResumablePluginConsent(const QJsonObject &envelope, int exitCode)
{
    if (exitCode != 0 || !Facts::stringIs(envelope, "status"_L1, "warning"_L1)
        || !Facts::stringIs(envelope, "mode"_L1, "finalize"_L1) || !Facts::isBoolean(envelope, "restart"_L1, false))
        return false;
    // The mere presence of one of these three keys rejects the envelope, even with a null value,
    // whereas failureFacts may be there as long as it is empty.
    if (envelope.contains("reason"_L1) || envelope.contains("recovery"_L1) || envelope.contains("verification"_L1)
        || !Facts::emptyOrAbsent(envelope, "failureFacts"_L1))
        return false;
    const QJsonValue phaseTimings = envelope.value("phaseTimings"_L1);
    if (!Facts::isArrayOfObjects(phaseTimings))
        return false;
    // An entry without a string phase passes on its outcome alone, but a named phase must be a
    // known finalisation phase. An empty array passes.
    for (const QJsonObject &timing : objectsOf(phaseTimings)) {
        if (!Facts::stringIs(timing, "outcome"_L1, "completed"_L1)
            || (Facts::isString(timing, "phase"_L1)
                && !Facts::finalisationPhases().contains(timing.value("phase"_L1).toString())))
            return false;
    }
    if (!Facts::isObject(envelope, "postUpdate"_L1))
        return false;
    const QJsonObject postUpdate = Facts::object(envelope, "postUpdate"_L1);

    const QJsonObject doctor = Facts::object(postUpdate, "doctor"_L1);
    if (!Facts::isObject(postUpdate, "doctor"_L1) || !Facts::stringIsOneOf(doctor, "status"_L1, {u"ok"_s, u"warning"_s})
        || !Facts::emptyOrAbsent(doctor, "failureFacts"_L1))
        return false;

    const QJsonObject plugins = Facts::object(postUpdate, "plugins"_L1);
    if (!Facts::isObject(postUpdate, "plugins"_L1) || !Facts::stringIs(plugins, "status"_L1, "warning"_L1))
        return false;
    const QJsonObject assessment = Facts::object(plugins, "assessment"_L1);
    if (!Facts::isObject(plugins, "assessment"_L1) || !Facts::stringIs(assessment, "kind"_L1, "unsafe"_L1)
        || !Facts::stringIs(assessment, "reason"_L1, "capability-consent-required"_L1))
        return false;
    if (plugins.contains("reason"_L1) || !Facts::emptyOrAbsent(plugins, "failureFacts"_L1)
        || !Facts::emptyOrAbsent(plugins, "integrityDrifts"_L1))
        return false;
    if (!Facts::hasCleanSync(plugins))
        return false;
    const QJsonObject npm = Facts::object(plugins, "npm"_L1);
    if (!Facts::isObject(plugins, "npm"_L1) || !Facts::isArrayOfObjects(npm.value("outcomes"_L1))
        || !Facts::isArrayOfObjects(plugins.value("warnings"_L1)))
        return false;
    const QJsonObject lint = Facts::object(plugins, "doctorLint"_L1);
    if (!Facts::isObject(plugins, "doctorLint"_L1) || !Facts::isZero(lint, "exitCode"_L1)
        || !Facts::stringIs(lint, "termination"_L1, "exit"_L1) || !Facts::notTrue(lint, "outputLimitExceeded"_L1)
        || !Facts::emptyOrAbsent(lint, "doctorLintFindings"_L1) || !Facts::emptyOrAbsent(lint, "failureFacts"_L1))
        return false;
    // A doctor warning has to be backed by its texts. With status "ok" the warnings member is not
    // looked at.
    if (Facts::stringIs(doctor, "status"_L1, "warning"_L1)) {
        if (!Facts::isNonEmptyArrayOfStrings(doctor.value("warnings"_L1)))
            return false;
    }

    // Every error is a consent error naming its plugin, and the warnings name the same plugins.
    const QList<QJsonObject> outcomes = objectsOf(npm.value("outcomes"_L1));
    // One failed or blocked outcome rejects the whole result. Statuses other than these and
    // "error" are ignored.
    QList<QJsonObject> consentErrors;
    for (const QJsonObject &outcome : outcomes) {
        if (Facts::stringIsOneOf(outcome, "status"_L1, {u"failed"_s, u"blocked"_s}))
            return false;
        if (Facts::stringIs(outcome, "status"_L1, "error"_L1))
            consentErrors.append(outcome);
    }
    // The empty case needs its own test, since all_of is true for an empty list.
    if (consentErrors.isEmpty()
        || !std::all_of(consentErrors.cbegin(), consentErrors.cend(), [](const QJsonObject &error) {
               return Facts::stringIs(error, "code"_L1, Facts::consentCode());
           }))
        return false;
    // Needed before the sets are compared, because stringMembers would simply leave out an error
    // without a plugin id.
    const bool everyErrorNamesItsPlugin
        = std::all_of(consentErrors.cbegin(), consentErrors.cend(),
                      [](const QJsonObject &error) { return Facts::isString(error, "pluginId"_L1); });
    if (!everyErrorNamesItsPlugin)
        return false;

    // Doctor advisories do not count towards the match; a warning without a reason does.
    QList<QJsonObject> relevantWarnings;
    for (const QJsonObject &warning : objectsOf(plugins.value("warnings"_L1))) {
        if (!Facts::stringIs(warning, "reason"_L1, "doctor-advisory"_L1))
            relevantWarnings.append(warning);
    }
    // The sets alone would hide a surplus: errors for a and b against warnings for a, b and b give
    // equal sets, but 3 warnings against 2 errors are refused here.
    if (relevantWarnings.size() != consentErrors.size())
        return false;
    if (stringMembers(relevantWarnings, "pluginId"_L1) != stringMembers(consentErrors, "pluginId"_L1))
        return false;
    // Catches what count and sets let through: two errors for a, against one warning for a and one
    // without an id, agree in size (2) and in set (only a).
    return std::all_of(relevantWarnings.cbegin(), relevantWarnings.cend(),
                       [](const QJsonObject &warning) { return Facts::isString(warning, "pluginId"_L1); });
}
