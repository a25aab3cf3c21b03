#include "install/InstallController.h"

#include "core/ApplicationCore.h"
#include "engine/GatewayStatusService.h"
#include "engine/SecretRedactor.h"
#include "install/UninstallCatalogue.h"
#include "install/ZshrcBackup.h"
#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/GatewayServiceManager.h"
#include "platform/HostSystem.h"
#include "platform/Paths.h"
#include "platform/ProcessIdentity.h"
#include "platform/QueuedChange.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"
#include "platform/WorkerCall.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <mutex>

// The uninstall engine: the inventory of removable groups, the selection, the typed confirmation
// and the run, which removes the selected groups on a worker with a log of its own.

namespace {

using Setter = void (InstallController::*)(const bool &);
using Getter = const bool &(InstallController::*)() const;

// The selection field of each catalogue row, in catalogue order.
const std::array<std::pair<Getter, Setter>, UninstallCatalogue::RowCount> &selectionFields()
{
    static const std::array<std::pair<Getter, Setter>, UninstallCatalogue::RowCount> fields = {{
        {&InstallController::uninstallLMStudioSelected, &InstallController::setUninstallLMStudioSelected},
        {&InstallController::uninstallModelsSelected, &InstallController::setUninstallModelsSelected},
        {&InstallController::uninstallOpenClawSelected, &InstallController::setUninstallOpenClawSelected},
        {&InstallController::uninstallNodeSelected, &InstallController::setUninstallNodeSelected},
        {&InstallController::uninstallHomebrewSelected, &InstallController::setUninstallHomebrewSelected},
        {&InstallController::uninstallConfigsSelected, &InstallController::setUninstallConfigsSelected},
    }};
    return fields;
}

// One command of a row. Where Quillmere supervises the gateway itself, the service commands go to
// its supervisor (the tool would find no service manager), with the tool's own guard and `|| true`.
ShellResult runRemoval(const InstallerEngine &engine, const QString &command)
{
    const bool stop = command == UninstallCatalogue::gatewayStopCommand();
    const bool uninstall = command == UninstallCatalogue::gatewayUninstallCommand();
    if ((stop || uninstall)
        && platform::GatewayServiceManager::current() == platform::GatewayServiceManagerKind::Supervised) {
        QString refusal;
        if (!InstallerEngine::selectedProfileLocations(&refusal))
            return {78, QStringLiteral("OpenClaw command blocked: ") + refusal};
        const ShellResult result =
            engine.gatewayCLI(stop ? QStringLiteral("gateway stop") : QStringLiteral("gateway uninstall"), 60);
        return {0, result.output};
    }
    return engine.runShell(command, false, true);
}

// What a run needs of the controller: its log and, at the end, the inventory and the selection.
// Every call is queued to the main thread, in order.
class UninstallRun
{
public:
    UninstallRun(InstallController *state, std::shared_ptr<InstallerEngine> engine,
                 QList<std::pair<UninstallCatalogue::Entry, bool>> work, bool refused)
        : m_state(state)
        , m_engine(std::move(engine))
        , m_work(std::move(work))
        , m_refused(refused)
    {
    }

