/*
 * Finds out which versions are installed and shows them, opens LM Studio, and reports the free
 * disk space. A refresh runs a probe on the thread pool and passes its answer to
 * applyInstalledVersions, unless a newer refresh has begun since. Preferences are read before the
 * probe starts and written after it answers, so the worker only handles copies. The probe, the
 * opener and the disk figure can each be replaced by a member that is set beforehand.
 */
#include "install/InstallController.h"

#include "core/ApplicationCore.h"
#include "engine/InstallerEngine.h"
#include "engine/RuntimeSnapshotResolver.h"
#include "install/InstallSettings.h"
#include "platform/FixedLocations.h"
#include "platform/HostSystem.h"
#include "platform/LMStudioApplication.h"
#include "platform/Preferences.h"
#include "platform/VolumeCapacity.h"
#include "platform/WorkerCall.h"
#include "updates/UpdatesController.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QThreadPool>

namespace {

// The age test below is strict, so an answer exactly 86400 seconds old is asked for again.
constexpr qint64 installScreensLatestCheckSeconds = 24 * 60 * 60;

// npm's latest OpenClaw release, asked at most once a day: each ask starts npm and reaches the
// registry. `kept` is the stored answer with the time it came; a fresh answer replaces it in
// `*fresh` (the caller stores it on the main thread, which owns the preferences). A failed ask
// ("Unknown") is kept too: it answers the day's later starts, so a machine offline does not start
// npm at each of them, while any other refresh (the user's "check now" among them) asks again.
QString installScreensLatestOpenClaw(const InstallerEngine &engine, const QString &kept, QString *fresh, bool atStart)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The stored form is "<seconds> <answer>". With "1000 2.1" the space is at 4, the time is 1000
    // and the answer "2.1"; at 5000 its age is 4000, so it is still used. An empty or malformed
    // value leaves read false and leads to a new ask.
    const qsizetype space = kept.indexOf(QLatin1Char(' '));
    bool read = false;
    const qint64 askedAt = space > 0 ? kept.left(space).toLongLong(&read) : 0;
    // A time later than now, as after the clock was set back, is not accepted, since it would
    // otherwise keep the answer for longer than a day. An entry with no text after the space is
    // refused too.
    if (read && askedAt <= now && now - askedAt < installScreensLatestCheckSeconds && space + 1 < kept.size()) {
        const QString answer = kept.mid(space + 1);
        if (atStart || answer != QLatin1String("Unknown"))
            return answer;
    }
    const QString latest = engine.latestOpenClawVersion();
    *fresh = QString::number(now) + QLatin1Char(' ') + latest;
    return latest;
}

} // namespace

void InstallController::refreshVersions()
{
    refreshVersions(false);
}

void InstallController::refreshVersionsAtStart()
{
    refreshVersions(true);
}

void InstallController::refreshVersions(bool atStart)
{
    // Refreshes can overlap. Each takes a new number, and only the answer carrying the latest one
    // is shown.
    const qint64 generation = ++m_versionRefreshGeneration;
    m_updates.setOpenclawUpdateStatus(QStringLiteral("Checking..."));
    m_updates.refreshInstallerManifest();
    // A probe set on the controller replaces the whole default one. freshLatest then stays empty
    // and the stored answer is not touched.
    std::function<InstalledVersions()> probe = installedVersionsProbe;
    const auto freshLatest = std::make_shared<QString>();
    if (!probe) {
        const QString kept = platform::Preferences::standard().get(InstallSettings::openclawLatestVersionCheck);
        probe = [kept, freshLatest, atStart] {
            // The probe makes its own engine on the worker instead of using the controller's.
            InstallerEngine probeEngine;
            InstalledVersions versions;
            versions.openclaw = probeEngine.openClawVersionInfo(
                [&probeEngine, &kept, &freshLatest, atStart] {
                    return installScreensLatestOpenClaw(probeEngine, kept, freshLatest.get(), atStart);
                });
            // Homebrew is offered only on macOS: elsewhere nothing of it is started.
            versions.brew = platform::hostIsMacOS() ? probeEngine.installedVersion(QStringLiteral("brew"))
                                                    : QStringLiteral("Not installed");
            versions.node = probeEngine.installedVersion(QStringLiteral("node"));
            // True only off macOS, when Node is unsupported and npm is absent too. The npm lookup
            // is skipped as soon as an earlier part is false.
            versions.npmMissing = !platform::hostIsMacOS() && !InstallerEngine::isNodeVersionSupported(versions.node)
                                  && !probeEngine.hasCommand(QStringLiteral("npm"));
            const bool servesChat = RuntimeSnapshotResolver::route(probeEngine.getCurrentModel().trimmed(), false)
                == RuntimeRoute::Local;
            // At start, presence alone is asked when the current model does not route to the local
            // runtime and the application is not at its fixed location. The version is then just
            // the word "Installed".
            if (atStart && !servesChat && !platform::FixedLocations::exists(platform::Location::LMStudioApplication))
                versions.lmStudio = probeEngine.isLMStudioPresent() ? QStringLiteral("Installed") : QStringLiteral("Not installed");
            else
                versions.lmStudio = probeEngine.installedLMStudioVersion();
            return versions;
        };
    }
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(probe)),
                             [this, generation, freshLatest](const InstalledVersions &versions) {
                                 // Stored even when a newer refresh has overtaken this one: the
                                 // answer on the latest release is still good, though the versions
                                 // read with it are dropped.
                                 if (!freshLatest->isEmpty())
                                     platform::Preferences::standard().set(InstallSettings::openclawLatestVersionCheck,
                                                                           *freshLatest);
                                 if (generation == m_versionRefreshGeneration)
                                     applyInstalledVersions(versions);
                             });
}

