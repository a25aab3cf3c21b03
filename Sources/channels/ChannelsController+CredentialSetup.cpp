/*
 * Fills the panel from a channel's profile, checks what was typed, hands a copy to a work function
 * and brings the outcome back to the panel, the log and the channel list. The work functions
 * capture no controller, so the panel may change while they run. m_channelCredentialIsRunning is
 * set before the start and cleared first in the completion; while it is set, save, check and
 * cancel return without effect. Opening is not blocked by it, so a completion compares channel ids
 * before it touches the panel.
 */
#include "channels/ChannelsController.h"

#include "channels/ChannelCommandLines.h"
#include "channels/ChannelCredentialFiles.h"
#include "channels/ChannelCredentialProfile.h"
#include "channels/ChannelEnvironmentFile.h"
#include "engine/OpenClawRuntimeInstallation.h"
#include "maintenance/MaintenanceError.h"
#include "platform/Paths.h"
#include "core/OpenClawAction.h"
#include "platform/HostSystem.h"

// The credential panel of every channel kind but Telegram: open, cancel, save and check.

namespace {

// A copy of the panel's input taken when saving starts, so later typing cannot alter a save under
// way.
struct CredentialSave
{
    QString channelID;
    QString account;
    QString displayName;
    ChannelCredentialProfile profile;
    QMap<QString, QString> values;
    QString label;
};

// prepared is false when the save stopped before the add command ran, and added can be true only
// with prepared. The completion refreshes the channels on the first and clears the typed values on
// the second.
struct CredentialSaveResult
{
    bool prepared = true;
    bool added = false;
    QString status; // already masked and redacted
};

// Works in stages: find the paths, settle each value's route, write secret files, write the .env,
// run the add command, then on success log in if needed, restart and probe. A refused value thus
// ends the save before a file or variable is written, and a failed write ends it before the tool
// runs.
CredentialSaveResult runCredentialSave(InstallerEngine &engine, const CredentialSave &save)
{
    CredentialSaveResult result;
    const auto failedToPrepare = [&](const QString &reason) {
        result.prepared = false;
        result.status = QStringLiteral("Failed to prepare ") + save.label + QStringLiteral(" credentials: ") + reason;
        return result;
    };
    QString state;
    QString config;
    try {
        const QString home = platform::Paths::home();
        const platform::Environment environment = platform::currentEnvironment();
        state = OpenClawRuntimeInstallation::selectedState(home, environment);
        config = OpenClawRuntimeInstallation::selectedConfig(home, environment);
    } catch (const MaintenanceError &error) {
        return failedToPrepare(error.message());
    }

    // Every value's way to the tool is settled before anything is written.
    QList<std::pair<QString, QString>> variables; // (the tool's variable, the value) for `--use-env`
    for (const ChannelCredentialField &field : save.profile.fields) {
        const QString value = save.values.value(field.id).trimmed();
        // Blank fields are left out, so an unavailable route stops the save only when its field
        // was filled in.
        if (value.isEmpty())
            continue;
        switch (field.route()) {
        case ChannelCredentialField::Route::Unavailable:
            return failedToPrepare(QStringLiteral("this OpenClaw version takes the ") + field.label
                                   + QStringLiteral(" only as a command-line argument, where other users of ")
                                   + platform::thisMachine() + QStringLiteral(" could read it. Nothing was saved."));
        case ChannelCredentialField::Route::Environment:
            if (save.account != QLatin1String("default"))
                return failedToPrepare(QStringLiteral("OpenClaw reads the ") + field.label
                                       + QStringLiteral(" from its environment only for the default account. Nothing "
                                                        "was saved."));
            // trimmed() has already removed breaks at the ends, so a value pasted with a trailing
            // line break passes and only one with a break inside is refused.
            if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
                return failedToPrepare(QStringLiteral("the ") + field.label
                                       + QStringLiteral(" holds a line break. Nothing was saved."));
            // Only asks whether a quoted form exists; the plain value is what goes to assign()
            // later.
            if (!ChannelEnvironmentFile::quoted(value))
                return failedToPrepare(QStringLiteral("the ") + field.label
                                       + QStringLiteral(" holds all three kinds of quote, which OpenClaw's .env "
                                                        "cannot hold. Nothing was saved."));
            variables.append({field.environmentVariable, value});
            break;
        case ChannelCredentialField::Route::Argument:
        case ChannelCredentialField::Route::File:
            break;
        }
    }

    ChannelCredentialFiles files(state + QStringLiteral("/secrets"));
    // The account and display name are free text, so they pass through quoted() before the parts
    // are joined by spaces into one shell line.
    QStringList parts{ChannelCommandLines::alarmed(ChannelCommandLines::addAlarmSeconds).trimmed()
                          + QStringLiteral(" openclaw --no-color channels add"),
                      QStringLiteral("--channel ") + ChannelCommandLines::quoted(save.channelID),
                      QStringLiteral("--account ") + ChannelCommandLines::quoted(save.account),
                      QStringLiteral("--name ") + ChannelCommandLines::quoted(save.displayName)};
    for (const ChannelCredentialField &field : save.profile.fields) {
        const QString value = save.values.value(field.id).trimmed();
        if (value.isEmpty())
            continue;
        if (field.route() == ChannelCredentialField::Route::File) {
            // A file field whose option is --token becomes --token-file and any other becomes
            // --secret-file; the command gets the path, not the value.
            const bool tokenFile = field.cliOption == QLatin1String("--token");
            QString error;
            const std::optional<QString> path =
                files.write(save.channelID, tokenFile ? QStringLiteral("token") : QStringLiteral("secret"), value, &error);
            // An earlier field may already have been written, so the clean-up runs here too. Each
            // return from here on is preceded by this call.
            if (!path) {
                files.removeUnnamed(save.channelID, config);
                return failedToPrepare(error);
            }
            parts << (tokenFile ? QStringLiteral("--token-file ") : QStringLiteral("--secret-file "))
                         + ChannelCommandLines::quoted(*path);
        } else if (field.route() == ChannelCredentialField::Route::Argument) {
            parts << field.cliOption + QLatin1Char(' ') + ChannelCommandLines::quoted(value);
        }
    }
    // Stays empty without variables, so restore() further down runs only when the .env was
    // assigned to.
    std::optional<ChannelEnvironmentFile> environment;
    if (!variables.isEmpty()) {
        environment.emplace(state + QStringLiteral("/.env"));
        // assign() hands back an error text, so a filled optional means failure here, the reverse
        // of write() above.
        if (const std::optional<QString> error = environment->assign(variables)) {
            files.removeUnnamed(save.channelID, config);
            return failedToPrepare(*error);
        }
        parts << QStringLiteral("--use-env");
    }

    const auto shown = [&save](const QString &output) {
        return OpenClawAction::shown(ChannelMessages::masked(output, save.values));
    };
    const int limit = OpenClawAction::limits().listing;
    // The semicolon lets the add run whatever the plugin command returned, and the exit code is
    // that of the add. The outer limit is the add's alarm plus the listing limit, which leaves
    // room for the plugin step.
    const ShellResult add = OpenClawAction::run(ChannelCommandLines::enablePluginQuietly(save.channelID) + QStringLiteral("; ")
                                                    + parts.join(QLatin1Char(' ')) + QStringLiteral(" 2>&1"),
                                                ChannelCommandLines::addAlarmSeconds + limit);
    const QString addOutput = shown(add.output);
    // OpenClaw reports a plugin it could not install and still exits 0.
    result.added = add.exitCode == 0 && !add.output.toLower().contains(QLatin1String("install failed"));
    if (!result.added) {
        // The values the tool did not take do not stay where the gateway would read them.
        if (environment)
            environment->restore();
        result.status = ChannelMessages::channelCredentialErrorMessage(save.label, addOutput);
    } else {
        QString login;
        if (save.profile.needsLoginAfterAdd)
            login = OpenClawAction::run(ChannelCommandLines::login(save.channelID),
                                        ChannelCommandLines::loginAlarmSeconds + limit).output;
        // The probe comes after the restart so that it asks the restarted gateway. Exit codes of
        // login, restart and probe are not looked at: added stays true and their text is only
        // shown.
        const QString restart = ChannelsController::restartGatewayForChannels(engine, limit).output;
        const QString probe = OpenClawAction::run(ChannelCommandLines::probeChannel(save.channelID, 5000), limit).output;
        result.status = ChannelMessages::joinedLines({save.label + QStringLiteral(" saved."), addOutput, shown(login), shown(restart),
                                       shown(probe)});
    }
    // Has to wait until the add has finished, because the command line refers to the written files
    // by path.
    files.removeUnnamed(save.channelID, config);
    return result;
}

} // namespace

