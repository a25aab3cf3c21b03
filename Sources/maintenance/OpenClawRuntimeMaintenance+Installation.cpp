/*
 * Decides which OpenClaw installation maintenance works on. A managed installation wins; otherwise
 * the commands on the search path are followed back to an npm package, and the state and
 * configuration locations come from the environment. The layout on disk must match what npm
 * creates, and a mismatch throws before a runtime is returned. Nothing is changed here.
 */
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

OpenClawRuntimeInstallation OpenClawRuntimeMaintenance::installation() const
{
    if (auto managed = OpenClawRuntimeInstallation::managed(m_home, m_environment))
        return *managed;

    const QString openclaw = checked(QStringLiteral("command -v openclaw"), QStringLiteral("Locate OpenClaw"));
    const QString node = checked(QStringLiteral("command -v node"), QStringLiteral("Locate Node"));
    // The shell may answer with an alias or a function name instead of a file. Requiring a leading
    // slash and a single line leaves only one absolute path.
    for (const QString &located : {openclaw, node}) {
        if (!located.startsWith(QLatin1Char('/')) || located.contains(QLatin1Char('\n')))
            throw MaintenanceError(QStringLiteral("OpenClaw and Node must resolve to installed executables."));
    }

    std::optional<QString> profile;
    const QString requestedProfile = m_environment.value(QStringLiteral("OPENCLAW_PROFILE")).trimmed();
    // A blank variable leaves the profile unset. Otherwise the name must begin with a letter or
    // digit, so "work-2" is accepted while "../work" and "-work" are refused.
    if (!requestedProfile.isEmpty()) {
        static const QRegularExpression profilePattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]*$"));
        if (requestedProfile != QLatin1String("default") && !profilePattern.match(requestedProfile).hasMatch())
            throw MaintenanceError(
                QStringLiteral("OPENCLAW_PROFILE contains unsupported characters. No OpenClaw state was selected."));
        profile = requestedProfile;
    }

    // The same locations every configuration reader and writer uses, read as the tool reads them.
    const QString state = OpenClawRuntimeInstallation::selectedState(m_home, m_environment);
    const QString config = OpenClawRuntimeInstallation::selectedConfig(m_home, m_environment);

    // The command on the search path is npm's link to the package's entry script.
    const QString npmInstallationMessage =
        QStringLiteral("Cannot identify the Gateway's npm installation safely. No package was replaced.");
    const std::optional<QString> entry = platform::FileSystem::realPath(openclaw);
    if (!entry)
        throw MaintenanceError(npmInstallationMessage);
    const QFileInfo entryInfo(*entry);
    const QString entryName = entryInfo.fileName();
    if (entryName != QLatin1String("openclaw.mjs") && entryName != QLatin1String("index.js")
        && entryName != QLatin1String("entry.js"))
        throw MaintenanceError(npmInstallationMessage);
    QDir packageDirectory = entryInfo.dir();
    // The other two entry names lie one directory deeper. Both
    // lib/node_modules/openclaw/openclaw.mjs and lib/node_modules/openclaw/dist/index.js thus lead
    // to lib/node_modules/openclaw.
    if (entryName != QLatin1String("openclaw.mjs"))
        packageDirectory = QDir(QFileInfo(packageDirectory.path()).path());
    const QString package = QDir::cleanPath(packageDirectory.path());
    const QString nodeModules = QFileInfo(package).path();
    const QString lib = QFileInfo(nodeModules).path();
    // The three names are checked from the package upwards because the prefix is derived from
    // them: /usr/local/lib/node_modules/openclaw gives /usr/local.
    if (QFileInfo(package).fileName() != QLatin1String("openclaw")
        || QFileInfo(nodeModules).fileName() != QLatin1String("node_modules")
        || QFileInfo(lib).fileName() != QLatin1String("lib"))
        throw MaintenanceError(npmInstallationMessage);

    OpenClawRuntimeInstallation runtime;
    runtime.node = node;
    runtime.package = package;
    runtime.prefix = QFileInfo(lib).path();
    runtime.state = state;
    runtime.config = config;
    runtime.selectedProfile = profile;

    // The main entry script must exist even when the command led to index.js or entry.js. The
    // fields above have to be filled first, as the version is asked of the runtime itself.
    if (!runtime.version() || !platform::FileSystem::isExecutableFile(node)
        || !QFileInfo::exists(QDir(package).filePath(QStringLiteral("openclaw.mjs"))))
        throw MaintenanceError(QStringLiteral(
            "The Gateway's Node or OpenClaw entry point is missing. Its launch configuration was left unchanged."));

    runtime.port = OpenClawRuntimeInstallation::gatewayPort(m_environment);
    // No service label is set on this path, and offlineBackup refuses a runtime without one.
    return runtime;
}