void InstallController::applyInstalledVersions(const InstalledVersions &versions)
{
    const QString notInstalled = QStringLiteral("Not installed");
    m_core.setOpenclawInstalledVersion(versions.openclaw.installed);
    m_updates.setOpenclawLatestVersion(versions.openclaw.latest);
    m_updates.rewriteModelIdentifiersForInstalledOpenClaw();
    // A missing OpenClaw is tested first, then an unknown latest release; needsUpdate counts only
    // when neither applies.
    if (versions.openclaw.installed == notInstalled)
        m_updates.setOpenclawUpdateStatus(notInstalled);
    else if (versions.openclaw.latest == QLatin1String("Unknown"))
        m_updates.setOpenclawUpdateStatus(QStringLiteral("Unknown"));
    else
        m_updates.setOpenclawUpdateStatus(versions.openclaw.needsUpdate ? QStringLiteral("Needs update")
                                                                         : QStringLiteral("Up to date"));
    setNpmMissing(versions.npmMissing);
    m_updates.setBrewVersion(versions.brew);
    m_updates.setNodeVersion(versions.node);
    m_updates.setLmStudioVersion(versions.lmStudio);
    // For Homebrew and LM Studio this means only that something is installed, while Node must also
    // be a supported version. The comparison relies on the probe using exactly the text "Not
    // installed".
    m_updates.setBrewUpToDate(versions.brew != notInstalled);
    m_updates.setNodeUpToDate(InstallerEngine::isNodeVersionSupported(versions.node));
    m_updates.setLmStudioUpToDate(versions.lmStudio != notInstalled);
}

void InstallController::openLMStudio()
{
    // One opening at a time: a second request is dropped until the answer below clears the flag.
    if (m_lmStudioOpening)
        return;
    std::function<QString()> open = lmStudioOpener;
    if (!open) {
        if (platform::hostIsMacOS()) {
            // The shared pointer is copied into the task, so the engine lives until the worker is
            // done with it.
            const std::shared_ptr<InstallerEngine> launchEngine = engine;
            open = [launchEngine] {
                launchEngine->runShell(QStringLiteral("open -a 'LM Studio' || true"));
                return QString();
            };
        } else {
            open = [] { return platform::LMStudioApplication::start().message; };
        }
    }
    m_lmStudioOpening = true;
    // Clears the message of the last attempt before the new one starts. The macOS opener returns
    // an empty message, so only the other opener or a replaced one can give text to show.
    setLmStudioOpenMessage(QString());
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(open)),
                             [this](const QString &message) {
                                 m_lmStudioOpening = false;
                                 setLmStudioOpenMessage(message);
                             });
}

std::optional<qint64> InstallController::installDiskSpaceBytes() const
{
    // An override that is set is returned without measuring; otherwise the figure is for the
    // volume that holds the home folder.
    if (installDiskSpaceOverride)
        return *installDiskSpaceOverride;
    return platform::availableCapacityForImportantUsage(QDir::homePath());
}