// Replaces what the panel held, typed values included, and shows the panel last, once its fields
// are filled. It does not look at the running flag, so it can happen during a save for another
// channel.
void ChannelsController::beginChannelCredentialSetup(const ChannelInfo &channel)
{
    setShowTelegramSetupPanel(false);
    const ChannelCredentialProfile profile = ChannelCredentialProfile::forChannel(channel.id, channel.label);
    setChannelCredentialID(channel.id);
    setChannelCredentialLabel(channel.label);
    setChannelCredentialIcon(channel.systemImage);
    // The placeholder line from accountLines() is not an account name and is treated like an empty
    // list.
    const bool noAccount = channel.accounts.isEmpty()
                           || channel.accounts.first() == QLatin1String("No account connected yet");
    setChannelCredentialAccount(noAccount ? QStringLiteral("default") : channel.accounts.first());
    setChannelCredentialDisplayName(channel.label);
    TextMap values;
    for (const ChannelCredentialField &field : profile.fields)
        values.insert(field.id, QString());
    setChannelCredentialValues(values);
    setChannelCredentialStatus(profile.subtitle);
    setShowChannelCredentialPanel(true);
}

void ChannelsController::cancelChannelCredentialSetup()
{
    if (m_channelCredentialIsRunning)
        return;
    setShowChannelCredentialPanel(false);
    setChannelCredentialStatus(QString());
    setChannelCredentialValues({});
}

