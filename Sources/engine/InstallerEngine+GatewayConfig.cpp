// The gateway section of the selected configuration, and the agent chat talks to.
#include "engine/InstallerEngine.h"

#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/ShellQuote.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QRandomGenerator>

namespace {

constexpr int agentCreationLimitSeconds = 90;

// The ports other installed gateways listen on. A service whose port is not known from its
// definition is asked through its configuration; one whose configuration cannot be read makes the
// question unanswerable, so the caller writes nothing rather than risk a collision.
QList<int> gatewayPortsInUse(const QString &home)
{
    QList<int> ports;
    const QList<OpenClawRuntimeInstallation> services = OpenClawRuntimeInstallation::installedGatewayServices(home);
    for (const OpenClawRuntimeInstallation &service : services) {
        if (service.port) {
            ports.append(*service.port);
            continue;
        }
        if (!platform::FileSystem::linkStatus(service.config)) {
            ports.append(OpenClawRuntimeInstallation::defaultGatewayPort);
            continue;
        }
        const auto bytes = platform::FileSystem::readRegularFile(service.config, OpenClawConfigWriter::largestFile);
        const auto configuration = bytes ? OpenClawConfigWriter::parseObject(*bytes) : std::nullopt;
        if (!configuration)
            throw MaintenanceError(QStringLiteral(
                "An installed Gateway has invalid JSON configuration, so Quillmere could not prove that its port "
                "is free. No configuration was written."));
        ports.append(OpenClawRuntimeInstallation::configuredGatewayPort(*configuration)
                         .value_or(OpenClawRuntimeInstallation::defaultGatewayPort));
    }
    return ports;
}

// The port to write, or none to leave the default; throws MaintenanceError when no port can be
// chosen without clashing with another gateway or contradicting the environment.
std::optional<int> chooseGatewayPort(const std::optional<OpenClawRuntimeInstallation> &managed,
                                     const QJsonObject &configuration, const QString &home,
                                     const platform::Environment &environment)
{
    const QList<int> inUse = managed ? QList<int>() : gatewayPortsInUse(home);
    const std::optional<int> configured = OpenClawRuntimeInstallation::configuredGatewayPort(configuration);
    if (managed && managed->port)
        return managed->port;

    const std::optional<int> environmentPort = OpenClawRuntimeInstallation::gatewayPort(environment);
    if (configured) {
        if (environmentPort && *environmentPort != *configured)
            throw MaintenanceError(QStringLiteral(
                "OPENCLAW_GATEWAY_PORT does not match gateway.port in the selected profile. No configuration was written."));
        if (!managed && inUse.contains(*configured))
            throw MaintenanceError(QStringLiteral("gateway.port ") + QString::number(*configured)
                                   + QStringLiteral(" in the selected profile is already used by another Gateway. "
                                                    "No configuration was written."));
        return configured;
    }
    if (managed)
        return environmentPort;

    const QString profile = environment.value(QStringLiteral("OPENCLAW_PROFILE")).trimmed();
    if (profile.isEmpty() || profile == QLatin1String("default"))
        return environmentPort;
    // A new named profile beside another gateway must not fall back to the default port.
    if (!environmentPort) {
        if (!inUse.isEmpty())
            throw MaintenanceError(QStringLiteral(
                "OPENCLAW_GATEWAY_PORT is required when creating a named profile alongside another Gateway. Choose "
                "an unused port; no configuration was written."));
        return std::nullopt;
    }
    if (inUse.contains(*environmentPort))
        throw MaintenanceError(QStringLiteral("OPENCLAW_GATEWAY_PORT ") + QString::number(*environmentPort)
                               + QStringLiteral(" is already used by another Gateway profile. Choose an unused port; "
                                                "no configuration was written."));
    return environmentPort;
}

// Fills in what the gateway section lacks; nothing the user set is replaced.
void addMissingGatewayFields(QJsonObject &configuration, std::optional<int> port, const QString &token)
{
    const QJsonValue existing = configuration.value(QLatin1String("gateway"));
    QJsonObject gateway = existing.isObject() ? existing.toObject() : QJsonObject();
    if (!gateway.contains(QLatin1String("mode")))
        gateway.insert(QStringLiteral("mode"), QStringLiteral("local"));
    if (!gateway.contains(QLatin1String("port")))
        gateway.insert(QStringLiteral("port"), port.value_or(OpenClawRuntimeInstallation::defaultGatewayPort));
    if (!gateway.contains(QLatin1String("bind")))
        gateway.insert(QStringLiteral("bind"), QStringLiteral("loopback"));
    if (!token.isEmpty()) {
        const QJsonValue existingAuth = gateway.value(QLatin1String("auth"));
        QJsonObject auth = existingAuth.isObject() ? existingAuth.toObject() : QJsonObject();
        if (!auth.contains(QLatin1String("mode")))
            auth.insert(QStringLiteral("mode"), QStringLiteral("token"));
        // A password the user chose stays the gateway's only credential. A token that is blank text
        // is none (the gateway would have nothing to check), so it gets the new one; any other
        // value, a reference to a secret kept elsewhere too, stays.
        const QJsonValue existingToken = auth.value(QLatin1String("token"));
        const bool blankToken = existingToken.isString() && existingToken.toString().trimmed().isEmpty();
        if ((!auth.contains(QLatin1String("token")) || blankToken) && !auth.contains(QLatin1String("password")))
            auth.insert(QStringLiteral("token"), token);
        gateway.insert(QStringLiteral("auth"), auth);
    }
    configuration.insert(QStringLiteral("gateway"), gateway);
}

} // namespace

