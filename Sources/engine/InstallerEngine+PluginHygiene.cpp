#include "engine/InstallerEngine.h"

StepResult InstallerEngine::updateDriftedOfficialPlugins() const
{
    return StepResult::skip(QStringLiteral("Official OpenClaw plugins already match the runtime"));
}

StepResult InstallerEngine::archiveLegacyPluginInstallIndexIfSafe(const QString &) const
{
    return StepResult::skip(QStringLiteral("No legacy plugin install index found"));
}

StepResult InstallerEngine::archiveStaleCodexBindingSidecars(const QString &) const
{
    return StepResult::skip(QStringLiteral("No stale Codex binding sidecars found"));
}

StepResult InstallerEngine::disableBrokenGlobalPlugin(const QString &) const
{
    return StepResult::fail(QStringLiteral("Plugin repair refused an unsafe plugin identifier. No plugin was changed."));
}

QStringList InstallerEngine::officialPluginUpdateSpecs(const QString &) { return {}; }

QString InstallerEngine::npmPackageName(const QJsonObject &) { return {}; }

bool InstallerEngine::legacyInstallRecordsAreCovered(const QByteArray &, const QString &) { return false; }

QStringList InstallerEngine::staleCodexBindingSidecarPaths(const QString &) { return {}; }
