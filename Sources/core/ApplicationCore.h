#pragma once

#include "core/GatewayAnswerWatch.h"
#include "core/Navigation.h"
#include "core/PublishedField.h"
#include "core/RecoveryController.h"
#include "core/TextClipboard.h"
#include "engine/GatewayState.h"
#include "engine/GatewayStatusService.h"
#include "engine/InstallerEngine.h"
#include "engine/RuntimeSnapshotResolver.h"
#include "recovery/RecoveryService.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What every feature of the application may use and none of them owns: the long-lived services,
// navigation, the shared log, the diagnostic log, the clipboard, the stored records' gate, the
// gateway's runtime status, the installed OpenClaw's version, whether a chat turn runs, and the
// recovery points and sheets. It knows no feature. It lives on the main thread, owned by the
// application state object, from the window's first build to the end of the process.
class ApplicationCore : public QObject
{
    Q_OBJECT

public:
    using Screen = Navigation::Screen;

private:
    // Navigation: the screen shown (the constructor and the start-up choose the first one), and
    // the offer to install Homebrew.
    QUILLMERE_FIELD(Screen, screen, setScreen, nullptr) = Screen::Onboarding;
    QUILLMERE_FIELD(bool, showHomebrewPrompt, setShowHomebrewPrompt, nullptr) = false;

    // The shared log and the run flag. append() is the only writer of `logs`; it also picks the
    // download file and percentage out of each line.
    QUILLMERE_FIELD(QString, logs, setLogs, nullptr);
    QUILLMERE_FIELD(double, downloadProgress, setDownloadProgress, nullptr) = 0; // 0 to 1
    QUILLMERE_FIELD(QString, currentDownloadFile, setCurrentDownloadFile, nullptr);
    QUILLMERE_FIELD(bool, isRunning, setIsRunning, nullptr) = false;

    // The gateway as the latest answers describe it, and the model the runtime uses.
    QUILLMERE_FIELD(bool, gatewayIsRunning, setGatewayIsRunning, nullptr) = false;
    // Whether any gateway status has answered yet; until then the gateway is being checked.
    QUILLMERE_FIELD(bool, gatewayHasAnswered, setGatewayHasAnswered, nullptr) = false;
    // The last status that spoke ran out of its time without an answer: the gateway is not
    // answering, which is not the same as down.
    QUILLMERE_FIELD(bool, gatewayNotAnswering, setGatewayNotAnswering, nullptr) = false;
    // The gateway's port when the latest probe found another program answering there; 0 otherwise.
    QUILLMERE_FIELD(int, gatewayForeignPort, setGatewayForeignPort, nullptr) = 0;
    QUILLMERE_FIELD(QString, currentModel, setCurrentModel, nullptr) = QStringLiteral("Unknown");

    // The runtime snapshot: the latest capture and whether one is running.
    QUILLMERE_FIELD(RuntimeSnapshot, runtimeSnapshot, setRuntimeSnapshot, nullptr) = RuntimeSnapshot::checking();
    QUILLMERE_FIELD(bool, runtimeSnapshotIsRefreshing, setRuntimeSnapshotIsRefreshing, nullptr) = false;

    // The installed OpenClaw's version text as the version check last read it ("Checking..." until
    // then, "Not installed" when there is none). The updates controller writes it; every feature
    // that names models or reads OpenClaw's files by version reads it here.
    QUILLMERE_FIELD(QString, openclawInstalledVersion, setOpenclawInstalledVersion, nullptr) = QStringLiteral("Checking...");

    // Whether a chat turn (or the chat's own gateway repair) is running. The chat publishes it;
    // the backend switch, the quick repair, the goal runs and the developer workspace wait for it.
    QUILLMERE_FIELD(bool, chatTurnIsRunning, setChatTurnIsRunning, nullptr) = false;

    // The diagnostic log, kept as the two texts the screens show: the health check's, recovery's
    // and the chat's diagnostics (the Help screen and Home), and the control centre's lines (the
    // control-centre screen). Both go into the support report. Lines are appended whole, each
    // ending in a line break; nothing trims them.
    QUILLMERE_FIELD(QString, healthLogs, setHealthLogs, nullptr);
    QUILLMERE_FIELD(QString, controlCenterLogs, setControlCenterLogs, nullptr);

public:
    // The services. Shared, so that work on a worker keeps the one it uses alive.
    const std::shared_ptr<InstallerEngine> engine;
    const std::shared_ptr<RecoveryService> recoveryService;

    ApplicationCore(std::shared_ptr<RecoveryService> recovery, QObject *parent = nullptr);
    ~ApplicationCore() override;

    // The recovery points and sheets: any feature takes a point before its maintenance and shows
    // the sheet a failed step calls for. One for the life of the core.
    Q_PROPERTY(RecoveryController *recovery READ recovery CONSTANT)
    RecoveryController *recovery() const { return m_recovery; }

    Q_INVOKABLE void append(const QString &line);

    // Appends `text` as it is to one text of the diagnostic log; the caller masks its secrets.
    void appendHealthLog(const QString &text) { setHealthLogs(m_healthLogs + text); }
    void appendControlCenterLog(const QString &text) { setControlCenterLogs(m_controlCenterLogs + text); }

