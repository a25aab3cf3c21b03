/*
 * Decides how long to keep waiting for a gateway that is starting, and what to tell the user
 * meanwhile. observe() is fed each status output and folds it, with the new part of the logs, into
 * a few fields; stillStarting(), deadline() and newWaiting() only work from those. The caller
 * passes the time in seconds, on one clock throughout.
 */
#include "maintenance/GatewayStartWatch.h"

#include "engine/InstallerEngine.h"
#include "engine/SecretRedactor.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 kStartWatchTailBytes = 16384;
constexpr qsizetype kStartWatchLineCharacters = 200;

// What the gateway wrote to the log at `path` after `before` bytes (all of it where the log was
// truncated or replaced since), at most its last part, without its colours; none when it cannot be
// read.
std::optional<QString> newLogText(const QString &path, quint64 before)
{
    static const QRegularExpression colours(QStringLiteral("\x1b\\[[0-9;]*m"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // A log shorter than its baseline was replaced: with 50000 bytes noted and 3000 present,
    // reading starts at 0.
    if (before > quint64(size))
        before = 0;
    // With a baseline of 1000 and a size of 50000, reading starts at 33616, so the first line may
    // be cut.
    if (!file.seek(std::max<qint64>(qint64(before), size - kStartWatchTailBytes)))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).remove(colours);
}

} // namespace

GatewayStartWatch::GatewayStartWatch(QStringList logPaths, QMap<QString, quint64> baseline, double now,
                                     double quietSeconds, double boundSeconds)
    : m_logPaths(std::move(logPaths))
    , m_baseline(std::move(baseline))
    , m_started(now)
    , m_quiet(quietSeconds)
    , m_bound(boundSeconds)
    , m_lastProgress(now)
{
}

void GatewayStartWatch::observe(const QString &statusOutput, const QString &evidence, double now)
{
    // A failure once seen stays, even if later evidence no longer shows it.
    m_failed = m_failed || OpenClawRuntimeMaintenance::startupEvidenceShowsFailedStart(evidence);
    // Output without JSON says nothing about the process, so the last known answer is kept.
    if (InstallerEngine::firstJSONObject(statusOutput).has_value())
        m_processRuns = InstallerEngine::gatewayProcessRunning(statusOutput);
    const QString line = lastStartupLine(m_logPaths, m_baseline);
    // Only a different line counts as progress; the same line seen again lets the quiet time run
    // on.
    if (!line.isEmpty() && line != m_lastLine) {
        m_lastLine = line;
        m_lastProgress = now;
    }
    if (!m_readyAt && saidReady(m_logPaths, m_baseline))
        m_readyAt = now;
}

double GatewayStartWatch::deadline() const
{
    // Being ready grants the full bound afresh from that moment, and the quiet limit no longer
    // applies.
    if (m_readyAt)
        return *m_readyAt + m_bound;
    // Started at 0 with a bound of 300 and a quiet time of 60, progress at 100 gives 160, while
    // progress at 280 gives 300.
    return std::min(m_started + m_bound, m_lastProgress + m_quiet);
}

bool GatewayStartWatch::stillStarting(double now) const
{
    return m_processRuns && !m_failed && now < deadline();
}

QString GatewayStartWatch::waiting() const
{
    // The time stamp the gateway puts first says nothing to the user.
    static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\dT[\d:.]+(Z|[+-]\d\d:?\d\d)?\s+)"));
    if (m_readyAt)
        return QStringLiteral("The Gateway is ready but has not answered yet. Waiting for RPC...");
    QString line = m_lastLine;
    line.remove(stamp);
    if (line.isEmpty())
        return QStringLiteral("The Gateway is still starting. Waiting for RPC...");
    // 197 characters and three dots make exactly the limit of 200.
    if (line.size() > kStartWatchLineCharacters)
        line = line.left(kStartWatchLineCharacters - 3) + QStringLiteral("...");
    return SecretRedactor::redactConfigText(QStringLiteral("The Gateway is still starting (") + line
                                            + QStringLiteral("). Waiting for RPC..."));
}

QString GatewayStartWatch::newWaiting()
{
    QString text = waiting();
    // An unchanged text gives an empty result, so the same message is not repeated.
    if (text == m_told)
        return {};
    m_told = text;
    return text;
}

bool GatewayStartWatch::saidReady(const QStringList &logPaths, const QMap<QString, quint64> &baseline)
{
    static const QRegularExpression ready(QStringLiteral("\\[gateway\\] ready\\b"));
    return std::any_of(logPaths.cbegin(), logPaths.cend(), [&baseline](const QString &path) {
        const std::optional<QString> text = newLogText(path, baseline.value(path, 0));
        return text && ready.match(*text).hasMatch();
    });
}

QString GatewayStartWatch::lastStartupLine(const QStringList &logPaths, const QMap<QString, quint64> &baseline)
{
    QString last;
    QDateTime lastWritten;
    for (const QString &path : logPaths) {
        const QFileInfo info(path);
        // The most recently written log with a usable line wins; on equal times, the later path
        // does.
        if (!info.isFile() || (lastWritten.isValid() && info.lastModified() < lastWritten))
            continue;
        const std::optional<QString> written = newLogText(path, baseline.value(path, 0));
        if (!written)
            continue;
        const QStringList lines = written->split(QLatin1Char('\n'));
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            const QString text = line->trimmed();
            if (text.isEmpty() || text.contains(QLatin1String("[ws]")))
                continue;
            last = text;
            lastWritten = info.lastModified();
            break;
        }
    }
    return last;
}
