/*
 * Chooses the recovery card for a failed turn by testing its error text against an ordered table
 * of rules, where the first match wins. The text is first reduced to its primary section and kept
 * in two forms, raw for the specialised detectors and normalised for phrase searches. One check,
 * the schema mismatch, sits outside the table because its explanation is built from what was
 * detected. Text that matches nothing gets a general card of kind unknown. The kinds are also
 * mapped to and from their stored names, by position in an array.
 */
#include "chat/ChatRecoveryPlan.h"

#include "engine/InstallerEngine.h"
#include "maintenance/OpenClawRecoveryDiagnostic.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/OpenClawSchemaMismatch.h"
#include "maintenance/OpenClawUpdateResult.h"

#include <QtCore/QStringList>

#include <array>
#include <functional>

namespace {

// Indexed by the enumerator's value, so the order must be that of ChatRecoveryKind: 0 is
// "appResources", 7 is "gateway", 12 is "unknown". A kind added in the middle of only one of the
// two lists would shift the later names, and stored names would then read back as other kinds.
constexpr std::array kindNames = {"appResources", "storage",  "pluginPermissions", "runtimeFiles", "runtimeVersion",
                                  "configuration", "deliveryUnknown", "gateway", "authentication", "localModel",
                                  "session", "timeout", "unknown"};

// The two forms of one error that the rules look at. Detectors from the maintenance classes get
// `head` with its case and colour codes intact; plain phrase searches use `low`.
struct Facts
{
    QString head;  // the error's own text
    QString low;   // head without colour codes, lower-cased
    // True when at least one phrase occurs. The search is case-sensitive over lower-cased text, so
    // phrases must be written in lower case: "ENOSPC" in a rule would never match.
    bool contains(std::initializer_list<const char *> phrases) const
    {
        return std::any_of(phrases.begin(), phrases.end(), [&](const char *p) { return low.contains(QLatin1String(p)); });
    }
};

// One row of the table: a test and the fixed card it leads to. The texts are string literals,
// turned into QString only when planOf() builds the card for the matching rule.
struct Rule
{
    std::function<bool(const Facts &)> holds;
    ChatRecoveryKind kind;
    const char *title;
    const char *action;
    const char *icon;
    const char *explanation;
};

// Built on the first call and kept until the program ends, so the reference handed out stays
// valid.
const std::vector<Rule> &rules()
{
    using K = ChatRecoveryKind;
    // The order of rows is part of the logic, since an error often contains phrases of several
    // rules. Narrow rules must stay ahead of the broad ones that would also match, and the first
    // five positions are counted on by classify().
    static const std::vector<Rule> table = {
        {[](const Facts &f) { return f.contains({"quillmere repair resource"}); }, K::appResources,
         "Quillmere repair resources need attention", "Open Updates", "arrow.down.app",
         "Quillmere repair resource is missing or unreadable. Update or reinstall Quillmere before retrying Repair "
         "Gateway. No recovery backup or OpenClaw update was started."},
        {[](const Facts &f) {
             // Colour codes are not removed here: the words are read as the tool wrote them.
             return Facts{f.head, f.head.toLower()}.contains({"enospc", "no space left on device",
                                                              "not enough free disk space", "disk quota exceeded",
                                                              "edquot"});
         },
         K::storage, "Not enough disk space", "Storage Recovery", "externaldrive.badge.exclamationmark",
         "Disk space is blocking OpenClaw repair. Open Storage Recovery to review space and clear the npm download "
         "cache with your approval. Models, projects, chats and existing backups are not deleted. Free enough space, "
         "then retry repair; your message will not be resent."},
        {[](const Facts &f) { return OpenClawUpdateResult::needsPluginApproval(f.head); }, K::pluginPermissions,
         "Plugin permissions need your approval", "Review Plugin Permissions", "hand.raised.fill",
         "The OpenClaw core is installed. Review the plugin's new capabilities, then finish Gateway repair without "
         "reinstalling the core or replaying your request."},
        {[](const Facts &f) { return OpenClawRecoveryDiagnostic::needsAmbientAgentOwner(f.head); }, K::configuration,
         "OpenClaw needs a system agent owner", "Repair Gateway", "wrench.and.screwdriver.fill",
         "This profile has multiple agents but no explicit owner for Gateway startup. Quillmere can snapshot the "
         "selected configuration, assign its main agent, and verify the Gateway without resetting the fleet or "
         "replaying your request."},
        {[](const Facts &f) { return f.contains({"post-update", "plugin repair needs attention"}); }, K::gateway,
         "OpenClaw repair needs to finish", "Repair Gateway", "wrench.and.screwdriver",
         "Quillmere can resume the remaining repair and verify Gateway health. Your message will not be replayed."},
        // Rule 6 (the schema mismatch) has an explanation of its own: see classify().
        {[](const Facts &f) { return f.contains({"may still be running this turn", "turn does not execute twice"}); },
         K::deliveryUnknown, "The request outcome is unknown", "Repair Gateway", "wrench.and.screwdriver.fill",
         "Quillmere can check the Gateway and restore it if it is stopped. Your previous request will not be "
         "resent. Check the discussion before sending it again, since it may already have started."},
        {[](const Facts &f) { return OpenClawRecoveryDiagnostic::hasLegacyExecApprovals(f.head); }, K::configuration,
         "OpenClaw permissions need migration", "Repair Gateway", "wrench.and.screwdriver.fill",
         "Quillmere can back up the state and import the existing execution permissions before completing the "
         "update. Permissions will not be reset and your request will not be replayed."},
        {[](const Facts &f) { return OpenClawRecoveryDiagnostic::hasInvalidConfiguration(f.head); }, K::configuration,
         "OpenClaw configuration blocks startup", "Repair Gateway", "wrench.and.screwdriver.fill",
         "Quillmere can back up your state, update an incompatible runtime and apply OpenClaw's configuration "
         "migrations. It will verify the configuration and Gateway before reporting success. Your request will not "
         "be replayed."},
        {[](const Facts &f) {
             // The error code is enough by itself, but "cannot find module" counts only together
             // with "openclaw/dist". A missing module named without that path falls through to the
             // later rules.
             return f.contains({"err_module_not_found"}) || (f.contains({"cannot find module"}) && f.contains({"openclaw/dist"}));
         },
         K::runtimeFiles, "OpenClaw needs a runtime refresh", "Repair & Retry", "wrench.and.screwdriver.fill",
         "The Gateway is still using files from an older OpenClaw build. Quillmere can refresh the service, verify "
         "the runtime, and retry without deleting your configuration, projects, channels, or models."},
        {[](const Facts &f) {
             // Tested before the timeout and connection rules, so "session file changed" followed
             // by "timed out" leads to a fresh session and not to continuing the same request.
             return f.contains({"embeddedattemptsessiontakeovererror", "session file changed", "session takeover", "prompt lock"});
         },
         K::session, "The chat session changed", "Fresh Session & Retry", "arrow.trianglehead.2.clockwise.rotate.90",
         "Another OpenClaw process updated this session while the request was running. Quillmere can retry in a "
         "fresh runtime session while keeping the visible project context."},
        {[](const Facts &f) {
             // Must come before the model authentication rule: "gateway authentication failed"
             // also contains "authentication failed", and in the other order the user would be
             // sent to Open Models for a problem with the Gateway's own token.
             return f.contains({"gateway token mismatch", "gateway_token_mismatch", "auth_token_mismatch",
                                "device token mismatch", "gateway authentication failed", "gateway password mismatch"});
         },
         K::gateway, "Gateway authentication needs attention", "Repair Gateway", "wrench.and.screwdriver.fill",
         "Quillmere can check the selected Gateway configuration and restore its connection. Your model account does "
         "not need to be replaced and your message will not be resent automatically."},
        {[](const Facts &f) {
             // Stands ahead of the general Gateway rule, so "gateway closed: status 401" offers
             // Open Models, not a Gateway repair. The number alone does not match; it needs the
             // word "status" directly before it.
             return f.contains({"unauthorized", "invalid api key", "authentication failed", "oauth token",
                                "token expired", "status 401", "status 403"});
         },
         K::authentication, "Authentication needs attention", "Open Models", "person.badge.key.fill",
         "The selected model cannot authenticate. Open Models to reconnect the OAuth account or API key. Your "
         "message remains available in this chat."},
        {[](const Facts &f) { return f.contains({"model not found", "unknown model", "model is not allowed", "model not allowed"}); },
         K::localModel, "The selected model is unavailable", "Open Models", "exclamationmark.circle.fill",
         "Open Models to choose an available model or check access to the selected model. Your message remains "
         "available in this chat."},
        {[](const Facts &f) { return f.contains({"lm studio", "lmstudio", "model is not loaded", "context window too small"}); },
         K::localModel, "The local model needs attention", "Open Models", "desktopcomputer.trianglebadge.exclamationmark",
         "Open Models to load, repair, or replace the local model. Quillmere will keep the failed message ready for "
         "another attempt."},
        // A gateway too busy to answer its status in time is at work, not stopped: nothing was sent,
        // nothing needs repair, and the message can go again.
        {[](const Facts &f) { return f.contains({"did not answer its status"}); }, K::timeout,
         "The Gateway is busy", "Continue Request", "clock.badge.exclamationmark.fill",
         "The Gateway did not answer in time, which on a busy machine means it is still at work, not stopped. Your "
         "message was not sent and the Gateway was not restarted. Quillmere can send it again."},
        {[](const Facts &f) { return f.contains({"timed out", "timeout", "deadline exceeded", "llm request failed", "code=124"}); },
         K::timeout, "The request took too long", "Continue Request", "clock.badge.exclamationmark.fill",
         "OpenClaw ended the run before the model finished. The selected model and project files are still "
         "available, so Quillmere can continue from the current state."},
        {[](const Facts &f) {
             // The broadest phrases come last. Words such as "websocket" or "rpc failed" can
             // accompany more exact causes, which the rows above have had their chance to claim:
             // "gateway closed: timeout" has already become a timeout.
             return f.contains({"gatewayclientrequesterror", "gateway closed", "gateway offline", "gateway not reachable",
                                "gateway is not ready", "gateway recovery stopped", "rpc failed", "econnrefused",
                                "connection refused", "1006 abnormal closure", "websocket"});
         },
         K::gateway, "Gateway stopped responding", "Repair Gateway", "arrow.clockwise.circle.fill",
         "Quillmere can check the service, restore a stopped Gateway and verify RPC health. It will show the startup "
         "error if recovery fails. Your message will not be resent automatically."},
    };
    return table;
}

// The initialiser is positional and follows ChatRecoveryPlan, where the explanation precedes the
// action label, while Rule holds them the other way round. Four of the five fields are QString, so
// a swap would compile and show texts in the wrong places.
ChatRecoveryPlan planOf(const Rule &rule)
{
    return {rule.kind, QString::fromUtf8(rule.title), QString::fromUtf8(rule.explanation),
            QString::fromUtf8(rule.action), QString::fromUtf8(rule.icon)};
}

} // namespace

