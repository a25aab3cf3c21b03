/*
 * Answers the gateway service commands by running the gateway as a supervised process, described
 * by a property-list definition and remembered in a pid file. route parses the command text and
 * hands it to install, start, stop or uninstall; install ends in a restart and uninstall begins
 * with a stop. The definition says what to launch, while the pid file in the runtime's state
 * folder says which process is ours. A gateway that answers on the port without such a record
 * counts as started outside and is left running. Results come back as exit code 0 or 1 with either
 * plain text or a JSON document.
 */
#include "engine/SupervisedGateway.h"

#include "engine/GatewayProbe.h"
#include "engine/OpenClawConfigWriter.h"
#include "engine/SecretRedactor.h"
#include "engine/OpenClawRuntimeInstallation+Internal.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/ChildProcess.h"
#include "platform/GatewayServiceManager.h"
#include "platform/PropertyList.h"
#include "platform/SearchPath.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

#include <thread>

using platform::SupervisedProcess;
using namespace openclaw_runtime;

// One parsed command. The methods also build it themselves when they call each other, and the
// action then matters beyond the wording: stop looks for a gateway started outside only when the
// action is "stop", not when uninstall calls it.
struct SupervisedGateway::Command
{
    QString action; // start, stop, restart, install, uninstall
    bool json = false;
    std::optional<QString> port; // install --port
    bool force = false;
};

namespace {

using namespace std::chrono_literals;

// Node renames the gateway process ("openclaw", "openclaw-gateway"); the pid file still trusts it.
const QString supervisedTitlePrefix = QStringLiteral("openclaw");
const QString notInstalledError = QStringLiteral("Gateway service disabled.");
const QString installHint = QStringLiteral("openclaw gateway install");
const QString nonInteractiveStopError = QStringLiteral(
    "This stops the operator's running gateway service. Use an isolated dev gateway (openclaw gateway run --dev, or "
    "--profile <name> with a free port) for testing, or re-run with --force if you really mean it.");

// The "service" object the tool puts in every answer of a service command.
QJsonObject supervisedServiceSnapshot(bool loaded)
{
    // Only "loaded" varies. It tells whether the service counts as enabled after the command, so a
    // gateway started outside is reported with false even though it answers.
    return {{QStringLiteral("label"), QStringLiteral("Quillmere supervisor")},
            {QStringLiteral("loaded"), loaded},
            {QStringLiteral("loadedText"), QStringLiteral("enabled")},
            {QStringLiteral("notLoadedText"), QStringLiteral("disabled")}};
}

// Success: the JSON document with --json, else the one line the tool prints; exit 0.
ShellResult supervisedSuccess(const QString &action, bool json, const QString &result, const QString &line,
                              bool loaded, const std::optional<QString> &message = std::nullopt)
{
    // The message exists only in the JSON form. Callers whose line must also reach JSON readers
    // pass the same text twice, as line and as message.
    if (!json)
        return {0, line};
    QJsonObject answer{{QStringLiteral("action"), action},
                       {QStringLiteral("ok"), true},
                       {QStringLiteral("result"), result},
                       {QStringLiteral("service"), supervisedServiceSnapshot(loaded)}};
    if (message)
        answer.insert(QStringLiteral("message"), *message);
    return {0, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented)).trimmed()};
}

// Failure: {"ok":false,"error":…} with --json, else the error and a "Tip:" line per hint; exit 1.
ShellResult supervisedFailure(const QString &action, bool json, const QString &error, const QStringList &hints = {})
{
    // With the error "Gateway service disabled." and one hint, the text is that line followed by
    // "Tip: openclaw gateway install" on a line of its own.
    if (!json) {
        QString text = error;
        for (const QString &hint : hints)
            text += QStringLiteral("\nTip: ") + hint;
        return {1, text};
    }
    QJsonObject answer{{QStringLiteral("action"), action},
                       {QStringLiteral("ok"), false},
                       {QStringLiteral("error"), error}};
    // Each hint goes out twice, as a bare string in "hints" and as an object with a kind in
    // "hintItems". Both keys are absent when there are no hints.
    if (!hints.isEmpty()) {
        QJsonArray items;
        for (const QString &hint : hints)
            items.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("install")}, {QStringLiteral("text"), hint}});
        answer.insert(QStringLiteral("hints"), QJsonArray::fromStringList(hints));
        answer.insert(QStringLiteral("hintItems"), items);
    }
    return {1, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented)).trimmed()};
}

