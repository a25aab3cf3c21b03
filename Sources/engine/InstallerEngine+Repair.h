// The engine's repair entry points: one blocking call per screen that checks, repairs, updates or
// recovers the selected OpenClaw runtime, and the seam through which they reach the verified
// transaction and the gateway preparation. Declared inside class InstallerEngine (included from its
// body), so it has no include guard and no includes of its own.

public:
    // --- Repair entry points. Each blocks for as long as its commands run (minutes for a
    // transaction) and must never run on the UI thread. Each builds a fresh maintenance object for
    // its one call; the maintenance lock is taken with a single try, only around the transaction,
    // and released on every way out.

    // The doctor of the command centre and the help screen: the verified transaction when a cheap
    // check asks for it or the release is repaired in place, otherwise OpenClaw's own doctor.
    StepResult runDoctorRepair() const;
    // The verified update of an installed OpenClaw. `report` receives the transaction's progress
    // and every diagnostic line of its commands, from whatever thread produced it.
    StepResult updateOpenClawIfInstalled(const Progress &report) const;
    // Readies the gateway before a chat request; `report` as above.
    StepResult prepareChatGateway(bool allowRuntimeUpdate, const Progress &report) const;
    // The help screen's quick repair. Without a maintenance object the standard one is built.
    StepResult quickRepairOpenClawGateway(OpenClawRuntimeMaintenance *maintenance = nullptr) const;
    // What the chat screen appends to an unanswered request; never empty, redacted.
    QString gatewayConnectionDiagnostic() const;
    // The CLI answers and the gateway's RPC is healthy, polled up to eight times a second apart.
    StepResult verifyOpenClawSetup() const;
    // The same, right after the gateway service was (re)started: past the eight checks, a gateway
    // still visibly starting (GatewayStartWatch: its process runs, no failed start, it writes
    // start-up lines) is checked on, up to the start bound, rather than reported as broken while it
    // loads its plugins on a busy machine.
    StepResult verifyStartedGateway() const;

    // The guided install's last OpenClaw step: the verified transaction, or for a runtime whose
    // version cannot be read, the legacy doctor, plugin and service sequence.
    StepResult finalizeOpenClawRuntime() const;
    // Recovery after a failed chat turn, classified by its text (which may hold appended log
    // sections and secrets). `allowPackageReinstall` permits the transaction and the package
    // reinstall; with `forcePackageReinstall` a verified gateway alone is not success.
    StepResult recoverOpenClawRuntime(const QString &errorText, bool allowPackageReinstall,
                                      bool forcePackageReinstall) const;
    // Finalisation's sequence for a runtime whose version cannot be read: OpenClaw's doctor and
    // plugin registry, the plugin hygiene steps (each change followed by those passes again), the
    // service reinstalled and restarted, then verified. Stops at the first failing step. Runtime
    // selection itself needs a readable version, so finalisation reaches this only when the
    // package's manifest changes under it; it is open so that the sequence can be exercised.
    StepResult finalizeLegacyRuntime() const;

    // --- The seam. The entry points reach the verified transaction and the gateway preparation only
    // through these; empty members call the maintenance object's own. Tests record the calls instead
    // (and can see whether the maintenance lock is held at that moment).
    struct RepairTransactions
    {
        // updateUnlocked(false, false, forceCurrentRelease), called with the maintenance lock held.
        std::function<StepResult(OpenClawRuntimeMaintenance &maintenance, bool forceCurrentRelease)> update;
        // prepareGateway(allowRuntimeUpdate), called without the lock (it takes it itself).
        std::function<StepResult(OpenClawRuntimeMaintenance &maintenance, bool allowRuntimeUpdate)> prepare;
        // The pause between two status checks of the verification, and the maintenance object's
        // own sleeper; empty: the calling thread sleeps.
        std::function<void(double seconds)> wait;
        // The maintenance object's clock (its deadlines and the verification's), moved by `wait` in
        // tests; empty: its steady clock.
        std::function<double()> clock;
    };
    void setRepairTransactions(RepairTransactions transactions) { m_repairTransactions = std::move(transactions); }

    // The maintenance object of one repair call: this home and environment, commands through
    // runShell with separate diagnostics and the profile guard; with `streamDiagnostics`, each
    // diagnostic line also reaches `report`, which receives the object's own progress lines.
    OpenClawRuntimeMaintenance repairMaintenance(const Progress &report = {}, bool streamDiagnostics = false) const;

private:
    StepResult runRepairUpdate(OpenClawRuntimeMaintenance &maintenance, bool forceCurrentRelease) const;
    StepResult runRepairPreparation(OpenClawRuntimeMaintenance &maintenance, bool allowRuntimeUpdate) const;
    void repairWait(double seconds) const;
    // `stillStarting`, given each unhealthy status past the scheduled checks: the seconds the
    // gateway is still waited for, or none.
    StepResult verifyGateway(const std::function<std::optional<double>(const QString &status)> &stillStarting) const;
    // The installed OpenClaw package reinstalled at its own version with the runtime's npm, under the
    // maintenance lock, then the service reinstalled, restarted and verified.
    StepResult reinstallOpenClawPackage(const OpenClawRuntimeMaintenance &maintenance) const;

    RepairTransactions m_repairTransactions;
