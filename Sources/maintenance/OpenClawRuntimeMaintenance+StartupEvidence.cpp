/*
 * Collects evidence of why a gateway did not come up, and decides whether a status proves that the
 * expected version is running. Log sizes recorded before a start serve as the baseline for reading
 * the evidence afterwards, so that older failures are not blamed on the new start; without a
 * baseline, the age of each log decides. The diagnostic path resolves the runtime, asks for its
 * status, joins that with the log evidence and redacts the combined text last.
 */
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include "engine/SecretRedactor.h"
#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawCommandLine.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace {

// At most the last 32 KiB of each log is read, so a huge log costs no more than a small one.
constexpr qint64 kStartupLogTailBytes = 32768;
constexpr int kStartupLogLinesKept = 4;
constexpr int kStartupLogCharactersKept = 3000;
constexpr int kStartupStatusCharactersKept = 6000;
// Fifteen minutes; this applies only when there is no baseline to separate old output from new.
constexpr qint64 kStartupLogRecencySeconds = 900;

// Whether `text` holds any of `phrases`, whatever its case.
bool startupTextMentions(const QString &text, const QStringList &phrases)
{
    // Only the text is lowered, so the phrases themselves must be written in lower case or they
    // never match.
    const QString lower = text.toLower();
    return std::any_of(phrases.cbegin(), phrases.cend(), [&lower](const QString &phrase) { return lower.contains(phrase); });
}

// Deliberately broad, because it only picks lines to show. The verdict on a failed start uses the
// stricter list in startupEvidenceShowsFailedStart.
bool isStartupEvidenceLine(const QString &line)
{
    static const QStringList phrases{
        QStringLiteral("error"),    QStringLiteral("failed"),  QStringLiteral("fatal"),
        QStringLiteral("schema version"), QStringLiteral("refusing"), QStringLiteral("blocked"),
        QStringLiteral("eaddrinuse"), QStringLiteral("requires node"), QStringLiteral("config is invalid"),
        QStringLiteral("invalid config")};
    return startupTextMentions(line, phrases);
}

// One log's block, or nothing: every problem with the file just leaves it out.
QString startupLogBlock(const QString &path, const std::optional<QMap<QString, quint64>> &baseline)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {};
    // With a baseline the file's age does not matter, since the recorded size already marks where
    // new output begins.
    if (!baseline) {
        const QDateTime modified = info.lastModified();
        if (!modified.isValid() || modified < QDateTime::currentDateTimeUtc().addSecs(-kStartupLogRecencySeconds))
            return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    qint64 start = std::max<qint64>(0, size - kStartupLogTailBytes);
    if (baseline) {
        // A path missing from the baseline counts as size 0, so all of its content is new, up to
        // the tail limit.
        quint64 before = baseline->value(path, 0);
        if (before > quint64(size)) // truncated or replaced since
            before = 0;
        // The later of the two positions wins. For a log of 100000 bytes the tail starts at 67232:
        // a baseline of 90000 moves the start to 90000, while one of 10000 leaves it at 67232.
        start = std::max<qint64>(start, qint64(before));
    }
    if (!file.seek(start))
        return {};
    // The start can fall inside a line, so the first piece may be a fragment; it is matched like
    // any other line.
    const QString text = QString::fromUtf8(file.readAll());

    QStringList matched;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (isStartupEvidenceLine(line))
            matched.append(line);
    if (matched.isEmpty())
        return {};
    // The newest matches are kept: of seven matching lines the last four remain. The character
    // limit then also cuts from the front, so the end of the latest message survives.
    const QString kept = matched.mid(std::max<qsizetype>(0, matched.size() - kStartupLogLinesKept)).join(QLatin1Char('\n'));
    const QString title = baseline ? QStringLiteral("Current startup failure") : QStringLiteral("Recent startup log");
    return title + QStringLiteral(" (") + info.fileName() + QStringLiteral("):\n") + kept.right(kStartupLogCharactersKept);
}

} // namespace

// These strings are also the keys of the size baseline, so sizes and evidence must be taken with
// the same runtime state and home. The order here is the order of the blocks in the evidence.
QStringList OpenClawRuntimeMaintenance::startupLogPaths(const OpenClawRuntimeInstallation &runtime, const QString &home)
{
    return {runtime.state + QStringLiteral("/logs/gateway.err.log"), runtime.state + QStringLiteral("/logs/gateway.log"),
            home + QStringLiteral("/Library/Logs/openclaw/gateway.log"),
            home + QStringLiteral("/Library/Logs/openclaw/gateway.err.log")};
}

// Must be called before the start that is to be judged. A log that does not exist yet is recorded
// as 0, so one created by that start is treated as entirely new.
QMap<QString, quint64> OpenClawRuntimeMaintenance::startupLogSizes(const OpenClawRuntimeInstallation &runtime) const
{
    QMap<QString, quint64> sizes;
    for (const QString &path : startupLogPaths(runtime, m_home)) {
        const QFileInfo info(path);
        sizes.insert(path, info.exists() ? quint64(std::max<qint64>(0, info.size())) : 0);
    }
    return sizes;
}

