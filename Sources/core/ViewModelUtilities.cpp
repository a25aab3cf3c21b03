/*
 * Gathers helpers that the state objects share: running a shell command under a time limit,
 * reading environment text, formatting dates and reading the bundle's version texts. The shell
 * path tries an answer without a process first, then starts a login shell, collects its output and
 * turns a timeout into an ordinary result. The version helpers all go through one property list
 * reader and supply their own fallback.
 */
#include "core/ViewModelUtilities.h"

#include "engine/BoundedProcessRunner.h"
#include "platform/AppBundle.h"
#include "platform/ChildProcess.h"
#include "platform/FileDigest.h"
#include "platform/PropertyList.h"

#include <QtCore/QLocale>

ShellResult ViewModelUtilities::shellCancellable(const QString &command, std::optional<int> timeoutSeconds,
                                                 const std::function<void(platform::ChildProcess &)> &onStart)
{
    const QString prefix = InstallerEngine::shellPathPrefix(command);
    // Some commands are answered here without a child process; onStart is then not called.
    if (const auto answer = InstallerEngine::answerWithoutShell(prefix, command))
        return *answer;
    platform::ChildProcess child;
    if (auto failed = InstallerEngine::startLoginShell(child, prefix, command, platform::ChildProcess::Errors::Merged))
        return *failed;
    // Called between start and the blocking collection, so the caller can reach the child while it
    // runs. The child is a local of this function, so the reference must not be kept after the
    // return.
    if (onStart)
        onStart(child);

    const BoundedProcessRunner::Result collected = BoundedProcessRunner::collect(child, timeoutSeconds);
    // Output that is not valid UTF-8 keeps everything readable; the bad bytes become U+FFFD.
    const QString output = platform::ChildProcess::decode(collected.output).trimmed();
    if (!collected.timedOut)
        return {collected.exitCode, output};

    const QString budget = QStringLiteral(
                               "Quillmere stopped this developer request after %1s because it exceeded the time "
                               "budget. OpenClaw itself may still be running; check Gateway status before restarting.")
                               .arg(timeoutSeconds.value_or(0));
    // Output gathered before the limit is kept, with the notice after a blank line; 124 replaces
    // the child's exit code.
    return {124, output.isEmpty() ? budget : output + QStringLiteral("\n\n") + budget};
}

std::optional<QString> ViewModelUtilities::sha256Hex(const QString &path, QString *error)
{
    return platform::FileDigest::sha256Hex(path, error);
}

QMap<QString, QString> ViewModelUtilities::parseEnv(const QString &text)
{
    // A "\r\n" ending splits twice and leaves an empty line, which the loop skips.
    static const QRegularExpression lineEnds(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{0085}\\v\\f]"));
    QMap<QString, QString> values;
    for (const QString &rawLine : text.split(lineEnds)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first "=" separates, so "A=b=c" gives A the value "b=c".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        QString name = line.left(equals).trimmed();
        // OpenClaw reads shell-style files too: `export NAME=value`.
        if (name.startsWith(QLatin1String("export ")) || name.startsWith(QLatin1String("export\t")))
            name = name.mid(7).trimmed();
        // One matching pair of quotes is removed after trimming, so spaces inside the quotes
        // survive. The size test keeps a lone quote from counting as both its start and its end.
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2
            && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
            value = value.mid(1, value.size() - 2);
        // A repeated name replaces the earlier value, so the last line wins.
        values.insert(name, value);
    }
    return values;
}

QString ViewModelUtilities::shortDateTime(const QDateTime &date)
{
    // The C locale keeps English month names and AM/PM on every system, while the time is local:
    // 14:07 on 5 March 2024 reads "Mar 5, 2024 at 2:07 PM".
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("MMM d, yyyy 'at' h:mm AP"));
}

QString ViewModelUtilities::detectBuildNumber()
{
    return detectBuildNumber(platform::AppBundle::infoPlistPath());
}

namespace {

// A text of the bundle's Info.plist; none when the file, the key or a non-blank text is missing.
std::optional<QString> bundleInfoText(const QString &infoPlistPath, const QString &key)
{
    const std::optional<QVariant> info = platform::PropertyList::readFile(infoPlistPath);
    if (!info)
        return std::nullopt;
    // A root that is not a dictionary gives an empty map, and so ends as a missing key.
    const QVariant value = info->toMap().value(key);
    // The type is tested first because toString() would also turn a number into text.
    if (value.typeId() != QMetaType::QString || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

QString ViewModelUtilities::detectBuildNumber(const QString &infoPlistPath)
{
    return bundleInfoText(infoPlistPath, QStringLiteral("CFBundleVersion")).value_or(QStringLiteral("-"));
}

QString ViewModelUtilities::detectAppVersion()
{
    return detectAppVersion(platform::AppBundle::infoPlistPath());
}

QString ViewModelUtilities::detectAppVersion(const QString &infoPlistPath)
{
    const std::optional<QString> version = bundleInfoText(infoPlistPath, QStringLiteral("CFBundleShortVersionString"));
    // The fixed version applies only when the bundle yields no usable text.
    return version ? version->trimmed() : QStringLiteral("1.0.2");
}
