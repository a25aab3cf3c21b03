// The ways of running OpenClaw with the selected runtime: its environment for a direct process,
// an `env` prefix and a complete command line for the login shell, and the two port readers.

#include "engine/OpenClawRuntimeInstallation.h"

#include "engine/OpenClawRuntimeInstallation+Internal.h"
#include "maintenance/MaintenanceError.h"
#include "platform/SearchPath.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonValue>

#include <cmath>

using namespace openclaw_runtime;
using platform::shellQuote;

namespace {

// Works on the text alone: "/opt/n/bin/node" gives "/opt/n/bin", whether or not the file exists,
// and links are not followed.
QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

const QString nodeOptionsVariable = QStringLiteral("NODE_OPTIONS");
// Kept as one exact text because the check for an existing switch below compares whole words with
// it.
const QString experimentalWarningSwitch = QStringLiteral("--disable-warning=ExperimentalWarning");

} // namespace

// Works on a copy and leaves it as it is when NODE_OPTIONS already silences the warning, so
// passing an environment through twice adds the switch only once. Options the user has set are
// kept: "--trace-exit" becomes "--trace-exit --disable-warning=ExperimentalWarning".
platform::Environment OpenClawRuntimeInstallation::withSingleNodeStart(const platform::Environment &environment)
{
    platform::Environment result = environment;
    const QString inherited = environment.value(nodeOptionsVariable).trimmed();
    // Split into words, so that a longer switch that merely contains one of these texts is not
    // taken for it.
    const QStringList switches = inherited.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (switches.contains(experimentalWarningSwitch) || switches.contains(QStringLiteral("--no-warnings")))
        return result;
    result.insert(nodeOptionsVariable,
                  inherited.isEmpty() ? experimentalWarningSwitch : inherited + QLatin1Char(' ') + experimentalWarningSwitch);
    return result;
}

// The counterpart of withSingleNodeStart for a line that a shell runs. It does not look for the
// switch first; it always appends it to whatever NODE_OPTIONS holds at that moment.
QString OpenClawRuntimeInstallation::singleNodeStartLine()
{
    // The `:+` form yields the old value and a blank only when the variable is set and not empty,
    // so no stray blank leads the new value. The closing "; " lets a command follow directly.
    return QStringLiteral("export NODE_OPTIONS=\"${NODE_OPTIONS:+$NODE_OPTIONS }") + experimentalWarningSwitch
        + QStringLiteral("\"; ");
}

// For a child started without a shell: values go in unquoted, and those of the record replace
// inherited ones.
platform::Environment OpenClawRuntimeInstallation::applying(const platform::Environment &environment) const
{
    platform::Environment result = withSingleNodeStart(environment);
    // The selected Node's folder comes first, so that a script starting with `#!/usr/bin/env node`
    // gets this Node. With node "/opt/n/bin/node" and prefix "/usr/local", the path begins
    // "/opt/n/bin:/usr/local/bin:".
    result.insert(QStringLiteral("PATH"),
                  folderOf(node) + QLatin1Char(':') + childPath(prefix, QStringLiteral("bin")) + QLatin1Char(':')
                      + environment.value(QStringLiteral("PATH")));
    result.insert(QStringLiteral("OPENCLAW_DIST_DIR"), childPath(package, QStringLiteral("dist")));
    result.insert(QStringLiteral("OPENCLAW_STATE_DIR"), state);
    result.insert(QStringLiteral("OPENCLAW_CONFIG_PATH"), config);
    // Keys the record leaves out are removed, so an inherited value never reaches the child.
    if (serviceLabel)
        result.insert(labelVariable, *serviceLabel);
    else
        result.remove(labelVariable);
    if (const auto selected = profile())
        result.insert(profileVariable, *selected);
    else
        result.remove(profileVariable);
    if (port)
        result.insert(portVariable, QString::number(*port));
    else
        result.remove(portVariable);
    return result;
}