// The label names the definition file, so install, start and stop must derive it the same way. A
// label the runtime already carries wins; otherwise a missing or default profile gives the default
// label, and a profile "dev" gives the prefix followed by "dev".
QString supervisedLabelOf(const OpenClawRuntimeInstallation &installation)
{
    if (installation.serviceLabel)
        return *installation.serviceLabel;
    const auto profile = installation.profile();
    return !profile || *profile == defaultProfile ? defaultServiceLabel : serviceLabelPrefix + *profile;
}

// The port the gateway listens on: the runtime's, else the configuration's, else the default.
int supervisedPortOf(const OpenClawRuntimeInstallation &installation)
{
    if (installation.port)
        return *installation.port;
    // A configuration that is unreadable, is not a strict JSON object or names no port falls
    // through to the default port instead of failing the install.
    const auto bytes = platform::FileSystem::readRegularFile(installation.config, OpenClawConfigWriter::largestFile);
    if (bytes) {
        const QJsonDocument document = QJsonDocument::fromJson(*bytes);
        if (document.isObject()) {
            if (const auto configured = OpenClawRuntimeInstallation::configuredGatewayPort(document.object()))
                return *configured;
        }
    }
    return OpenClawRuntimeInstallation::defaultGatewayPort;
}

// Whether a gateway's lines since `from` say it listens: past its lock and its port, which is where a
// second gateway beside a running one fails.
bool startGotPastItsLock(const QString &log, qint64 from)
{
    // The log is shared by successive starts, so an old "listening" must not count for the new
    // one. If the log held 5000 bytes before the start, only what follows byte 5000 is searched,
    // at most 256 KiB of it. A log that has not grown past that offset gives false.
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= from || !file.seek(from))
        return false;
    return file.read(256 * 1024).contains("listening");
}

QString alreadyRunningOutside()
{
    return QStringLiteral("Gateway already running (started outside Quillmere); nothing was started.");
}

} // namespace

SupervisedGateway::SupervisedGateway(QString home, platform::Environment environment)
    : m_home(std::move(home))
    , m_environment(std::move(environment))
{
}

QString SupervisedGateway::startedOutsideMessage()
{
    return QStringLiteral("The gateway was started outside Quillmere and is left running.");
}

// Returns up to the given number of non-blank lines from the end of the log, trimmed and with
// secrets masked. An unreadable file or a count of zero or less gives an empty list.
QStringList SupervisedGateway::logTail(const QString &path, int lines)
{
    constexpr qint64 tailBytes = 16 * 1024;
    QFile file(path);
    if (lines <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    // Only the last 16 KiB are read, however long the log is: a 20 KiB file is read from byte 4096
    // on, which usually falls inside a line. That is why the first kept line is dropped further
    // down.
    if (file.size() > tailBytes)
        file.seek(file.size() - tailBytes);
    // Masking runs on the whole tail before it is split, so the redactor sees text that spans
    // several lines in one piece. No line leaves this method unmasked.
    const QString text = SecretRedactor::redactConfigText(platform::ChildProcess::decode(file.read(tailBytes)));
    QStringList kept;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            kept.append(line.trimmed());
    }
    // A cut first line is only part of one.
    if (file.size() > tailBytes && !kept.isEmpty())
        kept.removeFirst();
    // With 40 lines kept and 10 wanted this starts at index 30. With 3 kept the difference is
    // negative, and the lower bound of 0 returns all three.
    return kept.mid(std::max<qsizetype>(0, kept.size() - lines));
}

// Reads the port out of the launch arguments that install writes: in node, script, "gateway",
// "run", "--port", "18900" the flag is at index 4 and the number at 5. None when the flag is
// missing or is the last argument.
std::optional<int> SupervisedGateway::definitionPort(const QStringList &launch)
{
    const qsizetype at = launch.indexOf(QStringLiteral("--port"));
    if (at < 0 || at + 1 >= launch.size())
        return std::nullopt;
    return portNumber(launch.at(at + 1));
}

