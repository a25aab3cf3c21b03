/*
 * Runs recovery work on pool workers and publishes the results as fields on this object's thread.
 * Listing and creating share one request counter, so that only the newest request may replace the
 * published list. A restore takes two calls: restoreLatestRecoveryPoint() remembers the point and
 * asks, then answerRecoveryRestore() consumes it and starts the work. Failures of other
 * maintenance steps come in as text and are routed to one of two sheets.
 */
#include "core/RecoveryController.h"

#include "core/ApplicationCore.h"
#include "core/ViewModelUtilities.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/MaintenanceFailureRouting.h"
#include "platform/FileSystem.h"
#include "platform/WorkerCall.h"
#include "recovery/RecoveryRestart.h"
#include "recovery/RecoveryService.h"

#include <QtCore/QThreadPool>

#include <memory>
#include <utility>
#include <variant>

namespace {

const QString recoverySeparator = QStringLiteral(" \u00B7 ");

// "Recovery point created with 3 files", "… with 1 file", or, without any file, "Recovery point
// created, but no existing configuration was found".
QString recoveryPointCreatedStatus(const RecoveryPoint &point)
{
    const qsizetype count = point.files.size();
    if (count == 0)
        return QStringLiteral("Recovery point created, but no existing configuration was found");
    return QStringLiteral("Recovery point created with %1 file%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

RecoveryController::RecoveryController(ApplicationCore &core, QObject *parent)
    : QObject(parent)
    , m_core(core)
{
}

void RecoveryController::applyRecoveryPoints(const QList<RecoveryPoint> &points)
{
    setRecoveryPoints(points);
    // An empty listing clears the published list but leaves the status line as it was, so a
    // failure message or the starting text stays readable.
    if (!points.isEmpty())
        setRecoveryStatus(QStringLiteral("Latest: ") + points.first().reason + recoverySeparator
                          + ViewModelUtilities::shortDateTime(points.first().createdAt));
}

void RecoveryController::refreshRecoveryPoints()
{
    // The answer compares this number with the counter. If requests 1 and 2 overlap, the answer to
    // 1 finds the counter at 2 and is dropped, whichever worker finishes first.
    const int request = ++m_recoveryListingRequest;
    // The worker holds its own share of the service, so the service lives at least as long as the
    // job, without the job touching this controller.
    const std::shared_ptr<RecoveryService> service = m_core.recoveryService;
    const QFuture<QList<RecoveryPoint>> listing =
        WorkerCall::start(*QThreadPool::globalInstance(), [service] { return service->listSnapshots(); });
    WorkerCall::whenAnswered(this, listing, [this, request](const QList<RecoveryPoint> &points) {
        if (request == m_recoveryListingRequest)
            applyRecoveryPoints(points);
    });
}

void RecoveryController::createRecoveryPoint(const QString &reason)
{
    // Passes an empty continuation, which the shared overload tests for before calling.
    createRecoveryPoint(reason, {});
}

void RecoveryController::createRecoveryPoint(const QString &reason, RecoveryPointContinuation continuation)
{
    // The new point and the listing that shows it, or the failure's description.
    struct Created
    {
        RecoveryPoint point;
        QList<RecoveryPoint> points;
    };
    using Outcome = std::variant<Created, QString>;

    // The listing made here supersedes any listing still running, so that the "created" line
    // written below is not replaced by a late "Latest: …" line.
    const int request = ++m_recoveryListingRequest;
    const std::shared_ptr<RecoveryService> service = m_core.recoveryService;
    const QFuture<Outcome> created = WorkerCall::start(*QThreadPool::globalInstance(), [service, reason]() -> Outcome {
        try {
            const RecoveryPoint point = service->createSnapshot(reason);
            // Listed on the same worker right after the snapshot, so the published list comes from
            // a listing begun once the point was made.
            return Created{point, service->listSnapshots()};
        } catch (const MaintenanceError &error) {
            return error.message();
        } catch (const std::exception &error) {
            return QString::fromLocal8Bit(error.what());
        } catch (...) {
            // Every caller waits for its continuation: a failure of any kind still answers.
            return QStringLiteral("The recovery point could not be written.");
        }
    });
    WorkerCall::whenAnswered(this, created, [this, request, continuation](const Outcome &outcome) {
        std::optional<RecoveryPoint> result;
        // The variant holds a string only for a failure; result then stays empty, which is how the
        // continuation learns of it.
        if (const auto *failure = std::get_if<QString>(&outcome)) {
            setRecoveryStatus(QStringLiteral("Recovery point failed: ") + *failure);
            m_core.appendHealthLog(QStringLiteral("Recovery failed: ") + *failure + QLatin1Char('\n'));
        } else {
            const Created &made = std::get<Created>(outcome);
            // The counter guards only the list. If a newer request has started, its answer will
            // bring the list, but this creation still reports its own status, log line and point.
            if (request == m_recoveryListingRequest)
                applyRecoveryPoints(made.points);
            // Must follow applyRecoveryPoints(), which writes a "Latest: " line that this one
            // replaces.
            setRecoveryStatus(recoveryPointCreatedStatus(made.point));
            m_core.appendHealthLog(QStringLiteral("Recovery: ") + made.point.directoryPath + QLatin1Char('\n'));
            result = made.point;
        }
        // Called last, so the continuation finds the list and the status already published.
        if (continuation)
            continuation(result);
    });
}

void RecoveryController::restoreLatestRecoveryPoint()
{
    // The list the user sees, not a fresh one: the confirmation names the point they looked at.
    if (m_recoveryPoints.isEmpty()) {
        setRecoveryStatus(QStringLiteral("No recovery point is available"));
        return;
    }
    // A copy, not a position in the list: a refresh while the question is open may reorder or
    // replace the list without changing which point gets restored.
    m_pendingRestorePoint = m_recoveryPoints.first();
    setRecoveryRestoreConfirmation(ConfirmationRequest{
        QStringLiteral("Restore this config snapshot?"),
        QStringLiteral("This restores only the selected OpenClaw profile's configuration, legacy main-agent "
                       "authentication profile and Quillmere preferences from ")
            + ViewModelUtilities::shortDateTime(m_pendingRestorePoint->createdAt)
            + QStringLiteral(". It is not a full OpenClaw database or workspace restore."),
        QStringLiteral("Restore Config"),
        QStringLiteral("Cancel"),
    });
}

void RecoveryController::answerRecoveryRestore(bool confirmed)
{
    // Taken and cleared in one step before anything is signalled, so a second answer finds no
    // point and cannot start another restore.
    const std::optional<RecoveryPoint> point = std::exchange(m_pendingRestorePoint, std::nullopt);
    // An empty request has no message, so isPresented() turns false and the question goes away,
    // whatever the answer was.
    setRecoveryRestoreConfirmation({});
    if (!confirmed || !point)
        return;

    const std::shared_ptr<RecoveryService> service = m_core.recoveryService;
    // Shared with the worker like the service, so the engine stays alive until the restart is
    // over.
    const std::shared_ptr<InstallerEngine> restartEngine = m_core.engine;
    const QFuture<RecoveryRestart::Outcome> restored =
        WorkerCall::start(*QThreadPool::globalInstance(),
                          [service, restartEngine, point] { return RecoveryRestart::run(*service, *point, *restartEngine); });
    WorkerCall::whenAnswered(this, restored, [this](const RecoveryRestart::Outcome &outcome) {
        setRecoveryStatus(outcome.status);
        // Without a restore only the status line changes; preferences and runtime state are left
        // alone.
        if (!outcome.restored)
            return;
        // The preferences the point put back reach the live fields as they do at launch.
        if (!outcome.preferenceKeys.isEmpty() && m_dependencies.applyStoredPreferences)
            m_dependencies.applyStoredPreferences();
        // Comes after the stored preferences are applied, so the refresh starts with the restored
        // values in the live fields.
        m_core.refreshRuntimeSnapshot();
    });
}

void RecoveryController::openRecoveryFolder()
{
    // Derived from the service's own home directory, so the folder shown belongs to the home the
    // service works with.
    const QString folder = RecoveryService::storeFolder(m_core.recoveryService->homeDirectory());
    // Private as the store makes it itself; a failure shows in the file manager, which then
    // cannot open it.
    platform::FileSystem::makePrivateDirectory(folder);
    if (m_dependencies.showFolder)
        m_dependencies.showFolder(folder);
}

void RecoveryController::presentMaintenanceFailure(const QString &failure)
{
    // No route means the text calls for neither sheet; the flags stay untouched, so a sheet
    // already open remains open.
    const std::optional<MaintenanceFailureRouting::Route> route = MaintenanceFailureRouting::route(failure);
    if (!route)
        return;
    switch (route->sheet) {
    case MaintenanceFailureRouting::Sheet::PluginRecovery:
        // The text is set before the flag because each setter signals at once: a view that opens
        // on the flag must find the new diagnostic, not the previous one.
        setPluginRecoveryDiagnostic(route->diagnostic);
        setShowPluginRecovery(true);
        return;
    case MaintenanceFailureRouting::Sheet::StorageRecovery:
        // Same order as above: text first, then the flag.
        setStorageRecoveryDiagnostic(route->diagnostic);
        setShowStorageRecovery(true);
        return;
    }
}