// The record as shell text. Paths and names go through shellQuote, since they may hold blanks or
// quotes; the port is a plain number. Every part ends in a blank, so the program to run can be
// appended directly.
QString OpenClawRuntimeInstallation::environmentPrefix() const
{
    // "$PATH" stays outside shellQuote, so that the shell running the line expands it there, with
    // its own search path.
    QString line = QStringLiteral("env PATH=")
        + shellQuote(folderOf(node) + QLatin1Char(':') + childPath(prefix, QStringLiteral("bin")))
        + QStringLiteral(":\"$PATH\" ");
    // npm accepts its variables in either case, so both spellings are set and an inherited one
    // cannot point to another prefix.
    line += QStringLiteral("NPM_CONFIG_PREFIX=") + shellQuote(prefix) + QStringLiteral(" npm_config_prefix=")
        + shellQuote(prefix) + QLatin1Char(' ');
    line += QStringLiteral("OPENCLAW_STATE_DIR=") + shellQuote(state) + QStringLiteral(" OPENCLAW_CONFIG_PATH=")
        + shellQuote(config) + QLatin1Char(' ');
    if (serviceLabel)
        line += labelVariable + QLatin1Char('=') + shellQuote(*serviceLabel) + QLatin1Char(' ');
    if (const auto selected = profile())
        line += profileVariable + QLatin1Char('=') + shellQuote(*selected) + QLatin1Char(' ');
    if (port)
        line += portVariable + QLatin1Char('=') + QString::number(*port) + QLatin1Char(' ');
    return line;
}

// `arguments` is appended as it stands, so the caller must already have quoted it for the shell.
// The dist folder follows the script that runs: a `cli` of "/tmp/new/openclaw.mjs" gives
// "/tmp/new/dist", not the dist folder of the installed package.
QString OpenClawRuntimeInstallation::command(const QString &arguments, const std::optional<QString> &cli,
                                             bool externalServiceRepair) const
{
    const QString script = cli ? absolutePath(*cli) : childPath(package, QStringLiteral("openclaw.mjs"));
    QString line = environmentPrefix();
    if (externalServiceRepair)
        line += QStringLiteral("OPENCLAW_SERVICE_REPAIR_POLICY=external ");
    line += QStringLiteral("OPENCLAW_DIST_DIR=") + shellQuote(childPath(folderOf(script), QStringLiteral("dist")))
        + QLatin1Char(' ') + shellQuote(node) + QLatin1Char(' ') + shellQuote(script) + QLatin1Char(' ') + arguments;
    return line;
}

// Sets only the program, arguments and environment of `process`; its other options stay as the
// caller left them.
void OpenClawRuntimeInstallation::configureCLIProcess(platform::ChildProcess::Options &process,
                                                      const QStringList &arguments,
                                                      const platform::Environment &environment, const QString &home)
{
    const auto installation = managed(home, environment);
    // The runners' one search path, so that a tool found there, and its `#!/usr/bin/env node`, are
    // the ones the checks found, not an older one early on the inherited path.
    const platform::Environment searched = platform::SearchPath::applied(environment, home);
    if (installation) {
        process.program = installation->node;
        process.arguments = QStringList{childPath(installation->package, QStringLiteral("openclaw.mjs"))} + arguments;
        // The search path is applied first, so that applying() can put the record's own folders in
        // front of it.
        process.environment = installation->applying(searched);
    } else {
        // With no managed installation, `env` looks `openclaw` up on the PATH of the environment
        // set below.
        process.program = platform::ToolPaths::path(platform::Tool::Env);
        process.arguments = QStringList{QStringLiteral("openclaw")} + arguments;
        process.environment = withSingleNodeStart(searched);
    }
}

// None means unset or blank, so the caller may look elsewhere; a value that is there but wrong,
// such as "70000", throws instead of being passed over.
std::optional<int> OpenClawRuntimeInstallation::gatewayPort(const platform::Environment &environment)
{
    const QString text = environment.value(portVariable).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const auto number = portNumber(text))
        return number;
    throw MaintenanceError(QStringLiteral("OPENCLAW_GATEWAY_PORT is invalid. No Gateway configuration was changed."));
}

// A missing port gives none, but one that is present and unusable, even null, throws.
std::optional<int> OpenClawRuntimeInstallation::configuredGatewayPort(const QJsonObject &configuration)
{
    const QJsonValue gateway = configuration.value(QLatin1String("gateway"));
    if (!gateway.isObject() || !gateway.toObject().contains(QLatin1String("port")))
        return std::nullopt;
    // Only a JSON number counts: not a text, and not true (which some readers take for 1).
    const QJsonValue port = gateway.toObject().value(QLatin1String("port"));
    if (port.isDouble()) {
        const double value = port.toDouble();
        // 18789 and 18789.0 pass; 18789.5 and 0 do not. The range is checked before the
        // conversion, because converting a double that does not fit an int is undefined.
        if (std::isfinite(value) && std::floor(value) == value && value >= 1 && value <= 65535)
            return int(value);
    }
    throw MaintenanceError(QStringLiteral(
        "gateway.port in the selected OpenClaw configuration is invalid. No configuration was written."));
}
