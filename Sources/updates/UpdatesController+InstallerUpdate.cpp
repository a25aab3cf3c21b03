/*
 * Decides whether a release may be installed and, if so, takes it from download to hand-over.
 * Every refusal in startInstallerUpdate returns before isRunning is set and so leaves nothing to
 * undo. After that, a failure ends in reportInstallerUpdateFailure, which clears the flag, while a
 * success keeps it set and quits. The worker holds its own copies of what it needs and reaches the
 * controller only through queued changes, and its errors come back as text in
 * InstallerUpdateOutcome.
 */
#include "updates/UpdatesController.h"

#include "platform/HostSystem.h"
#include "platform/QueuedChange.h"
#include "platform/WorkerCall.h"
#include "updates/QuillmereSelfUpdater.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>

// The application's own update: the release checked on the main thread, then the disk image
// downloaded, verified and handed to the self-update on one worker, which reports each stage here.

namespace {

// How the worker's attempt ended: handed over, or the message of what stopped it.
struct InstallerUpdateOutcome
{
    // No value means handed over. The optional is tested, not its text, so a failure with an empty
    // message still counts as one.
    std::optional<QString> failure;
};

} // namespace

void UpdatesController::startInstallerUpdate(const InstallerUpdateManifest &release)
{
    if (modelSwitchIsBlocked())
        return;
    // Strict parsing makes a malformed address invalid instead of repairing it. Requiring https
    // and a host also turns away addresses such as file paths.
    const QUrl url(release.dmgUrl, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()) {
        m_core.append(QStringLiteral("No installer download URL found in manifest. Click CHECK, then retry."));
        return;
    }
    // hasValidChecksum accepts lower case only, so 64 upper-case digits with a trailing line break
    // pass only thanks to this step. The cleaned digest is also the one the download is checked
    // against.
    const QString digest = release.sha256.value_or(QString()).trimmed().toLower();
    if (!UpdateScreenRules::hasValidChecksum(digest)) {
        setInstallerUpdateStatus(QStringLiteral("Update blocked"));
        m_core.append(QStringLiteral("DMG update blocked: the release manifest is missing a valid SHA256 checksum."));
        m_core.append(QStringLiteral("No app or source checkout was changed. Retry CHECK later or use the explicitly labeled "
                                     "developer update only after reviewing its repository path."));
        return;
    }
    const QString version = release.latestVersion;
    const QString build = release.latestBuild.value_or(QString());
    // isNewer is consulted only when all four texts are present; if one is missing, the release is
    // treated like one that is not newer.
    if (build.isEmpty() || version.isEmpty() || m_installerCurrentVersion.isEmpty() || m_installerBuildNumber.isEmpty()
        || !QuillmereSelfUpdater::isNewer(version, build, m_installerCurrentVersion, m_installerBuildNumber)) {
        setInstallerUpdateStatus(QStringLiteral("Up to date"));
        m_core.append(QStringLiteral("DMG update skipped: the verified manifest does not describe a newer Quillmere build."));
        return;
    }
    // Code signatures, Gatekeeper and disk images exist only on macOS: nothing is fetched here.
    if (!platform::hostIsMacOS()) {
        setInstallerUpdateStatus(QStringLiteral("Update blocked"));
        m_core.append(QStringLiteral("Automatic app updates are not available on this system: it has no code signatures, "
                                     "Gatekeeper or disk images. The running Quillmere app was not changed."));
        return;
    }

    // From here on each failing end has to clear the flag again, which is why failures all go
    // through reportInstallerUpdateFailure.
    m_core.setIsRunning(true);
    setInstallerUpdateStatus(QStringLiteral("Downloading update..."));
    m_core.append(QStringLiteral("Downloading the signed Quillmere update. Quillmere will install it and relaunch automatically."));

    QPointer<UpdatesController> self(this);
    // Options, engine and hand-over are copied here, on the calling thread, so the worker never
    // reads the controller's members. The shared pointer keeps the engine alive until the worker
    // is done.
    const InstallerUpdateDownload::Options options = installerDownloadOptions;
    const std::shared_ptr<InstallerEngine> scriptEngine = m_core.engine;
    // A hand-over set on the controller replaces the default one. Either runs on the worker, so it
    // must not touch the controller directly.
    auto handOver = installerHandOver;
    if (!handOver) {
        handOver = [](const QString &image, const QString &expectedVersion, const QString &expectedBuild) {
            QuillmereSelfUpdater::prepareAndLaunch(image, expectedVersion, expectedBuild);
        };
    }
    auto attempt = [self, url, digest, version, build, options, scriptEngine, handOver]() -> InstallerUpdateOutcome {
        const auto post = [self](std::function<void(UpdatesController &)> change) {
            postQueuedChange<UpdatesController>(self, std::move(change));
        };
        // Declared outside the try so that the cleanup sees it after an exception. It stays empty
        // when creating the folder throws, and the cleanup has to test for that: an empty path
        // means the current directory to QDir.
        QString folder;
        InstallerUpdateOutcome outcome;
        try {
            folder = InstallerUpdateDownload::createPrivateFolder();
            InstallerUpdateDownload::fetchVerifiedImage(url, folder, digest, options);
            post([](UpdatesController &updates) {
                updates.m_core.append(QStringLiteral("Downloaded update DMG. SHA256 verified; checking Apple signatures, Team ID, "
                                                     "bundle identity, version, build, and Gatekeeper..."));
                updates.setInstallerUpdateStatus(QStringLiteral("Verifying update..."));
            });
            // The script reports through its exit code, so a failure is turned into an exception
            // here and skips the hand-over like the other errors.
            const ShellResult verified = scriptEngine->runShell(InstallerUpdateDownload::verificationScript(folder, version, build),
                                                                false, false);
            if (verified.exitCode != 0)
                throw QuillmereSelfUpdater::UpdateError(QStringLiteral("Update verification failed before installation: ")
                                                        + verified.output.trimmed());
            post([version, build](UpdatesController &updates) {
                updates.m_core.append(QStringLiteral("Verified Quillmere ") + version + QStringLiteral(" (") + build
                                      + QStringLiteral("). Preparing automatic installation..."));
                updates.setInstallerUpdateStatus(QStringLiteral("Installing update..."));
            });
            // The download is given only the folder, so its file name has to agree with this one.
            // The hand-over must be done with the image when it returns, because the folder is
            // removed right afterwards.
            handOver(folder + QStringLiteral("/quillmere.dmg"), version, build);
        } catch (const QuillmereSelfUpdater::UpdateError &error) {
            outcome.failure = error.message();
        } catch (const std::exception &error) {
            outcome.failure = QString::fromLocal8Bit(error.what());
        }
        // The staged copy holds what it needs; the image and its mount point go either way.
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
        return outcome;
    };
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(attempt)),
                             [this](const InstallerUpdateOutcome &outcome) {
                                 if (outcome.failure) {
                                     reportInstallerUpdateFailure(*outcome.failure);
                                     return;
                                 }
                                 m_core.append(QStringLiteral("Update ready. Quillmere is restarting; your settings and "
                                                              "conversations are preserved."));
                                 setInstallerUpdateStatus(QStringLiteral("Restarting..."));
                                 // isRunning stays set: nothing else may start while the app quits.
                                 if (applicationQuit)
                                     applicationQuit();
                                 else
                                     QCoreApplication::quit();
                             });
}

// Counterpart of the setIsRunning(true) in startInstallerUpdate. The status it leaves makes the
// summary read "Status unverified" when nothing else is due.
void UpdatesController::reportInstallerUpdateFailure(const QString &message)
{
    m_core.append(QStringLiteral("Quillmere DMG update failed: ") + message);
    m_core.append(QStringLiteral("The running Quillmere app was not changed."));
    setInstallerUpdateStatus(QStringLiteral("Update failed"));
    m_core.setIsRunning(false);
}
