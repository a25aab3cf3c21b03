// Reading one gateway service definition: the launchd property list that OpenClaw writes, and the
// environment file of its generated wrapper. Only the shapes OpenClaw generates are accepted;
// anything else is refused and the service is left alone.

#include "engine/OpenClawRuntimeInstallation.h"

#include "engine/OpenClawRuntimeInstallation+Internal.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "platform/UserCharacters.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <algorithm>

using namespace openclaw_runtime;

namespace {

// Never returns, so the code after each check may rely on what was checked.
[[noreturn]] void unsupportedLaunchCommand()
{
    refuse("The Gateway service has an unsupported launch command. Its files were left unchanged.");
}

// The environment file as UTF-8 text; errors carry the system's description.
QString readEnvironmentFile(const QString &path)
{
    // Always throws, so the lines after each use run only when the step before them succeeded.
    auto failWith = [&](const QString &reason) { throw MaintenanceError(QStringLiteral("%1: %2").arg(path, reason)); };
    QString reason;
    const std::optional<QByteArray> bytes = platform::FileSystem::readRegularFile(path, 1024 * 1024, &reason);
    if (!bytes)
        failWith(reason);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    // Without this check, invalid bytes would turn into replacement characters, and a path read
    // from the file would quietly name another place.
    if (decoder.hasError())
        failWith(QStringLiteral("The file is not valid UTF-8 text"));
    return text;
}

// Applies the `export KEY='value'` lines of a generated environment file. Values must be shell
// literals in single quotes; the only quote allowed inside is the '\'' escape, so nothing the
// shell would expand or run can hide in a value that is read here as a path.
void applyEnvironmentFile(const QString &text, platform::Environment &environment)
{
    // Lines that export any other variable are skipped, not refused.
    static const QStringList keys = {stateVariable, configVariable, portVariable, profileVariable, labelVariable,
                                     homeVariable};
    // Four characters: close the literal, an escaped quote, open it again.
    static const QString escapedQuote = QStringLiteral("'\\''");
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !platform::UserCharacters::isLineBreak(text.at(end)))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        start = end + 1;
        for (const QString &key : keys) {
            const QString statement = QStringLiteral("export ") + key + QLatin1Char('=');
            if (!line.startsWith(statement))
                continue;
            QStringView value = line.mid(statement.size());
            while (!value.isEmpty() && (value.front() == u' ' || value.front() == u'\t'))
                value = value.mid(1);
            while (!value.isEmpty() && (value.back() == u' ' || value.back() == u'\t'))
                value.chop(1);
            if (!value.startsWith(QLatin1Char('\'')) || !value.endsWith(QLatin1Char('\'')))
                refuse("The Gateway state path must be a literal in its generated environment file.");
            QString inner = value.size() >= 2 ? value.mid(1, value.size() - 2).toString() : QString();
            // With the escapes taken out, a remaining quote means the literal ended early.
            // 'it'\''s' leaves "its" here and is stored as "it's"; 'a'$(x)'b' still has two quotes
            // and is refused.
            if (QString(inner).remove(escapedQuote).contains(QLatin1Char('\'')))
                refuse("The Gateway state path could not be read safely.");
            // Replaces what the environment held for the key, so the file wins over the service
            // definition and a later line over an earlier one, as in a shell.
            environment.insert(key, inner.replace(escapedQuote, QStringLiteral("'")));
            // The "=" is part of the statement looked for, so a line can match one key at most.
            break;
        }
    }
}

// The path is cleaned first because a trailing separator would otherwise give an empty name:
// "/x/service-env/" gives "service-env".
QString lastComponent(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

} // namespace