// Despite its name, `after` holds the earlier sizes: only output after them is read. The result is
// empty when no log contributes a block.
QString OpenClawRuntimeMaintenance::startupLogEvidence(const OpenClawRuntimeInstallation &runtime,
                                                       const std::optional<QMap<QString, quint64>> &after) const
{
    QStringList blocks;
    for (const QString &path : startupLogPaths(runtime, m_home))
        if (const QString block = startupLogBlock(path, after); !block.isEmpty())
            blocks.append(block);
    return blocks.join(QLatin1Char('\n'));
}

// Plain "error", "failed" or "blocked" is not enough here, because running gateways may log those
// too. The lookarounds also reject a hyphen or word character beside "fatal": "fatal: no port"
// matches, "non-fatal: retrying" does not.
bool OpenClawRuntimeMaintenance::startupEvidenceShowsFailedStart(const QString &evidence)
{
    static const QStringList phrases{
        QStringLiteral("failed to start"), QStringLiteral("refusing"),
        QStringLiteral("eaddrinuse"),      QStringLiteral("schema version"), QStringLiteral("requires node"),
        QStringLiteral("config is invalid"), QStringLiteral("invalid config")};
    // "fatal" as a word of its own: a gateway that starts also logs "non-fatal" warnings.
    static const QRegularExpression fatalWord(QStringLiteral(R"((?<![\w-])fatal(?![\w-]))"),
                                              QRegularExpression::CaseInsensitiveOption);
    return startupTextMentions(evidence, phrases) || fatalWord.match(evidence).hasMatch();
}

QString OpenClawRuntimeMaintenance::gatewayFailureDetails(const OpenClawRuntimeInstallation &runtime,
                                                          const QString &status) const
{
    // Stays empty when the status holds no JSON object or its lastError is not a string; the
    // report then simply has a blank line there.
    QString lastError;
    if (const auto data = InstallerEngine::firstJSONData(status)) {
        const QJsonDocument document = QJsonDocument::fromJson(*data);
        if (document.isObject() && document.object().value(QLatin1String("lastError")).isString())
            lastError = document.object().value(QLatin1String("lastError")).toString();
    }
    return QStringLiteral("Gateway is not ready. Runtime: ") + runtime.version().value_or(QStringLiteral("unknown"))
        + QStringLiteral(" at ") + runtime.package + QLatin1Char('\n') + QStringLiteral("Config: ") + runtime.config
        + QLatin1Char('\n') + lastError + QLatin1Char('\n') + status.right(kStartupStatusCharactersKept)
        + QLatin1Char('\n') + startupLogEvidence(runtime);
}

QString OpenClawRuntimeMaintenance::gatewayDiagnostic() const
{
    OpenClawRuntimeInstallation runtime;
    try {
        runtime = installation();
    } catch (const MaintenanceError &error) {
        // An unresolved runtime becomes the diagnostic text itself, so that MaintenanceError does
        // not reach the caller.
        return SecretRedactor::redactConfigText(QStringLiteral("Gateway diagnostic: ") + error.message());
    }
    const ShellResult status = m_run(bounded(runtime.command(OpenClawCommandLine::gatewayStatus()), 25));
    // Both the exit code and the health in the output must agree before the failure report is
    // dropped.
    if (status.exitCode == 0 && InstallerEngine::gatewayIsHealthy(status.output))
        return QStringLiteral("The Gateway is reachable now. The previous request may still be running; it was not resent.");
    // Redacting after everything is joined covers the status, the paths and the log lines in one
    // pass.
    return SecretRedactor::redactConfigText(gatewayFailureDetails(runtime, status.output));
}

// True only when there is no schema mismatch, the status is healthy and the reported version
// equals the expected one. A healthy gateway that names no version is not verified.
bool OpenClawRuntimeMaintenance::verifiedGateway(const QString &status, const QString &expectedVersion)
{
    if (OpenClawSchemaMismatch::detect(status) || !InstallerEngine::gatewayIsHealthy(status))
        return false;
    const auto data = InstallerEngine::firstJSONData(status);
    if (!data)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    const QJsonObject rpc = object.value(QLatin1String("rpc")).toObject();
    // The first place holding a string decides, and later ones are not consulted. If
    // gateway.version is "2026.8.1" and rpc.version is "2026.9.6", an expected "2026.9.6" still
    // fails. Missing objects read as empty and are passed over.
    for (const QJsonValue &candidate : {object.value(QLatin1String("gateway")).toObject().value(QLatin1String("version")),
                                        rpc.value(QLatin1String("server")).toObject().value(QLatin1String("version")),
                                        rpc.value(QLatin1String("version"))})
        if (candidate.isString())
            return candidate.toString() == expectedVersion;
    return false;
}