// Each early return comes before the running flag is set, so a refused save leaves the panel
// usable.
void ChannelsController::saveChannelCredentialSetup()
{
    if (m_channelCredentialIsRunning)
        return;
    CredentialSave save;
    save.profile = ChannelCredentialProfile::forChannel(m_channelCredentialID, m_channelCredentialLabel);
    save.channelID = m_channelCredentialID.trimmed();
    if (save.channelID.isEmpty())
        return;
    if (!save.profile.available) {
        setChannelCredentialStatus(save.profile.subtitle);
        return;
    }
    // Stops at the first blank required field. With a field labelled Token and a channel labelled
    // Slack the status is "Missing Token. Fill it before saving Slack.", which
    // credentialStatusIsFailure() counts as an error.
    for (const ChannelCredentialField &field : std::as_const(save.profile.fields)) {
        if (field.required && m_channelCredentialValues.value(field.id).trimmed().isEmpty()) {
            setChannelCredentialStatus(QStringLiteral("Missing ") + field.label + QStringLiteral(". Fill it before saving ")
                                       + m_channelCredentialLabel + QLatin1Char('.'));
            return;
        }
    }
    save.account = m_channelCredentialAccount.trimmed();
    if (save.account.isEmpty())
        save.account = QStringLiteral("default");
    save.displayName = m_channelCredentialDisplayName.trimmed();
    if (save.displayName.isEmpty())
        save.displayName = m_channelCredentialLabel;
    save.values = m_channelCredentialValues;
    save.label = m_channelCredentialLabel;

    // Has to precede the start, so that a second save or a check finds the flag set and returns.
    setChannelCredentialIsRunning(true);
    const QString saving = QStringLiteral("Saving ") + save.label + QStringLiteral("...");
    setChannelCredentialStatus(saving);
    appendChannelLog(saving);
    OpenClawAction::start(
        this, [save](InstallerEngine &engine) { return runCredentialSave(engine, save); },
        [this, save](const CredentialSaveResult &result) {
            setChannelCredentialIsRunning(false);
            setChannelSetupLogs(m_channelSetupLogs + QLatin1Char('\n') + result.status);
            // The panel may have been opened for another channel meanwhile: what was typed there stays.
            const bool panelShowsSave = m_showChannelCredentialPanel && m_channelCredentialID.trimmed() == save.channelID;
            if (panelShowsSave) {
                setChannelCredentialStatus(result.status);
                // After a failed add the typed values stay, so the user can correct them and save
                // again.
                if (result.added) {
                    TextMap wiped;
                    for (const ChannelCredentialField &field : save.profile.fields)
                        wiped.insert(field.id, QString());
                    setChannelCredentialValues(wiped);
                }
            }
            // Even a failed add refreshes, since the plugin command and the tool have run; without
            // preparation neither did.
            if (result.prepared)
                refreshChannels();
        });
}

// Restarts the gateway, then probes the one channel; the typed values are not read. It shares the
// running flag with saving, so the two cannot overlap.
void ChannelsController::checkChannelCredentialStatus()
{
    const QString channelID = m_channelCredentialID.trimmed();
    if (channelID.isEmpty() || m_channelCredentialIsRunning)
        return;
    const QString name = m_channelCredentialLabel.isEmpty() ? ChannelCredentialProfile::displayName(channelID, std::nullopt)
                                                            : m_channelCredentialLabel;
    setChannelCredentialIsRunning(true);
    setChannelCredentialStatus(QStringLiteral("Checking ") + name + QStringLiteral("..."));
    OpenClawAction::start(
        this,
        [channelID](InstallerEngine &engine) {
            const int limit = OpenClawAction::limits().listing;
            const QString restart = ChannelsController::restartGatewayForChannels(engine, limit).output;
            const QString probe = OpenClawAction::run(ChannelCommandLines::probeChannel(channelID, 5000), limit).output;
            return OpenClawAction::shown(ChannelMessages::joinedLines({restart, probe}));
        },
        [this, channelID, name](const QString &report) {
            setChannelCredentialIsRunning(false);
            // If the panel shows another channel by now its status is left alone, while the log
            // gets the result in either case. An empty report reads as "Slack checked." for that
            // label and adds no further log text.
            if (m_showChannelCredentialPanel && m_channelCredentialID.trimmed() == channelID)
                setChannelCredentialStatus(report.isEmpty() ? name + QStringLiteral(" checked.") : report);
            setChannelSetupLogs(m_channelSetupLogs + QLatin1Char('\n') + name + QStringLiteral(" check finished."));
            if (!report.isEmpty())
                setChannelSetupLogs(m_channelSetupLogs + QLatin1Char('\n') + report);
            refreshChannels();
        });
}
