/*
 * Turns a service label and a manager kind into the paths, file names and shell commands of
 * launchd, systemd or Quillmere's own supervision. observe() collects evidence from the machine,
 * detect() decides from that evidence alone, and current() keeps the first decision for the
 * process behind a mutex shared with setOverride(). The naming methods take the kind as an
 * argument and do not consult current(), so a caller must pass the same kind throughout. Text
 * printed by the command from inspectCommand() goes to runningPid().
 */
#include "platform/GatewayServiceManager.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/ShellQuote.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const QString defaultGatewayLabel = QStringLiteral("ai.openclaw.gateway");
const QString gatewayLabelPrefix = QStringLiteral("ai.openclaw.");
const QString gatewayUnitStem = QStringLiteral("openclaw-gateway");
const QString unitSuffix = QStringLiteral(".service");
const QString plistSuffix = QStringLiteral(".plist");

// Guards both choices below; they are read and written only while it is held.
QMutex serviceManagerChoiceMutex;
std::optional<GatewayServiceManagerKind> serviceManagerOverride;
std::optional<GatewayServiceManagerKind> serviceManagerDetected;

// "openclaw-gateway" for the default label, "openclaw-gateway-<profile>" for a profile's.
QString unitStemOfLabel(const QString &label)
{
    // The default label carries the prefix too, so without its own test it would become
    // "openclaw-gateway-gateway". A label without the prefix also gets the plain stem.
    if (label == defaultGatewayLabel || !label.startsWith(gatewayLabelPrefix))
        return gatewayUnitStem;
    return gatewayUnitStem + QLatin1Char('-') + label.mid(gatewayLabelPrefix.size());
}

bool isSocket(const QString &path)
{
    // Follows symbolic links. A failed stat, such as for a missing path, counts as no socket;
    // nothing connects to it.
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// `launchctl <verb> gui/<uid>/<label>` or `systemctl --user <verb> <unit>`; none where Quillmere
// supervises the gateway itself.
std::optional<QString> serviceManagerCommand(GatewayServiceManagerKind kind, const QString &label,
                                             const QString &launchctlVerb, const QString &systemctlVerb)
{
    switch (kind) {
    case GatewayServiceManagerKind::Launchd:
        return QStringLiteral("launchctl %1 ").arg(launchctlVerb) + GatewayServiceManager::launchdServiceTarget(label);
    case GatewayServiceManagerKind::Systemd:
        // The profile part comes from the label, so the unit name is quoted before it joins a
        // shell command.
        return QStringLiteral("systemctl --user %1 ").arg(systemctlVerb) + shellQuote(unitStemOfLabel(label) + unitSuffix);
    case GatewayServiceManagerKind::Supervised:
        break;
    }
    return std::nullopt;
}

} // namespace

QString GatewayServiceManager::launchdServiceTarget(const QString &label)
{
    // For uid 501 and the default label this gives "gui/501/ai.openclaw.gateway".
    return QStringLiteral("gui/") + QString::number(::getuid()) + QLatin1Char('/') + label;
}

bool GatewayServiceManager::reportsNoServiceManager(const std::optional<QString> &statusInspectionReason)
{
    return statusInspectionReason && *statusInspectionReason == QLatin1String("service-manager-unavailable");
}

GatewayServiceManagerKind GatewayServiceManager::detect(const ServiceManagerSignals &evidence)
{
    // Must come first: this report overrides even the macOS answer below.
    if (reportsNoServiceManager(evidence.statusInspectionReason))
        return GatewayServiceManagerKind::Supervised;
    if (evidence.macOS)
        return GatewayServiceManagerKind::Launchd;
    // A systemd binary without a running user manager (a container, a chroot) cannot hold a
    // service: both the init system and the user bus must be there.
    if (evidence.systemdUserBus && evidence.pidOneCommand == QLatin1String("systemd"))
        return GatewayServiceManagerKind::Systemd;
    return GatewayServiceManagerKind::Supervised;
}

ServiceManagerSignals GatewayServiceManager::observe(const QString &procRoot, const QString &runtimeDirectory)
{
    // The status inspection reason stays unset here; a caller that has read one must add it before
    // calling detect().
    ServiceManagerSignals evidence;
#if defined(Q_OS_MACOS)
    evidence.macOS = true;
#endif
    QString runtime = runtimeDirectory;
    // An empty XDG_RUNTIME_DIR counts as unset. With neither source, uid 1000 leads to
    // /run/user/1000/bus.
    if (runtime.isEmpty())
        runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/") + QString::number(::getuid());
    evidence.systemdUserBus = isSocket(runtime + QStringLiteral("/bus"));
    // The kernel ends this name with a newline, which must go for the exact comparison in detect()
    // to match. An unreadable file leaves the name empty, which rules out systemd.
    if (const auto comm = FileSystem::readRegularFile(procRoot + QStringLiteral("/1/comm"), 4096))
        evidence.pidOneCommand = QString::fromUtf8(*comm).trimmed();
    return evidence;
}

