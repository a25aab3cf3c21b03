/*
 * Stages the new Quillmere bundle beside the installed one and starts that copy as the helper that
 * will exchange the two. The installed bundle and the running process are checked first, then a
 * private folder is filled from the disk image, and a request file tells the helper what to
 * replace and whose exit to wait for. The two processes talk through files in that folder: a ready
 * marker means the helper has taken over, error.txt carries its refusal. Until the marker is seen
 * this side owns the folder and deletes it on failure; afterwards it belongs to the helper.
 */
#include "updates/QuillmereSelfUpdater.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/ToolPaths.h"
#include "updates/QuillmereSelfUpdater+Internal.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <cerrno>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace QuillmereSelfUpdater {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

void makeFolder(const QString &path, mode_t mode)
{
    // Never with intermediate folders: the installation folder must already be there.
    if (::mkdir(QFile::encodeName(path).constData(), mode) != 0)
        detail::throwSystemError(path, errno);
}

// The staged bundle from the attached image, copied and checked; the image is detached on every
// way out.
void copyFromImage(const QString &image, const QString &mount, const QString &target, const Identity &expected,
                   const System &system)
{
    const QString hdiutil = platform::ToolPaths::path(platform::Tool::Hdiutil);
    // This runs from a destructor, where an escaping exception would end the process, so the
    // UpdateError that run throws must be caught here.
    auto detach = [&] {
        try {
            run(hdiutil, {QStringLiteral("detach"), mount, QStringLiteral("-quiet")}, system);
        } catch (const UpdateError &) {
            // A detach that fails leaves nothing to undo here; the system detaches at log-out.
        }
    };
    // Armed before the attach, so an attach that times out or fails half way is followed by a
    // detach as well. The detach also comes before the caller removes the staging folder, which
    // contains the mount point.
    detail::ScopeExit detachOnExit(detach);
    run(hdiutil, {QStringLiteral("attach"), image, QStringLiteral("-readonly"), QStringLiteral("-nobrowse"),
                  QStringLiteral("-quiet"), QStringLiteral("-mountpoint"), mount},
        system);
    const QString source = mount + QStringLiteral("/Quillmere.app");
    // Identity and signature are checked on the image before anything is copied, and again on the
    // copy, because the copy is what gets executed and installed.
    detail::requireIdentity(source, expected);
    verifySignature(source, true, system);
    run(platform::ToolPaths::path(platform::Tool::Ditto), {source, target}, system);
    detail::requireIdentity(target, expected);
    verifySignature(target, true, system);
}

} // namespace

void prepareAndLaunch(const QString &verifiedDMG, const QString &expectedVersion, const QString &expectedBuild,
                      const System &system)
{
    const QString installed = standardized(system.ownBundle());
    validateDestination(installed, system.home);
    const QString installationFolder = QFileInfo(installed).path();
    // Both the staging folder and the exchange need write access to the folder around the bundle,
    // not just to the bundle, so this is settled before any work is done.
    if (::access(QFile::encodeName(installationFolder).constData(), W_OK) != 0)
        throw UpdateError(QStringLiteral("macOS does not allow this account to replace Quillmere in Applications. "
                                         "Install Quillmere in your user Applications folder to enable updates "
                                         "without administrator permission."));
    const Identity current = identity(installed);
    verifySignature(installed, false, system);
    if (!isNewer(expectedVersion, expectedBuild, current.version, current.build))
        throw UpdateError(QStringLiteral("The downloaded Quillmere build is not newer than the running app."));
    // The launch date from this record goes into the request next to the pid, because the system
    // can give a pid to another process once the first has ended.
    const std::optional<platform::RunningApplication> running = system.application(system.processID);
    if (!running)
        throw UpdateError(QStringLiteral("Cannot establish the identity of the running Quillmere process."));

    // Staging next to the installed bundle keeps both on one volume, which a rename needs, and the
    // helper refuses any other parent folder. The fresh UUID keeps an earlier attempt's leftovers
    // from colliding with this one.
    const QString staging = installationFolder + QStringLiteral("/.quillmere-update-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    makeFolder(staging, 0700);
    // Covers each throw below, including a failed copy or a helper that never gets ready. It is
    // dismissed only once the helper has taken over, since the helper runs from this folder.
    detail::ScopeExit removeStaging([&] { QDir(staging).removeRecursively(); });
    const QString mount = staging + QStringLiteral("/mount");
    makeFolder(mount, 0700);
    const QString candidate = staging + QStringLiteral("/Quillmere.app");
    copyFromImage(standardized(verifiedDMG), mount, candidate, {expectedVersion, expectedBuild}, system);

    Request request;
    request.destination = installed;
    request.version = expectedVersion;
    request.build = expectedBuild;
    request.previousVersion = current.version;
    request.previousBuild = current.build;
    request.parentPID = qint32(system.processID);
    request.parentLaunchDate = running->launchDate;
    const QString requestFile = staging + QStringLiteral("/request.json");
    QString error;
    if (!platform::FileSystem::writeFileAtomically(requestFile, request.toJson(), 0600, &error))
        throw UpdateError(error);
    // The mode given at creation can be narrowed by the umask; chmod is not subject to it, so the
    // file ends up with exactly 0600.
    if (::chmod(QFile::encodeName(requestFile).constData(), 0600) != 0)
        detail::throwSystemError(requestFile, errno);

    // Started directly, so that this process is the helper's parent, and released once it has
    // taken over: this application's exit must not end it.
    platform::ChildProcess helper;
    platform::ChildProcess::Options options;
    options.program = candidate + QStringLiteral("/Contents/MacOS/Quillmere");
    options.arguments = {QStringLiteral("--apply-self-update"), requestFile};
    options.output = platform::ChildProcess::Output::Null;
    if (!helper.start(options, &error))
        throw UpdateError(error);
    const QString readyMarker = staging + QStringLiteral("/ready");
    // With the default readyWait of 30 s and a 100 ms pause this looks for the marker at most
    // about 300 times. The helper checks signatures before it writes the marker, so the wait must
    // leave room for that.
    const auto until = Clock::now() + system.readyWait;
    while (Clock::now() < until) {
        if (platform::FileSystem::linkStatus(readyMarker)) {
            // From here the application has to exit within the helper's quitWait, 120 s by
            // default, or the helper gives up and leaves the installed bundle alone.
            helper.release();
            removeStaging.dismiss();
            return;
        }
        // A helper that refuses exits without the marker, so there is no point in sitting out the
        // rest of the wait.
        if (helper.hasExited())
            break;
        std::this_thread::sleep_for(100ms);
    }
    // The helper must be stopped before the exception leaves, because unwinding deletes the folder
    // it runs from. The error text is read while that folder still exists.
    stop(helper);
    // The helper's own reason for not taking over, when it left one.
    throw UpdateError(platform::FileSystem::readTextFile(staging + QStringLiteral("/error.txt"), detail::messageFileLimit)
                          .value_or(QStringLiteral("Update helper did not become ready.")));
}

} // namespace QuillmereSelfUpdater
