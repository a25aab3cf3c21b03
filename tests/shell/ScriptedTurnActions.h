/*
 * Lets a test script a chat turn: the steps that return a StepResult take it from public members
 * the test fills in beforehand. The model, plugin, diagnostic and recovery steps each add a line
 * through log(), and callList() returns those lines in call order. Both lock the same mutex, so a
 * test can read the list while a turn runs on another thread. Gateway preparation notes its flag
 * in gatewayUpdates instead and does not appear in callList().
 */
#pragma once

#include "chat/ChatTurnActions.h"

#include <QtCore/QMutex>
#include <QtCore/QSemaphore>
#include <QtCore/QStringList>

// The engine a chat turn or recovery calls, answering from the test's outcomes and logging each
// call; with `gated`, the Gateway preparation waits to be let through.
class ScriptedTurnActions : public ChatTurnActions
{
public:
    StepResult prepareChatGateway(bool allowRuntimeUpdate, const InstallerEngine::Progress &report) override
    {
        gatewayUpdates.append(allowRuntimeUpdate);
        report(QStringLiteral("Checking the Gateway used by this chat..."));
        // The progress report goes out before this wait, so a test can take it as the sign that
        // preparation has begun. Each gated preparation uses up one permit.
        if (gated)
            gate.acquire();
        return gateway;
    }
    StepResult ensureModelAllowedInConfig(const QString &model) override
    {
        log(QStringLiteral("allow ") + model);
        return access;
    }
    StepResult disableBrokenGlobalPlugin(const QString &id) override
    {
        log(QStringLiteral("plugin ") + id);
        return plugin;
    }
    QString gatewayConnectionDiagnostic() override
    {
        log(QStringLiteral("diagnostic"));
        return QStringLiteral("The Gateway is reachable now.");
    }
    StepResult recoverOpenClawRuntime(const QString &, bool allow, bool force) override
    {
        // The flags are written as digits: allow true and force false give "recover 1 0".
        log(QStringLiteral("recover %1 %2").arg(allow).arg(force));
        // Outcomes are used up in order; with two queued, a third recovery fails.
        return recoveries.isEmpty() ? StepResult::fail(QStringLiteral("nothing left")) : recoveries.takeFirst();
    }
    std::optional<QString> resolvedChatAgentID() override { return QStringLiteral("main"); }

    void log(const QString &line)
    {
        QMutexLocker lock(&mutex);
        calls.append(line);
    }
    QStringList callList()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }

    StepResult gateway = StepResult::ok(QStringLiteral("Gateway ready"));
    StepResult access = StepResult::ok(QStringLiteral("Model already allowed"));
    StepResult plugin = StepResult::fail(QStringLiteral("Could not disable global plugin whatsapp"));
    QList<StepResult> recoveries;
    QList<bool> gatewayUpdates;
    bool gated = false;
    QSemaphore gate;
    QMutex mutex;
    QStringList calls;
};