GatewayServiceManagerKind GatewayServiceManager::current()
{
    QMutexLocker locker(&serviceManagerChoiceMutex);
    // An override leaves the cached detection untouched, so clearing it brings back a kind
    // detected earlier.
    if (serviceManagerOverride)
        return *serviceManagerOverride;
    // Runs with the mutex held, so threads racing on the first call share one detection.
    if (!serviceManagerDetected)
        serviceManagerDetected = detect(observe());
    return *serviceManagerDetected;
}

std::optional<GatewayServiceManagerKind> GatewayServiceManager::setOverride(std::optional<GatewayServiceManagerKind> kind)
{
    QMutexLocker locker(&serviceManagerChoiceMutex);
    // Handing the old choice back lets a test restore it afterwards.
    return std::exchange(serviceManagerOverride, kind);
}

QString GatewayServiceManager::definitionsFolder(GatewayServiceManagerKind kind, const QString &home)
{
    switch (kind) {
    case GatewayServiceManagerKind::Launchd:
        return home + QStringLiteral("/Library/LaunchAgents");
    case GatewayServiceManagerKind::Systemd:
        return home + QStringLiteral("/.config/systemd/user");
    case GatewayServiceManagerKind::Supervised:
        // Quillmere's own folder: a LaunchAgents folder of ours would look like launchd's to anyone
        // who copies the home to a Mac.
        return Paths::dataFolder(home) + QStringLiteral("/GatewayServices");
    }
    return {};
}

QString GatewayServiceManager::definitionFileName(GatewayServiceManagerKind kind, const QString &label)
{
    // The other two kinds share the property list name and differ only in their folder.
    if (kind == GatewayServiceManagerKind::Systemd)
        return unitStemOfLabel(label) + unitSuffix;
    return label + plistSuffix;
}

std::optional<QString> GatewayServiceManager::labelOfDefinitionFile(GatewayServiceManagerKind kind,
                                                                    const QString &fileName)
{
    if (kind != GatewayServiceManagerKind::Systemd) {
        // The suffix compares exactly: "x.PLIST" or "x.plist.bak" is not a definition.
        if (!fileName.endsWith(plistSuffix) || fileName.size() == plistSuffix.size())
            return std::nullopt;
        return fileName.chopped(plistSuffix.size());
    }
    if (!fileName.endsWith(unitSuffix))
        return std::nullopt;
    const QString stem = fileName.chopped(unitSuffix.size());
    if (stem == gatewayUnitStem)
        return defaultGatewayLabel;
    // Needs the hyphen and at least one character after it: "openclaw-gatewayx.service" and
    // "openclaw-gateway-.service" both name no label.
    if (!stem.startsWith(gatewayUnitStem + QLatin1Char('-')) || stem.size() == gatewayUnitStem.size() + 1)
        return std::nullopt;
    // "openclaw-gateway-work.service" becomes "ai.openclaw.work".
    return gatewayLabelPrefix + stem.mid(gatewayUnitStem.size() + 1);
}

std::optional<QString> GatewayServiceManager::inspectCommand(GatewayServiceManagerKind kind, const QString &label)
{
    return serviceManagerCommand(kind, label, QStringLiteral("print"), QStringLiteral("show"));
}

std::optional<QString> GatewayServiceManager::unloadCommand(GatewayServiceManagerKind kind, const QString &label)
{
    // bootout removes the service from launchd's domain, while stop ends the unit but leaves it
    // enabled if it was.
    return serviceManagerCommand(kind, label, QStringLiteral("bootout"), QStringLiteral("stop"));
}

std::optional<qint64> GatewayServiceManager::runningPid(const QString &inspection)
{
    // Anchoring at each line's start keeps "ExecMainPID=" in systemctl's output from matching.
    static const QRegularExpression line(QStringLiteral("^\\s*(?:pid = |MainPID=)(\\d+)\\s*$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = line.match(inspection);
    if (!found.hasMatch())
        return std::nullopt;
    bool read = false;
    const qint64 pid = found.captured(1).toLongLong(&read);
    // systemd prints "MainPID=0" for a unit without a process, and 1 is the init process, so both
    // give none, as does a number too large for qint64. "MainPID=4211" gives 4211.
    return read && pid > 1 ? std::optional<qint64>(pid) : std::nullopt;
}

} // namespace platform