// The path depends on the state folder alone, not on the label or the definition, so a running
// gateway can still be found after its definition is gone.
QString SupervisedGateway::pidFile(const QString &state)
{
    return childPath(state, QStringLiteral("quillmere-gateway.pid"));
}

QString SupervisedGateway::logFile(const QString &state)
{
    return childPath(state, QStringLiteral("logs/gateway.log"));
}

QString SupervisedGateway::definitionPath(const QString &label) const
{
    using platform::GatewayServiceManager;
    return childPath(GatewayServiceManager::definitionsFolder(platform::GatewayServiceManagerKind::Supervised, m_home),
                     GatewayServiceManager::definitionFileName(platform::GatewayServiceManagerKind::Supervised, label));
}

// None means the text is not one of the five service commands, and nothing has been done. Once a
// command is recognised there is always a result, a failure included.
std::optional<ShellResult> SupervisedGateway::route(const QString &arguments,
                                                    const OpenClawRuntimeInstallation &installation) const
{
    // Shell text as callers write it: words, perhaps a redirection of standard error.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Splitting on runs of blanks and dropping the redirection turns "gateway  restart --json
    // 2>&1" into three words. There is no quote handling, so an option value cannot contain a
    // blank.
    QStringList words = arguments.split(blanks, Qt::SkipEmptyParts);
    words.removeIf([](const QString &word) { return word == QLatin1String("2>&1"); });
    static const QStringList actions = {QStringLiteral("start"), QStringLiteral("stop"), QStringLiteral("restart"),
                                        QStringLiteral("install"), QStringLiteral("uninstall")};
    if (words.size() < 2 || words.at(0) != QLatin1String("gateway") || !actions.contains(words.at(1)))
        return std::nullopt;

    Command command;
    command.action = words.at(1);
    // Unknown options are skipped without an error. "--port" takes the next word and moves past
    // it, so that word is not read as an option; as the last word it has no value and is ignored,
    // leaving the port to be worked out by install.
    for (qsizetype i = 2; i < words.size(); ++i) {
        if (words.at(i) == QLatin1String("--json"))
            command.json = true;
        else if (words.at(i) == QLatin1String("--force"))
            command.force = true;
        else if (words.at(i) == QLatin1String("--port") && i + 1 < words.size())
            command.port = words.at(++i);
    }

    const QString label = supervisedLabelOf(installation);
    if (command.action == QLatin1String("install"))
        return install(command, installation);
    if (command.action == QLatin1String("start"))
        return start(command, label, false);
    if (command.action == QLatin1String("restart"))
        return start(command, label, true);
    if (command.action == QLatin1String("stop")) {
        // The tool refuses to stop the service from a non-interactive shell without --force, and
        // Quillmere never has a terminal: the same command gets the same answer here.
        if (!command.force)
            return supervisedFailure(command.action, command.json, nonInteractiveStopError);
        return stop(command, label);
    }
    // Only "uninstall" is left here, because the words were checked against the action list above.
    // An action added to that list needs its own branch before this line.
    return uninstall(command, label);
}

// The recorded process counts as running under the title prefix as well, since the gateway renames
// itself after launch and would otherwise no longer match its own record.
std::optional<SupervisedProcess::Record> SupervisedGateway::runningFor(const QString &state) const
{
    return SupervisedProcess::running(pidFile(state), supervisedTitlePrefix);
}

std::optional<SupervisedProcess::Record> SupervisedGateway::running() const
{
    try {
        return runningFor(OpenClawRuntimeInstallation::selectedState(m_home, m_environment));
    } catch (const MaintenanceError &) {
        return std::nullopt; // no single runtime: nothing of ours can be vouched for
    }
}

