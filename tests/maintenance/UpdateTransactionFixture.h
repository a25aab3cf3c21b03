#pragma once

#include "ScriptedOpenClaw.h"

#include "engine/InstallerEngine.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "maintenance/RuntimeBackupFolder.h"
#include "support/GatewayServiceFixture.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gmock/gmock.h>

// One installed gateway service (launchd, label ai.openclaw.gateway, OpenClaw 2026.9.6 under
// ~/.npm-global, state ~/.openclaw) in a temporary HOME, and a maintenance object whose commands
// are scripted: by default Node 26.10.0, a valid configuration, a gateway status without a schema
// report and the installed script's plan for "latest" naming 2026.9.7. The completion's commands
// are left unscripted unless a test gives them, so a transaction that reaches the hand-over shows
// it by the native update line it ran.
class UpdateTransactionFixture : public testing::Test
{
protected:
    static inline const QString kLatest = QStringLiteral("update --tag 'latest' --dry-run --json");
    static inline const QString kValidate = QStringLiteral("config validate --json");
    static inline const QString kStatus = QStringLiteral("gateway status --json --require-rpc");
    static inline const QString kBackup = QStringLiteral("backup create ");
    static inline const QString kRegistry = QStringLiteral("npm view openclaw@latest version --json");
    static inline const QString kNode = QStringLiteral("node' --version");

    UpdateTransactionFixture()
        : services(home)
    {
        services.installService(GatewayServiceFixture::defaultLabel);
        home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"gateway": {"mode": "local"}})");
        package = services.path(QStringLiteral(".npm-global/lib/node_modules/openclaw"));
        state = services.path(QStringLiteral(".openclaw"));

        script.on(kNode, 0, QStringLiteral("v26.10.0"));
        script.on(kValidate, 0, QStringLiteral(R"({"valid": true, "path": "~/.openclaw/openclaw.json"})"));
        script.on(kStatus, 1, QStringLiteral(R"({"rpc": {"ok": false, "error": "connect ECONNREFUSED"}})"));
        planLatest(QStringLiteral("2026.9.7"));
        // OpenClaw's own backup: a verified archive where it was told to write one.
        script.onCall(kBackup, [this](const QString &line) {
            writeArchive(line, "archive");
            return ShellResult{0, QStringLiteral(R"({"ok": true, "verified": true})")};
        });
        // The offline backup's service check, open-file check and archiver.
        script.on(QStringLiteral(" print "), 113, QStringLiteral("Could not find service \"ai.openclaw.gateway\""));
        script.on(QStringLiteral("lsof"), 1);
        script.onCall(QStringLiteral("zf "), [this](const QString &line) { return engine.runShell(line); });
    }

    void planLatest(const QString &target, const QString &root = {})
    {
        script.clear(kLatest);
        script.onFixture(kLatest, 0, QStringLiteral("update-target/plan-latest.json"),
                         {{QStringLiteral("root"), root.isEmpty() ? package : root}, {QStringLiteral("target"), target}});
    }

    // The completion's first step succeeds: the gateway stops and says so.
    void gatewayStops()
    {
        script.on(QStringLiteral("gateway stop"), 0, QStringLiteral(R"({"ok": true})"));
        script.on(QStringLiteral("gateway status --json --no-probe"), 0,
                  QStringLiteral(R"({"service": {"loaded": true, "runtime": {"status": "stopped"}}})"));
    }

    // Writes `contents` where a `backup create … --output '<archive>'` line points.
    static void writeArchive(const QString &line, const QByteArray &contents)
    {
        const QString marker = QStringLiteral("--output '");
        const qsizetype start = line.indexOf(marker) + marker.size();
        QFile file(line.mid(start, line.indexOf(QLatin1Char('\''), start) - start));
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
    }

    OpenClawRuntimeMaintenance &maintenance()
    {
        if (!m_maintenance) {
            m_maintenance.emplace(home.path(), environment, script.runner(),
                                  [this](const QString &line) { reports.append(line); },
                                  [this](double seconds) {
                                      waits.append(seconds);
                                      now += seconds;
                                  });
            m_maintenance->freeBytes = [this](const QString &path) {
                measured.append(path);
                return freeBytes.value(path, quint64(1) << 40);
            };
            m_maintenance->migrationHelper = [this] { return migrationScript; };
        }
        return *m_maintenance;
    }

    StepResult update(bool offline = false, bool repair = false, bool force = false)
    {
        return maintenance().updateUnlocked(offline, repair, force);
    }

    QString failure(const QString &message) const
    {
        return QStringLiteral("OpenClaw maintenance stopped: ") + message
            + QStringLiteral("\nYour database was not deleted or downgraded. No chat request was replayed.");
    }

    // The native update line the completion ran, when the transaction got that far.
    QStringList handedOver() const { return script.lines.filter(QStringLiteral(" --yes --json")); }

    QStringList backupFolderEntries() const
    {
        return QDir(RuntimeBackupFolder::path(home.path())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    }

    TemporaryHome home;
    GatewayServiceFixture services;
    InstallerEngine engine;
    ScriptedOpenClaw script;
    QString package;
    QString state;
    QStringList reports;
    platform::Environment environment;
    QMap<QString, quint64> freeBytes;
    QStringList measured;
    // Waits return at once; they are recorded and move `now`, a clock a test may give the maintenance.
    QList<double> waits;
    double now = 1000;
    QString migrationScript = QStringLiteral("/Applications/Quillmere.app/Contents/Resources/exec-approvals-migration.mjs");

private:
    std::optional<OpenClawRuntimeMaintenance> m_maintenance;
};
