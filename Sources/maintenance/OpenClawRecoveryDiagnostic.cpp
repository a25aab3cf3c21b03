/*
 * Sorts an output or error text into three conditions by looking for fixed phrases in its primary
 * section. The configuration check has a second path for JSON reports: when no phrase matches, it
 * takes the first JSON object in that section and looks for a validity flag that is false. The
 * checks share no state and can be called in any order.
 */
#include "maintenance/OpenClawRecoveryDiagnostic.h"

#include "engine/InstallerEngine.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

// A missing key, null, 0 or the string "false" does not count, so a report that lacks the flag is
// not taken for an invalid configuration.
bool isBooleanFalse(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() && !value.toBool();
}

} // namespace

bool OpenClawRecoveryDiagnostic::hasInvalidConfiguration(const QString &text)
{
    if (OpenClawRuntimeMaintenance::primarySectionMentions(
            text,
            {QStringLiteral("config is invalid"), QStringLiteral("config invalid"), QStringLiteral("invalid config"),
             QStringLiteral("configuration validation failed")}))
        return true;
    const std::optional<QJsonObject> report
        = InstallerEngine::firstJSONObject(OpenClawRuntimeMaintenance::primarySection(text));
    if (!report)
        return false;
    if (isBooleanFalse(*report, "valid"))
        return true;
    const QJsonValue config = report->value(QLatin1String("config"));
    if (!config.isObject())
        return false;
    // One bad part is enough: with "cli" {"valid":true} and "daemon" {"valid":false} the first
    // round finds nothing and the second returns true. A part that is absent or not an object is
    // skipped.
    for (const char *part : {"cli", "daemon"}) {
        const QJsonValue section = config.toObject().value(QLatin1String(part));
        if (section.isObject() && isBooleanFalse(section.toObject(), "valid"))
            return true;
    }
    return false;
}

bool OpenClawRecoveryDiagnostic::hasLegacyExecApprovals(const QString &text)
{
    return OpenClawRuntimeMaintenance::primarySectionMentions(
        text,
        {QStringLiteral("legacy exec approvals exist"), QStringLiteral("execapprovalsmigrationrequirederror"),
         QStringLiteral("migrate execution approvals failed"),
         QStringLiteral("execution approvals migration was not verified")});
}

bool OpenClawRecoveryDiagnostic::needsAmbientAgentOwner(const QString &text)
{
    return OpenClawRuntimeMaintenance::primarySectionMentions(
        text,
        {QStringLiteral("agentselectionrequirederror"),
         QStringLiteral("session agent resolution has no explicit owner"),
         QStringLiteral("multiple agents are configured, but session agent resolution")});
}
