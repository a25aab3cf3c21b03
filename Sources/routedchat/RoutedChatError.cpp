/*
 * Builds the user's sentence for each kind of routed chat error. The constructor stores the kind
 * and its texts, renders the sentence once and keeps the UTF-8 bytes that what() hands out. Kinds
 * whose sentence has no place for a detail ignore the carried texts.
 */
#include "routedchat/RoutedChatError.h"
#include "platform/HostSystem.h"

RoutedChatError::RoutedChatError(Kind kind, QString detail, QString used)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_used(std::move(used))
{
    // Runs after the initialiser list because errorDescription() reads all three members. Holding
    // the bytes in a member keeps the pointer from what() valid as long as the error lives.
    m_utf8 = errorDescription().toUtf8();
}

QString RoutedChatError::errorDescription() const
{
    switch (m_kind) {
    case Kind::routerUnavailable:
        return QStringLiteral("The local decision model could not classify this request (%1). Nothing was sent to a "
                              "chat model.")
            .arg(m_detail);
    case Kind::commandFailed:
        return m_detail;
    case Kind::modelMismatch:
        // The arguments are in the reverse of the constructor's order: the model that ran fills
        // %1, the selected one %2.
        return QStringLiteral("OpenClaw used %1, although the route selected %2. This turn needs review.")
            .arg(m_used, m_detail);
    case Kind::requiresOpenClawUpdate:
        return QStringLiteral("Update OpenClaw to 2026.9.6 or newer in Updates before setting up the local router.");
    case Kind::routerSetupRequired:
        return QStringLiteral("Set up local router to download the decision model and enable routing on ") + platform::thisMachine() + QLatin1Char('.');
    case Kind::invalidModelMapping:
        return QStringLiteral("Choose available models for all three routes, with different models for Simple and "
                              "Analysis.");
    case Kind::gatewayNotLocal:
        return QStringLiteral("The selected OpenClaw Gateway is not local to ") + platform::thisMachine()
            + QStringLiteral(". Local routing is unavailable for this setup.");
    case Kind::noAgent:
        return QStringLiteral("Quillmere could not identify the chat agent. No message was sent.");
    case Kind::commandTimedOut:
        return QStringLiteral("The local router command timed out. Check its status before retrying.");
    case Kind::unexpectedReply:
        return QStringLiteral("OpenClaw did not return a verifiable reply and model identity. Check the Gateway "
                              "before retrying.");
    }
    return {};
}
