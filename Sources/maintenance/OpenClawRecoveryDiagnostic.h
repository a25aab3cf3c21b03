#pragma once

#include <QtCore/QString>

// Reads OpenClaw's output and error texts for conditions that need a repair rather than a retry.
// Only the primary section counts: start-up logs and diagnostics appended to a failure quote old
// lines that must not decide. Pure; safe on any thread.
class OpenClawRecoveryDiagnostic
{
public:
    OpenClawRecoveryDiagnostic() = delete;

    // An invalid configuration: one of OpenClaw's phrases, or the first JSON object's "valid" (at
    // the top, or in "config"."cli" or "config"."daemon") being the boolean false.
    static bool hasInvalidConfiguration(const QString &text);
    // Legacy exec approvals waiting for their migration.
    static bool hasLegacyExecApprovals(const QString &text);
    // Several agents and no explicit owner for the session's agent.
    static bool needsAmbientAgentOwner(const QString &text);
};