// Turns the property list into a ServiceDefinition and checks only its shape; the rules about
// launch command, profile, package and port are left to installationFromDefinition. Anything
// unexpected in the label or the arguments throws.
OpenClawRuntimeInstallation OpenClawRuntimeInstallation::parseManagedService(const QString &plistPath,
                                                                         const QString &home)
{
    const QString path = absolutePath(plistPath);
    const QFileInfo file(path);
    ServiceDefinition definition;
    // Only the last suffix is dropped: "ai.openclaw.gateway.plist" gives "ai.openclaw.gateway".
    // The Label inside the file must equal this name.
    definition.label = file.completeBaseName();
    // A LaunchAgent lives in <home>/Library/LaunchAgents.
    definition.home = home.isEmpty() ? QFileInfo(QFileInfo(file.path()).path()).path() : home;
    // Lets installationFromDefinition look for the env wrapper; without it the first argument has
    // to be Node itself.
    definition.launchdWrapper = true;

    QString readError;
    const auto document = platform::PropertyList::readFile(path, &readError);
    if (!document)
        throw MaintenanceError(readError);

    if (document->typeId() != QMetaType::QVariantMap)
        unsupportedLaunchCommand();
    const QVariantMap plist = document->toMap();
    const QVariant labelValue = plist.value(QStringLiteral("Label"));
    // A missing Label gives an invalid variant, which the type test turns away as well.
    if (plist.isEmpty() || labelValue.typeId() != QMetaType::QString || labelValue.toString() != definition.label)
        unsupportedLaunchCommand();
    const QVariant argumentsValue = plist.value(QStringLiteral("ProgramArguments"));
    if (argumentsValue.typeId() != QMetaType::QVariantList)
        unsupportedLaunchCommand();
    for (const QVariant &argument : argumentsValue.toList()) {
        // Refused, not skipped: the arguments are later read by position, and a dropped one would
        // shift the rest.
        if (argument.typeId() != QMetaType::QString)
            unsupportedLaunchCommand();
        definition.programArguments.append(argument.toString());
    }

    const QVariant environmentValue = plist.value(QStringLiteral("EnvironmentVariables"));
    if (environmentValue.typeId() == QMetaType::QVariantMap) {
        const QVariantMap variables = environmentValue.toMap();
        const bool allText = std::all_of(variables.cbegin(), variables.cend(),
                                         [](const QVariant &value) { return value.typeId() == QMetaType::QString; });
        // All or nothing: a single value that is not text leaves the definition's environment
        // empty, and reading goes on without it.
        if (allText) {
            for (auto it = variables.cbegin(); it != variables.cend(); ++it)
                definition.environment.insert(it.key(), it.value().toString());
        }
    }
    return installationFromDefinition(definition);
}

