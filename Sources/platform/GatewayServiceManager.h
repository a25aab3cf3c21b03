#pragma once

#include <QtCore/QString>

#include <optional>

namespace platform {

// Who keeps the OpenClaw gateway running for this user.
enum class GatewayServiceManagerKind {
    Launchd,    // macOS: a per-user LaunchAgent, managed by `openclaw gateway …`
    Systemd,    // Linux with a systemd user manager: a user unit, managed by `openclaw gateway …`
    Supervised, // Linux without a service manager: Quillmere runs `openclaw gateway run` itself
};

// What the machine (and, where one is at hand, the gateway's own status) says about the service
// manager. Read from the system by observe(); built by hand in tests.
struct ServiceManagerSignals
{
    bool macOS = false;
    bool systemdUserBus = false; // the user manager's bus socket exists
    QString pidOneCommand;       // what PID 1 calls itself ("systemd" on a systemd machine)
    // "service" → "inspectionReason" of `openclaw gateway status --json`, when one was read.
    std::optional<QString> statusInspectionReason;
};

// The one place that knows which service manager runs the gateway, where its definitions live and
// what they are called. Everything else asks here instead of branching on the system.
class GatewayServiceManager
{
public:
    // The one decision: the tool's own report that no service manager answered wins; macOS always
    // has launchd; Linux uses systemd only when PID 1 is systemd and the user manager's bus is there.
    static GatewayServiceManagerKind detect(const ServiceManagerSignals &evidence);

    // Whether a status inspection reason says that no service manager could be reached.
    static bool reportsNoServiceManager(const std::optional<QString> &statusInspectionReason);

    // Reads the evidence from a /proc-like folder and the user's runtime folder ($XDG_RUNTIME_DIR,
    // else /run/user/<uid>).
    static ServiceManagerSignals observe(const QString &procRoot = QStringLiteral("/proc"),
                                         const QString &runtimeDirectory = {});

    // The kind this process uses: detected once, on first use, unless a test chose one.
    static GatewayServiceManagerKind current();
    // Tests only: use `kind` from now on (none: detect again). Returns the previous choice.
    static std::optional<GatewayServiceManagerKind> setOverride(std::optional<GatewayServiceManagerKind> kind);

    // The folder that holds the gateway service definitions of `kind` below `home`.
    static QString definitionsFolder(GatewayServiceManagerKind kind, const QString &home);
    // The file name of the definition for a service label ("ai.openclaw.gateway",
    // "ai.openclaw.<profile>"): "<label>.plist", or the unit "openclaw-gateway[-<profile>].service".
    static QString definitionFileName(GatewayServiceManagerKind kind, const QString &label);
    // The service label a definition file name stands for; none for any other file. The label is
    // not checked further: callers decide which labels are gateway services.
    static std::optional<QString> labelOfDefinitionFile(GatewayServiceManagerKind kind, const QString &fileName);

    // launchd's name for this user's service with `label`: "gui/<uid>/<label>".
    static QString launchdServiceTarget(const QString &label);

    // Shell commands that inspect and unload one service (`launchctl print|bootout` on macOS,
    // `systemctl --user show|stop` of the unit with systemd); none where Quillmere supervises.
    static std::optional<QString> inspectCommand(GatewayServiceManagerKind kind, const QString &label);
    static std::optional<QString> unloadCommand(GatewayServiceManagerKind kind, const QString &label);
    // The running process the inspect command's output names ("pid = <n>" of `launchctl print`,
    // "MainPID=<n>" of `systemctl --user show`); none when the service runs nothing.
    static std::optional<qint64> runningPid(const QString &inspection);
};

} // namespace platform
