/*
 * Takes a Telegram bot from a pasted token to an approved pairing, running each slow step on a
 * worker and publishing the result from its completion. Saving the token stages a file, enables
 * the plugin, puts the file in place, registers the account, then restarts and probes. Approval
 * and a plain restart are separate jobs. All three share `m_telegramSetupIsRunning`, set before
 * the worker starts and cleared first in the completion, so they cannot overlap. A job whose
 * commands ran ends with an inventory refresh, whether or not they succeeded.
 */
#include "channels/ChannelsController.h"

#include "channels/ChannelCommandLines.h"
#include "channels/ChannelCredentialProfile.h"
#include "channels/TelegramDefaultAccount.h"
#include "platform/FileSystem.h"
#include "core/OpenClawAction.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstring>

// Telegram's own setup: the bot token kept in a private file of the state folder, the pairing
// approval and a restart with a probe.

namespace {

// `Ran` means the commands were tried, not that they succeeded: a refused plugin or account also
// ends there, with the explanation in `status`. The other two ends stop before the account is
// registered.
enum class TokenSaveEnd { NoProfile, NotPrepared, Ran };

struct TokenSaveResult
{
    TokenSaveEnd end = TokenSaveEnd::Ran;
    QString status; // redacted; for NotPrepared the reason
};

// Blocks through several commands, so it belongs on the worker. Until the plugin is enabled only
// the staged file is written, which leaves a working token untouched by a failure up to that
// point.
TokenSaveResult runTelegramTokenSave(InstallerEngine &engine, const QString &token)
{
    const std::optional<QString> path = TelegramDefaultAccount::persistentTelegramTokenFilePath();
    if (!path)
        return {TokenSaveEnd::NoProfile, {}};
    // The new token waits beside the working one; the configuration names the working one's path,
    // so the two change places only for the add, and change back when the tool does not take it.
    const QString staged = *path + QStringLiteral(".new");
    QString error;
    // The folder must exist before the file can be written, and the short circuit leaves `error`
    // with the reason of the step that failed. Mode 0600 lets only the owner read or write the
    // token. The staged file shares the final file's folder, so both names are on one file system,
    // as a rename needs.
    if (!platform::FileSystem::makeOwnerOnlyDirectory(QFileInfo(*path).path(), &error)
        || !platform::FileSystem::writeFileAtomically(staged, token.toUtf8(), 0600, &error))
        return {TokenSaveEnd::NotPrepared, error};

    const int limit = OpenClawAction::limits().listing;
    QStringList lines;
    // The plugin is tried under its short name, then under its package name. If the second try
    // fails without printing anything, the first try's output is restored so that the user still
    // sees a reason.
    ShellResult step = OpenClawAction::run(ChannelCommandLines::enablePlugin(QStringLiteral("telegram")), limit);
    if (step.exitCode != 0) {
        const QString firstOutput = step.output;
        step = OpenClawAction::run(ChannelCommandLines::enablePlugin(QStringLiteral("@openclaw/telegram")), limit);
        if (step.exitCode != 0 && step.output.trimmed().isEmpty())
            step.output = firstOutput;
    }
    if (step.exitCode == 0) {
        // Remembered because it selects both the way in and the way back: an existing token is
        // exchanged with the staged one, a first token is simply moved into place.
        const bool hadToken = platform::FileSystem::linkStatus(*path).has_value();
        const int moved = hadToken ? platform::FileSystem::exchange(staged, *path)
                                   : (platform::FileSystem::moveWithoutReplacing(staged, *path, &error) ? 0 : -1);
        // Zero is success for both routes. A failed exchange gives an error number for strerror,
        // while a failed move gives -1 and puts its reason in `error`, which is why `error` is
        // preferred when it has text.
        if (moved != 0) {
            QFile::remove(staged);
            return {TokenSaveEnd::NotPrepared,
                    error.isEmpty() ? QString::fromLocal8Bit(std::strerror(moved)) : error};
        }
        // The tool is given the file's path, so the new token must already be there. With old
        // token A and new token B, the exchange leaves B at the path and A in the staged file. If
        // the tool refuses, the second exchange returns A to the path. A refused first token has
        // nothing to return to and is deleted.
        step = OpenClawAction::run(ChannelCommandLines::addTelegramAccount(*path), limit);
        if (step.exitCode != 0 && hadToken)
            platform::FileSystem::exchange(staged, *path); // the working token back in its place
        else if (step.exitCode != 0)
            QFile::remove(*path);
    }
    // Deletes the copy that lost: A after success, B after a refusal. When a first token was
    // moved, the staged name no longer exists and this does nothing.
    QFile::remove(staged);
    // `step` holds the last command run, so this one test covers a plugin that could not be
    // enabled and an account that was refused.
    if (step.exitCode != 0) {
        lines << QStringLiteral("Telegram setup stopped before channel configuration. Review and approve any requested "
                                "plugin capabilities, then retry.")
              << step.output;
        return {TokenSaveEnd::Ran, OpenClawAction::shown(ChannelMessages::joinedLines(lines))};
    }

    // Comes before the restart, so the gateway starts after the default account has been dealt
    // with.
    TelegramDefaultAccount::ensureTelegramDefaultAccountToken();
    lines << QStringLiteral("Telegram token stored in a persistent private file.") << step.output;
    const ShellResult restart = ChannelsController::restartGatewayForChannels(engine, limit);
    lines << restart.output;
    // Becomes true only if the restart exits 0, the probe exits 0 and the probe reached something.
    // A failed restart skips the probe. An unverified connection keeps the saved token and still
    // ends as `Ran`.
    bool verified = false;
    if (restart.exitCode == 0) {
        const ShellResult probe = OpenClawAction::run(ChannelCommandLines::probeChannel(QStringLiteral("telegram"), 5000, true), limit);
        lines << probe.output;
        // Without a live gateway the probe still exits 0 on the configuration alone.
        verified = probe.exitCode == 0 && !ChannelMessages::probeReachedNothing(probe.output);
    }
    lines << (verified ? QStringLiteral("Telegram connection verified.")
                       : QStringLiteral("Telegram credentials were saved, but restart/probe did not verify the "
                                        "connection. Use Repair and review the diagnostic before retrying."));
    return {TokenSaveEnd::Ran, OpenClawAction::shown(ChannelMessages::joinedLines(lines))};
}

} // namespace

