// The recovery classifier: one row per rule, the overlaps its order decides, and the appended
// sections it never reads.
#include "chat/ChatRecoveryPlan.h"

using namespace Qt::StringLiterals;

// Each error text goes through classify alone, and both the kind and the title it yields must
// match the row. Many rows carry words that would satisfy two rules, so moving a rule in the
// classifier breaks a row here even when each rule still works by itself.
TEST(ChatRecoveryPlan, TheFirstRuleThatHoldsDecides)
{
    // The escape character that opens a terminal colour code, kept apart so rows can splice it
    // into the middle of a phrase.
    const QString esc = QString(QChar(0x1b));
    struct Case
    {
        QString error;
        ChatRecoveryKind kind;
        QString title;
    };
    using K = ChatRecoveryKind;
    // Overlaps show which rule wins: "model is not loaded; timed out" is localModel although a
    // timeout alone is timeout, and the schema row is runtimeVersion although it also says the
    // turn may still be running. A missing module counts as runtimeFiles for the openclaw path but
    // stays unknown for left-pad. ECONNREFUSED below the startup log heading is not read, so that
    // row is unknown. With the colour code removed, the split "time" and "out" join into
    // "timeout".
    const QList<Case> cases = {
        {u"Quillmere repair resource missing"_s, K::appResources, u"Quillmere repair resources need attention"_s},
        {u"write failed: ENOSPC"_s, K::storage, u"Not enough disk space"_s},
        {u"plugin_capability_consent_required: voice"_s, K::pluginPermissions, u"Plugin permissions need your approval"_s},
        {u"AgentSelectionRequiredError"_s, K::configuration, u"OpenClaw needs a system agent owner"_s},
        {u"post-update step failed; timed out"_s, K::gateway, u"OpenClaw repair needs to finish"_s},
        {u"database uses newer schema version 9; this build supports 7; may still be running this turn"_s,
         K::runtimeVersion, u"OpenClaw runtime is older than its database"_s},
        {u"gateway closed; the run may still be running this turn"_s, K::deliveryUnknown, u"The request outcome is unknown"_s},
        {u"legacy exec approvals exist"_s, K::configuration, u"OpenClaw permissions need migration"_s},
        {u"Config invalid: agents.x"_s, K::configuration, u"OpenClaw configuration blocks startup"_s},
        {u"Error [ERR_MODULE_NOT_FOUND]"_s, K::runtimeFiles, u"OpenClaw needs a runtime refresh"_s},
        {u"Cannot find module '/x/openclaw/dist/a.js'"_s, K::runtimeFiles, u"OpenClaw needs a runtime refresh"_s},
        {u"session file changed under us"_s, K::session, u"The chat session changed"_s},
        {u"gateway authentication failed"_s, K::gateway, u"Gateway authentication needs attention"_s},
        {u"provider said status 401"_s, K::authentication, u"Authentication needs attention"_s},
        {u"Unknown model: x"_s, K::localModel, u"The selected model is unavailable"_s},
        {u"model is not loaded; timed out"_s, K::localModel, u"The local model needs attention"_s},
        {u"Request Timeout"_s, K::timeout, u"The request took too long"_s},
        {u"connect ECONNREFUSED 127.0.0.1:18789"_s, K::gateway, u"Gateway stopped responding"_s},
        // A gateway too slow to answer its status is busy, not stopped, whatever the heading says.
        {u"Gateway is not ready. Your message was not sent.\n\nThe Gateway did not answer its status within 300 "
         "seconds. It may still be busy, so it was neither checked further nor restarted. No request was sent."_s,
         K::timeout, u"The Gateway is busy"_s},
        {u"Cannot find module 'left-pad'"_s, K::unknown, u"OpenClaw returned an unexpected error"_s},
        {u"odd\nRecent startup log (gateway):\nECONNREFUSED"_s, K::unknown, u"OpenClaw returned an unexpected error"_s},
        {u"time"_s + esc + u"[31mout"_s, K::timeout, u"The request took too long"_s},
        // The disk words are read before colour codes go: a code inside one hides it.
        {u"no space"_s + esc + u"[0m left on device"_s, K::unknown, u"OpenClaw returned an unexpected error"_s},
        {QString(), K::unknown, u"OpenClaw returned an unexpected error"_s},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // error text tells which row failed.
    for (const Case &c : cases) {
        const ChatRecoveryPlan plan = ChatRecoveryPlan::classify(c.error);
        EXPECT_EQ(chatRecoveryKindName(plan.kind), chatRecoveryKindName(c.kind)) << c.error.toStdString();
        // The title is needed besides the kind because several rules share one: configuration
        // appears with three different titles, and so does gateway, so the kind alone would not
        // show that the wrong rule matched.
        EXPECT_EQ(plan.title, c.title) << c.error.toStdString();
    }
}

TEST(ChatRecoveryPlan, CarriesItsTextsAndTheMismatchExplanation)
{
    // Comparing with a complete plan covers every value listed here at once, so a changed wording,
    // button label or symbol name fails the test even if the kind is still right.
    EXPECT_EQ(ChatRecoveryPlan::classify(u"websocket 1006"_s),
              (ChatRecoveryPlan{ChatRecoveryKind::gateway, u"Gateway stopped responding"_s,
                                u"Quillmere can check the service, restore a stopped Gateway and verify RPC health. It "
                                u"will show the startup error if recovery fails. Your message will not be resent "
                                u"automatically."_s,
                                u"Repair Gateway"_s, u"arrow.clockwise.circle.fill"_s}));
    // Both halves of the schema message are given, the database version 9 and the supported
    // version 7.
    const ChatRecoveryPlan version = ChatRecoveryPlan::classify(u"uses newer schema version 9; this build supports 7"_s);
    // Only the end of the explanation is pinned, which leaves its opening free to change. The
    // warning against deleting or downgrading the database has to survive a rewording.
    EXPECT_TRUE(version.explanation.endsWith(u"do not delete or downgrade the database. Quillmere can back up the state "
                                             u"and update the Gateway installation. The previous request will not be "
                                             u"replayed automatically."_s))
        << version.explanation.toStdString();
    EXPECT_EQ(version.primaryActionLabel, u"Update OpenClaw"_s);
    EXPECT_EQ(chatRecoveryKindFromName(u"deliveryUnknown"_s), ChatRecoveryKind::deliveryUnknown);
    // A name that matches no kind gives an empty optional, not the unknown kind, so callers can
    // tell a bad name from a real classification.
    EXPECT_EQ(chatRecoveryKindFromName(u"nothing"_s), std::nullopt);
}
