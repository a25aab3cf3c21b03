#pragma once

#include "platform/ChildProcess.h"
#include "platform/Environment.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The one OpenClaw runtime the application drives: its Node, its npm package, its state and
// configuration, its launchd service, profile and port. A plain value; paths are absolute texts.
//
// Selection never guesses: an ambiguous or contradictory choice throws a MaintenanceError whose
// message says that nothing was changed.
struct OpenClawRuntimeInstallation
{
    QString node;    // the Node executable, as the service names it (links kept)
    QString package; // …/lib/node_modules/openclaw, links resolved
    QString prefix;  // the npm prefix holding lib/ (and bin/ with the npm shims)
    QString state;   // the OpenClaw state directory
    QString config;  // the OpenClaw configuration file
    std::optional<QString> serviceLabel;    // e.g. "ai.openclaw.gateway"; none without a service
    std::optional<QString> selectedProfile; // "default" for the default service
    std::optional<int> port;

    // The profile: selectedProfile trimmed when not empty, else derived from the service label.
    std::optional<QString> profile() const;
    // "version" of the package's package.json when its "name" is "openclaw"; read on every call.
    std::optional<QString> version() const;

    // --- Selection (throws MaintenanceError; file errors of a service definition propagate as one)

    // The installation selected by the LaunchAgents and the environment, or none when no gateway
    // service applies.
    static std::optional<OpenClawRuntimeInstallation> managed(const QString &home,
                                                              const platform::Environment &environment);
    // Every installed gateway service, parsed, in directory-listing order.
    static QList<OpenClawRuntimeInstallation> installedGatewayServices(const QString &home);
    // The state directory and configuration file that every configuration reader and writer uses.
    static QString selectedState(const QString &home, const platform::Environment &environment);
    static QString selectedConfig(const QString &home, const platform::Environment &environment);

    // Reads one gateway service definition (a launchd property list named <label>.plist). `home`
    // defaults to the folder three levels above the file, as for ~/Library/LaunchAgents.
    static OpenClawRuntimeInstallation parseManagedService(const QString &plistPath, const QString &home = {});
    // Reads a systemd user unit that OpenClaw wrote (openclaw-gateway[-<profile>].service) by the
    // same rules: ExecStart gives the program arguments, Environment and EnvironmentFile the
    // variables, and the unit's name the label ("ai.openclaw.gateway", "ai.openclaw.<profile>").
    static OpenClawRuntimeInstallation parseSystemdService(const QString &unitPath, const QString &home);

    // OpenClaw's own home folder, the one its default state lives in: OPENCLAW_HOME (trimmed, a
    // leading "~" standing for `home`) when set, else `home`.
    static QString openClawHome(const QString &home, const platform::Environment &environment);
    // A path from a selection variable, as the tool reads it: trimmed, a leading "~" or "~/"
    // standing for openClawHome, a relative path taken against the working directory, "." and ".."
    // removed. Empty for a blank value.
    static QString userPath(const QString &value, const QString &home, const platform::Environment &environment);

    // Whether a text is a gateway service label ("ai.openclaw.gateway" or "ai.openclaw.<profile>").
    static bool isGatewayServiceLabel(const QString &label);
    // The path with "."/".." removed and links resolved in its existing part; missing trailing
    // components are appended unresolved, so a folder not made yet compares equal through a link.
    static QString canonicalPath(const QString &path);

    // --- Ways of running OpenClaw with this runtime

    // The environment for a process started directly.
    platform::Environment applying(const platform::Environment &environment) const;
    // The environment with Node's switch for experimental warnings added to NODE_OPTIONS (a value
    // of the user's kept before it). Without it the tool starts every command but the gateway's
    // run a second time, in a second Node, only to add that switch: seconds of processor time per
    // command, and a child in a process group of its own.
    static platform::Environment withSingleNodeStart(const platform::Environment &environment);
    // The same for a shell command line: an `export NODE_OPTIONS=…; ` line.
    static QString singleNodeStartLine();
    // An `env …` prefix for a shell command line; ends with a space.
    QString environmentPrefix() const;
    // A complete shell command line running the package's command-line script with this Node.
    // `arguments` are shell text, used unchanged. `cli`: another script to run in place of the
    // package's openclaw.mjs.
    QString command(const QString &arguments, const std::optional<QString> &cli = std::nullopt,
                    bool externalServiceRepair = false) const;
    // Fills in program, arguments and environment for the selected runtime (or `/usr/bin/env
    // openclaw …` without one). Throws like managed(); the options are untouched then.
    static void configureCLIProcess(platform::ChildProcess::Options &process, const QStringList &arguments,
                                    const platform::Environment &environment, const QString &home);

    // The port a gateway listens on when neither its environment nor its configuration names one.
    static constexpr int defaultGatewayPort = 18789;
    // OPENCLAW_GATEWAY_PORT of the environment: none when absent or blank; throws when not 1–65535.
    static std::optional<int> gatewayPort(const platform::Environment &environment);
    // gateway.port of a decoded configuration: none when absent; throws when not a whole 1–65535.
    static std::optional<int> configuredGatewayPort(const QJsonObject &configuration);

    friend bool operator==(const OpenClawRuntimeInstallation &, const OpenClawRuntimeInstallation &) = default;
};
