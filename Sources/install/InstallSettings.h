#pragma once

#include "platform/Preferences.h"

#include <QtCore/QString>

// Settings of the guided install that are facts about other services, and what its version check
// keeps between starts.
namespace InstallSettings {

// OpenRouter's published API-key prefix.
inline QString openRouterKeyPrefix()
{
    return QStringLiteral("sk-or-");
}

// npm's latest OpenClaw release and when it said so: "<seconds since 1970> <version>".
inline const platform::PreferenceKey<QString> openclawLatestVersionCheck{
    "quillmere.openclaw.latestVersionCheck.v1", {}};

} // namespace InstallSettings
