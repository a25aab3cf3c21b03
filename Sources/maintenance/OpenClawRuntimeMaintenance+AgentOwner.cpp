/*
 * Gives a configuration with several explicitly owned agents a system agent when it names none.
 * The decision is made on the parsed configuration alone; the change then goes through OpenClaw's
 * own command, after a recovery snapshot, and is confirmed by reading the file again. When the
 * configuration cannot be read or needs no owner, nothing is changed.
 */
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "engine/OpenClawConfigWriter.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawCommandLine.h"
#include "platform/FileSystem.h"
#include "recovery/RecoveryService.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>

namespace {

std::optional<QJsonObject> readAgentOwnerConfiguration(const QString &path)
{
    const auto bytes = platform::FileSystem::readRegularFile(path, OpenClawConfigWriter::largestFile);
    return bytes ? OpenClawConfigWriter::parseObject(*bytes) : std::nullopt;
}

// A missing level turns into an empty object, so the chain needs no checks between its steps and
// ends in an undefined value when any part is absent.
QJsonValue systemAgentId(const QJsonObject &configuration)
{
    return configuration.value(QLatin1String("agents"))
        .toObject()
        .value(QLatin1String("defaults"))
        .toObject()
        .value(QLatin1String("systemAgent"))
        .toObject()
        .value(QLatin1String("agentId"));
}

} // namespace

// Returns the agent to assign, or nothing when no assignment is needed or none can be chosen. With
// ownership "explicit", entries "main" and "work" and no system agent, the result is "main". With
// "alpha" and "work" it is nothing, because neither is an evident owner.
std::optional<QString> OpenClawRuntimeMaintenance::missingAmbientAgentOwner(const QJsonObject &configuration)
{
    const QJsonValue agentsValue = configuration.value(QLatin1String("agents"));
    if (!agentsValue.isObject())
        return std::nullopt;
    const QJsonObject agents = agentsValue.toObject();
    if (agents.value(QLatin1String("ownership")) != QJsonValue(QStringLiteral("explicit")))
        return std::nullopt;

    // A set, so that a list naming the same id twice counts as one agent. An "entries" object wins
    // over "list" even when it is empty.
    QSet<QString> ids;
    if (agents.value(QLatin1String("entries")).isObject()) {
        for (const QString &id : agents.value(QLatin1String("entries")).toObject().keys())
            ids.insert(id);
    } else if (agents.value(QLatin1String("list")).isArray()) {
        for (const QJsonValue &entry : agents.value(QLatin1String("list")).toArray())
            if (entry.toObject().value(QLatin1String("id")).isString())
                ids.insert(entry.toObject().value(QLatin1String("id")).toString());
    } else {
        return std::nullopt;
    }
    if (ids.size() < 2)
        return std::nullopt;
    const QJsonValue owner = systemAgentId(configuration);
    // An owner that is only blanks, or not a string, counts as missing.
    if (owner.isString() && !owner.toString().trimmed().isEmpty())
        return std::nullopt;
    if (ids.contains(QStringLiteral("main")))
        return QStringLiteral("main");
    return std::nullopt;
}

void OpenClawRuntimeMaintenance::ensureAmbientAgentOwner(const OpenClawRuntimeInstallation &runtime) const
{
    if (!supportsPostCoreRepair(runtime.version()))
        return;
    const auto configuration = readAgentOwnerConfiguration(runtime.config);
    if (!configuration)
        return;
    const auto owner = missingAmbientAgentOwner(*configuration);
    if (!owner)
        return;

    report(QStringLiteral("Multiple agents need an explicit system owner. Saving the selected configuration before "
                          "assigning Quillmere's main agent..."));
    // Taken before the first command that touches the configuration, so that the state before the
    // assignment can be recovered. The final report names its directory.
    const RecoveryPoint point = RecoveryService(m_home).createSnapshot(
        QStringLiteral("Before assigning OpenClaw system agent"), runtime.state, runtime.config);

    // The value is passed as a JSON string with its quotes. No escaping is needed because the only
    // owner missingAmbientAgentOwner returns is "main".
    const QString value = QLatin1Char('"') + *owner + QLatin1Char('"');
    checked(bounded(runtime.command(OpenClawCommandLine::setSystemAgent(value, true)), 30),
            QStringLiteral("Validate OpenClaw system agent"));
    checked(bounded(runtime.command(OpenClawCommandLine::setSystemAgent(value, false)), 30),
            QStringLiteral("Assign OpenClaw system agent"));

    // The commands' success is not taken as proof. The file must be readable again and hold
    // exactly this id; a missing value compares unequal and throws.
    const auto written = readAgentOwnerConfiguration(runtime.config);
    if (!written || systemAgentId(*written) != QJsonValue(*owner))
        throw MaintenanceError(QStringLiteral("OpenClaw did not retain the selected system agent. The Gateway was not restarted."));
    report(QStringLiteral("OpenClaw system agent verified as ") + *owner + QStringLiteral(". Config snapshot: ")
           + point.directoryPath);
}
