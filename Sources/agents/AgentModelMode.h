#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

// The backend kind whose models the agent setup offers.
namespace AgentModels {
Q_NAMESPACE

enum class AgentModelMode { Local, Cloud, OAuth };
Q_ENUM_NS(AgentModelMode)

// "Local", "Cloud", "OAuth": also the picker's labels.
QString rawValue(AgentModelMode mode);
// Every case, in the picker's order.
const QList<AgentModelMode> &allModes();
// The kind a model id belongs to, trimmed first: "lmstudio/" local, "openrouter/" cloud, a
// sign-in runtime's prefix oauth, anything else cloud.
AgentModelMode modeForModel(const QString &modelID);

} // namespace AgentModels

using AgentModelMode = AgentModels::AgentModelMode;
