/*
 * Gives the model modes their texts and order, and sorts a model id into a mode by its prefix.
 */
#include "agents/AgentModelMode.h"

#include "models/ModelIdentifier.h"

namespace AgentModels {

QString rawValue(AgentModelMode mode)
{
    switch (mode) {
    case AgentModelMode::Local:
        return QStringLiteral("Local");
    case AgentModelMode::Cloud:
        return QStringLiteral("Cloud");
    case AgentModelMode::OAuth:
        return QStringLiteral("OAuth");
    }
    // Reached only by a value outside the enum.
    return {};
}

const QList<AgentModelMode> &allModes()
{
    static const QList<AgentModelMode> modes{AgentModelMode::Local, AgentModelMode::Cloud, AgentModelMode::OAuth};
    return modes;
}

AgentModelMode modeForModel(const QString &modelID)
{
    const QString trimmed = modelID.trimmed();
    if (trimmed.startsWith(QLatin1String("lmstudio/")))
        return AgentModelMode::Local;
    // Tested ahead of the sign-in check, so an "openrouter/" id is cloud whatever
    // isOAuthRuntimeModelID would say of it.
    if (trimmed.startsWith(QLatin1String("openrouter/")))
        return AgentModelMode::Cloud;
    return ModelIdentifier::isOAuthRuntimeModelID(trimmed) ? AgentModelMode::OAuth : AgentModelMode::Cloud;
}

} // namespace AgentModels