// Writes the definition, checks that it can be read back, then restarts the gateway from it.
// Success therefore means that the gateway was started too, not merely that the file exists.
ShellResult SupervisedGateway::install(const Command &command, const OpenClawRuntimeInstallation &installation) const
{
    const QString action = command.action;
    int port = 0;
    try {
        // An explicit port wins and must be valid; a bad one ends the install before anything is
        // written. Otherwise the port comes from the runtime, and a MaintenanceError raised on the
        // way becomes a failed answer.
        if (command.port) {
            const auto given = portNumber(*command.port);
            if (!given)
                return supervisedFailure(action, command.json, QStringLiteral("Invalid port: ") + *command.port);
            port = *given;
        } else {
            port = supervisedPortOf(installation);
        }
    } catch (const MaintenanceError &error) {
        return supervisedFailure(action, command.json, QStringLiteral("Gateway install failed: ") + error.message());
    }

    const QString label = supervisedLabelOf(installation);
    const QString path = definitionPath(label);
    // The service environment names state, configuration, port and label explicitly, so that the
    // launched gateway uses this runtime's folders. The profile is added only when it is not the
    // default one.
    QVariantMap variables{{stateVariable, installation.state},
                          {configVariable, installation.config},
                          {portVariable, QString::number(port)},
                          {labelVariable, label}};
    if (const auto profile = installation.profile(); profile && *profile != defaultProfile)
        variables.insert(profileVariable, *profile);
    // The port appears both here in the arguments and in the environment above. definitionPort
    // reads it from the arguments, so start and stop depend on "--port" being followed directly by
    // the number.
    const QVariantMap definition{
        {QStringLiteral("Label"), label},
        {QStringLiteral("ProgramArguments"),
         QStringList{installation.node, childPath(installation.package, QStringLiteral("openclaw.mjs")),
                     QStringLiteral("gateway"), QStringLiteral("run"), QStringLiteral("--port"), QString::number(port)}},
        {QStringLiteral("EnvironmentVariables"), variables},
        {QStringLiteral("RunAtLoad"), true},
        {QStringLiteral("StandardOutPath"), logFile(installation.state)},
        {QStringLiteral("StandardErrorPath"), logFile(installation.state)}};

    // The definition must read back as the runtime it names before it replaces the old one.
    const std::optional<QByteArray> previous = platform::FileSystem::readRegularFile(path, 1024 * 1024);
    QString error;
    // The check below parses the file at its final path, so the new definition has to be written
    // first. The earlier bytes were read beforehand to make the rollback possible. Mode 0600 keeps
    // the file to its owner.
    if (!platform::FileSystem::writeFileAtomically(path, platform::PropertyList::toXml(definition), 0600, &error))
        return supervisedFailure(action, command.json, QStringLiteral("Gateway install failed: ") + error);
    try {
        OpenClawRuntimeInstallation::parseManagedService(path, m_home);
    } catch (const MaintenanceError &invalid) {
        // A definition that does not parse is not left behind: the earlier bytes go back, or the
        // file is removed when there were none.
        if (previous)
            platform::FileSystem::writeFileAtomically(path, *previous, 0600);
        else
            QFile::remove(path);
        return supervisedFailure(action, command.json, QStringLiteral("Gateway install failed: ") + invalid.message());
    }

    // As a service manager does on install: the gateway is (re)started from the new definition.
    const ShellResult started = start({QStringLiteral("restart"), false, std::nullopt, false}, label, true);
    if (started.exitCode != 0)
        return supervisedFailure(action, command.json, QStringLiteral("Gateway install failed: ") + started.output);
    return supervisedSuccess(action, command.json, QStringLiteral("installed"),
                             QStringLiteral("Installed supervised gateway service: ") + path, true);
}

