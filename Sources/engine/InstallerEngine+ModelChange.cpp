// Changing the chat model of a running setup as a small transaction: the new model is written,
// validated by OpenClaw, the gateway restarted and verified; when any of that fails, the
// configuration and the model selector go back byte for byte and the gateway is restarted on them.
#include "engine/InstallerEngine.h"

#include "engine/OpenClawCompatibility.h"
#include "engine/OpenClawConfigWriter.h"
#include "engine/SecretRedactor.h"
#include "platform/FileSystem.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using platform::FileSystem;

namespace model_change {

// What the transaction saved before it changed anything.
struct SavedSelection
{
    QString configPath;
    QByteArray configBytes;
    QString selectorPath;
    std::optional<QByteArray> selectorBytes; // none: there was no selector
    mode_t selectorMode = 0600;
};

// The configuration's saved bytes written back whole, under the configuration lock; the error's
// description when that failed.
std::optional<QString> restoreConfiguration(const SavedSelection &saved)
{
    const auto result = OpenClawConfigWriter::updateBytes(
        saved.configPath, OpenClawConfigWriter::WhenMissing::StartEmpty,
        [&](const std::optional<QByteArray> &) { return std::optional<QByteArray>(saved.configBytes); });
    if (result.outcome == OpenClawConfigWriter::Outcome::Written)
        return std::nullopt;
    return result.error.isEmpty() ? saved.configPath + QStringLiteral(": could not be written back") : result.error;
}

// The selector as it was: its saved bytes with its old mode, or no file when there was none.
std::optional<QString> restoreSelector(const SavedSelection &saved)
{
    QString error;
    if (saved.selectorBytes) {
        if (!FileSystem::writeFileAtomically(saved.selectorPath, *saved.selectorBytes, saved.selectorMode, &error))
            return error;
        return std::nullopt;
    }
    if (FileSystem::linkStatus(saved.selectorPath) && !QFile::remove(saved.selectorPath))
        return saved.selectorPath + QStringLiteral(": could not be removed");
    return std::nullopt;
}

// Creates the selector's folder and writes the model id, UTF-8 without a newline, mode 0600.
std::optional<QString> writeSelector(const QString &path, const QString &modelIdentifier)
{
    QString error;
    if (!FileSystem::makePrivateDirectory(QFileInfo(path).absolutePath(), &error))
        return error;
    if (!FileSystem::writeFileAtomically(path, modelIdentifier.toUtf8(), 0600, &error))
        return error;
    return std::nullopt;
}

// OpenClaw's verdict counts only as the boolean true of a JSON object, after a clean exit.
bool configurationIsValid(const ShellResult &validation)
{
    if (validation.exitCode != 0)
        return false;
    const auto report = InstallerEngine::firstJSONObject(validation.output);
    return report && report->value(QLatin1String("valid")) == QJsonValue(true);
}

} // namespace model_change

using namespace model_change;

StepResult InstallerEngine::changeModel(const QString &modelIdentifier) const
{
    if (modelIdentifier.trimmed().isEmpty())
        return StepResult::fail(QStringLiteral("Choose a model before applying this change."));

    QString refusal;
    const auto profile = selectedProfileLocations(&refusal);
    if (!profile)
        return StepResult::fail(
            QStringLiteral("Model configuration was not changed because the OpenClaw profile is ambiguous. ") + refusal);

    SavedSelection saved;
    saved.configPath = profile->config;
    if (!FileSystem::linkStatus(saved.configPath))
        return StepResult::fail(QStringLiteral(
            "The selected OpenClaw configuration is missing. Repair the Gateway before changing models."));
    const auto configBytes = FileSystem::readRegularFile(saved.configPath, OpenClawConfigWriter::largestFile);
    const auto configuration = configBytes ? OpenClawConfigWriter::parseObject(*configBytes) : std::nullopt;
    const auto agentID = configuration ? OpenClawCompatibility::chatAgentID(*configuration) : std::nullopt;
    if (!agentID)
        return StepResult::fail(QStringLiteral(
            "The selected OpenClaw configuration or agent could not be resolved. No model setting was changed."));
    saved.configBytes = *configBytes;
    saved.selectorPath = profile->state + QStringLiteral("/agents/") + *agentID + QStringLiteral("/.model");
    if (const auto status = FileSystem::linkStatus(saved.selectorPath)) {
        saved.selectorBytes = FileSystem::readRegularFile(saved.selectorPath, OpenClawConfigWriter::largestFile);
        // A selector that cannot be read could not be put back: nothing is changed.
        if (!saved.selectorBytes)
            return StepResult::fail(QStringLiteral(
                "The selected OpenClaw configuration or agent could not be resolved. No model setting was changed."));
        saved.selectorMode = status->mode;
    }

    const StepResult written = writeModelToConfig(modelIdentifier);
    if (written.state != InstallState::Ok)
        return written;

    if (const auto selectorError = writeSelector(saved.selectorPath, modelIdentifier)) {
        if (const auto restoreError = restoreConfiguration(saved))
            return StepResult::fail(QStringLiteral("The model selector file could not be written. ") + *selectorError
                                    + QStringLiteral(" Rollback needs attention: config restore failed: ") + *restoreError);
        return StepResult::fail(
            QStringLiteral("The model selector file could not be written, so the OpenClaw configuration was restored. ")
            + *selectorError);
    }

    // Both files back as they were, the gateway restarted on them and checked; never stops early.
    const auto restorePreviousSelection = [&](const QString &reason) {
        QStringList problems;
        if (const auto error = restoreConfiguration(saved))
            problems.append(QStringLiteral("config restore failed: ") + *error);
        if (const auto error = restoreSelector(saved))
            problems.append(QStringLiteral("model selector restore failed: ") + *error);
        const ShellResult restarted = gatewayCLI(QStringLiteral("gateway restart"), 90);
        const StepResult verified = verifyStartedGateway();
        if (restarted.exitCode != 0 || verified.state != InstallState::Ok)
            problems.append(QStringLiteral("previous Gateway health could not be verified: ") + verified.message);
        const QString outcome =
            problems.isEmpty()
                ? QStringLiteral("The previous model configuration was restored and its Gateway health was verified.")
                : QStringLiteral("Rollback needs attention: ") + problems.join(QStringLiteral("; "));
        return StepResult::fail(reason + QLatin1Char(' ') + outcome);
    };

    if (!configurationIsValid(gatewayCLI(QStringLiteral("config validate --json"), 90)))
        return restorePreviousSelection(QStringLiteral("OpenClaw rejected the new model configuration."));

    const ShellResult restarted = gatewayCLI(QStringLiteral("gateway restart"), 90);
    if (restarted.exitCode != 0)
        return restorePreviousSelection(QStringLiteral("Gateway restart failed after changing the model. ")
                                        + SecretRedactor::redactConfigText(restarted.output));

    const StepResult verified = verifyStartedGateway();
    if (verified.state != InstallState::Ok)
        return restorePreviousSelection(QStringLiteral("Gateway RPC health failed after changing the model. ")
                                        + verified.message);

    return StepResult::ok(QStringLiteral("Model set to ") + modelIdentifier
                          + QStringLiteral(". The selected configuration, restart, and RPC health were verified."));
}