    // The clipboard: copied text goes there and a pasted image comes from it. Tests put a
    // clipboard of their own here.
    std::shared_ptr<TextClipboard> clipboard = TextClipboard::system();
    // Replaces what the clipboard holds with `text` as plain text.
    void copyText(const QString &text) { clipboard->setPlainText(text); }
    // The clipboard's image: as an image, else decoded from its PNG data, else from its TIFF data;
    // none when it holds no image.
    std::optional<QImage> clipboardImage() const { return imageFromClipboard(*clipboard); }
    static std::optional<QImage> imageFromClipboard(const TextClipboard &clipboard);

    // Maintenance that changed the OpenClaw runtime (an update, a repair, a model applied) says so
    // here; the chat answers by preparing its gateway again before its next turn.
    void announceRuntimeChanged() { Q_EMIT runtimeChanged(); }
    // Stops the goal controller's process, so that the next goal action starts one for the runtime
    // as it is then. It blocks: maintenance that changes the runtime calls it on a worker before
    // and after its work, taking it here when the work starts. Tests put one of their own here;
    // none means nothing to reset.
    std::function<void()> goalProcessReset;

    // Whether the stored records (conversations, notes, developer projects, usage, the board) are
    // in. They are read on a worker from the start on; until they arrive the views that show them
    // say they are loading.
    Q_PROPERTY(bool recordsRestored READ recordsRestored NOTIFY recordsRestoredChanged)
    bool recordsRestored() const { return m_recordsRestored; }
    // Applies the stored records now, waiting for their reading if need be. Every action that
    // changes a record calls it first, so that nothing it makes is built on (or stored over) the
    // state before the restore. Nothing once they are in, or while no restore is set.
    void ensureRecordsRestored();
    // What takes the records in: it waits for their reading and applies them. Set once, by whoever
    // restores them.
    void setRecordsRestore(std::function<void()> restore) { m_restoreRecords = std::move(restore); }

    // Checking until a status answered; then online, not answering (a status that ran out of its
    // time) or offline (an answer that says it is down).
    GatewayState gatewayState() const
    {
        return gatewayStateOf(m_gatewayHasAnswered, m_gatewayIsRunning, m_gatewayNotAnswering);
    }
    // Sets gatewayIsRunning and gatewayNotAnswering from a status asked at `askedAt`, unless a
    // later-asked one has already spoken; a zero time (a reading of unknown age) always speaks.
    // `notAnswering`: the status ran out of its time, which says nothing of whether it is down.
    void publishGatewayHealth(bool healthy, std::chrono::steady_clock::time_point askedAt, bool notAnswering = false);
    // The line Home and the control centre show while another program answers on the gateway's
    // port; empty otherwise.
    QString gatewayPortNotice() const
    {
        return m_gatewayForeignPort > 0
                   ? QStringLiteral("Another program answers on the gateway's port %1.").arg(m_gatewayForeignPort)
                   : QString();
    }
    // Sets gatewayForeignPort from the probe's latest reading.
    void followGatewayPortHolder();

    // The one place where an action that changed the gateway (a start, stop, restart, service
    // install or removal, an update's restart, from any screen) reaches what every screen shows,
    // the moment it ends. Whatever was read before the change no longer speaks; the gateway's own
    // probe is asked at once: a gateway that answers is captured again, a stop that left none
    // answering shows the gateway stopped at once, and a start is watched (every second) until
    // it answers, when every screen shows it online.
    // Called on the main thread (the status service's listener posts it here).
    void gatewayChangeEnded(const GatewayStatusService::ChangeEnded &ended);

    // Makes the runtime snapshots. One for the life of the core. Shared, so that a capture still
    // running on a worker keeps it alive; a test may put a resolver of its own here before refreshing.
    std::shared_ptr<RuntimeSnapshotResolver> runtimeSnapshotResolver = std::make_shared<RuntimeSnapshotResolver>();
    // How many messaging channels are connected, which a capture reports; the feature that knows
    // the channels answers it. None connected until it is set.
    std::function<int()> connectedChannelCount;

    // Captures on a worker and publishes the result; returns at once. A request made while a
    // capture runs is dropped, not queued.
    Q_INVOKABLE void refreshRuntimeSnapshot();
    // Publishes a capture with its gateway and model, lets the features mirror the rest, and ends
    // the refresh.
    void applyRuntimeSnapshot(const RuntimeSnapshot &snapshot);

Q_SIGNALS:
    // Posted by screens that send the user elsewhere; the main view answers them (Home, Models).
    void returnToHome();
    void openModelsCenter();
    // A capture was published (its gateway and model too); the refresh ends after the receivers ran.
    void runtimeSnapshotApplied(const RuntimeSnapshot &snapshot);
    // See announceRuntimeChanged().
    void runtimeChanged();
    void recordsRestoredChanged();

private:
    // Captures now, or once the capture under way is in.
    void captureAgainSoon();

    RecoveryController *const m_recovery;
    bool m_recordsRestored = false;
    std::function<void()> m_restoreRecords;
    // When the status behind gatewayIsRunning was asked.
    std::chrono::steady_clock::time_point m_gatewayHealthAskedAt;
    // When the last change to the gateway ended: a reading asked before it describes the gateway
    // as it was.
    std::chrono::steady_clock::time_point m_gatewayChangedAt;
    // A change ended while a capture ran: capture again once it is in.
    bool m_captureAgain = false;
    std::chrono::steady_clock::time_point m_recapturedAfter;
    int m_gatewayChangeListener = 0;
    // Asks the gateway's own probe while it is not known to answer, and captures again once it does.
    GatewayAnswerWatch *const m_gatewayAnswerWatch;
};