StepResult InstallerEngine::writeOpenClawConfig(const QString &gatewayToken) const
{
    const QString home = platform::Paths::home();
    const platform::Environment environment = platform::currentEnvironment();

    std::optional<OpenClawRuntimeInstallation> managed;
    try {
        managed = OpenClawRuntimeInstallation::managed(home, environment);
    } catch (const MaintenanceError &error) {
        return StepResult::fail(QStringLiteral("Could not select the Gateway configuration. No settings were changed. ")
                                + error.message());
    }
    QString path;
    try {
        path = OpenClawRuntimeInstallation::selectedConfig(home, environment);
    } catch (const MaintenanceError &error) {
        return StepResult::fail(
            QStringLiteral("Could not select an OpenClaw configuration safely. No settings were changed. ")
            + error.message());
    }

    // The port is chosen from the configuration as it is read under the lock, so that the check
    // and the write see the same file.
    std::optional<QString> portError;
    const auto result = OpenClawConfigWriter::updateJson(
        path, OpenClawConfigWriter::WhenMissing::StartEmpty, [&](QJsonObject &configuration) {
            std::optional<int> port;
            try {
                port = chooseGatewayPort(managed, configuration, home, environment);
            } catch (const MaintenanceError &error) {
                portError = error.message();
                return OpenClawConfigWriter::Change::Keep;
            }
            addMissingGatewayFields(configuration, port, gatewayToken);
            return OpenClawConfigWriter::Change::Write;
        });
    const QString invalid = QStringLiteral(
        "The existing OpenClaw configuration is invalid JSON. It was left unchanged; use Repair Gateway to back it up "
        "and migrate it safely.");
    if (auto failure = result.failure({.missing = invalid, .invalid = invalid,
                                       .writeFailurePrefix = QStringLiteral("Failed to write config: ")}))
        return *failure;
    if (portError)
        return StepResult::fail(QStringLiteral("Could not select a collision-free Gateway port. No settings were changed. ")
                                + *portError);
    return StepResult::ok(QStringLiteral(
        "Gateway configuration completed without replacing existing mode, port, bind, or credentials"));
}

QString InstallerEngine::freshGatewayToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

StepResult InstallerEngine::createDefaultAgent() const
{
    if (const auto agentID = resolvedChatAgentID())
        return StepResult::skip(QStringLiteral("Using existing agent '") + *agentID + QLatin1Char('\''));

    // Agents exist, but none is singled out for chat: creating another would not settle that.
    if (const auto configuration = readOpenClawConfig()) {
        const QJsonValue agents = configuration->value(QLatin1String("agents"));
        if (agents.isObject()
            && (agents.toObject().contains(QLatin1String("entries")) || agents.toObject().contains(QLatin1String("list"))))
            return StepResult::fail(QStringLiteral(
                "Multiple OpenClaw agents need an explicit selection. Existing agents were left unchanged."));
    }

    QString state;
    try {
        state = OpenClawRuntimeInstallation::selectedState(platform::Paths::home(), platform::currentEnvironment());
    } catch (const MaintenanceError &error) {
        return StepResult::fail(QStringLiteral("Could not select an OpenClaw profile safely. No agent was created. ")
                                + error.message());
    }

    const QString command = QStringLiteral("openclaw agents add main --workspace ")
        + platform::shellQuote(state + QStringLiteral("/workspace")) + QStringLiteral(" --non-interactive --json");
    const ShellResult result = runShell(OpenClawRuntimeMaintenance::bounded(command, agentCreationLimitSeconds));
    if (result.exitCode == alarmExitCode)
        return StepResult::fail(QStringLiteral("OpenClaw did not finish creating the agent within %1 seconds and was "
                                               "stopped. Agent 'main' was not created.")
                                    .arg(agentCreationLimitSeconds));
    if (result.exitCode != 0)
        return StepResult::fail(SecretRedactor::redactConfigText(result.output));
    return StepResult::ok(QStringLiteral("Agent 'main' created"));
}
