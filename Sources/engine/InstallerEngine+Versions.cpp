// Reading and comparing the versions of OpenClaw, Node, Homebrew and LM Studio.
#include "engine/InstallerEngine.h"

#include "engine/LMStudioSettings.h"
#include "engine/ToolVersionAnswers.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/FixedLocations.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace {

const QString notInstalled = QStringLiteral("Not installed");
const QString unknown = QStringLiteral("Unknown");

// The dotted numbers of a version text as the updates screen shows them: "OpenClaw 2026.9.6
// (eb377ac)" becomes "2026.9.6"; a display text such as "Not installed" stays as it is.
QString dottedNumbers(const QString &text)
{
    static const QRegularExpression numbers(QStringLiteral("\\d+(?:\\.\\d+)+"));
    QString reduced = text;
    reduced.remove(QStringLiteral("OpenClaw "));
    reduced = reduced.trimmed();
    const QRegularExpressionMatch match = numbers.match(reduced);
    return match.hasMatch() ? match.captured(0) : reduced;
}

// The version in what `lms version` printed: the first dotted numbers after its colour codes are
// gone ("lms - LM Studio CLI - v0.0.47" gives "0.0.47"); none when it failed or printed none.
std::optional<QString> lmsReportedVersion(int exitCode, const QString &output)
{
    static const QRegularExpression colours(QStringLiteral("\\x1b\\[[0-9;]*[A-Za-z]"));
    static const QRegularExpression numbers(QStringLiteral("\\d+(?:\\.\\d+)+"));
    if (exitCode != 0)
        return std::nullopt;
    const QRegularExpressionMatch match = numbers.match(QString(output).remove(colours));
    return match.hasMatch() ? std::optional<QString>(match.captured(0)) : std::nullopt;
}

} // namespace

std::optional<VersionComponents> InstallerEngine::versionComponents(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("\\d+(?:\\.\\d+){0,2}"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    VersionComponents components{0, 0, 0};
    const QStringList parts = match.captured(0).split(QLatin1Char('.'));
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(components.size()); ++i) {
        bool read = false;
        const qint64 value = parts[i].toLongLong(&read);
        components[i] = read ? value : 0; // too large to read
    }
    return components;
}

std::optional<int> InstallerEngine::compareVersion(const QString &first, const QString &second)
{
    const auto left = versionComponents(first);
    const auto right = versionComponents(second);
    if (!left || !right)
        return std::nullopt;
    for (size_t i = 0; i < left->size(); ++i) {
        if ((*left)[i] != (*right)[i])
            return (*left)[i] > (*right)[i] ? 1 : -1;
    }
    return 0;
}

bool InstallerEngine::isNodeVersionSupported(const QString &version)
{
    const auto components = versionComponents(version);
    if (!components)
        return false;
    const qint64 major = (*components)[0];
    if (major == 24)
        return compareVersion(version, QStringLiteral("24.16.0")).value_or(-1) >= 0;
    if (major == 26)
        return compareVersion(version, QStringLiteral("26.1.0")).value_or(-1) >= 0;
    return major > 26;
}

QString InstallerEngine::withoutColourCodes(QString text)
{
    static const QRegularExpression colour(QStringLiteral("\\x1b\\[[0-9;]*[A-Za-z]"));
    return text.remove(colour);
}

std::optional<QString> InstallerEngine::reportedOpenClawVersion(int exitCode, const QString &output)
{
    if (exitCode != 0)
        return std::nullopt;
    static const QRegularExpression versionLine(
        QStringLiteral("^(?:OpenClaw\\s+)?v?\\d{4}\\.\\d{1,2}\\.\\d{1,2}(?:[-+][A-Za-z0-9.-]+)?"
                       "(?:\\s+\\([A-Za-z0-9.-]+\\))?$"),
        QRegularExpression::CaseInsensitiveOption);

    const QStringList lines = withoutColourCodes(output).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (versionLine.match(trimmed).hasMatch())
            return trimmed;
    }
    return std::nullopt;
}

QString InstallerEngine::installedVersion(const QString &tool) const
{
    // The screens that ask within moments of each other share one start of the tool.
    const bool openClaw = tool == QLatin1String("openclaw");
    const ShellResult result = ToolVersionAnswers::shared().read(ToolVersionAnswers::currentKey(tool), [this, &tool, openClaw] {
        if (openClaw)
            return runShell(OpenClawRuntimeMaintenance::bounded(QStringLiteral("openclaw --version"), 15), false, true);
        return runShell(platform::shellQuote(tool) + QStringLiteral(" --version"), false, true);
    });
    if (openClaw)
        return reportedOpenClawVersion(result.exitCode, result.output).value_or(notInstalled);
    if (result.exitCode != 0 || result.output.isEmpty())
        return notInstalled;
    return result.output.section(QLatin1Char('\n'), 0, 0);
}

QString InstallerEngine::installedLMStudioVersion() const
{
    if (!platform::FixedLocations::exists(platform::Location::LMStudioApplication)) {
        if (!isLMStudioPresent())
            return notInstalled;
        // Without the application bundle (always so on Linux), LM Studio's own tool says its version.
        const ShellResult result = runLMS(QStringLiteral("version 2>/dev/null"), LMStudioSettings::current().listingSeconds);
        return lmsReportedVersion(result.exitCode, result.output).value_or(QStringLiteral("Installed"));
    }
    const QString lmStudioApplication = platform::FixedLocations::path(platform::Location::LMStudioApplication);
    const QString plistBuddy = platform::ToolPaths::path(platform::Tool::PlistBuddy);
    if (plistBuddy.isEmpty())
        return QStringLiteral("Installed");
    const ShellResult result = runShell(
        platform::shellQuote(plistBuddy) + QStringLiteral(" -c 'Print :CFBundleShortVersionString' ")
            + platform::shellQuote(lmStudioApplication + QStringLiteral("/Contents/Info.plist"))
            + QStringLiteral(" 2>/dev/null"),
        false, true);
    if (result.exitCode != 0 || result.output.isEmpty())
        return QStringLiteral("Installed");
    return result.output;
}

QString InstallerEngine::latestOpenClawVersion() const
{
    const ShellResult result = runShell(
        OpenClawRuntimeMaintenance::bounded(
            QStringLiteral("npm view openclaw version --fetch-retries=0 --fetch-timeout=15000 2>/dev/null"), 25),
        false, true);
    if (result.exitCode != 0 || result.output.isEmpty())
        return unknown;
    return result.output;
}

VersionInfo InstallerEngine::openClawVersionInfo(const std::function<QString()> &latest) const
{
    VersionInfo info;
    info.installed = dottedNumbers(installedVersion(QStringLiteral("openclaw")));
    info.latest = dottedNumbers(latest ? latest() : latestOpenClawVersion());
    // An update is offered only towards a newer release: a runtime ahead of the registry (a
    // pre-release, or a mirror that lags) is not "updated" to an older version.
    info.needsUpdate = info.installed != notInstalled && info.latest != unknown
        && compareVersion(info.installed, info.latest).value_or(0) < 0;
    return info;
}
