// Plugin hygiene: keeping OpenClaw's plugin state consistent with the installed runtime. Nothing
// here deletes: files and folders are renamed aside, and only once their move is proven safe.
#include "engine/InstallerEngine.h"

#include "engine/OpenClawConfigWriter.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/ShellQuote.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

#include <algorithm>

using platform::FileSystem;

namespace plugin_hygiene {

// Sorted ascending in plain string order, each once.
QStringList sortedUnique(QStringList texts)
{
    // std::unique drops only equal neighbours, so the sort has to come first. Dropping repeats
    // matters to the callers: a sidecar listed twice would be gone at its second turn and make the
    // whole step fail.
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

// The selected state directory, resolved now; none after `failure` was given the refusal: the
// step's own words, then the selection's reason.
std::optional<QString> selectedState(const QString &refusal, StepResult *failure)
{
    // `failure` is filled only when no directory comes back, so callers may return it only in that
    // case.
    try {
        return OpenClawRuntimeInstallation::selectedState(platform::Paths::home(), platform::currentEnvironment());
    } catch (const MaintenanceError &error) {
        *failure = StepResult::fail(refusal + error.message());
        return std::nullopt;
    }
}

// Moves `path` to its first free ".migrated" name (".migrated", ".migrated.2", ".migrated.3" …).
// A name taken between the look and the move is passed over, never replaced.
std::optional<QString> moveToMigratedName(const QString &path, QString *error)
{
    // With ".migrated" and ".migrated.2" already there, the file ends up as ".migrated.3". The
    // loop ends with the first move that succeeds or with an error that has nothing to do with the
    // name.
    for (int number = 1;; ++number) {
        const QString candidate = path + QStringLiteral(".migrated")
            + (number == 1 ? QString() : QLatin1Char('.') + QString::number(number));
        if (FileSystem::linkStatus(candidate))
            continue;
        // Tells the two kinds of failed move apart: a name taken in the meantime leads to the next
        // number, while any other failure would only repeat itself and ends the search with
        // `error` set for the caller.
        bool taken = false;
        if (FileSystem::moveWithoutReplacing(path, candidate, error, &taken))
            return candidate;
        if (!taken)
            return std::nullopt;
    }
}

// The install records of the registry output: `persisted.installRecords`, then
// `registry.installRecords` (where 2026.9.6 puts them), then `installRecords`; the first
// container present decides.
std::optional<QJsonObject> registryInstallRecords(const QJsonObject &registry)
{
    // A container that is an object ends the search even without usable records: {"persisted": {},
    // "registry": {"installRecords": {}}} gives none. One that is null or of another type is
    // passed over.
    for (const QLatin1String container : {QLatin1String("persisted"), QLatin1String("registry")}) {
        const QJsonValue nested = registry.value(container);
        if (nested.isObject()) {
            const QJsonValue records = nested.toObject().value(QLatin1String("installRecords"));
            return records.isObject() ? std::optional(records.toObject()) : std::nullopt;
        }
    }
    const QJsonValue records = registry.value(QLatin1String("installRecords"));
    return records.isObject() ? std::optional(records.toObject()) : std::nullopt;
}

// Whether the registry's record proves the legacy one: same `source` (both absent or equal
// strings), and for an npm record the same package.
bool recordIsCovered(const QJsonValue &legacy, const QJsonValue &registered)
{
    if (!legacy.isObject() || !registered.isObject())
        return false;
    const QJsonObject legacyRecord = legacy.toObject();
    const QJsonObject registeredRecord = registered.toObject();
    const QJsonValue legacySource = legacyRecord.value(QLatin1String("source"));
    const QJsonValue registeredSource = registeredRecord.value(QLatin1String("source"));
    // A source on one side only proves nothing, so the records do not match. Comparing the strings
    // alone would miss this, because a missing value also reads as an empty string.
    if (legacySource.isUndefined() != registeredSource.isUndefined())
        return false;
    if (!legacySource.isUndefined()
        && (!legacySource.isString() || !registeredSource.isString() || legacySource != registeredSource))
        return false;
    // Two records without a source get here as well and count as covered, as do equal sources
    // other than npm. Only npm records are compared further, by package name and not by version.
    if (legacySource.toString() != QLatin1String("npm"))
        return true;
    const QString name = InstallerEngine::npmPackageName(legacyRecord);
    // Two records whose names cannot be determined would both give an empty name and look equal,
    // so an empty name never counts as a match.
    return !name.isEmpty() && name == InstallerEngine::npmPackageName(registeredRecord);
}

// Whether a reported sidecar may be moved: below `root` (links resolved), named as a sidecar, a
// file, and a JSON object naming its session file. Returns the resolved path when it may.
std::optional<QString> archivableSidecar(const QString &reported, const QString &root)
{
    // Links are resolved before the prefix is compared, so neither a link nor ".." can lead out of
    // `root`. `root` has to end in a slash: "/s/agents/" does not match "/s/agents-old/x", whereas
    // "/s/agents" would.
    const auto resolved = FileSystem::realPath(reported);
    if (!resolved || !resolved->startsWith(root) || !resolved->endsWith(QLatin1String(".jsonl.codex-app-server.json")))
        return std::nullopt;
    const auto status = FileSystem::linkStatus(*resolved);
    if (!status || !status->isRegularFile)
        return std::nullopt;
    // The name alone is not enough: the content must parse as an object with a string
    // `sessionFile`. A file that is unreadable, too large or something else under this name is
    // refused.
    const auto bytes = FileSystem::readRegularFile(*resolved, OpenClawConfigWriter::largestFile);
    const auto sidecar = bytes ? OpenClawConfigWriter::parseObject(*bytes) : std::nullopt;
    if (!sidecar || !sidecar->value(QLatin1String("sessionFile")).isString())
        return std::nullopt;
    // The caller moves this resolved path and not the reported one, so what was checked is also
    // what gets renamed.
    return resolved;
}

} // namespace plugin_hygiene

using namespace plugin_hygiene;

// Picks the drifted plugins that came from npm under the "@openclaw/" scope and returns one update
// spec for each package, for example "@openclaw/x@latest" for the package "@openclaw/x". Drift
// from other sources or scopes is left out.
QStringList InstallerEngine::officialPluginUpdateSpecs(const QString &statusOutput)
{
    const auto status = firstJSONObject(statusOutput);
    if (!status)
        return {};
    // Missing or mistyped levels turn into empty objects and an empty array, so the loop below
    // simply has nothing to do.
    const QJsonValue drifts =
        status->value(QLatin1String("pluginVersionDrift")).toObject().value(QLatin1String("drifts"));
    QStringList specs;
    for (const QJsonValue &drift : drifts.toArray()) {
        const QJsonObject entry = drift.toObject();
        const QJsonValue source = entry.value(QLatin1String("source"));
        const QJsonValue package = entry.value(QLatin1String("packageName"));
        if (source.isString() && source.toString() == QLatin1String("npm") && package.isString()
            && package.toString().startsWith(QLatin1String("@openclaw/")))
            specs.append(package.toString() + QStringLiteral("@latest"));
    }
    return sortedUnique(specs);
}

// Takes `resolvedName` when it is a non-empty string and otherwise cuts the version off `spec`. An
// empty result means that the record names no package, which recordIsCovered treats as unproven.
QString InstallerEngine::npmPackageName(const QJsonObject &installRecord)
{
    const QJsonValue resolved = installRecord.value(QLatin1String("resolvedName"));
    if (resolved.isString() && !resolved.toString().isEmpty())
        return resolved.toString();
    const QJsonValue specValue = installRecord.value(QLatin1String("spec"));
    if (!specValue.isString() || specValue.toString().isEmpty())
        return {};
    const QString spec = specValue.toString();
    const qsizetype slash = spec.indexOf(QLatin1Char('/'));
    if (spec.startsWith(QLatin1Char('@')) && slash >= 0) {
        // "@scope/name@tag": the version tag is the "@" after the scope's slash.
        const qsizetype tag = spec.indexOf(QLatin1Char('@'), slash + 1);
        return tag < 0 ? spec : spec.left(tag);
    }
    const QStringList pieces = spec.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? spec : pieces.first();
}

// True only when every record of the old index has its counterpart in the registry output. Input
// that cannot be parsed, or that lacks the records, gives false, so the index stays where it is.
// Additional records in the registry do not matter, and an index with an empty `installRecords`
// object counts as covered.
bool InstallerEngine::legacyInstallRecordsAreCovered(const QByteArray &legacyData, const QString &registryOutput)
{
    const auto legacy = OpenClawConfigWriter::parseObject(legacyData);
    if (!legacy || !legacy->value(QLatin1String("installRecords")).isObject())
        return false;
    const auto registry = firstJSONObject(registryOutput);
    if (!registry)
        return false;
    const auto registered = registryInstallRecords(*registry);
    if (!registered)
        return false;
    const QJsonObject legacyRecords = legacy->value(QLatin1String("installRecords")).toObject();
    // The index is moved as a whole, so a single plugin without a matching record is enough to
    // keep the entire file in place.
    for (auto record = legacyRecords.begin(); record != legacyRecords.end(); ++record) {
        if (!registered->contains(record.key()) || !recordIsCovered(record.value(), registered->value(record.key())))
            return false;
    }
    return true;
}

// Collects the paths doctor names after its message; the path may stand on the following line,
// since the whitespace after the colon can include a line break. These are only strings taken from
// output: archiveStaleCodexBindingSidecars checks each against the disk before moving it.
QStringList InstallerEngine::staleCodexBindingSidecarPaths(const QString &doctorOutput)
{
    static const QRegularExpression leftInPlace(QStringLiteral(
        "Left Codex binding sidecar in place because its session is owned by agent harness [^:\\n]+:\\s+"
        "([^\\n]+\\.jsonl\\.codex-app-server\\.json)"));
    QStringList paths;
    for (auto match = leftInPlace.globalMatch(doctorOutput); match.hasNext();)
        paths.append(match.next().captured(1).trimmed());
    return sortedUnique(paths);
}

StepResult InstallerEngine::updateDriftedOfficialPlugins() const
{
    // The gateway reports drift even when it is not running, so the exit status says nothing here.
    const QStringList specs =
        officialPluginUpdateSpecs(gatewayCLI(QStringLiteral("gateway status --json --timeout 5000 2>&1"), 25).output);
    if (specs.isEmpty())
        return StepResult::skip(QStringLiteral("Official OpenClaw plugins already match the runtime"));
    // Plugins are updated one by one and the first failure ends the step. Those updated before it
    // stay updated; a later run works from the drift reported then.
    for (const QString &spec : specs) {
        // The package name comes out of command output and goes into a command line, so it is
        // quoted to remain a single argument.
        const ShellResult updated =
            gatewayCLI(QStringLiteral("--no-color plugins update ") + platform::shellQuote(spec) + QStringLiteral(" 2>&1"), 300);
        if (updated.exitCode != 0)
            return StepResult::fail(QStringLiteral("Failed to update ") + spec + QStringLiteral(":\n")
                                    + SecretRedactor::redactConfigText(updated.output));
    }
    return StepResult::ok(QStringLiteral("Updated ") + QString::number(specs.size())
                          + QStringLiteral(" official OpenClaw plugin(s)"));
}

// Renames the old index once `registryOutput`, supplied by the caller, proves that its records are
// known there. Afterwards the original name is free, so a repeated run ends in the skip below.
StepResult InstallerEngine::archiveLegacyPluginInstallIndexIfSafe(const QString &registryOutput) const
{
    StepResult refused;
    const auto state = selectedState(
        QStringLiteral("Could not select one OpenClaw profile for plugin migration. No metadata was changed. "), &refused);
    if (!state)
        return refused;
    const QString index = *state + QStringLiteral("/plugins/installs.json");
    if (!FileSystem::linkStatus(index))
        return StepResult::skip(QStringLiteral("No legacy plugin install index found"));
    // A file that cannot be read is handled like one whose records are not covered: without its
    // bytes nothing can be proven, so it is not moved.
    const auto bytes = FileSystem::readRegularFile(index, OpenClawConfigWriter::largestFile);
    if (!bytes || !legacyInstallRecordsAreCovered(*bytes, registryOutput))
        return StepResult::fail(
            QStringLiteral("Legacy plugin metadata could not be reconciled safely. The original file was left untouched."));
    QString error;
    const auto archived = moveToMigratedName(index, &error);
    if (!archived)
        return StepResult::fail(QStringLiteral("Could not archive legacy plugin metadata: ") + error);
    return StepResult::ok(QStringLiteral("Archived reconciled legacy plugin metadata as ") + QFileInfo(*archived).fileName());
}

// The doctor output is looked at first, so with nothing reported the step is skipped even when no
// profile could be selected.
StepResult InstallerEngine::archiveStaleCodexBindingSidecars(const QString &doctorOutput) const
{
    const QStringList paths = staleCodexBindingSidecarPaths(doctorOutput);
    if (paths.isEmpty())
        return StepResult::skip(QStringLiteral("No stale Codex binding sidecars found"));
    StepResult refused;
    const auto state = selectedState(QStringLiteral("Could not select one OpenClaw profile for session-sidecar "
                                                    "migration. No sidecar was changed. "),
                                     &refused);
    if (!state)
        return refused;
    // Without an agents folder no reported path can lie inside it: every one is refused below.
    const QString agents = FileSystem::realPath(*state + QStringLiteral("/agents")).value_or(QString());
    // cleanPath drops a trailing slash, so exactly one is added. The root stays empty when there
    // is no agents folder, and it must not reach archivableSidecar like that: every path starts
    // with an empty string, so the check for the folder would let all of them through.
    const QString root = agents.isEmpty() ? QString() : QDir::cleanPath(agents) + QLatin1Char('/');
    // Each path is checked right before its own move, and the first refusal or failed move ends
    // the step. Sidecars moved earlier in the loop keep their new names.
    for (const QString &reported : paths) {
        const auto sidecar = root.isEmpty() ? std::nullopt : archivableSidecar(reported, root);
        if (!sidecar)
            return StepResult::fail(QStringLiteral("Refused to archive an invalid or unsafe Codex binding sidecar: ") + reported);
        QString error;
        if (!moveToMigratedName(*sidecar, &error))
            return StepResult::fail(QStringLiteral("Could not archive stale Codex binding metadata: ") + error);
    }
    // Reached only when every path was moved, so the size of the list is also the number of
    // archived files.
    return StepResult::ok(QStringLiteral("Archived ") + QString::number(paths.size())
                          + QStringLiteral(" stale Codex binding sidecar(s)"));
}

// Takes a plugin out of use by renaming its folder under the state directory's `extensions`; its
// content stays beside the original place.
StepResult InstallerEngine::disableBrokenGlobalPlugin(const QString &pluginID) const
{
    // The id becomes part of a path below, so it must be a single plain name: it starts with a
    // letter or digit and contains no slash, which rules out "../x" and "a/b". It is trimmed
    // before the match, so surrounding blanks or a line break do not cause a refusal.
    static const QRegularExpression safeIdentifier(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    const QString id = pluginID.trimmed();
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..") || !safeIdentifier.match(id).hasMatch())
        return StepResult::fail(QStringLiteral("Plugin repair refused an unsafe plugin identifier. No plugin was changed."));
    StepResult refused;
    const auto state = selectedState(
        QStringLiteral("Plugin repair was blocked because the OpenClaw profile is ambiguous. No plugin was changed. "),
        &refused);
    if (!state)
        return refused;
    const QString directory = *state + QStringLiteral("/extensions/") + id;
    if (!FileSystem::linkStatus(directory))
        return StepResult::skip(QStringLiteral("No global ") + id + QStringLiteral(" plugin found"));
    // The suffix is the time in whole seconds: "x" becomes "x.disabled." and that number. Unlike
    // moveToMigratedName, no other name is tried, so a second attempt within the same second can
    // find the name in use and then fails instead of replacing the earlier folder.
    const QString disabled =
        directory + QStringLiteral(".disabled.") + QString::number(QDateTime::currentSecsSinceEpoch());
    QString error;
    if (!FileSystem::moveWithoutReplacing(directory, disabled, &error))
        return StepResult::fail(QStringLiteral("Could not disable global plugin ") + id + QStringLiteral(": ") + error);
    return StepResult::ok(QStringLiteral("Disabled broken global plugin: ") + disabled);
}
