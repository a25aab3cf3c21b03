/*
 * Finds OpenClaw's result envelope in mixed output and turns trouble reported in it into messages
 * for the user. `objects` collects the JSON objects in the text and `envelope` picks the last one
 * of the right shape, which is the input `serviceRecoveryRefusal` and `pluginFailure` expect.
 * Those two return nothing when their section reports no trouble. `needsPluginApproval` works on
 * text instead, so `pluginFailure` hands it the plugins section written out as JSON.
 */
#include "maintenance/OpenClawUpdateResult.h"

#include "engine/JSONCandidateScanner.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/UpdateEnvelopeFacts.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

using namespace Qt::StringLiterals;
namespace Facts = UpdateEnvelopeFacts;

QList<QJsonObject> OpenClawUpdateResult::objects(const QString &text)
{
    // From each opening bracket past the last value found: the first balanced candidate that
    // parses is a value, and the search goes on after it.
    QList<QJsonObject> found;
    JSONCandidateScanner scanner(text);
    qsizetype resumeAt = 0;
    for (std::size_t opener = 0; opener < scanner.openerCount(); ++opener) {
        // Skips brackets inside a value already taken. In `log {"a":{"b":1}} {"c":2}` the first
        // object closes at 16, so `resumeAt` is 17: the inner bracket at 9 is passed over and the
        // one at 18 is tried.
        if (scanner.openerPosition(opener) < resumeAt)
            continue;
        const std::optional<QByteArray> candidate = scanner.candidate(opener);
        if (!candidate)
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*candidate, &error);
        // `resumeAt` stays put after a failed parse, so brackets inside the rejected stretch still
        // get their turn: `[note {"a":1}]` yields the inner object.
        if (error.error != QJsonParseError::NoError)
            continue;
        if (document.isObject())
            found.append(document.object());
        // Moves on for arrays too, which keeps the objects inside a parsed array from being
        // reported.
        resumeAt = scanner.closingPosition(opener) + 1;
    }
    return found;
}

std::optional<QJsonObject> OpenClawUpdateResult::envelope(const QString &text)
{
    const QList<QJsonObject> found = objects(text);
    // Searched from the end, so a later envelope wins over earlier ones in the same output.
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        const QJsonObject &candidate = *it;
        if (!Facts::isString(candidate, "status"_L1) || !Facts::isString(candidate, "root"_L1)
            || !Facts::isString(candidate, "mode"_L1))
            continue;
        // A finalisation may come without `steps`, so it is recognised by these members instead.
        const bool finalize = Facts::stringIs(candidate, "mode"_L1, "finalize"_L1)
            && Facts::isBoolean(candidate, "restart"_L1, false) && Facts::isArray(candidate, "phaseTimings"_L1)
            && Facts::isObject(candidate, "postUpdate"_L1);
        if (Facts::isArray(candidate, "steps"_L1) || finalize)
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> OpenClawUpdateResult::serviceRecoveryRefusal(const QJsonObject &envelope)
{
    const QJsonObject recovery = Facts::object(envelope, "recovery"_L1);
    // Only an explicit false refuses; a missing `serviceRestartSafe` yields no message.
    if (!Facts::isObject(envelope, "recovery"_L1) || !Facts::isBoolean(recovery, "serviceRestartSafe"_L1, false))
        return std::nullopt;
    const QString reason = Facts::isString(recovery, "reason"_L1) ? recovery.value("reason"_L1).toString()
                                                                  : u"runtime-verification-failed"_s;
    QString message = u"OpenClaw could not verify that this installation is safe to restart ("_s + reason
        + u"). Quillmere did not reinstall or restart the Gateway after this result."_s;
    if (reason == "state-migration-started"_L1)
        message += u" Candidate Doctor may have migrated state; keep the candidate installed and do not roll back code "
                   u"alone."_s;
    return message + u" Diagnose the selected installation with openclaw triage before restarting it."_s;
}

std::optional<QString> OpenClawUpdateResult::pluginFailure(const QJsonObject &envelope)
{
    const QJsonObject plugins = Facts::object(Facts::object(envelope, "postUpdate"_L1), "plugins"_L1);
    if (!Facts::isObject(envelope, "postUpdate"_L1)
        || !Facts::isNonEmptyObject(Facts::object(envelope, "postUpdate"_L1), "plugins"_L1)
        || !Facts::stringIsOneOf(plugins, "status"_L1, {u"error"_s, u"warning"_s}))
        return std::nullopt;
    const QString section = QString::fromUtf8(QJsonDocument(plugins).toJson(QJsonDocument::Indented));
    // Only the plugins section is searched, so consent wording elsewhere in the envelope cannot
    // select the approval message.
    if (needsPluginApproval(section))
        return u"Plugin approval required. The OpenClaw core is installed; new plugin permissions were not accepted. "
               u"Review Plugin Permissions, then Finish Repair. The core will not be reinstalled.\n"_s
            + section;
    return u"The OpenClaw core is installed, but plugin repair needs attention. Repair will resume without "
           u"reinstalling the core.\n"_s
        + section;
}

bool OpenClawUpdateResult::needsPluginApproval(const QString &text)
{
    return OpenClawRuntimeMaintenance::primarySectionMentions(
        text,
        {u"plugin_capability_consent_required"_s, u"requires capability consent"_s, u"plugin approval required"_s});
}
