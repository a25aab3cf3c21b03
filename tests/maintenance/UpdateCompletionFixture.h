#pragma once

#include "ScriptedOpenClaw.h"

#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawActivationBlock.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "support/GatewayServiceFixture.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <mutex>

// The default gateway service of a runtime at 2026.9.6 in a temporary home, its OpenClaw scripted
// for a clean update to 2026.9.7: the stop confirmed, the update completed (the package then at
// 2026.9.7), the configuration valid, the service reinstalled and started, every status healthy.
// Waits move a clock of the test's own instead of sleeping.
class UpdateCompletionFixture : public testing::Test
{
public:
    // One answer of the scripted OpenClaw, with what it does besides.
    struct Reply
    {
        int exitCode = 0;
        QString output;
        std::function<void()> effect;
    };

protected:
    static inline const QString target = QStringLiteral("2026.9.7");
    // How every message of an unverified result ends once its activation block is saved.
    static inline const QString activationBlocked =
        QStringLiteral("\nAutomatic Gateway activation is blocked until its update result can be verified.");

    UpdateCompletionFixture()
        : service(home)
    {
        service.installService(GatewayServiceFixture::defaultLabel);
        runtime = *OpenClawRuntimeInstallation::managed(home.path(), {});
        on(QStringLiteral("gateway stop"), {reply(0, "service-ok.json")});
        on(QStringLiteral("gateway status --json --no-probe"), {reply(0, "status-stopped.json")});
        on(QStringLiteral("update --tag"), {updated(0, "update-completed.txt")});
        on(QStringLiteral("update repair"), {reply(0, "repair-finalize.txt")});
        on(QStringLiteral("config validate"), {reply(0, "config-valid.json")});
        on(QStringLiteral("gateway install"), {reply(0, "service-ok.json")});
        on(QStringLiteral("gateway start"), {reply(0, "service-ok.json")});
        on(QStringLiteral("gateway restart"), {reply(0, "service-ok.json")});
        on(QStringLiteral("gateway status --json --require-rpc"), {reply(0, "status-healthy.json")});
        on(QStringLiteral("doctor --post-upgrade"), {reply(0, "doctor-post-upgrade.json")});
    }

    // Replaces the answers of the calls beginning with `key`: in turn, the last one repeating.
    void on(const QString &key, const QList<Reply> &replies)
    {
        script.clear(key);
        for (const Reply &answer : replies)
            script.onCall(key, [answer](const QString &) {
                if (answer.effect)
                    answer.effect();
                return ShellResult{answer.exitCode, answer.output};
            });
    }

    // How many calls began with `key`.
    qsizetype count(const QString &key) const { return script.linesFor(key).size(); }

    // tests/fixtures/update-transaction/<name>, its "{root}" the runtime's package.
    Reply reply(int exitCode, const char *name) const
    {
        return {exitCode,
                ScriptedOpenClaw::fixtureText(QStringLiteral("update-transaction/") + QString::fromUtf8(name),
                                              {{QStringLiteral("root"), runtime.package}}),
                {}};
    }
    // The reply of an update that installed the target.
    Reply updated(int exitCode, const char *name, const QString &version = target) const
    {
        Reply answer = reply(exitCode, name);
        answer.effect = [this, version] { service.writePackage(QStringLiteral(".npm-global"), version); };
        return answer;
    }

    OpenClawRuntimeMaintenance &maintenance()
    {
        if (!m_maintenance) {
            m_maintenance.emplace(
                home.path(), platform::Environment{}, script.runner(),
                [this](const QString &line) {
                    // Long commands report from the progress pulse's own thread.
                    const std::lock_guard<std::mutex> held(reportsMutex);
                    reports.append(line);
                },
                [this](double seconds) {
                    waits.append(seconds);
                    now += seconds;
                });
            m_maintenance->clock = [this] { return now; };
        }
        return *m_maintenance;
    }

    // "OK: <text>", or the thrown error's message; `allowsRecovery` tells what the error allowed.
    QString finish(bool repairOnly = false)
    {
        try {
            const StepResult result = maintenance().finishUpdate(
                runtime, target, runtime.package + QStringLiteral("/openclaw.mjs"), repairOnly);
            return QStringLiteral("OK: ") + result.message;
        } catch (const MaintenanceError &error) {
            allowsRecovery = error.allowsServiceRecovery();
            return error.message();
        }
    }

    // The reason of the runtime's activation block; empty without one.
    QString blockReason() const
    {
        QFile file(OpenClawActivationBlock::location(home.path(), runtime));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("reason")).toString();
    }

    // Makes every record of the runtime-backups folder impossible to write.
    void blockRecords() const
    {
        QDir(home.filePath(QStringLiteral(".local/share/Quillmere"))).removeRecursively();
        home.write(QStringLiteral(".local/share/Quillmere"), "not a folder");
    }

    TemporaryHome home;
    GatewayServiceFixture service;
    OpenClawRuntimeInstallation runtime;
    ScriptedOpenClaw script;
    std::mutex reportsMutex;
    QStringList reports;
    QList<double> waits;
    double now = 1000;
    bool allowsRecovery = true;

private:
    std::optional<OpenClawRuntimeMaintenance> m_maintenance;
};
