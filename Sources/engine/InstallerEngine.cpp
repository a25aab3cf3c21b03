#include "engine/InstallerEngine.h"

#include "engine/AbsentProgramAnswer.h"
#include "engine/GatewayStatusService.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/OutputLineSplitter.h"
#include "engine/SecretRedactor.h"
#include "engine/SupervisedGateway.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/ChildProcess.h"
#include "platform/GatewayServiceManager.h"
#include "platform/LoginShellPath.h"
#include "platform/Paths.h"
#include "platform/SearchPath.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"
#include "platform/UserCharacters.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using platform::ChildProcess;
using platform::shellQuote;

namespace {

// The runners' leading tool folders first, so that Quillmere's Node, Homebrew, npm's user prefix and
// the user's own tools are found even when the login shell's start-up files do not add them, and
// before whatever older ones those files put on the path.
QString searchPathLine(const QString &home)
{
    return QStringLiteral("export PATH=") + shellQuote(platform::SearchPath::leadingFolders(home).join(QLatin1Char(':')))
        + QStringLiteral(":\"$PATH\"; ");
}

const QString guardLine = QStringLiteral(
    "printf '%s\\n' 'Quillmere blocked this OpenClaw command because the profile is not uniquely selected.' "
    ">&2; exit 78; ");

constexpr int progressLineLimit = 2000;

// How long past its alarm a gateway command may take before the runner stops it itself.
constexpr std::chrono::seconds alarmBackstop{5};

// Hands each line of a command's standard error (or of its merged output), redacted, to the caller's
// progress callback as it arrives. A last line without its line feed is handed over at the end.
class DiagnosticLines
{
public:
    explicit DiagnosticLines(InstallerEngine::Progress progress)
        : m_progress(std::move(progress))
        , m_lines([this](const QByteArray &line) { send(line); })
    {
    }

    void append(const QByteArray &chunk) { m_lines.append(chunk); }
    void finish() { m_lines.finish(); }

private:
    void send(const QByteArray &bytes) const
    {
        if (!m_progress)
            return;
        const QString line = ChildProcess::decode(bytes).trimmed();
        if (line.isEmpty())
            return;
        // Redact before cutting: a cut can split a token so that it no longer looks like one.
        m_progress(platform::UserCharacters::last(SecretRedactor::redactConfigText(line), progressLineLimit));
    }

    InstallerEngine::Progress m_progress;
    OutputLineSplitter m_lines;
};

// Why a command that names `openclaw` may not run now: the selection's message when the profile
// cannot be selected unambiguously; none when the command is free to run.
std::optional<QString> profileGuardRefusal(const QString &command, const QString &home,
                                           const platform::Environment &environment)
{
    if (!InstallerEngine::matchesProfileGuard(command))
        return std::nullopt;
    try {
        OpenClawRuntimeInstallation::managed(home, environment);
    } catch (const MaintenanceError &error) {
        return error.message();
    }
    return std::nullopt;
}

// runShell, with a limit of the runner's own behind the alarm wrapper's: a tool that outlives its
// alarm (it ignores or resets SIGALRM) is stopped with its whole group when `backstop` passes, and
// ends as the alarm would have ended it.
ShellResult runLoginShell(const QString &command, bool separateDiagnostics, bool enforceOpenClawSelection,
                          const InstallerEngine::Progress &progress, std::optional<std::chrono::seconds> backstop)
{
    if (enforceOpenClawSelection) {
        if (const auto refusal = profileGuardRefusal(command, platform::Paths::home(), platform::currentEnvironment()))
            return {78, QStringLiteral("OpenClaw command blocked: ") + *refusal};
    }

    const QString prefix = InstallerEngine::shellPathPrefix();
    DiagnosticLines diagnostics(progress);
    if (const auto answer = InstallerEngine::answerWithoutShell(prefix, command)) {
        diagnostics.append(answer->output.toUtf8());
        diagnostics.finish();
        return *answer;
    }
    ChildProcess child;
    if (auto failed = InstallerEngine::startLoginShell(
            child, prefix, command, separateDiagnostics ? ChildProcess::Errors::Separate : ChildProcess::Errors::Merged))
        return *failed;

    ChildProcess::CollectOptions collect;
    collect.timeout = backstop;
    // Lines are split only for someone who reads them; the whole stream is collected either way.
    if (progress) {
        const auto readLines = [&diagnostics](const QByteArray &chunk) { diagnostics.append(chunk); };
        if (separateDiagnostics)
            collect.onErrors = readLines;
        else
            collect.onOutput = readLines;
    }
    const ChildProcess::Collected collected = child.collect(collect);
    diagnostics.finish();

    const QString errors = ChildProcess::decode(collected.errors);
    QString output = errors.isEmpty() ? QString() : errors + QLatin1Char('\n');
    output += ChildProcess::decode(collected.output);
    if (collected.timedOut)
        return {InstallerEngine::alarmExitCode, output.trimmed()};
    return {collected.exitStatus, output.trimmed()};
}

} // namespace