    void run()
    {
        // Nothing is removed under an install, an update or a maintenance transaction; the lock
        // is held to the end so that none starts while files go.
        std::unique_lock<MaintenanceLock> maintenance(OpenClawRuntimeMaintenance::lock(), std::try_to_lock);
        if (m_refused || !maintenance.owns_lock()) {
            log(QStringLiteral("Another install, update or maintenance operation is running; nothing was removed."));
            finish({}, 0, false);
            return;
        }
        int warnings = 0;
        bool removedState = false;
        {
            // What goes may be the gateway, its service or what it runs on: no screen is told
            // afterwards what the gateway was before.
            const GatewayStatusService::Change change;
            for (const auto &[entry, selected] : m_work) {
                if (!selected)
                    continue;
                log(QStringLiteral("[RUN] ") + entry.logTitle);
                warnings += runRow(entry);
                log(QStringLiteral("[DONE] ") + entry.logTitle);
                removedState = removedState || entry.item.id == QLatin1String("openclaw")
                    || entry.item.id == QLatin1String("configs");
            }
        }
        if (removedState) {
            if (const std::optional<QString> left =
                    UninstallCatalogue::stateLeftBehind(platform::Paths::home(), platform::currentEnvironment())) {
                log(QStringLiteral("[WARN] The selected OpenClaw state folder ") + *left
                    + QStringLiteral(" was left in place; remove it yourself if you no longer need it."));
                ++warnings;
            }
        }
        // The closing inventory is taken before the lock goes, so that it shows what this run left.
        finish(UninstallCatalogue::survey(*m_engine), warnings, true);
    }

private:
    int runRow(const UninstallCatalogue::Entry &entry)
    {
        if (entry.item.id == QLatin1String("homebrew") && !platform::hostIsMacOS()) {
            log(QStringLiteral("[WARN] Homebrew is not available on this system."));
            return 1;
        }
        int warnings = 0;
        bool zshrcEditable = true;
        ZshrcBackup::Outcome copy;
        if (entry.item.id == QLatin1String("configs")) {
            copy = ZshrcBackup::save();
            if (!copy.message.isEmpty())
                log(copy.message);
            zshrcEditable = !copy.failed;
            warnings += copy.failed ? 1 : 0;
        }
        // The gateways running before the service commands, by pid and start time: the state
        // they write goes only once each has ended.
        QHash<qint64, qint64> gateways;
        if (entry.item.id == QLatin1String("openclaw")) {
            for (qint64 pid : m_engine->recordedGatewayPids()) {
                if (const std::optional<qint64> started = platform::ProcessIdentity::startTime(pid_t(pid)))
                    gateways.insert(pid, *started);
            }
        }
        for (const QString &command : entry.commands) {
            if (!zshrcEditable && command.contains(QLatin1String(".zshrc")))
                continue;
            if (command == UninstallCatalogue::openClawStateRemovalCommand()) {
                if (const std::optional<qint64> live = stillRunning(gateways)) {
                    log(QStringLiteral("[WARN] The OpenClaw gateway (PID %1) is still running, so its state was left in "
                                       "place (~/.openclaw, ~/.openclaw-gateway, ~/.cache/openclaw). Stop the gateway, "
                                       "then uninstall again.")
                            .arg(*live));
                    ++warnings;
                    continue;
                }
            }
            const ShellResult result = runRemoval(*m_engine, command);
            log(QStringLiteral("$ ") + command);
            if (!result.output.isEmpty())
                log(SecretRedactor::redactConfigText(result.output));
            if (result.exitCode != 0) {
                log(QStringLiteral("[WARN] Exit code %1 on %2").arg(result.exitCode).arg(entry.logTitle));
                ++warnings;
            }
        }
        if (entry.item.id == QLatin1String("openclaw") && !platform::hostIsMacOS())
            removeEmptyNpmUserFolders();
        if (zshrcEditable && !copy.copy.isEmpty()) {
            // Whole lines went; a block they opened or closed may be cut in half. A file zsh
            // cannot parse would break every new terminal, so the copy goes back instead.
            const ZshrcBackup::Outcome check = ZshrcBackup::keepOnlyIfParses(copy.copy, [this](const QString &file) {
                const QString zsh = platform::shellQuote(platform::ToolPaths::path(platform::Tool::Zsh));
                return m_engine->runShell(zsh + QStringLiteral(" -n ") + platform::shellQuote(file), false, false).exitCode == 0;
            });
            if (!check.message.isEmpty()) {
                log(check.message);
                ++warnings;
            }
        }
        return warnings;
    }

    // The folders of npm's user prefix that the install made for OpenClaw, once the removal left them
    // empty; anything still in them (another package, a file of the user's) keeps them.
    static void removeEmptyNpmUserFolders()
    {
        const QString prefix = platform::Paths::npmUserPrefix(platform::Paths::home());
        QDir folders;
        for (const char *folder : {"/lib/node_modules", "/lib", "/bin", ""})
            folders.rmdir(prefix + QLatin1String(folder));
    }

    // The first of `gateways` (pid → start time) still alive once a shutting-down gateway has had
    // its time to end; none when every one has gone.
    static std::optional<qint64> stillRunning(const QHash<qint64, qint64> &gateways)
    {
        const auto alive = [&gateways]() -> std::optional<qint64> {
            for (auto it = gateways.cbegin(); it != gateways.cend(); ++it) {
                if (platform::ProcessIdentity::startTime(pid_t(it.key())) == it.value())
                    return it.key();
            }
            return std::nullopt;
        };
        QDeadlineTimer deadline(UninstallCatalogue::gatewayShutdownWait());
        std::optional<qint64> live = alive();
        while (live && !deadline.hasExpired()) {
            QThread::msleep(100);
            live = alive();
        }
        return live;
    }

    void log(const QString &entry) { post([entry](InstallController &state) { state.uninstallAppend(entry); }); }

    void finish(const UninstallCatalogue::Survey &survey, int warnings, bool ran)
    {
        QList<std::pair<UninstallCatalogue::Entry, bool>> work = m_work;
        post([survey, warnings, ran, work](InstallController &state) {
            int total = warnings;
            const UninstallCatalogue::Inventory &found = survey.installed;
            if (ran) {
                state.applyUninstallSurvey(survey);
                for (qsizetype row = 0; row < work.size(); ++row) {
                    if (work[row].second && found[row]) {
                        state.uninstallAppend(QStringLiteral("[WARN] ") + work[row].first.logTitle
                                                 + QStringLiteral(" is still installed"));
                        ++total;
                    }
                }
                state.uninstallAppend(UninstallCatalogue::finishedLine(total));
                // What was removed no longer shows as installed anywhere (the sidebar's version).
                state.refreshVersions();
            }
            state.setIsUninstalling(false);
            if (!ran)
                state.refreshUninstallInventory();
            state.resetUninstallSelection();
        });
    }

