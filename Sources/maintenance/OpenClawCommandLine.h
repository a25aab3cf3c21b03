#pragma once

#include "platform/ShellQuote.h"

#include <QtCore/QString>

// The argument texts of every OpenClaw command that maintenance, recovery and the plugin review
// run, each written once. They follow the selected runtime's own command line
// (OpenClawRuntimeInstallation::command) behind the alarm wrapper; the exit status and the JSON
// members each caller names are all that is relied on.
namespace OpenClawCommandLine {

// Exit status, RPC and service state, health, versions; the newer-schema sentence.
inline QString gatewayStatus() { return QStringLiteral("gateway status --json --require-rpc --timeout 5000"); }
// "service"."runtime"."status" "stopped".
inline QString gatewayStatusWithoutProbe() { return QStringLiteral("gateway status --json --no-probe"); }
inline QString gatewayStart() { return QStringLiteral("gateway start --json"); }
inline QString gatewayRestart() { return QStringLiteral("gateway restart --json"); }
inline QString gatewayStop() { return QStringLiteral("gateway stop --force --json"); }
inline QString gatewayInstall() { return QStringLiteral("gateway install --force --json"); }
inline QString gatewayRestartMerged() { return QStringLiteral("gateway restart 2>&1"); }
// "valid" at the top, in "config"."cli" and "config"."daemon"; the invalid-configuration phrases.
inline QString configValidate() { return QStringLiteral("config validate --json"); }
inline QString setSystemAgent(const QString &agentJSON, bool dryRun)
{
    return QStringLiteral("config set agents.defaults.systemAgent.agentId ") + platform::shellQuote(agentJSON)
        + QStringLiteral(" --strict-json") + (dryRun ? QStringLiteral(" --dry-run") : QString());
}
// "dryRun", "root", "targetVersion".
inline QString updateDryRun(const QString &tag)
{
    return QStringLiteral("update --tag ") + platform::shellQuote(tag) + QStringLiteral(" --dry-run --json");
}
// The update envelope.
inline QString update(const QString &target)
{
    return QStringLiteral("update --tag ") + platform::shellQuote(target)
        + QStringLiteral(" --yes --json --no-restart --timeout 600");
}
inline QString updateRepair() { return QStringLiteral("update repair --yes --json --timeout 600"); }
inline QString updateRepairInteractive() { return QStringLiteral("update repair --timeout 600"); }
// A non-empty archive.
inline QString backupCreate(const QString &archive)
{
    return QStringLiteral("backup create --no-include-workspace --verify --output ") + platform::shellQuote(archive)
        + QStringLiteral(" --json");
}
inline QString doctorFix() { return QStringLiteral("doctor --fix --non-interactive"); }
// "probesRun", "findings".
inline QString doctorPostUpgrade() { return QStringLiteral("doctor --post-upgrade --json"); }

} // namespace OpenClawCommandLine