QString chatRecoveryKindName(ChatRecoveryKind kind)
{
    // There is no range check: the kind must be one of the declared enumerators, not a number cast
    // from elsewhere.
    return QString::fromLatin1(kindNames[size_t(kind)]);
}

// Exact, case-sensitive search in which the position found becomes the enumerator, so "gateway" at
// 7 gives ChatRecoveryKind::gateway. An empty or unlisted name gives none, which differs from the
// name "unknown", a kind of its own.
std::optional<ChatRecoveryKind> chatRecoveryKindFromName(const QString &name)
{
    for (size_t index = 0; index < kindNames.size(); ++index)
        if (name == QLatin1String(kindNames[index]))
            return ChatRecoveryKind(index);
    return std::nullopt;
}

ChatRecoveryPlan ChatRecoveryPlan::classify(const QString &error)
{
    Facts facts;
    // Has to come first, as `low` is made from `head` and each rule reads one of the two.
    facts.head = OpenClawRuntimeMaintenance::primarySection(error);
    // Colour codes go before the phrase search because a code between two words, as in a coloured
    // "gateway" followed by a plain "closed", would split the phrase and hide it.
    facts.low = InstallerEngine::withoutColourCodes(facts.head).toLower();
    const std::vector<Rule> &table = rules();
    // The first five rules come before the schema mismatch, whose explanation is its own.
    for (size_t index = 0; index < table.size(); ++index) {
        // Position 5 lies between the "post-update" rule at 4 and the unknown-delivery rule at 5.
        // Adding or removing a row among the first five means changing this number too, or the
        // mismatch check moves relative to the rules around it.
        if (index == 5) {
            if (const auto mismatch = OpenClawSchemaMismatch::detect(facts.head))
                return {ChatRecoveryKind::runtimeVersion, QStringLiteral("OpenClaw runtime is older than its database"),
                        mismatch->explanation()
                            + QStringLiteral(" Quillmere can back up the state and update the Gateway installation. "
                                             "The previous request will not be replayed automatically."),
                        QStringLiteral("Update OpenClaw"), QStringLiteral("arrow.triangle.2.circlepath")};
        }
        if (table[index].holds(facts))
            return planOf(table[index]);
    }
    // Reached when neither a rule nor the schema check claimed the error.
    return {ChatRecoveryKind::unknown, QStringLiteral("OpenClaw returned an unexpected error"),
            QStringLiteral("Quillmere can refresh the Gateway and run a health check before retrying. If the error "
                           "remains, Help will retain a redacted diagnostic for support."),
            QStringLiteral("Recover & Retry"), QStringLiteral("cross.case.fill")};
}
