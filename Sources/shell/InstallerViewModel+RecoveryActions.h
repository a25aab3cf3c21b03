// Recovery actions, included in the class body of InstallerViewModel: the recovery points on offer,
// one status line about the last recovery action, and the confirmation the window draws before a
// restore.
QUILLMERE_FIELD(QList<RecoveryPoint>, recoveryPoints, setRecoveryPoints, nullptr);
QUILLMERE_FIELD(QString, recoveryStatus, setRecoveryStatus, nullptr) = QStringLiteral("No recovery point created yet");
// Presented while a restore waits for the user's answer (answerRecoveryRestore); empty otherwise.
QUILLMERE_FIELD(ConfirmationRequest, recoveryRestoreConfirmation, setRecoveryRestoreConfirmation, nullptr);

public:
    // Receives the new recovery point, or none when it could not be made (recoveryStatus then says
    // why), on the main thread.
    using RecoveryPointContinuation = std::function<void(const std::optional<RecoveryPoint> &point)>;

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

private:
    // Publishes a listing, with the "Latest: …" line when it holds a point.
    void applyRecoveryPoints(const QList<RecoveryPoint> &points);

    // Advanced by each listing; an older listing's answer is dropped.
    int m_recoveryListingRequest = 0;
    // The point the presented confirmation is about.
    std::optional<RecoveryPoint> m_pendingRestorePoint;
