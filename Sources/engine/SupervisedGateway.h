#pragma once

#include "engine/InstallerEngine.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "platform/Environment.h"
#include "platform/SupervisedProcess.h"

#include <QtCore/QString>

#include <chrono>
#include <optional>

// The gateway service where no service manager exists (a container, a Linux without a systemd user
// manager): Quillmere runs `openclaw gateway run --port <port>` itself, detached so that it outlives
// the window as a LaunchAgent does, behind the same `openclaw gateway start|stop|restart|install|
// uninstall` commands. Each command answers in the shape the real tool prints for it, so callers
// read the results as they read the tool's.
//
// Its definition is a property list in the LaunchAgent's own form and label, kept in Quillmere's
// folder, so runtime selection reads it like a LaunchAgent. Its pid lives in the profile's state
// folder, its output in <state>/logs/gateway.log.
//
// Every operation blocks (stop waits for the gateway to end); call from a worker.
class SupervisedGateway
{
public:
    // How long a stopped gateway may take to shut down cleanly before its group is killed.
    static constexpr std::chrono::milliseconds stopGrace = std::chrono::seconds(15);
    // How long a start waits for the gateway it launched to listen, answer or end. One that does
    // none of these by then is reported started (a busy machine may take longer) and left to the
    // status.
    static constexpr std::chrono::milliseconds startWatch = std::chrono::seconds(60);
    // How many of its last log lines a gateway that ended at start leaves in the answer.
    static constexpr int failureLogLines = 8;

    // What Stop and Restart say of a gateway that answers on the port while none of ours runs.
    static QString startedOutsideMessage();

    SupervisedGateway(QString home, platform::Environment environment);

    // Runs `arguments` (the shell text a caller hands to the gateway command) when it is one of the
    // service commands, for `installation` (the selected runtime, or the one on the search path);
    // none for any other command, which the real tool runs.
    std::optional<ShellResult> route(const QString &arguments, const OpenClawRuntimeInstallation &installation) const;

    // The live supervised gateway of the selected runtime, if any.
    std::optional<platform::SupervisedProcess::Record> running() const;

    static QString pidFile(const QString &state);
    static QString logFile(const QString &state);
    // The last `lines` lines of a gateway log, secrets masked; bounded however large the log is.
    static QStringList logTail(const QString &path, int lines);

private:
    struct Command;
    ShellResult install(const Command &command, const OpenClawRuntimeInstallation &installation) const;
    ShellResult start(const Command &command, const QString &label, bool restarting) const;
    ShellResult stop(const Command &command, const QString &label) const;
    ShellResult uninstall(const Command &command, const QString &label) const;

    std::optional<platform::SupervisedProcess::Record> runningFor(const QString &state) const;
    // The port of the service `definition` names (its --port), else the configuration's.
    static std::optional<int> definitionPort(const QStringList &launch);
    QString definitionPath(const QString &label) const;

    QString m_home;
    platform::Environment m_environment;
};
