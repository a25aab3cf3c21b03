/*
 * Runs the health check in three stages that hand plain values to each other. probe() blocks while
 * it asks the gateway, the command line tools, the config file and the machine, and stores raw
 * answers in a HealthProbeResults without judging most of them. items() turns those answers into
 * rows with a state and a repair hint, and outcome() reduces the rows to one summary and log line.
 * Only the first stage runs commands, so the later two can be fed hand-made results.
 */
#include "commandcenter/HealthCheckItem.h"

#include "commandcenter/CommandCenterConfig.h"
#include "engine/GatewayStatusService.h"
#include "engine/InstallerEngine.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/HostSystem.h"
#include "platform/LMStudioApplication.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"

#include <QtCore/QFileInfo>

namespace {

using State = HealthCheckItem::State;
using LogLevel = CommandCenterLogEntry::LogLevel;

// Shared by the gateway, config and token rows, so the three failures point to the same repair.
const QString repairConnection = QStringLiteral("Use Repair OpenClaw Connection.");

HealthCheckItem row(const char *title, State state, const QString &detail, std::optional<QString> hint = std::nullopt)
{
    HealthCheckItem item;
    item.title = QString::fromUtf8(title);
    item.state = state;
    item.detail = detail;
    // A hint passed with an Ok state is dropped here, so callers may pass one without first
    // looking at the state.
    item.repairHint = state == State::Ok ? std::nullopt : std::move(hint);
    return item;
}

} // namespace

QString HealthCheckItem::rawValue(State state)
{
    // There is no default case, so a compiler can warn when a new state is left without a text.
    switch (state) {
    case State::Ok: return QStringLiteral("OK");
    case State::Warning: return QStringLiteral("Warning");
    case State::Failed: return QStringLiteral("Failed");
    }
    return {};
}

std::optional<HealthCheckItem::State> HealthCheckItem::fromRawValue(const QString &raw)
{
    // Searches through rawValue() so that both directions share one set of texts; a new state must
    // be added to this list or its text will not be read back.
    for (State state : {State::Ok, State::Warning, State::Failed})
        if (rawValue(state) == raw)
            return state;
    return std::nullopt;
}

QString HealthCheck::boundedProbe(const InstallerEngine &engine, const QString &command)
{
    // Quoting makes the whole command a single argument of -c, so a pipe inside it runs in the
    // inner zsh and falls under the time limit as well.
    const QString shell = platform::ToolPaths::path(platform::Tool::Zsh) + QStringLiteral(" -c ")
        + platform::shellQuote(command);
    return engine.runShell(OpenClawRuntimeMaintenance::bounded(shell, HealthCheck::probeLimitSeconds), false, true)
        .output;
}

HealthProbeResults HealthCheck::probe(const InstallerEngine &engine, const std::function<SystemUsageSnapshot()> &usage)
{
    HealthProbeResults results;
    // The gateway's own probe says whether it answers; the status runs only when it does not.
    const GatewayStatusService::Answer answer = GatewayStatusService::freshStatus(engine);
    // When the gateway's own probe answered, no status command ran, so 0 stands in for its exit
    // code and leaves the verdict to gatewayHealthy.
    results.gatewayExitCode = answer.probed ? 0 : answer.result.exitCode;
    results.gatewayHealthy = answer.healthy;
    results.gatewaySummary = engine.gatewayStatusSummary(answer.result.output);
    results.gatewayPort = CommandCenterConfig::gatewayPort().value;

    // Error output is merged in because items() looks for the shell's "command not found" in this
    // text; no exit code is kept.
    results.openclawVersionOutput = boundedProbe(engine, QStringLiteral("openclaw --version 2>&1 | head -1"));

    results.configPath = CommandCenterConfig::configPath().value;
    // Without a selected path both flags stay false, and items() then fails the config row and the
    // token row alike.
    if (results.configPath) {
        results.configExists = QFileInfo::exists(*results.configPath);
        results.tokenConfigured = tokenConfigured(*results.configPath);
    }

    results.nodeVersionOutput = boundedProbe(engine, QStringLiteral("node --version 2>&1"));

    results.lmStudioOutput = engine.isLMStudioPresent() ? QStringLiteral("yes") : QStringLiteral("no");

    results.usage = usage();
    return results;
}

bool HealthCheck::tokenConfigured(const QString &configPath)
{
    const auto token = CommandCenterConfig::gatewayToken(configPath);
    // A token made only of white space counts as none.
    return token && !token->trimmed().isEmpty();
}

HealthCheckItem::State HealthCheck::resourceState(const SystemUsageSnapshot &usage)
{
    // The order of the tests matters: both Failed limits come before the Warning ones. With 1 GB
    // of swap and 15 of 16 GB used, the ratio 0.9375 gives Failed before the swap warning is
    // reached; 12 of 16 GB is exactly 0.75 and, with no swap, gives Warning.
    if (usage.swapUsedGB >= 3)
        return State::Failed;
    // An unknown total of 0 would divide by zero; the ratio becomes 0 and swap alone decides.
    const double ratio = usage.memoryTotalGB > 0 ? usage.memoryUsedGB / usage.memoryTotalGB : 0;
    if (usage.memoryTotalGB > 0 && ratio >= 0.90)
        return State::Failed;
    if (usage.swapUsedGB >= 1)
        return State::Warning;
    if (usage.memoryTotalGB > 0 && ratio >= 0.75)
        return State::Warning;
    return State::Ok;
}