// Serves both start and restart. They differ when a gateway already runs: start reports
// "already-running" with exit 0, while restart replaces ours and fails on one started outside.
ShellResult SupervisedGateway::start(const Command &command, const QString &label, bool restarting) const
{
    const QString action = command.action;
    const QString path = definitionPath(label);
    if (!QFileInfo::exists(path)) {
        // No service of ours, yet a gateway may answer: one started by hand, which is said first.
        if (const auto port = GatewayProbe::port(m_home, m_environment); port && GatewayProbe::probe(*port).ready()) {
            if (restarting)
                return supervisedFailure(action, command.json, startedOutsideMessage());
            const QString message = alreadyRunningOutside();
            return supervisedSuccess(action, command.json, QStringLiteral("already-running"), message, false, message);
        }
        return supervisedFailure(action, command.json, notInstalledError, {installHint});
    }

    OpenClawRuntimeInstallation service;
    QStringList launch;
    try {
        // Parsing comes first and yields the runtime, with its state folder and environment. The
        // file is then read again as a plain property list, because the launch arguments are taken
        // from there word for word.
        service = OpenClawRuntimeInstallation::parseManagedService(path, m_home);
        const QVariantMap plist = platform::PropertyList::readFile(path).value_or(QVariant()).toMap();
        for (const QVariant &argument : plist.value(QStringLiteral("ProgramArguments")).toList())
            launch.append(argument.toString());
    } catch (const MaintenanceError &error) {
        return supervisedFailure(action, command.json, QStringLiteral("Gateway start failed: ") + error.message(),
                                 {installHint + QStringLiteral(" --force")});
    }

    const std::optional<int> port = definitionPort(launch);
    if (const auto current = runningFor(service.state)) {
        if (!restarting) {
            const QString message = QStringLiteral("Gateway service already running (pid %1).").arg(current->pid);
            return supervisedSuccess(action, command.json, QStringLiteral("already-running"), message, true, message);
        }
        // The old process has to go before the new one starts, since both would want the same lock
        // and port. Its record goes with it, so the pid file does not keep naming a stopped
        // gateway.
        SupervisedProcess::stop(*current, stopGrace);
        QFile::remove(pidFile(service.state));
    } else if (port && GatewayProbe::probe(*port).ready()) {
        // A gateway none of ours answers on the port: one started by hand. A second one would only
        // fail on its lock (or its port), and this one is not ours to stop.
        if (restarting)
            return supervisedFailure(action, command.json, startedOutsideMessage());
        const QString message = alreadyRunningOutside();
        return supervisedSuccess(action, command.json, QStringLiteral("already-running"), message, false, message);
    }

    QString error;
    // Where this start's lines begin in the log it shares with the starts before it.
    const qint64 logStart = QFileInfo(logFile(service.state)).size();
    const platform::Environment searched = platform::SearchPath::applied(m_environment, m_home);
    // The first argument is the program and the rest are its arguments. The service's own
    // variables are applied on top of the environment with the extended search path.
    const auto record = SupervisedProcess::start(launch.constFirst(), launch.mid(1), service.applying(searched), m_home,
                                                 logFile(service.state), &error);
    if (!record)
        return supervisedFailure(action, command.json, QStringLiteral("Gateway start failed: ") + error);
    // Without a pid file, later commands would take this gateway for one started outside and
    // refuse to stop it. So when the record cannot be written, the new process is ended again and
    // the start fails.
    if (!SupervisedProcess::writeRecord(pidFile(service.state), *record, &error)) {
        SupervisedProcess::stop(*record, 2s);
        return supervisedFailure(action, command.json, QStringLiteral("Gateway start failed: ") + error);
    }
    // A gateway that cannot start (bad configuration, port taken, another gateway holding its
    // lock) ends within seconds: said now, with its own last words, rather than reported started.
    // Its process is reaped as it ends, so none lingers as a zombie.
    const auto watchUntil = std::chrono::steady_clock::now() + startWatch;
    for (;;) {
        // The exit is tested before the signs of success, so a gateway that logged "listening" and
        // then died is reported as failed with the end of its log.
        if (SupervisedProcess::hasEnded(*record)) {
            QFile::remove(pidFile(service.state));
            QStringList hints = logTail(logFile(service.state), failureLogLines);
            hints.prepend(QStringLiteral("Its log (") + logFile(service.state) + QStringLiteral(") ends with:"));
            return supervisedFailure(action, command.json,
                                     QStringLiteral("Gateway start failed: the gateway exited.\n")
                                         + hints.join(QLatin1Char('\n')));
        }
        // Three things end the watch: the time is up, the new log lines say "listening", or the
        // port answers. Running out of time counts as started, because the process is still alive
        // then and may only be slow.
        if (std::chrono::steady_clock::now() >= watchUntil || startGotPastItsLock(logFile(service.state), logStart)
            || (port && GatewayProbe::probe(*port, 1s).ready()))
            break;
        std::this_thread::sleep_for(250ms);
    }

    const QString verb = restarting ? QStringLiteral("Restarted") : QStringLiteral("Started");
    return supervisedSuccess(action, command.json, restarting ? QStringLiteral("restarted") : QStringLiteral("started"),
                             QStringLiteral("%1 supervised gateway: %2 (pid %3)").arg(verb, label).arg(record->pid),
                             true);
}