// Every rule throws at the first mismatch, and no file is written. The order matters: the wrapper
// is unwrapped first, because its file can supply the label, profile, state, configuration and
// port that are judged afterwards.
OpenClawRuntimeInstallation openclaw_runtime::installationFromDefinition(const ServiceDefinition &definition)
{
    const QString &label = definition.label;
    const QString &home = definition.home;
    const QStringList &arguments = definition.programArguments;
    // A copy, since the wrapper's file is merged into it below.
    platform::Environment environment = definition.environment;
    // Also makes the access by position below valid, as `wrapperAt` is at most 1.
    if (arguments.size() < 3)
        unsupportedLaunchCommand();

    // The generated wrapper: [/bin/sh] <service-env>/<label>-env-wrapper.sh <service-env>/<label>.env …
    QStringList launch = arguments;
    const qsizetype wrapperAt = arguments.constFirst() == QLatin1String("/bin/sh") ? 1 : 0;
    const QString wrapperEnding = QLatin1Char('/') + label + QStringLiteral("-env-wrapper.sh");
    // At least three arguments must follow the wrapper: its environment file and two of the launch
    // command. For [/bin/sh, wrapper, file, node, script, gateway], `wrapperAt` is 1, four follow,
    // and `launch` becomes [node, script, gateway]. If this does not match, `launch` stays whole
    // and a leading /bin/sh is refused further down as not being Node.
    if (definition.launchdWrapper && arguments.at(wrapperAt).endsWith(wrapperEnding)
        && arguments.size() - (wrapperAt + 1) >= 3) {
        const QString wrapper = absolutePath(arguments.at(wrapperAt));
        const QString environmentFile = absolutePath(arguments.at(wrapperAt + 1));
        const QString folder = QFileInfo(wrapper).path();
        // Compared after absolutePath has removed any ".." components, so the folder named here is
        // the one the path leads to. Wrapper and file must lie side by side and carry this
        // service's label.
        if (lastComponent(folder) != QLatin1String("service-env") || QFileInfo(environmentFile).path() != folder
            || QFileInfo(environmentFile).fileName() != label + QStringLiteral(".env"))
            refuse("The Gateway environment wrapper has an unexpected location.");
        applyEnvironmentFile(readEnvironmentFile(environmentFile), environment);
        launch = arguments.mid(wrapperAt + 2);
    }

    const QString serviceLabel = environment.value(labelVariable).trimmed();
    // A blank value counts as unset; only a different label is a conflict.
    if (!serviceLabel.isEmpty() && serviceLabel != label)
        refuse("The Gateway service label conflicts with its environment. No service was changed.");
    // The default label is tested first because it also begins with the prefix and would otherwise
    // give the profile "gateway". "ai.openclaw.work" gives "work", and a label without the prefix
    // is its own profile.
    const QString profile = label == defaultServiceLabel ? defaultProfile
        : label.startsWith(serviceLabelPrefix)           ? label.mid(serviceLabelPrefix.size())
                                                         : label;
    const QString serviceProfile = environment.value(profileVariable).trimmed();
    if (!serviceProfile.isEmpty() && serviceProfile != profile)
        refuse("The Gateway service profile conflicts with its LaunchAgent label. No service was changed.");

    // Checked again because unwrapping may have left only two arguments; Node, a script and
    // "gateway" are the least that can work.
    if (launch.size() < 3)
        unsupportedLaunchCommand();
    const QString node = launch.constFirst();
    if (!node.startsWith(QLatin1Char('/')) || lastComponent(node) != QLatin1String("node"))
        unsupportedLaunchCommand();
    const qsizetype gatewayAt = launch.indexOf(QStringLiteral("gateway"));
    // Below 2 there is no room for a script between Node and "gateway"; the -1 for a missing word
    // is caught here too.
    if (gatewayAt < 2)
        unsupportedLaunchCommand();
    std::optional<QString> entry;
    // Arguments between Node and the script, such as Node's own switches, are passed over; the
    // first absolute path with a known ending is the entry.
    for (qsizetype i = 1; i < gatewayAt && !entry; ++i) {
        const QString &argument = launch.at(i);
        if (argument.startsWith(QLatin1Char('/'))
            && (argument.endsWith(QLatin1String("/openclaw.mjs")) || argument.endsWith(QLatin1String("/dist/index.js"))
                || argument.endsWith(QLatin1String("/dist/entry.js"))))
            entry = argument;
    }
    if (!entry)
        unsupportedLaunchCommand();

    OpenClawRuntimeInstallation installation;
    installation.node = node;
    // The service's own environment decides, read the way the gateway it runs reads it (a blank
    // value counts as unset, never as the working directory of whoever reads the definition).
    installation.state = OpenClawRuntimeInstallation::userPath(environment.value(stateVariable), home, environment);
    // Without a state directory of its own, the default profile uses ".openclaw" in OpenClaw's
    // home and a profile "work" uses ".openclaw-work".
    if (installation.state.isEmpty())
        installation.state = childPath(OpenClawRuntimeInstallation::openClawHome(home, environment),
                                       profile == defaultProfile ? QStringLiteral(".openclaw")
                                                                 : QStringLiteral(".openclaw-") + profile);
    installation.config = OpenClawRuntimeInstallation::userPath(environment.value(configVariable), home, environment);
    // Needs the final state directory, so it must come after the step above.
    if (installation.config.isEmpty())
        installation.config = childPath(installation.state, QStringLiteral("openclaw.json"));

    // The package is where the entry script really lives: a linked prefix is followed first.
    const QString resolvedEntry =
        platform::FileSystem::realPath(*entry).value_or(OpenClawRuntimeInstallation::canonicalPath(*entry));
    const QFileInfo resolved(resolvedEntry);
    const QString entryName = resolved.fileName();
    // The name is tested again because a link may lead to a file called something else.
    if (entryName != QLatin1String("openclaw.mjs") && entryName != QLatin1String("index.js")
        && entryName != QLatin1String("entry.js"))
        refuse("Cannot identify the Gateway's npm installation safely. No package was replaced.");
    QString package = resolved.path();
    // openclaw.mjs lies in the package folder itself, the other two one level down in dist.
    // "/opt/lib/node_modules/openclaw/dist/index.js" gives the package
    // "/opt/lib/node_modules/openclaw" and, three levels further up, the prefix "/opt".
    if (entryName != QLatin1String("openclaw.mjs"))
        package = QFileInfo(package).path();
    const QString nodeModules = QFileInfo(package).path();
    const QString lib = QFileInfo(nodeModules).path();
    // The prefix is found only by walking up, so each folder on the way must have the name npm's
    // global layout gives it.
    if (lastComponent(package) != QLatin1String("openclaw")
        || lastComponent(nodeModules) != QLatin1String("node_modules") || lastComponent(lib) != QLatin1String("lib"))
        refuse("Cannot identify the Gateway's npm installation safely. No package was replaced.");
    installation.package = package;
    installation.prefix = QFileInfo(lib).path();
    installation.serviceLabel = label;
    installation.selectedProfile = profile;

    // openclaw.mjs is required even when the service starts a script in dist, because command()
    // and configureCLIProcess run the CLI through it.
    if (!installation.version() || !platform::FileSystem::isExecutableFile(node)
        || !QFileInfo::exists(childPath(package, QStringLiteral("openclaw.mjs"))))
        refuse("The Gateway's Node or OpenClaw entry point is missing. Its launch configuration was left unchanged.");

    std::optional<QString> portText;
    const qsizetype portAt = launch.indexOf(QStringLiteral("--port"));
    // An argument wins over the environment; a "--port" at the very end has no value and leaves
    // the choice to the variable.
    if (portAt >= 0 && portAt + 1 < launch.size())
        portText = launch.at(portAt + 1);
    else if (environment.contains(portVariable))
        portText = environment.value(portVariable);
    // Unlike gatewayPort, a variable that is set but blank is refused here. With neither source
    // the port stays unset.
    if (portText) {
        installation.port = portNumber(*portText);
        if (!installation.port)
            refuse("The Gateway service port is invalid. Its launch configuration was left unchanged.");
    }
    return installation;
}