QList<HealthCheckItem> HealthCheck::items(const HealthProbeResults &r)
{
    // Each check below appends exactly one row whatever it finds, so a run always yields seven
    // rows in the same order.
    QList<HealthCheckItem> items;

    const QString target = r.gatewayPort ? QStringLiteral("localhost:") + QString::number(*r.gatewayPort)
                                         : QStringLiteral("the selected Gateway");
    // Both conditions are needed: a status command can exit with 0 and still describe a gateway
    // that is not healthy.
    if (r.gatewayExitCode == 0 && r.gatewayHealthy)
        items.append(row("Gateway", State::Ok, QStringLiteral("RPC healthy on ") + target));
    else
        items.append(row("Gateway", State::Failed, r.gatewaySummary, repairConnection));

    const QString version = r.openclawVersionOutput.trimmed();
    if (!version.isEmpty() && !r.openclawVersionOutput.toLower().contains(QLatin1String("command not found")))
        items.append(row("OpenClaw CLI", State::Ok, version));
    else
        items.append(row("OpenClaw CLI", State::Failed, QStringLiteral("OpenClaw CLI was not found in PATH"),
                         QStringLiteral("Run Updates, then update OpenClaw runtime.")));

    if (r.configPath && r.configExists)
        items.append(row("Config", State::Ok, *r.configPath + QStringLiteral(" found")));
    else
        items.append(row("Config", State::Failed, QStringLiteral("Selected OpenClaw config is missing or ambiguous"),
                         repairConnection));

    if (r.configPath && r.tokenConfigured)
        items.append(row("Gateway token", State::Ok, QStringLiteral("Token auth is configured")));
    else
        items.append(row("Gateway token", State::Failed, QStringLiteral("Gateway token is missing"), repairConnection));

    // Trimming removes the line break that ends the command's output, so the version check and the
    // row's text both get the bare version.
    const QString node = r.nodeVersionOutput.trimmed();
    if (InstallerEngine::isNodeVersionSupported(node))
        items.append(row("Node.js", State::Ok, node + QStringLiteral(" · requires Node 24.16.x or 26.1+")));
    else
        items.append(row("Node.js", State::Warning,
                         node.isEmpty() ? QStringLiteral("Node.js not found")
                                        : node + QStringLiteral(" · requires Node 24.16.x or 26.1+"),
                         QStringLiteral("Use Updates to upgrade dependencies.")));

    // A missing application is only a Warning, since local models are the one mode that needs it.
    if (r.lmStudioOutput.trimmed() == QLatin1String("yes"))
        items.append(row("LM Studio", State::Ok, QStringLiteral("LM Studio app found")));
    else
        items.append(row("LM Studio", State::Warning,
                         platform::hostIsMacOS()
                             ? QStringLiteral("LM Studio is not installed in /Applications")
                             : QStringLiteral("LM Studio was not found on this computer (looked for lms on the search path "
                                              "and in ~/.lmstudio/bin, ")
                                 + platform::LMStudioApplication::searchedPlaces() + QLatin1Char(')'),
                         QStringLiteral("Only required for Local LLM mode.")));

    const SystemUsageSnapshot &u = r.usage;
    // The hint is passed every time and row() drops it when the state is Ok. The detail reads, for
    // example, "CPU 12.5% · Memory 12.0/16.0 GB · Swap 0.00 GB".
    items.append(row("Machine resources", resourceState(u),
                     QString::asprintf("CPU %.1f%% \u00B7 Memory %.1f/%.1f GB \u00B7 Swap %.2f GB", u.cpuPercent,
                                       u.memoryUsedGB, u.memoryTotalGB, u.swapUsedGB),
                     QStringLiteral("Use Fix My Speed or close heavy apps.")));
    return items;
}

HealthCheck::Outcome HealthCheck::outcome(const QList<HealthCheckItem> &items)
{
    // Returns the number as text, ready for the messages below, which is why the tests compare
    // with "0".
    const auto count = [&items](State state) {
        return QString::number(std::count_if(items.begin(), items.end(),
                                             [state](const HealthCheckItem &item) { return item.state == state; }));
    };
    const QString failed = count(State::Failed);
    const QString warnings = count(State::Warning);
    // One failure decides the level, however many warnings there are: 2 failed and 1 warning give
    // "2 failed · 1 warning" at level Error, while the log line names only the failures.
    if (failed != QLatin1String("0"))
        return {failed + QStringLiteral(" failed · ") + warnings + QStringLiteral(" warning"),
                QStringLiteral("Health check found ") + failed + QStringLiteral(" failed item(s)"), LogLevel::Error};
    if (warnings != QLatin1String("0"))
        return {warnings + QStringLiteral(" warning"),
                QStringLiteral("Health check completed with ") + warnings + QStringLiteral(" warning(s)"),
                LogLevel::Warning};
    return {QStringLiteral("All checks passed"), QStringLiteral("Health check passed"), LogLevel::Success};
}
