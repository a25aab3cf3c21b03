#pragma once

#include <QtCore/QString>

// Settings of the guided install that are facts about other services.
namespace InstallSettings {

// OpenRouter's published API-key prefix.
inline QString openRouterKeyPrefix()
{
    return QStringLiteral("sk-or-");
}

} // namespace InstallSettings
