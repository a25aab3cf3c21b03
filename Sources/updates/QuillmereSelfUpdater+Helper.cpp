/*
 * Runs in the staged copy: it validates the request, signals that it is ready, waits for the old
 * application to exit, exchanges the bundles and launches the new one. Two values filled in along
 * the way, the accepted request and the relaunch duty, outlive an exception and decide what the
 * failure path may do. Before the old application quits, a failure only leaves a reason in the
 * staging folder; after that, the previous version has to be started again as well. The bundle
 * checks run on both sides of the wait, and the launch check runs inside the exchange transaction
 * so that a failed launch can be rolled back.
 */
#include "updates/QuillmereSelfUpdater.h"

#include "platform/ChildProcess.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystem.h"
#include "platform/ProcessExitWatch.h"
#include "updates/QuillmereSelfUpdater+Internal.h"
#include "updates/QuillmereUpdateTransaction.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <thread>

#include <sys/stat.h>

namespace QuillmereSelfUpdater {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const QString applySwitch = QStringLiteral("--apply-self-update");

Request readRequest(const QString &requestFile)
{
    // The size is looked at first so that an oversized file, above 16,384 bytes, gets its own
    // message. If the attributes cannot be read, the read below fails or succeeds on its own terms
    // and supplies the error.
    const std::optional<platform::FileAttributes> item = platform::FileAttributes::read(requestFile);
    if (item && item->size > detail::messageFileLimit)
        throw UpdateError(QStringLiteral("Update request is too large."));
    QString error;
    const std::optional<QByteArray> bytes
        = platform::FileSystem::readRegularFile(requestFile, detail::messageFileLimit, &error);
    if (!bytes)
        throw UpdateError(error);
    return Request::fromJson(*bytes);
}

// The staged bundle is the new release and passes Gatekeeper; the installed one is the release
// the request replaces. Checked before the application quits, and again after, since time has passed.
void checkCandidate(const QString &candidate, const Request &request, const System &system)
{
    detail::requireIdentity(candidate, {request.version, request.build});
    verifySignature(candidate, true, system);
}

// The installed bundle is checked for signature but not assessed by Gatekeeper, unlike the
// candidate. A version other than the one in the request means something else replaced it since
// the hand-over, and the update is refused.
void checkInstalled(const QString &destination, const Request &request, const System &system)
{
    detail::requireIdentity(destination, {request.previousVersion, request.previousBuild});
    verifySignature(destination, false, system);
}

// Everything up to the exchange and the launch; throws what failed.
void install(const QString &staging, const QString &requestFile, std::optional<Request> &accepted,
             bool &relaunchDuty, const System &system)
{
    const Request request = readRequest(requestFile);
    const QString destination = standardized(request.destination);
    validateDestination(destination, system.home);
    // For example, /Applications/.quillmere-update-X and /Applications/Quillmere.app both have the
    // parent /Applications. Sharing the folder is what lets the exchange be a rename within one
    // volume.
    if (QFileInfo(staging).path() != QFileInfo(destination).path())
        throw UpdateError(QStringLiteral("The update must be staged on the application's volume."));
    const QString candidate = staging + QStringLiteral("/Quillmere.app");
    // Ties the running code to the bundle about to be installed: a helper started from any other
    // place refuses, even with a well-formed request.
    if (standardized(system.ownBundle()) != candidate)
        throw UpdateError(QStringLiteral("The update helper must run from the authenticated staged app."));
    checkCandidate(candidate, request, system);
    checkInstalled(destination, request, system);
    if (!isNewer(request.version, request.build, request.previousVersion, request.previousBuild))
        throw UpdateError(QStringLiteral("The update helper refused an older or identical app build."));
    // The pid in the request must be this process's actual parent. If the application has already
    // died, the helper has been given another parent, the record stays empty and the update is
    // refused.
    const pid_t parent = request.parentPID;
    const std::optional<platform::RunningApplication> record
        = parent == system.parentProcessID() ? system.application(parent) : std::nullopt;
    if (!record || !parentMatches(*record, request, system))
        throw UpdateError(QStringLiteral("The requesting process is not the installed Quillmere app."));
    // The requesting application and this helper are expected to be running; any further instance
    // would have its bundle exchanged underneath it.
    if (hasOtherRunningApp(destination, {parent, system.processID}, system))
        throw UpdateError(QStringLiteral("Close the other Quillmere instance before installing this update."));
    // Set only after the request has passed the checks above, so the failure path never acts on a
    // destination that was not validated.
    accepted = request;

    // Armed before the marker: the application quits only after seeing it, so its exit is never missed.
    platform::ProcessExitWatch parentExit(parent);
    QString error;
    if (!platform::FileSystem::writeFileAtomically(staging + QStringLiteral("/ready"), "ready", 0600, &error))
        throw UpdateError(error);
    // On a timeout the relaunch duty is still false: the old application is running, and starting
    // it again would open a second instance.
    if (!parentExit.waitForExit(system.quitWait))
        throw UpdateError(QStringLiteral("Quillmere did not quit. The installed app was left unchanged."));
    // The old application is gone now, so each failure from here on must try to bring it back.
    // This has to be set before the checks below, which can throw.
    relaunchDuty = true;

    checkInstalled(destination, request, system);
    checkCandidate(candidate, request, system);
    if (hasOtherRunningApp(destination, {system.processID}, system))
        throw UpdateError(
            QStringLiteral("Another Quillmere instance was opened during the update. The app was left unchanged."));
    // When the callback runs, the new bundle is already at the destination and the previous one
    // sits at the candidate path. A throw from either call makes the transaction exchange them
    // back, then travels on to runHelper.
    QuillmereUpdateTransaction().replace(candidate, destination, [&](const QString &installed) {
        checkCandidate(installed, request, system);
        launchAndConfirm(installed, {QStringLiteral("--self-update-completed")}, system);
    });
}

// After a failure: the reason where the relaunched (or still running) application finds it, and
// the previous application started again when the installed one was already quit for us.
void reportFailure(const QString &staging, const QString &message, const std::optional<Request> &accepted,
                   bool relaunchDuty, const System &system)
{
    // Written even when the application never quit: prepareAndLaunch reads this same file when the
    // helper exits without a ready marker.
    const QString errorFile = staging + QStringLiteral("/error.txt");
    if (platform::FileSystem::writeFileAtomically(errorFile, message.toUtf8(), 0600))
        ::chmod(QFile::encodeName(errorFile).constData(), 0600);
    if (!relaunchDuty || !accepted)
        return;
    try {
        const QString previous = standardized(accepted->destination);
        // Confirms that the previous version really is back in place. After a RollbackUnsafe the
        // new version is still at the destination, so this throws and nothing is started beside
        // the process that could not be stopped.
        checkInstalled(previous, *accepted, system);
        if (!hasOtherRunningApp(previous, {system.processID}, system))
            launchAndConfirm(previous, {QStringLiteral("--self-update-failed"), errorFile}, system);
    } catch (const UpdateError &) {
        // Nothing more can be done; the reason stays in the staging folder.
    }
}

} // namespace