// Clears whatever an earlier session left in the two input fields. No channel, or one not yet
// configured, gets the text for both steps.
void ChannelsController::beginTelegramSetup(const std::optional<ChannelInfo> &channel)
{
    setTelegramSetupToken(QString());
    setTelegramSetupPairingCode(QString());
    setTelegramSetupStatus(channel && channel->configured
                               ? QStringLiteral("Step 1 is already done. Send /start to the Telegram bot, then paste the "
                                                "fresh pairing code in Step 2.")
                               : QStringLiteral("Step 1: save the bot token. Step 2: send /start to the Telegram bot, "
                                                "then approve the fresh pairing code."));
    setShowTelegramSetupPanel(true);
}

// Refused while a step runs, because that step's completion still writes to the status and the
// fields cleared here.
void ChannelsController::cancelTelegramSetup()
{
    if (m_telegramSetupIsRunning)
        return;
    setShowTelegramSetupPanel(false);
    setTelegramSetupStatus(QString());
    setTelegramSetupToken(QString());
    setTelegramSetupPairingCode(QString());
}

void ChannelsController::saveTelegramBotToken()
{
    if (m_telegramSetupIsRunning)
        return;
    const QString token = m_telegramSetupToken.trimmed();
    if (token.isEmpty()) {
        setTelegramSetupStatus(QStringLiteral("Paste the Telegram bot token first."));
        return;
    }
    setTelegramSetupIsRunning(true);
    setTelegramSetupStatus(QStringLiteral("Saving Telegram token..."));
    appendChannelLog(QStringLiteral("Saving Telegram token..."));
    // The token is captured by value, so later edits of the field do not reach the worker.
    OpenClawAction::start(
        this, [token](InstallerEngine &engine) { return runTelegramTokenSave(engine, token); },
        [this](const TokenSaveResult &result) {
            // Comes before the switch because two of its cases return early and would otherwise
            // leave every setup action blocked. Those cases also keep the typed token for another
            // try and skip the refresh.
            setTelegramSetupIsRunning(false);
            switch (result.end) {
            case TokenSaveEnd::NoProfile:
                setTelegramSetupStatus(QStringLiteral("Select one OpenClaw profile before saving the Telegram token."));
                setChannelSetupLogs(m_channelSetupLogs
                                    + QStringLiteral("\nTelegram token setup stopped: OpenClaw profile is ambiguous."));
                return;
            case TokenSaveEnd::NotPrepared:
                setTelegramSetupStatus(QStringLiteral("Failed to prepare token: ") + result.status);
                setChannelSetupLogs(m_channelSetupLogs + QStringLiteral("\nTelegram token setup failed before OpenClaw."));
                return;
            case TokenSaveEnd::Ran:
                break;
            }
            setTelegramSetupStatus(result.status);
            setChannelSetupLogs(m_channelSetupLogs + QLatin1Char('\n') + result.status);
            setTelegramSetupToken(QString());
            refreshChannels();
        });
}