InstallerEngine::InstallerEngine() = default;
InstallerEngine::~InstallerEngine() = default;

bool InstallerEngine::matchesProfileGuard(const QString &command)
{
    static const QRegularExpression pattern(QStringLiteral("(^|[^A-Za-z0-9_-])openclaw([^A-Za-z0-9_-]|$)"));
    return pattern.match(command).hasMatch();
}

QString InstallerEngine::shellPathPrefix()
{
    return shellPathPrefix(platform::Paths::home(), platform::currentEnvironment());
}

QString InstallerEngine::shellPathPrefix(const QString &home, const platform::Environment &environment)
{
    std::optional<OpenClawRuntimeInstallation> installation;
    try {
        installation = OpenClawRuntimeInstallation::managed(home, environment);
    } catch (const MaintenanceError &) {
        // The guard reports an unselectable profile; the prefix just leaves the runtime out.
    }
    QString prefix = searchPathLine(home) + OpenClawRuntimeInstallation::singleNodeStartLine();
    if (!installation)
        return prefix;

    prefix += QStringLiteral("export PATH=") + shellQuote(runtimeSearchFolders(*installation).join(QLatin1Char(':')))
        + QStringLiteral(":\"$PATH\"; ");
    prefix += QStringLiteral("export OPENCLAW_DIST_DIR=")
        + shellQuote(QDir(installation->package).filePath(QStringLiteral("dist"))) + QStringLiteral("; ");
    prefix += QStringLiteral("export OPENCLAW_STATE_DIR=") + shellQuote(installation->state) + QStringLiteral("; ");
    prefix += QStringLiteral("export OPENCLAW_CONFIG_PATH=") + shellQuote(installation->config) + QStringLiteral("; ");
    if (const auto profile = installation->profile())
        prefix += QStringLiteral("export OPENCLAW_PROFILE=") + shellQuote(*profile) + QStringLiteral("; ");
    if (installation->port)
        prefix += QStringLiteral("export OPENCLAW_GATEWAY_PORT=") + QString::number(*installation->port)
            + QStringLiteral("; ");
    return prefix;
}

QStringList InstallerEngine::runtimeSearchFolders(const OpenClawRuntimeInstallation &installation)
{
    return {QFileInfo(installation.node).path(), QDir(installation.prefix).filePath(QStringLiteral("bin"))};
}

QString InstallerEngine::shellPathPrefix(const QString &command)
{
    const QString home = platform::Paths::home();
    const platform::Environment environment = platform::currentEnvironment();
    QString prefix = shellPathPrefix(home, environment);
    if (profileGuardRefusal(command, home, environment))
        prefix += guardLine;
    return prefix;
}