int runHelper(const QStringList &arguments, const System &system)
{
    // The program name counts as the first argument, so a valid call has exactly three. Exit code
    // 2 means wrong usage, 1 a refused or failed update, 0 success.
    if (arguments.size() != 3 || arguments.at(1) != applySwitch)
        return 2;
    const QString requestFile = standardized(arguments.at(2));
    const QString staging = QFileInfo(requestFile).path();
    try {
        validateStaging(staging, requestFile);
    } catch (const UpdateError &) {
        return 1; // a folder we cannot trust gets nothing written into it
    }
    // Declared outside the try block so that what install had reached is still known when its
    // exception is caught.
    std::optional<Request> accepted;
    bool relaunchDuty = false;
    try {
        install(staging, requestFile, accepted, relaunchDuty, system);
    } catch (const UpdateError &error) {
        reportFailure(staging, error.message(), accepted, relaunchDuty, system);
        return 1;
    }
    // The exchange has left the previous bundle in this folder, so this is where the old version
    // is deleted, only after the new one was confirmed running. On failure the folder stays,
    // because the relaunched application is pointed at error.txt inside it.
    QDir(staging).removeRecursively();
    return 0;
}

void launchAndConfirm(const QString &bundle, const QStringList &arguments, const System &system)
{
    const QString path = standardized(bundle);
    platform::ChildProcess child;
    platform::ChildProcess::Options options;
    options.program = path + QStringLiteral("/Contents/MacOS/Quillmere");
    options.arguments = arguments;
    options.output = platform::ChildProcess::Output::Null;
    QString error;
    if (!child.start(options, &error))
        throw UpdateError(error);
    const auto until = Clock::now() + system.launchWait;
    // An early exit ends the wait at once instead of using up launchWait, 90 s by default.
    while (Clock::now() < until && !child.hasExited()) {
        const std::optional<platform::RunningApplication> record = system.application(child.pid());
        // A live pid is not enough: the record must name this bundle at this path and report a
        // finished launch, so a start that hangs halfway is not taken as success.
        if (record && record->bundleIdentifier == bundleIdentifier() && record->bundlePath
            && standardized(*record->bundlePath) == path && record->finishedLaunching && !record->terminated) {
            child.release(); // it lives on after the helper
            return;
        }
        std::this_thread::sleep_for(100ms);
    }
    system.stopLaunched(child);
    // The two exceptions steer the transaction. RollbackUnsafe keeps the bundles as they are
    // because the process still runs from the destination; the plain error below is thrown only
    // once the process has exited, and allows the exchange back.
    if (!child.hasExited()) {
        // Stopping it failed; leave it be rather than block on it.
        child.release();
        throw QuillmereUpdateTransaction::RollbackUnsafe();
    }
    throw UpdateError(QStringLiteral("The updated Quillmere did not finish launching; the previous app was restored."));
}

} // namespace QuillmereSelfUpdater
