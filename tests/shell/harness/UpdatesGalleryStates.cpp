/*
 * Sets the version, status and log fields that the Updates page shows, without running any check
 * or update. The states are layered: the checking state resets the fields, the all-current state
 * calls it and fills in matching versions, and the other three start from all-current and change
 * only what differs. A field that a later state changes must therefore be reset in one of the
 * first two, or it would carry over when pages switch on the same state object.
 */
#include "shell/harness/UpdatesGalleryStates.h"

#include "shell/InstallerViewModel.h"
#include "updates/UpdatesController.h"

#include <QtQml/qqml.h>

namespace viewtest {

void UpdatesGalleryStates::registerForPages()
{
    // Registers once per process, however often the pages ask for it.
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
    UpdatesController &updates = *state->updates();
    state->core()->setOpenclawInstalledVersion(checking);
    // The list holds pointers to member functions, so each setter in it must have the same
    // signature. Setters that take a bool, and those on the core, have to be called on their own.
    for (auto setter : {&UpdatesController::setOpenclawLatestVersion, &UpdatesController::setOpenclawUpdateStatus,
                        &UpdatesController::setBrewVersion, &UpdatesController::setNodeVersion,
                        &UpdatesController::setLmStudioVersion,
                        &UpdatesController::setInstallerLatestVersion, &UpdatesController::setInstallerUpdateStatus})
        (updates.*setter)(checking);
    // The app's own version and build are known before any check. The later states do not set them
    // again, so 1.4.0 and 120 are also what those states compare against.
    updates.setInstallerCurrentVersion(QStringLiteral("1.4.0"));
    updates.setInstallerBuildNumber(QStringLiteral("120"));
    updates.setInstallerLatestBuild(QString());
    updates.setInstallerExpectedSHA256(QString());
    updates.setBrewUpToDate(false);
    updates.setNodeUpToDate(false);
    updates.setLmStudioUpToDate(false);
    state->core()->setGatewayIsRunning(false);
    state->core()->setLogs(QString());
}

void UpdatesGalleryStates::showAllCurrent(InstallerViewModel *state)
{
    showChecking(state);
    UpdatesController &updates = *state->updates();
    state->core()->setOpenclawInstalledVersion(QStringLiteral("2026.9.6"));
    updates.setOpenclawLatestVersion(QStringLiteral("2026.9.6"));
    updates.setOpenclawUpdateStatus(QStringLiteral("Up to date"));
    updates.setBrewVersion(QStringLiteral("Homebrew 4.6.3"));
    updates.setNodeVersion(QStringLiteral("v26.10.0"));
    updates.setLmStudioVersion(QStringLiteral("0.3.30"));
    updates.setBrewUpToDate(true);
    updates.setNodeUpToDate(true);
    updates.setLmStudioUpToDate(true);
    // Version and build must equal the current ones set in showChecking, or the page would show
    // "Up to date" beside two different versions.
    updates.setInstallerLatestVersion(QStringLiteral("1.4.0"));
    updates.setInstallerLatestBuild(QStringLiteral("120"));
    updates.setInstallerExpectedSHA256(QStringLiteral("3f2a9c0e5b7d14c68e21f0a9b3d5c7e9f1a2b4c6d8e0f1a3b5c7d9e1f3a5b7c9"));
    updates.setInstallerUpdateStatus(QStringLiteral("Up to date"));
    state->core()->setGatewayIsRunning(true);
}

void UpdatesGalleryStates::showUpdating(InstallerViewModel *state, int lines)
{
    showAllCurrent(state);
    UpdatesController &updates = *state->updates();
    // Only the latest versions move on; the installed 2026.9.6 and the app's 1.4.0 stay from the
    // states below this one. The npm command in the log names the same 2026.10.1.
    updates.setOpenclawLatestVersion(QStringLiteral("2026.10.1"));
    updates.setOpenclawUpdateStatus(QStringLiteral("Needs update"));
    updates.setInstallerLatestVersion(QStringLiteral("1.5.0"));
    updates.setInstallerLatestBuild(QStringLiteral("131"));
    updates.setInstallerUpdateStatus(QStringLiteral("Update available"));
    QStringList log{QStringLiteral("Updating only components marked as needing an update. Optional LM Studio "
                                   "maintenance is in Dependencies.")};
    // Counts the opening line too: 400 lines means 399 progress lines, the last at 399 * 15 = 5985
    // seconds. With `lines` at 1 or less only the opening line remains.
    for (int i = 1; log.size() < lines; ++i)
        log << QStringLiteral("OpenClaw update still running (%1 s): npm install -g openclaw@2026.10.1").arg(i * 15);
    state->core()->setLogs(log.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Has to follow showAllCurrent, which clears the running flag through showChecking.
    state->core()->setIsRunning(true);
}

void UpdatesGalleryStates::showManifestUnavailable(InstallerViewModel *state)
{
    showAllCurrent(state);
    UpdatesController &updates = *state->updates();
    updates.setOpenclawLatestVersion(QStringLiteral("Unknown"));
    updates.setOpenclawUpdateStatus(QStringLiteral("Unknown"));
    // Puts the app's latest version, build and checksum back to what showChecking had, as no
    // manifest supplied them. Homebrew, Node and LM Studio stay current.
    updates.setInstallerLatestVersion(QStringLiteral("Checking..."));
    updates.setInstallerLatestBuild(QString());
    updates.setInstallerExpectedSHA256(QString());
    updates.setInstallerUpdateStatus(QStringLiteral("Manifest unavailable"));
}

void UpdatesGalleryStates::showFailedRelaunch(InstallerViewModel *state)
{
    showAllCurrent(state);
    UpdatesController &updates = *state->updates();
    // The current version stays 1.4.0, which fits the restored app in the log, while 1.5.0 remains
    // on offer.
    updates.setInstallerLatestVersion(QStringLiteral("1.5.0"));
    updates.setInstallerLatestBuild(QStringLiteral("131"));
    updates.setInstallerUpdateStatus(QStringLiteral("Update failed"));
    state->core()->setLogs(QStringLiteral("The previous Quillmere app was restored. The new version did not finish launching within "
                                  "90 seconds.\n"));
}

} // namespace viewtest
