#pragma once

// Small rules that runtime selection, the service-definition parser and the command lines share.
// Not part of the runtime's interface; include only from OpenClawRuntimeInstallation*.cpp.

#include "engine/OpenClawRuntimeInstallation.h"
#include "platform/Environment.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace openclaw_runtime {

inline const QString defaultServiceLabel = QStringLiteral("ai.openclaw.gateway");
inline const QString serviceLabelPrefix = QStringLiteral("ai.openclaw.");
inline const QString defaultProfile = QStringLiteral("default");

// The variables that select and describe a runtime.
inline const QString labelVariable = QStringLiteral("OPENCLAW_LAUNCHD_LABEL");
inline const QString profileVariable = QStringLiteral("OPENCLAW_PROFILE");
inline const QString stateVariable = QStringLiteral("OPENCLAW_STATE_DIR");
inline const QString configVariable = QStringLiteral("OPENCLAW_CONFIG_PATH");
inline const QString portVariable = QStringLiteral("OPENCLAW_GATEWAY_PORT");
inline const QString homeVariable = QStringLiteral("OPENCLAW_HOME");

// A profile name: ASCII letters, digits, "_" and "-", beginning with a letter or digit.
bool isProfileName(const QString &text);

// A port written as a whole decimal number (optional sign, digits only, nothing around them)
// from 1 to 65535; none for any other text.
std::optional<int> portNumber(const QString &text);

// A path as a file location: relative paths are taken against the working directory, and "."
// and ".." components and repeated or trailing separators are removed. Links are kept.
QString absolutePath(const QString &path);

// `name` inside the folder `folder` ("/" + "bin" gives "/bin").
QString childPath(const QString &folder, const QString &name);

// A gateway service definition as its service manager holds it, before any rule is applied: a
// LaunchAgent's "Label", "ProgramArguments" and "EnvironmentVariables", or what a systemd unit's
// ExecStart, Environment and EnvironmentFile lines give.
struct ServiceDefinition
{
    QString label;
    QString home; // the home folder the default state directory is taken from
    QStringList programArguments;
    platform::Environment environment;
    bool launchdWrapper = false; // the arguments may go through OpenClaw's generated env wrapper
};

// The runtime a definition launches, checked against every rule of a generated service (throws
// MaintenanceError with the service-recovery messages).
OpenClawRuntimeInstallation installationFromDefinition(const ServiceDefinition &definition);

// Stops the step with `message` as its MaintenanceError.
[[noreturn]] void refuse(const char *message);

} // namespace openclaw_runtime
