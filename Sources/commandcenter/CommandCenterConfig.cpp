/*
 * Finds the selected runtime's paths and gateway port through OpenClawRuntimeInstallation, and
 * reads settings from its JSON configuration. The three selections share one helper that turns a
 * thrown MaintenanceError into a refusal text, so their callers get either a value or a reason.
 * The port and the token both read the file through readObject().
 */
#include "commandcenter/CommandCenterConfig.h"

#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

#include <QtCore/QJsonDocument>

namespace {

// Value cannot be deduced from the arguments, so callers name it. Exceptions other than
// MaintenanceError pass through to the caller.
template <typename Value, typename Select>
CommandCenterConfig::Selected<Value> select(Select &&selectValue)
{
    try {
        return {selectValue(platform::Paths::home(), platform::currentEnvironment()), {}};
    } catch (const MaintenanceError &error) {
        return {std::nullopt, error.message()};
    }
}

} // namespace

CommandCenterConfig::Selected<QString> CommandCenterConfig::configPath()
{
    return select<QString>(&OpenClawRuntimeInstallation::selectedConfig);
}

CommandCenterConfig::Selected<QString> CommandCenterConfig::statePath()
{
    return select<QString>(&OpenClawRuntimeInstallation::selectedState);
}

CommandCenterConfig::Selected<int> CommandCenterConfig::gatewayPort()
{
    return select<int>([](const QString &home, const platform::Environment &environment) {
        // A managed service that names its port settles the matter without reading the
        // configuration; one without a port falls through to the file.
        const auto managed = OpenClawRuntimeInstallation::managed(home, environment);
        if (managed && managed->port)
            return *managed->port;
        // Outside the inner try on purpose of scope: a failed selection here becomes a refusal,
        // while a bad port value further down becomes the default.
        const auto configuration = readObject(OpenClawRuntimeInstallation::selectedConfig(home, environment));
        if (!configuration)
            return OpenClawRuntimeInstallation::defaultGatewayPort;
        try {
            return OpenClawRuntimeInstallation::configuredGatewayPort(*configuration)
                .value_or(OpenClawRuntimeInstallation::defaultGatewayPort);
        } catch (const MaintenanceError &) {
            return OpenClawRuntimeInstallation::defaultGatewayPort; // not a port: the default
        }
    });
}

std::optional<QJsonObject> CommandCenterConfig::readObject(const QString &path)
{
    const auto bytes = platform::FileSystem::readRegularFile(path, OpenClawConfigWriter::largestFile);
    if (!bytes)
        return std::nullopt;
    // Text that does not parse gives a null document, which the object test below turns away
    // together with arrays.
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> CommandCenterConfig::gatewayToken(const QString &configPath)
{
    const auto configuration = readObject(configPath);
    if (!configuration)
        return std::nullopt;
    // toObject() gives an empty object for a missing or wrongly typed level, so a gap anywhere in
    // the chain ends as a value that is not a string.
    const QJsonValue token = configuration->value(QStringLiteral("gateway")).toObject()
                                 .value(QStringLiteral("auth")).toObject()
                                 .value(QStringLiteral("token"));
    if (!token.isString() || token.toString().isEmpty())
        return std::nullopt;
    return token.toString();
}

QString CommandCenterConfig::ambiguousSelectionLine(const QString &refusal)
{
    return QStringLiteral("OpenClaw profile selection is ambiguous: ") + refusal;
}