std::optional<ShellResult> InstallerEngine::answerWithoutShell(const QString &prefix, const QString &command)
{
    // A command the profile guard refuses is refused as before, by the runner or its shell.
    if (profileGuardRefusal(command, platform::Paths::home(), platform::currentEnvironment()))
        return std::nullopt;
    return AbsentProgramAnswer::of(prefix, command, [](const QString &name) { return commandPath(name).has_value(); });
}

std::optional<ShellResult> InstallerEngine::startLoginShell(ChildProcess &child, const QString &prefix,
                                                            const QString &command, ChildProcess::Errors errors)
{
    ChildProcess::Options options;
    options.program = platform::ToolPaths::path(platform::Tool::Zsh);
    options.arguments = {QStringLiteral("-lc"), prefix + command};
    options.errors = errors;
    QString launchError;
    if (child.start(options, &launchError))
        return std::nullopt;
    return ShellResult{1, QStringLiteral("Failed command: ") + command + QLatin1Char('\n') + launchError};
}

ShellResult InstallerEngine::runShell(const QString &command, bool separateDiagnostics,
                                      bool enforceOpenClawSelection, const Progress &progress) const
{
    return runLoginShell(command, separateDiagnostics, enforceOpenClawSelection, progress, std::nullopt);
}

ShellResult InstallerEngine::gatewayCLI(const QString &arguments, int timeoutSeconds) const
{
    // A status asked before a start, stop or restart no longer describes the gateway after it.
    const GatewayStatusService::Change change(GatewayStatusService::changesGateway(arguments),
                                              GatewayStatusService::intentOf(arguments));
    const QString home = platform::Paths::home();
    const platform::Environment environment = platform::currentEnvironment();
    OpenClawRuntimeMaintenance maintenance(home, environment,
                                           [this](const QString &line) { return runShell(line, true, true); });
    OpenClawRuntimeInstallation installation;
    try {
        installation = maintenance.installation();
    } catch (const MaintenanceError &error) {
        return {1, QStringLiteral("Could not use the Gateway installation: ") + error.message()};
    }
    // Without a service manager the tool's own service commands can only fail: Quillmere is the
    // service manager then, behind the same commands.
    if (platform::GatewayServiceManager::current() == platform::GatewayServiceManagerKind::Supervised) {
        if (auto routed = SupervisedGateway(home, environment).route(arguments, installation))
            return *routed;
    }
    // An alarm of 0 seconds is none: the command then runs as long as it takes.
    const std::optional<std::chrono::seconds> backstop =
        timeoutSeconds > 0 ? std::optional(std::chrono::seconds(timeoutSeconds) + alarmBackstop) : std::nullopt;
    return runLoginShell(OpenClawRuntimeMaintenance::bounded(installation.command(arguments), timeoutSeconds), false,
                         true, {}, backstop);
}

bool InstallerEngine::hasCommand(const QString &name) const
{
    return commandPath(name).has_value();
}

std::optional<QString> InstallerEngine::commandPath(const QString &name)
{
    static const QRegularExpression toolName(QStringLiteral("^[A-Za-z0-9._+-]+$"));
    if (!toolName.match(name).hasMatch())
        return std::nullopt;
    // The path a runner's login shell searches: the selected runtime's folders, the leading folders,
    // then what the login shell's start-up files left, read once.
    const QString home = platform::Paths::home();
    const platform::Environment environment = platform::currentEnvironment();
    const auto inherited = environment.contains(QStringLiteral("PATH"))
        ? std::optional(environment.value(QStringLiteral("PATH")))
        : std::nullopt;
    QStringList folders;
    try {
        if (const auto installation = OpenClawRuntimeInstallation::managed(home, environment))
            folders = runtimeSearchFolders(*installation);
    } catch (const MaintenanceError &) {
        // No runtime can be selected: the shell prefix leaves its folders out too.
    }
    folders.append(platform::SearchPath::value(home, platform::LoginShellPath::value(home, inherited)));
    return platform::SearchPath::find(name, folders.join(QLatin1Char(':')));
}
