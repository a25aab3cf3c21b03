// Plugin hygiene: included inside InstallerEngine's class body (public section), so that the steps
// are engine members without growing InstallerEngine.h. Each step blocks its caller, changes
// nothing it cannot prove safe, never deletes, and moves files aside under a new name instead.

// Updates every official OpenClaw plugin (`@openclaw/…` from npm) whose installed version drifted
// from the runtime, as the gateway status reports it; stops at the first failed update.
StepResult updateDriftedOfficialPlugins() const;
// Moves `plugins/installs.json` aside (first free ".migrated" name) once the registry output shows
// every one of its records; otherwise leaves it untouched.
StepResult archiveLegacyPluginInstallIndexIfSafe(const QString &registryOutput) const;
// Moves aside the Codex binding sidecars the doctor reports as left in place, each one only when it
// lies below the state's `agents/` folder and is a sidecar; stops at the first refusal.
StepResult archiveStaleCodexBindingSidecars(const QString &doctorOutput) const;
// Renames the global plugin folder `extensions/<id>` to `<id>.disabled.<seconds>` so that OpenClaw
// stops loading it. Ids other than [A-Za-z0-9][A-Za-z0-9._-]* are refused before anything is read.
StepResult disableBrokenGlobalPlugin(const QString &pluginID) const;

// The npm specs ("<package>@latest") of the official plugins that drifted, sorted, once each. Pure.
static QStringList officialPluginUpdateSpecs(const QString &statusOutput);
// The npm package an install record names: `resolvedName`, else the name in `spec`; empty when
// neither. Pure.
static QString npmPackageName(const QJsonObject &installRecord);
// Whether every record of the legacy index is provably in the registry: same id, same `source`,
// and for npm records the same package. The registry's records are read from
// `persisted.installRecords`, `registry.installRecords` or `installRecords`. Pure.
static bool legacyInstallRecordsAreCovered(const QByteArray &legacyData, const QString &registryOutput);
// The sidecar paths the doctor reports as left in place, trimmed, sorted, once each. Pure.
static QStringList staleCodexBindingSidecarPaths(const QString &doctorOutput);
