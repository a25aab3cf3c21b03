#include "shell/harness/UpdatesGalleryStates.h"

#include "shell/InstallerViewModel.h"

#include <QtQml/qqml.h>

namespace viewtest {

void UpdatesGalleryStates::registerForPages()
{
    static const bool registered = [] {
        qmlRegisterSingletonType<UpdatesGalleryStates>("Quillmere.ViewTest", 1, 0, "UpdatesStates",
                                                       [](QQmlEngine *, QJSEngine *) -> QObject * { return new UpdatesGalleryStates; });
        return true;
    }();
    Q_UNUSED(registered);
}

void UpdatesGalleryStates::showChecking(InstallerViewModel *state)
{
    const QString checking = QStringLiteral("Checking...");
    state->core()->setIsRunning(false);
    for (auto setter : {&InstallerViewModel::setOpenclawInstalledVersion, &InstallerViewModel::setOpenclawLatestVersion,
                        &InstallerViewModel::setOpenclawUpdateStatus, &InstallerViewModel::setBrewVersion,
                        &InstallerViewModel::setNodeVersion, &InstallerViewModel::setLmStudioVersion,
                        &InstallerViewModel::setInstallerLatestVersion, &InstallerViewModel::setInstallerUpdateStatus})
        (state->*setter)(checking);
    state->setInstallerCurrentVersion(QStringLiteral("1.4.0"));
    state->setInstallerBuildNumber(QStringLiteral("120"));
    state->setInstallerLatestBuild(QString());
    state->setInstallerExpectedSHA256(QString());
    state->setBrewUpToDate(false);
    state->setNodeUpToDate(false);
    state->setLmStudioUpToDate(false);
    state->core()->setGatewayIsRunning(false);
    state->core()->setLogs(QString());
}

void UpdatesGalleryStates::showAllCurrent(InstallerViewModel *state)
{
    showChecking(state);
    state->setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    state->setOpenclawLatestVersion(QStringLiteral("2026.9.6"));
    state->setOpenclawUpdateStatus(QStringLiteral("Up to date"));
    state->setBrewVersion(QStringLiteral("Homebrew 4.6.3"));
    state->setNodeVersion(QStringLiteral("v26.10.0"));
    state->setLmStudioVersion(QStringLiteral("0.3.30"));
    state->setBrewUpToDate(true);
    state->setNodeUpToDate(true);
    state->setLmStudioUpToDate(true);
    state->setInstallerLatestVersion(QStringLiteral("1.4.0"));
    state->setInstallerLatestBuild(QStringLiteral("120"));
    state->setInstallerExpectedSHA256(QStringLiteral("3f2a9c0e5b7d14c68e21f0a9b3d5c7e9f1a2b4c6d8e0f1a3b5c7d9e1f3a5b7c9"));
    state->setInstallerUpdateStatus(QStringLiteral("Up to date"));
    state->core()->setGatewayIsRunning(true);
}

void UpdatesGalleryStates::showUpdating(InstallerViewModel *state, int lines)
{
    showAllCurrent(state);
    state->setOpenclawLatestVersion(QStringLiteral("2026.10.1"));
    state->setOpenclawUpdateStatus(QStringLiteral("Needs update"));
    state->setInstallerLatestVersion(QStringLiteral("1.5.0"));
    state->setInstallerLatestBuild(QStringLiteral("131"));
    state->setInstallerUpdateStatus(QStringLiteral("Update available"));
    QStringList log{QStringLiteral("Updating only components marked as needing an update. Optional LM Studio "
                                   "maintenance is in Dependencies.")};
    for (int i = 1; log.size() < lines; ++i)
        log << QStringLiteral("OpenClaw update still running (%1 s): npm install -g openclaw@2026.10.1").arg(i * 15);
    state->core()->setLogs(log.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    state->core()->setIsRunning(true);
}

void UpdatesGalleryStates::showManifestUnavailable(InstallerViewModel *state)
{
    showAllCurrent(state);
    state->setOpenclawLatestVersion(QStringLiteral("Unknown"));
    state->setOpenclawUpdateStatus(QStringLiteral("Unknown"));
    state->setInstallerLatestVersion(QStringLiteral("Checking..."));
    state->setInstallerLatestBuild(QString());
    state->setInstallerExpectedSHA256(QString());
    state->setInstallerUpdateStatus(QStringLiteral("Manifest unavailable"));
}

void UpdatesGalleryStates::showFailedRelaunch(InstallerViewModel *state)
{
    showAllCurrent(state);
    state->setInstallerLatestVersion(QStringLiteral("1.5.0"));
    state->setInstallerLatestBuild(QStringLiteral("131"));
    state->setInstallerUpdateStatus(QStringLiteral("Update failed"));
    state->core()->setLogs(QStringLiteral("The previous Quillmere app was restored. The new version did not finish launching within "
                                  "90 seconds.\n"));
}

} // namespace viewtest