    void post(std::function<void(InstallController &)> change) { postQueuedChange(m_state, std::move(change)); }

    QPointer<InstallController> m_state;
    std::shared_ptr<InstallerEngine> m_engine;
    QList<std::pair<UninstallCatalogue::Entry, bool>> m_work;
    bool m_refused;
};

} // namespace

void InstallController::refreshUninstallInventory()
{
    // One look per call, on a worker: a Downloads folder of many thousand files is listed there.
    const int generation = ++m_uninstallInventoryGeneration;
    setUninstallInventoryChecking(true);
    const std::shared_ptr<InstallerEngine> probeEngine = engine;
    WorkerCall::whenAnswered(
        this, WorkerCall::start(*QThreadPool::globalInstance(), [probeEngine] { return UninstallCatalogue::survey(*probeEngine); }),
        [this, generation](const UninstallCatalogue::Survey &survey) {
            if (generation == m_uninstallInventoryGeneration)
                applyUninstallSurvey(survey);
        });
}

void InstallController::applyUninstallSurvey(const UninstallCatalogue::Survey &survey)
{
    m_uninstallLMStudioFiles = survey.lmStudioFiles;
    applyUninstallInventory(survey.installed);
}

void InstallController::applyUninstallInventory(const UninstallCatalogue::Inventory &found)
{
    // A look-up still running is older than this answer.
    ++m_uninstallInventoryGeneration;
    setUninstallInventoryChecking(false);
    setHasLMStudioInstalled(found[UninstallCatalogue::LMStudio]);
    setHasLocalModelsInstalled(found[UninstallCatalogue::LocalModels]);
    setHasOpenClawInstalled(found[UninstallCatalogue::OpenClaw]);
    setHasNodeInstalled(found[UninstallCatalogue::Node]);
    setHasHomebrewInstalled(found[UninstallCatalogue::Homebrew]);
    setHasConfigCacheInstalled(found[UninstallCatalogue::Configs]);
}

QList<UninstallSelectionItem> InstallController::selectedUninstallItems() const
{
    QList<UninstallSelectionItem> selected;
    const QList<UninstallSelectionItem> items = UninstallCatalogue::items();
    for (qsizetype row = 0; row < items.size(); ++row) {
        if ((this->*selectionFields()[row].first)())
            selected.append(items[row]);
    }
    return selected;
}

QString InstallController::uninstallPrimaryButtonTitle() const
{
    if (m_isUninstalling)
        return QStringLiteral("Working...");
    const qsizetype count = selectedUninstallItems().size();
    return count == 0 ? QStringLiteral("Select items to uninstall") : UninstallCatalogue::uninstallButtonTitle(count);
}

void InstallController::resetUninstallSelection()
{
    for (const auto &[getter, setter] : selectionFields())
        (this->*setter)(false);
}

void InstallController::confirmSelectedUninstall(const QList<UninstallSelectionItem> &items,
                                                  std::function<void(bool confirmed)> answer)
{
    if (!uninstallConfirmation) {
        answer(false);
        return;
    }
    ConfirmationRequest request;
    request.message = QStringLiteral("Confirm uninstall");
    // The entries as the run will build them: every file it will remove is named.
    QList<UninstallCatalogue::Entry> listed;
    for (const UninstallCatalogue::Entry &entry : UninstallCatalogue::entries(m_uninstallLMStudioFiles)) {
        if (items.contains(entry.item))
            listed.append(entry);
    }
    request.informativeText = UninstallCatalogue::confirmationText(listed);
    request.confirmButton = UninstallCatalogue::uninstallButtonTitle(items.size());
    request.cancelButton = QStringLiteral("Cancel");
    // What was confirmed is what runs, even when a newer look at the computer lands meanwhile.
    uninstallConfirmation->ask(request, [state = QPointer(this), files = m_uninstallLMStudioFiles,
                                         answer = std::move(answer)](bool confirmed) {
        if (confirmed && state)
            state->m_uninstallLMStudioFiles = files;
        answer(confirmed);
    });
}

void InstallController::runSelectedUninstall()
{
    if (m_isUninstalling)
        return;
    QList<std::pair<UninstallCatalogue::Entry, bool>> work;
    const QList<UninstallCatalogue::Entry> entries = UninstallCatalogue::entries(m_uninstallLMStudioFiles);
    for (qsizetype row = 0; row < entries.size(); ++row)
        work.append({entries[row], (this->*selectionFields()[row].first)()});
    setUninstallLogs(QString());
    setIsUninstalling(true);
    auto run = std::make_shared<UninstallRun>(this, engine, std::move(work), m_core.isRunning());
    QThreadPool::globalInstance()->start([run] { run->run(); });
}

void InstallController::uninstallAppend(const QString &entry)
{
    setUninstallLogs(m_uninstallLogs.isEmpty() ? entry : m_uninstallLogs + QLatin1Char('\n') + entry);
}