// Ends the gateway that the pid file names. It also runs as the first step of uninstall, which
// returns a failure from here unchanged.
ShellResult SupervisedGateway::stop(const Command &command, const QString &label) const
{
    const QString action = command.action;
    const QString path = definitionPath(label);
    std::optional<QString> state;
    try {
        // The definition names the state folder when it exists. Without it the selected runtime's
        // folder is used, so a gateway whose definition was removed can still be stopped.
        state = QFileInfo::exists(path) ? OpenClawRuntimeInstallation::parseManagedService(path, m_home).state
                                        : OpenClawRuntimeInstallation::selectedState(m_home, m_environment);
    } catch (const MaintenanceError &error) {
        return supervisedFailure(action, command.json, QStringLiteral("Gateway stop failed: ") + error.message());
    }
    const auto current = runningFor(*state);
    // Uninstall skips this check: it only has to remove the definition, which a gateway started
    // outside does not prevent.
    if (!current && command.action == QLatin1String("stop")) {
        // Nothing of ours runs, yet a gateway answers: started by hand, and not ours to stop.
        std::optional<int> port;
        if (QFileInfo::exists(path)) {
            const QVariantMap plist = platform::PropertyList::readFile(path).value_or(QVariant()).toMap();
            QStringList launch;
            for (const QVariant &argument : plist.value(QStringLiteral("ProgramArguments")).toList())
                launch.append(argument.toString());
            port = definitionPort(launch);
        }
        // The port in the definition comes first, as that is where our service would listen. The
        // probe's own port is the fallback when there is no definition or it has no usable
        // "--port".
        if (!port)
            port = GatewayProbe::port(m_home, m_environment);
        if (port && GatewayProbe::probe(*port).ready())
            return supervisedFailure(action, command.json, startedOutsideMessage());
    }
    // Nothing to stop and nothing installed is a success with the result "not-loaded", so
    // repeating a stop does no harm and uninstall can carry on.
    if (!current && !QFileInfo::exists(path))
        return supervisedSuccess(action, command.json, QStringLiteral("not-loaded"), notInstalledError, false,
                                 notInstalledError);
    if (current) {
        // When the process group does not end, the method returns before the pid file is removed.
        // The record stays, so another stop can still find the process.
        if (!SupervisedProcess::stop(*current, stopGrace))
            return supervisedFailure(action, command.json,
                                     QStringLiteral("Gateway stop failed: process group %1 did not end").arg(current->pid));
        QFile::remove(pidFile(*state));
    }
    // Also reached when a definition exists but nothing was running; that is reported as "stopped"
    // as well.
    return supervisedSuccess(action, command.json, QStringLiteral("stopped"),
                             QStringLiteral("Stopped supervised gateway: ") + label, false);
}

ShellResult SupervisedGateway::uninstall(const Command &command, const QString &label) const
{
    // The caller's JSON choice is passed on so that a failure can be returned as it stands. The
    // refusal without --force is made in route, not in stop, so it does not apply to this call.
    const ShellResult stopped = stop({QStringLiteral("uninstall"), command.json, std::nullopt, true}, label);
    if (stopped.exitCode != 0)
        return stopped;
    const QString path = definitionPath(label);
    // The definition is removed only after the gateway has ended, because it names the state
    // folder where stop looks for the pid file. A definition that is already gone is no error, so
    // a second uninstall succeeds too.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return supervisedFailure(command.action, command.json,
                                 QStringLiteral("Gateway uninstall failed: cannot remove ") + path);
    return supervisedSuccess(command.action, command.json, QStringLiteral("uninstalled"),
                             QStringLiteral("Removed supervised gateway service: ") + path, false);
}
