// Judging the gateway's status output, and opening its web dashboard.
#include "engine/InstallerEngine.h"

#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/SecretRedactor.h"
#include "engine/SupervisedGateway.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawSchemaMismatch.h"
#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/GatewayServiceManager.h"
#include "platform/Paths.h"
#include "platform/ToolPaths.h"
#include "platform/UserCharacters.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QUrl>

namespace {

constexpr int plainOutputLimit = 800;
constexpr int rpcErrorLimit = 600;

// "service" → "runtime" → "status" when it is text.
std::optional<QString> serviceStatus(const QJsonObject &status)
{
    const QJsonValue value = status.value(QStringLiteral("service")).toObject()
                                 .value(QStringLiteral("runtime")).toObject()
                                 .value(QStringLiteral("status"));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool rpcAnswered(const QJsonObject &status)
{
    const QJsonValue rpc = status.value(QStringLiteral("rpc"));
    return rpc.isObject() && rpc.toObject().value(QStringLiteral("ok")) == QJsonValue(true);
}

// The gateway's own verdict: only a boolean "health" → "healthy" of false counts against it.
bool reportsItselfUnhealthy(const QJsonObject &status)
{
    const QJsonValue healthy = status.value(QStringLiteral("health")).toObject().value(QStringLiteral("healthy"));
    return healthy.isBool() && !healthy.toBool();
}

bool isRunning(const std::optional<QString> &serviceState)
{
    return serviceState && serviceState->toLower() == QLatin1String("running");
}

// Whether the status comes from a tool that found no service manager to ask: the gateway then is
// Quillmere's supervised one (or one started by hand), and the service state it reports means nothing.
bool withoutServiceManager(const QJsonObject &status)
{
    const QJsonObject service = status.value(QStringLiteral("service")).toObject();
    QJsonValue reason = service.value(QStringLiteral("inspectionReason"));
    if (!reason.isString())
        reason = service.value(QStringLiteral("runtime")).toObject().value(QStringLiteral("inspectionReason"));
    return platform::GatewayServiceManager::reportsNoServiceManager(
        reason.isString() ? std::optional<QString>(reason.toString()) : std::nullopt);
}

// The supervised gateway of the selected runtime is alive (its pid file checked against /proc).
bool supervisedGatewayAlive()
{
    return SupervisedGateway(platform::Paths::home(), platform::currentEnvironment()).running().has_value();
}

// "gateway" → "auth" → "token" of the configuration file, read directly; none on any miss.
std::optional<QString> dashboardToken(const QString &configPath)
{
    const auto bytes = platform::FileSystem::readRegularFile(configPath, OpenClawConfigWriter::largestFile);
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    const QJsonValue token = document.object().value(QStringLiteral("gateway")).toObject()
                                 .value(QStringLiteral("auth")).toObject()
                                 .value(QStringLiteral("token"));
    if (!token.isString() || token.toString().isEmpty())
        return std::nullopt;
    return token.toString();
}

// "gateway" → "port" of the configuration when it is a usable port number.
std::optional<int> configuredPort(const std::optional<QJsonObject> &configuration)
{
    if (!configuration)
        return std::nullopt;
    try {
        return OpenClawRuntimeInstallation::configuredGatewayPort(*configuration);
    } catch (const MaintenanceError &) {
        return std::nullopt; // not a port: the dashboard falls back to the default
    }
}

} // namespace

bool InstallerEngine::gatewayIsHealthy(const QString &statusOutput)
{
    if (OpenClawSchemaMismatch::detect(statusOutput))
        return false;
    const std::optional<QJsonObject> status = firstJSONObject(statusOutput);
    if (!status)
        return false;
    if (!rpcAnswered(*status) || reportsItselfUnhealthy(*status))
        return false;
    // An answering gateway is a healthy service only when it is the one Quillmere supervises; one
    // started by hand answers, but nothing keeps it running.
    if (withoutServiceManager(*status))
        return supervisedGatewayAlive();
    return isRunning(serviceStatus(*status));
}

bool InstallerEngine::gatewayAnswers(const QString &statusOutput)
{
    if (OpenClawSchemaMismatch::detect(statusOutput))
        return false;
    const std::optional<QJsonObject> status = firstJSONObject(statusOutput);
    return status && rpcAnswered(*status) && !reportsItselfUnhealthy(*status);
}

bool InstallerEngine::gatewayIsStopped(const QString &statusOutput)
{
    const std::optional<QJsonObject> status = firstJSONObject(statusOutput);
    if (!status)
        return false;
    if (withoutServiceManager(*status))
        return !supervisedGatewayAlive();
    const std::optional<QString> state = serviceStatus(*status);
    return state && state->toLower() == QLatin1String("stopped");
}

bool InstallerEngine::gatewayProcessRunning(const QString &statusOutput)
{
    const std::optional<QJsonObject> status = firstJSONObject(statusOutput);
    if (!status)
        return false;
    if (serviceStatus(*status) == QStringLiteral("running") || rpcAnswered(*status))
        return true;
    return withoutServiceManager(*status) && supervisedGatewayAlive();
}

bool InstallerEngine::gatewayStatusTargetsOtherGateway(const QString &statusOutput)
{
    const std::optional<QJsonObject> status = firstJSONObject(statusOutput);
    if (!status)
        return false;
    const QJsonValue role = status->value(QStringLiteral("service")).toObject().value(QStringLiteral("targetRole"));
    if (role != QJsonValue(QStringLiteral("diagnostic-only")))
        return false;
    if (!withoutServiceManager(*status))
        return true;
    return rpcAnswered(*status) && !supervisedGatewayAlive();
}

QString InstallerEngine::gatewayStatusSummary(const QString &output) const
{
    if (const auto mismatch = OpenClawSchemaMismatch::detect(output))
        return mismatch->explanation();

    const std::optional<QJsonObject> status = firstJSONObject(output);
    if (!status) {
        const QString trimmed = output.trimmed();
        // Redacted before it is cut: a secret cut in half no longer has the shape that masks it.
        return trimmed.isEmpty() ? QStringLiteral("Gateway status unavailable")
                                 : platform::UserCharacters::first(SecretRedactor::redactConfigText(trimmed).trimmed(),
                                                                   plainOutputLimit);
    }

    std::optional<QString> serviceState = serviceStatus(*status);
    const bool supervised = withoutServiceManager(*status) && supervisedGatewayAlive();
    if (supervised)
        serviceState = QStringLiteral("running");
    const QString shownState = supervised ? QStringLiteral("running (supervised by Quillmere)")
                                          : serviceState.value_or(QStringLiteral("unknown"));
    const QString gateway = QStringLiteral("Gateway ") + shownState;

    // An answering RPC alone is not health: the summary says "healthy" exactly when
    // gatewayIsHealthy does, so that no screen calls a stopped or failing gateway healthy.
    if (rpcAnswered(*status)) {
        if (reportsItselfUnhealthy(*status))
            return gateway + QStringLiteral("; RPC answered but health check failed");
        if (!isRunning(serviceState))
            return gateway + QStringLiteral("; RPC answered");
        return supervised ? QStringLiteral("Gateway running (supervised by Quillmere) and RPC healthy")
                          : QStringLiteral("Gateway running and RPC healthy");
    }

    const QJsonValue error = status->value(QStringLiteral("rpc")).toObject().value(QStringLiteral("error"));
    if (error.isString() && !error.toString().isEmpty())
        return gateway + QStringLiteral("; RPC failed: ")
            + platform::UserCharacters::first(SecretRedactor::redactConfigText(error.toString()), rpcErrorLimit);
    return gateway + QStringLiteral("; RPC health check failed");
}

StepResult InstallerEngine::openDashboard() const
{
    const QString home = platform::Paths::home();
    std::optional<OpenClawRuntimeInstallation> installation;
    QString configPath;
    try {
        installation = OpenClawRuntimeInstallation::managed(home, platform::currentEnvironment());
        configPath = OpenClawRuntimeInstallation::selectedConfig(home, platform::currentEnvironment());
    } catch (const MaintenanceError &error) {
        return StepResult::fail(
            QStringLiteral("Could not select an OpenClaw profile safely. No dashboard was opened. ") + error.message());
    }

    const ShellResult start = gatewayCLI(QStringLiteral("gateway start --json"), 90);
    if (start.exitCode != 0)
        return StepResult::fail(QStringLiteral("Gateway start failed: ") + SecretRedactor::redactConfigText(start.output));

    // Give the gateway a moment to listen before the browser asks for the page.
    runShell(QStringLiteral("sleep 2"), false, true);

    const std::optional<QString> token = dashboardToken(configPath);
    int port = OpenClawRuntimeInstallation::defaultGatewayPort;
    if (installation && installation->port)
        port = *installation->port;
    else if (const auto configured = configuredPort(readOpenClawConfig()))
        port = *configured;

    QString url = QStringLiteral("http://localhost:") + QString::number(port);
    // The token travels in the fragment, which the dashboard reads and which never reaches a
    // server, a log or a Referer header (a query would, and would stay in the browser's history
    // with it). Any character of it that a URL reserves is escaped.
    if (token)
        url += QStringLiteral("#token=") + QString::fromLatin1(QUrl::toPercentEncoding(*token));

    // Started directly, without a shell: the address with its token is one argument, never a
    // command line.
    const QString opener = platform::ToolPaths::path(platform::Tool::Open);
    platform::ChildProcess browser;
    if (opener.isEmpty() || !browser.start({opener, {url}}) || browser.collect().exitStatus != 0)
        return StepResult::fail(QStringLiteral("Could not open dashboard"));
    return StepResult::ok(token ? QStringLiteral("Dashboard opened with token") : QStringLiteral("Dashboard opened"));
}
