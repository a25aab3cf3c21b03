#pragma once

// The gateway of the selected service, as the chat prepares it, for the tests of the preparation.
#include "UpdateTransactionFixture.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace gateway_preparation_test {

inline const QString kHealthy = QStringLiteral(
    R"({"service":{"runtime":{"status":"running"}},"rpc":{"ok":true},"gateway":{"version":"2026.9.6"}})");
inline const QString kStopped = QStringLiteral(R"({"service":{"runtime":{"status":"stopped"}},"rpc":{"ok":false}})");
inline const QString kRunningUnanswered =
    QStringLiteral(R"({"service":{"runtime":{"status":"running"}},"rpc":{"ok":false,"error":"timeout"}})");
inline const QString kMismatch = QStringLiteral("Error: state.db uses newer schema version 10; this build supports 9");
inline const QString kStopTail =
    QStringLiteral("\nNo chat request was replayed. Your configuration and project files were not reset.");
inline const QString kHealthyText = QStringLiteral("Gateway RPC is healthy. No running task was interrupted or replayed.");
inline const QString kTwoChecks =
    QStringLiteral("Gateway service is running and RPC passed two health checks. No chat request was replayed.");

inline QString realStatus(const char *name)
{
    return ScriptedOpenClaw::fixtureText(QStringLiteral("openclaw/") + QString::fromUtf8(name));
}

// The gateway of the selected service, as the chat prepares it; the verified repair transaction of
// the fixture runs behind it when it hands over.
class GatewayPreparation : public UpdateTransactionFixture
{
protected:
    // Replaces the status answers: the first check's, then each poll's, the last repeating.
    void statuses(const QList<ShellResult> &answers)
    {
        script.clear(kStatus);
        for (const ShellResult &answer : answers)
            script.on(kStatus, answer.exitCode, answer.output);
    }

    StepResult prepare(bool allowRuntimeUpdate = false)
    {
        maintenance().clock = [this] { return now; };
        return maintenance().prepareGateway(allowRuntimeUpdate);
    }

    qsizetype ran(const QString &key) const { return script.linesFor(key).size(); }
    // Whether any service command that starts, installs or restarts ran.
    bool touchedTheService() const
    {
        return ran(QStringLiteral("gateway start")) + ran(QStringLiteral("gateway install"))
            + ran(QStringLiteral("gateway restart"))
            > 0;
    }

    // Whether the verified repair transaction ran behind the preparation.
    bool handedOver() const { return reports.contains(QStringLiteral("Checking free disk space before contacting npm...")); }
};

} // namespace gateway_preparation_test