void ChannelsController::approveTelegramPairing()
{
    if (m_telegramSetupIsRunning)
        return;
    const QString code = m_telegramSetupPairingCode.trimmed();
    if (code.isEmpty()) {
        setTelegramSetupStatus(QStringLiteral("Paste the pairing code received in Telegram first."));
        return;
    }
    setTelegramSetupIsRunning(true);
    setTelegramSetupStatus(QStringLiteral("Approving Telegram pairing..."));
    appendChannelLog(QStringLiteral("Approving Telegram pairing..."));
    OpenClawAction::start(
        this,
        [code](InstallerEngine &) {
            return OpenClawAction::run(ChannelCommandLines::approveTelegramPairing(code), OpenClawAction::limits().listing);
        },
        [this, code](const ShellResult &result) {
            setTelegramSetupIsRunning(false);
            const QString output = OpenClawAction::shown(result.output.trimmed());
            if (result.exitCode == 0) {
                setTelegramSetupStatus(QStringLiteral("Step 2 complete. Telegram pairing approved. Send another message "
                                                      "to the bot to test replies."));
                // Emptied only on success; after a failure the code stays in the field to be
                // corrected or sent again.
                setTelegramSetupPairingCode(QString());
            } else {
                setTelegramSetupStatus(ChannelMessages::telegramPairingErrorMessage(code, output));
            }
            // Reads the status back so that the log repeats exactly what either branch has just
            // shown.
            setChannelSetupLogs(m_channelSetupLogs + QLatin1Char('\n') + m_telegramSetupStatus);
            if (!output.isEmpty())
                setChannelSetupLogs(m_channelSetupLogs + QLatin1Char('\n') + output);
            refreshChannels();
        });
}

void ChannelsController::restartTelegramAndRefresh()
{
    if (m_telegramSetupIsRunning)
        return;
    setTelegramSetupIsRunning(true);
    setTelegramSetupStatus(QStringLiteral("Restarting Telegram channel..."));
    OpenClawAction::start(
        this,
        [](InstallerEngine &engine) {
            const int limit = OpenClawAction::limits().listing;
            const QString restart = ChannelsController::restartGatewayForChannels(engine, limit).output;
            // The probe runs even if the restart failed, and no exit code is kept; the joined text
            // is the whole report. When that is empty, a fixed sentence takes its place in the
            // status.
            const QString probe =
                OpenClawAction::run(ChannelCommandLines::probeChannel(QStringLiteral("telegram"), 5000), limit).output;
            return OpenClawAction::shown(ChannelMessages::joinedLines({restart, probe}));
        },
        [this](const QString &report) {
            setTelegramSetupIsRunning(false);
            setTelegramSetupStatus(report.isEmpty() ? QStringLiteral("Telegram restarted. Status refreshed.") : report);
            setChannelSetupLogs(m_channelSetupLogs + QStringLiteral("\nTelegram restart/check finished."));
            if (!report.isEmpty())
                setChannelSetupLogs(m_channelSetupLogs + QLatin1Char('\n') + report);
            refreshChannels();
        });
}
