#pragma once

#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeTool.h"
#include "support/GatewayServiceFixture.h"
#include "support/TemporaryHome.h"

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QMutex>

#include <numeric>

#include <gtest/gtest.h>

// "<state>: <message>", so that a failed comparison shows the texts.
inline void PrintTo(const StepResult &result, std::ostream *out)
{
    *out << (rawValue(result.state) + QStringLiteral(": ") + result.message).toStdString();
}

// One managed gateway service (launchd, ai.openclaw.gateway, OpenClaw under ~/.npm-global, state
// ~/.openclaw) whose Node is a fake answering by its arguments: Node's own version, OpenClaw's
// recorded version line, a valid configuration, the recorded 2026.9.6 status of a machine where no
// gateway runs, and success for anything else. A fake npm stands beside that Node, so the shell
// finds it first. The engine's verified transaction and gateway preparation are replaced by a
// recorder that notes each hand-over and whether the maintenance lock was held at that moment; the
// verification's pauses are noted instead of slept. Tables of cases make one per case.
class RepairRuntime
{
public:
    struct Handover
    {
        QString operation; // "update" or "prepare"
        bool flag = false; // forceCurrentRelease, or allowRuntimeUpdate
        bool lockHeld = false;
        friend bool operator==(const Handover &, const Handover &) = default;
        friend void PrintTo(const Handover &h, std::ostream *out)
        {
            *out << h.operation.toStdString() << "(" << h.flag << (h.lockHeld ? ", locked)" : ", unlocked)");
        }
    };

    static inline const QString kBusy = QStringLiteral("Another OpenClaw maintenance operation is running.");
    static inline const QString kDoctor = QStringLiteral("doctor --fix --yes --non-interactive");
    static inline const QString kStatusWords = QStringLiteral("gateway status --json --require-rpc");

    RepairRuntime()
        : services(home)
        , node(bin, QStringLiteral("node"))
        , npm(bin, QStringLiteral("npm"))
    {
        package = services.writePackage();
        QFile::setPermissions(package + QStringLiteral("/openclaw.mjs"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // npm's link on the runtime's bin folder, for the shell's `command -v openclaw`.
        home.write(QStringLiteral(".npm-global/bin/.keep"), "");
        QFile::link(QStringLiteral("../lib/node_modules/openclaw/openclaw.mjs"),
                    home.filePath(QStringLiteral(".npm-global/bin/openclaw")));
        services.writeService(GatewayServiceFixture::defaultLabel,
                              {node.path(), package + QStringLiteral("/dist/index.js"), QStringLiteral("gateway"),
                               QStringLiteral("--port"), QStringLiteral("18789")});
        home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"mode": "local"}})");

        node.reply({.arguments = {QStringLiteral("--version")}, .exactly = true}, {.output = "v26.10.0\n"});
        node.reply({.arguments = {QStringLiteral("--version")}}, {.output = fixture(QStringLiteral("openclaw/version.txt"))});
        node.reply({.arguments = {QStringLiteral("config"), QStringLiteral("validate")}},
                   {.output = R"({"valid": true, "path": "~/.openclaw/openclaw.json"})"});
        node.reply({.arguments = {QStringLiteral("gateway"), QStringLiteral("status")}},
                   {.output = fixture(QStringLiteral("openclaw/gateway-status-no-gateway.txt")), .exitCode = 1});
        node.reply({.output = R"({"ok": true})"});
        npm.recordEnvironment({QStringLiteral("NPM_CONFIG_PREFIX"), QStringLiteral("npm_config_prefix")});

        engine.setRepairTransactions({
            .update = [this](OpenClawRuntimeMaintenance &maintenance, bool force) {
                handovers.append({QStringLiteral("update"), force, lockHeld()});
                if (duringUpdate)
                    duringUpdate(maintenance);
                return updateResult;
            },
            .prepare = [this](OpenClawRuntimeMaintenance &, bool allow) {
                handovers.append({QStringLiteral("prepare"), allow, lockHeld()});
                return preparations.size() > 1 ? preparations.takeFirst() : preparations.value(0);
            },
            .wait = [this](double seconds) { pauses.append(seconds); },
            // Time passes only by the pauses.
            .clock = [this] { return std::accumulate(pauses.cbegin(), pauses.cend(), 0.0); },
        });
    }

    static bool lockHeld()
    {
        MaintenanceLock &lock = OpenClawRuntimeMaintenance::lock();
        if (!lock.tryLock())
            return true;
        lock.unlock();
        return false;
    }

    // The installed release's package.json; none: a manifest without a version.
    void installedVersion(const std::optional<QString> &version)
    {
        home.write(QStringLiteral(".npm-global/lib/node_modules/openclaw/package.json"),
                   version ? QStringLiteral(R"({"name": "openclaw", "version": "%1"})").arg(*version).toUtf8()
                           : QByteArray(R"({"name": "openclaw"})"));
    }

    // The status checks answer this way from now on (ahead of the standing answer).
    void statusAnswers(const FakeOutput &output, int exitCode = 0)
    {
        node.replyFirst({.arguments = QStringList{QStringLiteral("gateway"), QStringLiteral("status")}},
                        {.output = output, .exitCode = exitCode});
    }

    // Each call of the fake Node: its arguments after the OpenClaw script, joined.
    QStringList nodeCommands() const
    {
        QStringList commands;
        for (const FakeCall &call : node.calls())
            commands.append(call.arguments.mid(call.arguments.size() > 1 ? 1 : 0).join(QLatin1Char(' ')));
        return commands;
    }
    QStringList npmCommands() const
    {
        QStringList commands;
        for (const FakeCall &call : npm.calls())
            commands.append(call.arguments.join(QLatin1Char(' ')));
        return commands;
    }

    static QString fixtureText(const QString &name)
    {
        QFile file(fixturePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    OpenClawRuntimeInstallation runtime() const { return engine.repairMaintenance().installation(); }

    TemporaryHome home;
    CleanOpenClawEnvironment environment;
    GatewayServiceFixture services;
    QString bin = home.filePath(QStringLiteral("node/bin"));
    FakeTool node;
    FakeTool npm;
    QString package;
    InstallerEngine engine;

    QList<Handover> handovers;
    QList<double> pauses;
    StepResult updateResult = StepResult::ok(QStringLiteral("transaction ran"));
    std::function<void(OpenClawRuntimeMaintenance &)> duringUpdate;
    QList<StepResult> preparations{StepResult::ok(QStringLiteral("prepared"))};
};
