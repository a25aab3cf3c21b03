/*
 * Supplies what both halves of the update rely on: the signing requirement, the error type, the
 * request's JSON form, the live system hooks and path normalisation. The hand-over serialises a
 * request and the helper parses it back, refusing anything incomplete or mistyped. Paths are
 * compared as plain strings elsewhere, so both sides must pass them through the same normalisation
 * first.
 */
#include "updates/QuillmereSelfUpdater.h"

#include "platform/AppBundle.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "updates/QuillmereSelfUpdater+Internal.h"
#include "updates/QuillmereUpdateTransaction.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>
#include <limits>

#include <unistd.h>

namespace QuillmereSelfUpdater {

QString bundleIdentifier()
{
    return QStringLiteral(QUILLMERE_BUNDLE_IDENTIFIER);
}

QString teamIdentifier()
{
    return QStringLiteral(QUILLMERE_TEAM_IDENTIFIER);
}

QString designatedRequirement()
{
    // The leading equals sign tells codesign that the requirement is given as text and not as the
    // name of a file. Both values are filled in by one arg call, so a percent sequence in the
    // first is not expanded again.
    return QStringLiteral("=anchor apple generic and identifier \"%1\" and certificate leaf[subject.OU] = \"%2\"")
        .arg(bundleIdentifier(), teamIdentifier());
}

// The bytes are made from m_message because the parameter has already been moved from; this
// depends on m_message being declared first. Keeping them as a member lets what() return a pointer
// that lives as long as the exception.
UpdateError::UpdateError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

// An unknown launch date is left out altogether, and fromJson reads the missing key back as no
// date.
QByteArray Request::toJson() const
{
    QJsonObject object{{QStringLiteral("destination"), destination},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("build"), build},
                       {QStringLiteral("previousVersion"), previousVersion},
                       {QStringLiteral("previousBuild"), previousBuild},
                       {QStringLiteral("parentPID"), parentPID}};
    // Qt writes a double in the shortest form that reads back to the same value, which the helper
    // compares for equality.
    if (parentLaunchDate)
        object.insert(QStringLiteral("parentLaunchDate"), parentLaunchDate->seconds);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Request Request::fromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw UpdateError(QStringLiteral("The update request is not valid JSON: %1.").arg(parseError.errorString()));
    if (!document.isObject())
        throw UpdateError(QStringLiteral("The update request is not a JSON object."));
    const QJsonObject object = document.object();
    // A missing key yields an undefined value, which is not a string, so it is refused like a
    // wrong type. An empty string passes here and is left to the later checks.
    auto text = [&](const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            throw UpdateError(QStringLiteral("The update request has no text “%1”.").arg(QLatin1String(key)));
        return value.toString();
    };
    Request request;
    request.destination = text("destination");
    request.version = text("version");
    request.build = text("build");
    request.previousVersion = text("previousVersion");
    request.previousBuild = text("previousBuild");
    const QJsonValue pid = object.value(QLatin1String("parentPID"));
    const double pidNumber = pid.toDouble(std::nan(""));
    // JSON numbers are doubles, so whole value and range are tested by hand: 12.5 truncates to 12
    // and is refused, and 3000000000 is refused for exceeding 2147483647. The test must precede
    // the cast below, since converting an out-of-range double to an integer is undefined.
    if (!pid.isDouble() || std::trunc(pidNumber) != pidNumber || pidNumber < std::numeric_limits<qint32>::min()
        || pidNumber > std::numeric_limits<qint32>::max())
        throw UpdateError(QStringLiteral("The update request has no 32-bit integer “parentPID”."));
    request.parentPID = qint32(pidNumber);
    const QJsonValue date = object.value(QLatin1String("parentLaunchDate"));
    // A number is taken as it is, a missing or null date means none, and anything else, such as a
    // string, is an error.
    if (date.isDouble())
        request.parentLaunchDate = platform::ReferenceDate{date.toDouble()};
    else if (!date.isUndefined() && !date.isNull())
        throw UpdateError(QStringLiteral("The update request has a “parentLaunchDate” that is not a number."));
    return request;
}

System System::live()
{
    System system;
    system.application = platform::RunningApplications::find;
    system.applications = platform::RunningApplications::withBundleIdentifier;
    system.parentProcessID = [] { return ::getppid(); };
    system.processID = ::getpid();
    system.home = platform::Paths::home();
    // Already standardized, so the helper can compare it directly with the candidate path it
    // builds from the staging folder.
    system.ownBundle = [] { return standardized(platform::AppBundle::main().bundle); };
    system.stopLaunched = [](platform::ChildProcess &process) { stop(process); };
    return system;
}

// Works on the text of the path and leaves symbolic links alone: /Applications/./Quillmere.app/
// becomes /Applications/Quillmere.app, whether or not it exists.
QString standardized(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// When the whole path cannot be resolved, the parent is resolved recursively and the last name put
// back. With /tmp linking to /private/tmp and no folder new in it, /tmp/new/app goes up two levels
// and comes back as /private/tmp/new/app.
QString resolvingSymlinks(const QString &path)
{
    const QString clean = standardized(path);
    if (const std::optional<QString> real = platform::FileSystem::realPath(clean))
        return *real;
    const QFileInfo info(clean);
    // The root is its own parent, which ends the recursion.
    if (info.path() == clean)
        return clean;
    // Nothing there yet: the folders above it still count.
    const QString parent = resolvingSymlinks(info.path());
    // Only a parent that is the root ends in a slash; adding another would give a double slash and
    // break string comparison.
    return parent.endsWith(QLatin1Char('/')) ? parent + info.fileName() : parent + QLatin1Char('/') + info.fileName();
}

namespace detail {

// Version and build must both match; a rebuilt bundle with the same version but another build is
// refused.
void requireIdentity(const QString &bundle, const Identity &expected)
{
    if (identity(bundle) != expected)
        throw UpdateError(QStringLiteral("The Quillmere update version or build does not match its release manifest."));
}

void throwSystemError(const QString &path, int code)
{
    throw UpdateError(platform::FileAttributes::describeError(path, code));
}

} // namespace detail

} // namespace QuillmereSelfUpdater
