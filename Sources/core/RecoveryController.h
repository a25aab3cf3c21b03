#pragma once

#include "core/ConfirmationRequest.h"
#include "core/PublishedField.h"
#include "recovery/RecoveryPoint.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>

class ApplicationCore;

// The recovery points and the recovery sheets, which every feature may use: any maintenance takes
// a point first, and any failed maintenance step may call for a sheet. It publishes the points on
// offer, one status line about the last recovery action, the confirmation the window draws before
// a restore, and which recovery sheet the window presents with the failure text it shows. The
// sheets' own working state stays with the views that draw them. Lives on the main thread, owned
// by the core.
class RecoveryController : public QObject
{
    Q_OBJECT

public:
    // What a recovery action needs of the application around the core, set once by whoever owns
    // the preferences. Each may be empty: then that part does nothing.
    struct Dependencies
    {
        // Applies the stored preferences to the live fields as at launch: a restored point put
        // some of them back. The fields are every feature's, which the core knows none of.
        std::function<void()> applyStoredPreferences;
        // Shows a folder in the file manager: the desktop's services need the window's libraries,
        // which the core does not link.
        std::function<void(const QString &folder)> showFolder;
    };

    // Receives the new recovery point, or none when it could not be made (recoveryStatus then says
    // why), on the main thread.
    using RecoveryPointContinuation = std::function<void(const std::optional<RecoveryPoint> &point)>;

    explicit RecoveryController(ApplicationCore &core, QObject *parent = nullptr);

    void setDependencies(Dependencies dependencies) { m_dependencies = std::move(dependencies); }

private:
    // The recovery points on offer, one status line about the last recovery action, and the
    // confirmation the window draws before a restore.
    QUILLMERE_FIELD(QList<RecoveryPoint>, recoveryPoints, setRecoveryPoints, nullptr);
    QUILLMERE_FIELD(QString, recoveryStatus, setRecoveryStatus, nullptr) = QStringLiteral("No recovery point created yet");
    // Presented while a restore waits for the user's answer (answerRecoveryRestore); empty otherwise.
    QUILLMERE_FIELD(ConfirmationRequest, recoveryRestoreConfirmation, setRecoveryRestoreConfirmation, nullptr);

    // The two recovery sheets: storage recovery for a full disk and the plugin permission review,
    // each with the failure text it shows under its details. presentMaintenanceFailure opens the
    // one a failure calls for; the window presents a sheet while its show flag is set and clears
    // the flag when the sheet closes.
    QUILLMERE_FIELD(bool, showStorageRecovery, setShowStorageRecovery, nullptr) = false;
    QUILLMERE_FIELD(QString, storageRecoveryDiagnostic, setStorageRecoveryDiagnostic, nullptr);
    QUILLMERE_FIELD(bool, showPluginRecovery, setShowPluginRecovery, nullptr) = false;
    QUILLMERE_FIELD(QString, pluginRecoveryDiagnostic, setPluginRecoveryDiagnostic, nullptr);

public:
    // Lists the recovery points on a worker and publishes them newest first; returns at once.
    Q_INVOKABLE void refreshRecoveryPoints();
    // Takes a recovery point on a worker; returns at once and hands the point, or none, to
    // `continuation` once it is made (or has failed) and published.
    void createRecoveryPoint(const QString &reason, RecoveryPointContinuation continuation);
    Q_INVOKABLE void createRecoveryPoint(const QString &reason);
    // Asks, through recoveryRestoreConfirmation, whether to put the newest point back.
    Q_INVOKABLE void restoreLatestRecoveryPoint();
    // The user's answer: confirmed, the point is restored and the gateway restarted on a worker,
    // as one maintenance operation; anything else changes nothing.
    Q_INVOKABLE void answerRecoveryRestore(bool confirmed);
    // Shows the recovery point store in the file manager, creating it first when needed.
    Q_INVOKABLE void openRecoveryFolder();

    // Opens the plugin sheet or the storage sheet when a maintenance failure text calls for one,
    // with the redacted text as its diagnostic; any other text changes nothing. Main thread.
    Q_INVOKABLE void presentMaintenanceFailure(const QString &failure);

private:
    // Publishes a listing, with the "Latest: …" line when it holds a point.
    void applyRecoveryPoints(const QList<RecoveryPoint> &points);

    ApplicationCore &m_core;
    Dependencies m_dependencies;
    // Advanced by each listing; an older listing's answer is dropped.
    int m_recoveryListingRequest = 0;
    // The point the presented confirmation is about.
    std::optional<RecoveryPoint> m_pendingRestorePoint;
};
