/*
 * Holds the checks a self-update has to pass: what a bundle claims to be, where it may be
 * installed, who owns the staging files, which process asked, and whether the release is newer.
 * Paths are standardized before they are compared, and where links matter the resolved path must
 * equal the standardized one. The validate functions and identity report a refusal by throwing,
 * while the others answer with a bool or an empty optional. The checks change nothing on disk, so
 * each answer holds only for the moment it was made.
 */
#include "updates/QuillmereSelfUpdater.h"

#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/NumericStringOrder.h"
#include "platform/PropertyList.h"
#include "updates/QuillmereSelfUpdater+Internal.h"

#include <QtCore/QFileInfo>
#include <QtCore/QVariant>

#include <unistd.h>

namespace QuillmereSelfUpdater {
namespace {

// Staging folders are recognised by this start of their name, so whatever creates them has to use
// the same prefix.
const QString stagingPrefix = QStringLiteral(".quillmere-update-");

// The item itself (a link is not followed); a failure is the system's.
platform::FileAttributes attributes(const QString &path)
{
    int code = 0;
    const std::optional<platform::FileAttributes> found = platform::FileAttributes::read(path, &code);
    // The dereference below relies on throwSystemError leaving by exception.
    if (!found)
        detail::throwSystemError(path, code);
    return *found;
}

// The mask 077 covers all group and other permissions: 0600 & 077 is 0 and passes, 0640 & 077 is
// 040 and fails. The owner's own bits are not looked at.
bool isPrivatelyOwned(const platform::FileAttributes &item)
{
    return item.owner == ::getuid() && (item.permissions & 077) == 0;
}

// The two places where the app may live. Home is a parameter, so the result depends on the
// caller's value and not on the environment.
QStringList applicationsFolders(const QString &home)
{
    return {QStringLiteral("/Applications"), standardized(home + QStringLiteral("/Applications"))};
}

// Works on the text of the path alone, so the item need not exist.
QString parentOf(const QString &path)
{
    return QFileInfo(path).path();
}

} // namespace

// Returns the version and build of a bundle whose Info.plist names this application, and throws
// otherwise. It reads claims only; no signature is checked here.
Identity identity(const QString &bundle)
{
    const UpdateError foreign(QStringLiteral("The update bundle does not have the expected Quillmere identity."));
    const QString path = standardized(bundle);
    // attributes does not follow links, so a link to a genuine bundle is refused too.
    if (!attributes(path).isDirectory())
        throw foreign;
    QString error;
    const std::optional<QVariant> info = platform::PropertyList::readFile(path + QStringLiteral("/Contents/Info.plist"), &error);
    if (!info)
        throw UpdateError(error);
    if (info->typeId() != QMetaType::QVariantMap)
        throw foreign;
    const QVariantMap map = info->toMap();
    // Yields a value only for a real string, so a build stored as a plist number is refused like a
    // missing one.
    auto text = [&](const char *key) -> std::optional<QString> {
        const QVariant value = map.value(QLatin1String(key));
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    };
    const std::optional<QString> version = text("CFBundleShortVersionString");
    const std::optional<QString> build = text("CFBundleVersion");
    // An empty optional differs from every string, so a missing identifier or executable name
    // fails here without a test of its own. Empty version or build strings pass, and isNewer
    // answers false for those.
    if (text("CFBundleIdentifier") != bundleIdentifier() || text("CFBundleExecutable") != QLatin1String("Quillmere")
        || !version || !build)
        throw foreign;
    return {*version, *build};
}

void validateDestination(const QString &bundle, const QString &home)
{
    const QString path = standardized(bundle);
    QStringList allowed;
    for (const QString &folder : applicationsFolders(home))
        allowed.append(standardized(folder + QStringLiteral("/Quillmere.app")));
    // The place is settled before the item is looked up. Requiring the resolved path to be the
    // same refuses a link anywhere along it, which could otherwise steer the replacement to
    // another folder.
    if (!allowed.contains(path) || resolvingSymlinks(path) != path)
        throw UpdateError(QStringLiteral(
            "Install Quillmere in Applications or your user Applications folder before using automatic updates."));
    if (!attributes(path).isDirectory())
        throw UpdateError(QStringLiteral("The installed Quillmere app is not a regular application bundle."));
}

// Passes only for a folder with the staging name and a file called request.json, both closed to
// other users. Names and links come first, ownership second.
void validateStaging(const QString &staging, const QString &requestFile)
{
    const QString folder = standardized(staging);
    const QString request = standardized(requestFile);
    if (!QFileInfo(folder).fileName().startsWith(stagingPrefix) || resolvingSymlinks(folder) != folder
        || QFileInfo(request).fileName() != QLatin1String("request.json"))
        throw UpdateError(QStringLiteral("Invalid update staging directory."));
    const UpdateError notPrivate(QStringLiteral("The update request is not privately owned by this user."));
    const platform::FileAttributes folderItem = attributes(folder);
    if (!folderItem.isDirectory() || !isPrivatelyOwned(folderItem))
        throw notPrivate;
    const platform::FileAttributes requestItem = attributes(request);
    // As links are not followed, a request.json that is a link is not a regular file and is
    // refused.
    if (!requestItem.isRegularFile() || !isPrivatelyOwned(requestItem))
        throw notPrivate;
}

// Tells whether the record describes the app that asked for the update and is still this process's
// parent. request.destination is compared as it stands, so it has to be standardized already.
bool parentMatches(const platform::RunningApplication &record, const Request &request, const System &system)
{
    // A process whose parent has exited is handed to process 1, so a request naming 1 must never
    // match.
    if (request.parentPID < 2 || request.parentPID != system.parentProcessID())
        return false;
    if (record.bundleIdentifier != bundleIdentifier() || !record.bundlePath
        || standardized(*record.bundlePath) != request.destination || record.terminated)
        return false;
    // Process numbers are reused, so a launch date in the request has to match exactly, and a
    // record without one fails. Without a date in the request, the tests above suffice.
    if (request.parentLaunchDate)
        return record.launchDate && *record.launchDate == *request.parentLaunchDate;
    return true;
}

// Looks for another live copy started from the same path. Copies elsewhere do not count, nor do
// records without a path or with an excluded process number.
bool hasOtherRunningApp(const QString &bundle, const QSet<pid_t> &excluding, const System &system)
{
    const QString path = standardized(bundle);
    const QList<platform::RunningApplication> running = system.applications(bundleIdentifier());
    return std::any_of(running.cbegin(), running.cend(), [&](const platform::RunningApplication &record) {
        return !excluding.contains(record.pid) && !record.terminated && record.bundlePath
            && standardized(*record.bundlePath) == path;
    });
}

// Finds the message a failed update left for the next launch. The path comes from the command
// line, so it is held to the exact place and ownership of a staging folder before any text is
// read, and a mismatch gives no message.
std::optional<QString> launchFailureMessage(const QStringList &arguments, const QString &home)
{
    const qsizetype flag = arguments.indexOf(QStringLiteral("--self-update-failed"));
    // The flag needs a value after it: as the last of 3 arguments it sits at index 2, and 2 + 1 >=
    // 3 ends the search.
    if (flag < 0 || flag + 1 >= arguments.size())
        return std::nullopt;
    const QString errorFile = standardized(arguments.at(flag + 1));
    const QString staging = parentOf(errorFile);
    // Accepts only error.txt two levels below an Applications folder, such as
    // /Applications/.quillmere-update-X/error.txt, with no link on the way.
    if (QFileInfo(errorFile).fileName() != QLatin1String("error.txt")
        || !applicationsFolders(home).contains(parentOf(staging)) || resolvingSymlinks(errorFile) != errorFile)
        return std::nullopt;
    try {
        // request.json must still lie beside the error file, so clearing it away early would also
        // lose the message.
        validateStaging(staging, staging + QStringLiteral("/request.json"));
    } catch (const UpdateError &) {
        return std::nullopt;
    }
    const std::optional<platform::FileAttributes> item = platform::FileAttributes::read(errorFile);
    if (!item || !item->isRegularFile() || !isPrivatelyOwned(*item) || item->size < 1
        || item->size > detail::messageFileLimit)
        return std::nullopt;
    // The reader refuses anything past the limit, however the file grew since it was looked at.
    const QString text = platform::FileSystem::readTextFile(errorFile, detail::messageFileLimit).value_or(QString()).trimmed();
    // A file holding nothing but white space passes the size test and is caught here.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// True only for a real step forward: a higher version, or the same version with a higher build.
// Any empty value gives false, so an unknown version never counts as an upgrade.
bool isNewer(const QString &version, const QString &build, const QString &oldVersion, const QString &oldBuild)
{
    if (version.isEmpty() || build.isEmpty() || oldVersion.isEmpty() || oldBuild.isEmpty())
        return false;
    const int versions = platform::NumericStringOrder::compare(version, oldVersion);
    return versions > 0 || (versions == 0 && platform::NumericStringOrder::compare(build, oldBuild) > 0);
}

} // namespace QuillmereSelfUpdater
