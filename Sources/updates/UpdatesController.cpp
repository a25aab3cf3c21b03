/*
 * Gathers what the Updates screen needs to know and keeps it current. Changes in the core and in
 * the models controller are forwarded as one signal, screenInputsChanged(), while the versions and
 * statuses sit in published fields with change signals of their own. The release manifest is
 * fetched and decoded on a pool thread, then spread over those fields once the answer is back.
 * From the same fields come the release on offer, the two update flags and the snapshot that
 * UpdateScreenRules works from.
 */
#include "updates/UpdatesController.h"

#include "engine/BlockingHttpClient.h"
#include "engine/OpenClawCompatibility.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "modelchoice/ModelsController.h"
#include "platform/Environment.h"
#include "platform/HostSystem.h"
#include "platform/Paths.h"
#include "platform/WorkerCall.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>

// The release manifest half of the version check, the flags derived from the version fields, and
// the model identifiers that follow the installed OpenClaw version.

namespace {

const QString builtInManifestURL = QStringLiteral("https://downloads.quillmere.app/releases/quillmere-installer-latest.json");
// The platform gives the manifest request no transfer limit of its own.
constexpr std::chrono::seconds manifestTransferLimit{60};

} // namespace

UpdatesController::UpdatesController(ApplicationCore &core, ModelsController &models, Dependencies dependencies,
                                     QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_models(models)
    , m_dependencies(std::move(dependencies))
{
    // The braced list is deduced as one element type, so a signal with another signature needs its
    // own connect() below.
    for (auto signal : {&ApplicationCore::isRunningChanged, &ApplicationCore::gatewayIsRunningChanged,
                        &ApplicationCore::gatewayHasAnsweredChanged, &ApplicationCore::gatewayNotAnsweringChanged,
                        &ApplicationCore::openclawInstalledVersionChanged, &ApplicationCore::chatTurnIsRunningChanged})
        connect(&m_core, signal, this, &UpdatesController::screenInputsChanged);
    // Whether a model switch blocks the update actions is read on the Updates screen.
    connect(&m_models, &ModelsController::modeSwitchInProgressChanged, this, &UpdatesController::screenInputsChanged);
}

bool UpdatesController::modelSwitchIsBlocked() const
{
    return m_models.modelSwitchIsBlocked();
}

void UpdatesController::refreshVersions()
{
    // Calling an empty std::function throws, so a controller built without this dependency does
    // nothing here.
    if (m_dependencies.refreshVersions)
        m_dependencies.refreshVersions();
}

QString UpdatesController::installerUpdateManifestURL() const
{
    const QByteArray name("QUILLMERE_INSTALLER_UPDATE_URL");
    // Set but empty is still the user's choice; it fails as an invalid address.
    if (qEnvironmentVariableIsSet(name.constData()))
        return qEnvironmentVariable(name.constData());
    return builtInManifestURL;
}

void UpdatesController::refreshInstallerManifest()
{
    // Set before the address is looked at; each outcome below then replaces it with "Manifest URL
    // invalid", "Manifest unavailable" or the status worked out from the manifest.
    setInstallerUpdateStatus(QStringLiteral("Checking..."));
    const QString location = installerUpdateManifestURL();
    // Strict parsing refuses a malformed address instead of repairing it: one with a raw space in
    // its path is invalid here, where the tolerant mode would encode the space.
    const QUrl url(location, QUrl::StrictMode);
    if (location.isEmpty() || !url.isValid()) {
        setInstallerUpdateStatus(QStringLiteral("Manifest URL invalid"));
        return;
    }
    // Runs on a pool thread, so it captures a copy of the address and not the controller; the
    // fields are written only in the callback below.
    auto fetch = [url]() -> std::optional<InstallerUpdateManifest> {
        const BlockingHttpClient::Reply reply = BlockingHttpClient::get(url, manifestTransferLimit);
        // The order matters: the status is dereferenced only after it is known to be there. 200 to
        // 299 pass; 304 or 404 ends as an empty result, just like a failed transfer, so the screen
        // shows the same text for them.
        if (reply.error || !reply.status || *reply.status < 200 || *reply.status > 299)
            return std::nullopt;
        return InstallerUpdateManifest::decode(reply.body);
    };
    // No generation: every fetch that answers applies what it read, in the order they answer.
    WorkerCall::whenAnswered(this, WorkerCall::start(*QThreadPool::globalInstance(), std::move(fetch)),
                             [this](const std::optional<InstallerUpdateManifest> &manifest) {
                                 // A failure changes the status alone. The version, build, address
                                 // and checksum of an earlier answer stay in their fields, and
                                 // pendingInstallerRelease() still returns them.
                                 if (manifest)
                                     applyInstallerManifest(*manifest);
                                 else
                                     setInstallerUpdateStatus(QStringLiteral("Manifest unavailable"));
                             });
}

// The status goes last, so that whoever reacts to its change already finds the version, build,
// address and checksum of the same release.
void UpdatesController::applyInstallerManifest(const InstallerUpdateManifest &manifest)
{
    setInstallerLatestVersion(manifest.latestVersion);
    setInstallerLatestBuild(manifest.latestBuild.value_or(QString()).trimmed());
    setInstallerDownloadURL(UpdateVersioning::publishedDownloadURL(manifest.dmgUrl));
    // Brings the checksum to one spelling: " AB12 " becomes "ab12", and an absent one becomes an
    // empty string.
    setInstallerExpectedSHA256(manifest.sha256.value_or(QString()).trimmed().toLower());
    // Compares with the application's own version and build as they stand when the answer arrives,
    // so both fields must be filled before then.
    setInstallerUpdateStatus(UpdateVersioning::releaseStatus(manifest, m_installerCurrentVersion, m_installerBuildNumber));
}

UpdatesController::InstallerUpdateManifest UpdatesController::pendingInstallerRelease() const
{
    // Filled by position, so the order must follow the struct's members. The fourth has no
    // published field and stays absent. A build or checksum that the manifest left out comes back
    // as an empty string, not as an absent value.
    return {m_installerLatestVersion, m_installerLatestBuild, m_installerDownloadURL, std::nullopt, m_installerExpectedSHA256};
}

// Decided from the two status texts and Node's version and flag; the Homebrew and LM Studio fields
// do not enter into it.
bool UpdatesController::hasAvailableUpdates() const
{
    return UpdateScreenRules::hasAvailableUpdates(m_installerUpdateStatus, m_openclawUpdateStatus, m_nodeVersion,
                                                  m_nodeUpToDate);
}

// The three fields passed here start as "Checking...", and refreshInstallerManifest() puts the
// installer's status back to that text for each new fetch.
bool UpdatesController::isCheckingUpdates() const
{
    return UpdateScreenRules::isCheckingUpdates(m_installerUpdateStatus, m_openclawUpdateStatus, m_nodeVersion);
}

// Both identifiers are worked out from the installed version the core holds at this moment, so
// that version must be up to date before the call.
void UpdatesController::rewriteModelIdentifiersForInstalledOpenClaw()
{
    // Through the setters, so that the chat model's observer stores the rewritten identifier.
    m_models.setSelectedChatModel(OpenClawCompatibility::modelID(m_models.selectedChatModel(), m_core.openclawInstalledVersion()));
    m_core.setCurrentModel(OpenClawCompatibility::modelID(m_core.currentModel(), m_core.openclawInstalledVersion()));
}

// Builds a fresh snapshot on each call. A value added here also needs a change signal, either in
// the list of UpdatesScreenModel::setState() or forwarded to screenInputsChanged(); otherwise the
// screen keeps showing the old one.
UpdateScreenRules::Inputs UpdatesController::updateScreenInputs() const
{
    UpdateScreenRules::Inputs in;
    in.openclawInstalledVersion = m_core.openclawInstalledVersion();
    in.openclawLatestVersion = m_openclawLatestVersion;
    in.openclawUpdateStatus = m_openclawUpdateStatus;
    in.brewVersion = m_brewVersion;
    in.nodeVersion = m_nodeVersion;
    in.lmStudioVersion = m_lmStudioVersion;
    in.brewUpToDate = m_brewUpToDate;
    in.nodeUpToDate = m_nodeUpToDate;
    in.lmStudioUpToDate = m_lmStudioUpToDate;
    in.installerCurrentVersion = m_installerCurrentVersion;
    in.installerBuildNumber = m_installerBuildNumber;
    in.installerLatestVersion = m_installerLatestVersion;
    in.installerLatestBuild = m_installerLatestBuild;
    in.installerUpdateStatus = m_installerUpdateStatus;
    in.installerExpectedSHA256 = m_installerExpectedSHA256;
    in.isRunning = m_core.isRunning();
    in.modelSwitchIsBlocked = modelSwitchIsBlocked();
    in.gatewayIsRunning = m_core.gatewayIsRunning();
    in.gatewayHasAnswered = m_core.gatewayHasAnswered();
    in.gatewayNotAnswering = m_core.gatewayNotAnswering();
    in.macOS = platform::hostIsMacOS();
    // A configuration that cannot be resolved counts as missing; the panel says so, nothing more.
    try {
        // The file is looked up on every call and nothing signals its appearance, so a
        // configuration created later shows up only when the inputs are next read.
        const QString config = OpenClawRuntimeInstallation::selectedConfig(platform::Paths::home(), platform::currentEnvironment());
        in.configExists = QFileInfo::exists(config);
    } catch (...) {
        in.configExists = false;
    }
    // The running bundle: the folder three levels above the executable (Contents/MacOS/<name>).
    const QString executable = QCoreApplication::applicationFilePath();
    // For /Applications/Name.app/Contents/MacOS/Name, absolutePath() drops the file name, the two
    // ".." drop MacOS and Contents, and cleanPath() leaves /Applications/Name.app.
    const QString bundle = QDir::cleanPath(QFileInfo(executable).absolutePath() + QStringLiteral("/../.."));
    in.appInApplications = UpdateScreenRules::appInApplications(bundle, platform::Paths::home());
    return in;
}
