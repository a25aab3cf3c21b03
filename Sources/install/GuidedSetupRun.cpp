/*
 * Runs the guided setup steps one after another on a worker and turns their results into
 * controller changes and log lines. run() takes the preflight where Homebrew is available, then
 * the local runtime where the plan needs it, and hands the model id and the preflight's results to
 * runOpenClaw. An empty optional from either early phase means stop() has already ended the run,
 * so run() just returns. runOpenClaw carries on past failures to its summary and clears the run
 * flag itself. Each way out must clear that flag, because the controller refuses a new run while
 * it is set.
 */
#include "install/GuidedSetupRun.h"

#include "core/ApplicationCore.h"
#include "engine/SecretRedactor.h"
#include "platform/QueuedChange.h"

#include <QtCore/QDateTime>

namespace {

const QString xcodeTitle = QStringLiteral("Preflight - Xcode CLI Tools");
const QString homebrewTitle = QStringLiteral("Preflight - Homebrew");
const QString doctorTitle = QStringLiteral("Preflight - Brew Doctor");

// The model id readiness loads: the configured id without one leading provider prefix.
QString withoutLMStudioPrefix(const QString &identifier)
{
    // Only one prefix goes: "lmstudio/a/b" becomes "a/b", and an id without the prefix comes back
    // unchanged.
    const QString prefix = QStringLiteral("lmstudio/");
    return identifier.startsWith(prefix) ? identifier.mid(prefix.size()) : identifier;
}

// Only Fail counts, so a skipped step lets the run go on just as a completed one does.
bool failed(const StepResult &result)
{
    return result.state == InstallState::Fail;
}

} // namespace

GuidedSetupRun::GuidedSetupRun(InstallController *state, std::shared_ptr<GuidedSetupActions> actions, Inputs inputs)
    : m_state(state)
    , m_actions(std::move(actions))
    , m_inputs(std::move(inputs))
{
}

// The worker changes the controller only through here. A change may run after the function that
// posted it has returned, so it must capture copies, not references to locals.
void GuidedSetupRun::post(Change change) const
{
    postQueuedChange(m_state, std::move(change));
}

QString GuidedSetupRun::redacted(const QString &text) const
{
    // The general redaction runs first, then the exact key is replaced wherever it still appears.
    // The length test below also keeps out the empty key of the local path, which QString::replace
    // would match around every character.
    QString shown = SecretRedactor::redactConfigText(text);
    // A key too short to be one would only mangle the text.
    if (m_inputs.providerKey.size() >= 8)
        shown.replace(m_inputs.providerKey, QStringLiteral("<redacted>"));
    return shown;
}

void GuidedSetupRun::log(const QString &line) const
{
    // The line is masked while the capture is built, on the worker, so the queued change holds
    // only the masked text.
    post([line = redacted(line)](InstallController &state) { state.core()->append(line); });
}

void GuidedSetupRun::logPair(const QString &title, const StepResult &result) const
{
    log(QStringLiteral("[") + rawValue(result.state) + QStringLiteral("] ") + title);
    log(QStringLiteral("  ") + result.message);
}

void GuidedSetupRun::announce(Stage stage) const
{
    // Indexed by the Stage value, so the order here must match the enum in the header.
    static const char *const titles[] = {"Checking prerequisites",
                                         "Installing LM Studio",
                                         "Preparing the local model",
                                         "Installing Node",
                                         "Installing the OpenClaw command-line tool",
                                         "Writing the configuration",
                                         "Restarting and verifying the gateway"};
    const int index = int(stage);
    // Local runs count index + 1, so LocalModel (2) is step 3 of 7. Otherwise the stages after the
    // first drop by two: Node (3) is step 2 of 5 and Verify (6) is step 5 of 5.
    const bool local = m_inputs.plan.requiresLMStudio;
    // Without the local runtime its two stages are not counted.
    const int number = local || index == 0 ? index + 1 : index - 1;
    const int total = local ? 7 : 5;
    const QString step =
        QStringLiteral("Step %1 of %2: %3...").arg(number).arg(total).arg(QString::fromLatin1(titles[index]));
    // Counts the steps before this one, not the one starting: step 2 of 5 gives 0.2, and the last
    // step gives 0.8. The share therefore never reaches 1 here.
    const double share = double(number - 1) / total;
    post([step, share](InstallController &state) {
        state.setGuidedSetupStepStartedAt(QDateTime::currentMSecsSinceEpoch());
        state.setGuidedSetupStep(step);
        state.setGuidedSetupStepShare(share);
    });
}

// Does not leave the calling phase by itself: the caller must return an empty optional right
// after, or later steps would run with the flag already cleared.
void GuidedSetupRun::stop(const QString &line, bool showInstallScreen) const
{
    log(line);
    post([showInstallScreen](InstallController &state) {
        state.setGuidedSetupStep(QString());
        state.setGuidedSetupStepShare(0);
        state.setGuidedSetupStepStartedAt(0);
        state.core()->setIsRunning(false);
        // What the run installed before it stopped shows at once, here and on every other screen.
        state.refreshVersions();
        if (showInstallScreen)
            state.core()->setScreen(Navigation::Screen::Install);
    });
}

void GuidedSetupRun::run()
{
    announce(Stage::Prerequisites);
    // Without Homebrew (Linux) there is nothing to check first: the Node step installs Node for
    // this user with npm, and LM Studio is the user's own install. No preflight row is shown or logged.
    std::optional<Preflight> preflight;
    if (m_actions->homebrewAvailable()) {
        preflight = runPreflight();
        if (!preflight)
            return;
    }

    // The plan's id is the default. On the local path it gives way to the id runLocalRuntime
    // returns, which can name a different model.
    QString modelIdentifier = m_inputs.plan.modelIdentifier;
    if (m_inputs.plan.requiresLMStudio) {
        const std::optional<QString> resolved = runLocalRuntime();
        if (!resolved)
            return;
        modelIdentifier = *resolved;
    } else {
        post([](InstallController &state) {
            state.setStatusLMStudio(QStringLiteral("SKIP"));
            state.setStatusModel(QStringLiteral("SKIP"));
        });
    }

    runOpenClaw(modelIdentifier, preflight);
}

// Logs nothing on success: the three results travel back and appear in runOpenClaw's summary. On a
// failure that summary is not reached, so the results known so far are logged here before stop().
std::optional<GuidedSetupRun::Preflight> GuidedSetupRun::runPreflight() const
{
    GuidedSetupActions &actions = *m_actions;
    const bool nodeSupported = actions.nodeSupported();
    // Homebrew matters only as a way to install something absent. With a supported Node and a plan
    // without LM Studio this is false, brew is not even looked up, and all three results are
    // skips.
    const bool homebrewNeeded = !nodeSupported || (m_inputs.plan.requiresLMStudio && !actions.lmStudioPresent());
    const bool brewPresent = homebrewNeeded && actions.hasCommand(QStringLiteral("brew"));

    // Xcode's tools are wanted only when Homebrew itself has to be installed. The test needs both
    // flags, as brewPresent is also false when Homebrew was not looked up.
    const StepResult xcode = homebrewNeeded && !brewPresent
        ? actions.ensureXcodeCLITools()
        : StepResult::skip(QStringLiteral("Selected dependencies do not require Xcode CLI Tools"));
    if (failed(xcode)) {
        // The failure is shown on the Node row, although the Node step itself has not started.
        post([reason = redacted(xcode.message)](InstallController &state) {
            state.setStatusNode(QStringLiteral("FAIL"));
            state.noteFailedStep(QStringLiteral("Node"), reason);
        });
        logPair(xcodeTitle, xcode);
        stop(QStringLiteral("Setup blocked: Xcode CLI Tools are required before installing OpenClaw."), false);
        return std::nullopt;
    }

    StepResult homebrew;
    if (!homebrewNeeded)
        homebrew = StepResult::skip(QStringLiteral("Supported Node and selected inference runtime do not require Homebrew"));
    else if (brewPresent)
        homebrew = StepResult::skip(QStringLiteral("Homebrew already installed"));
    else
        homebrew = actions.installHomebrewFromScript();
    if (failed(homebrew)) {
        post([reason = redacted(homebrew.message)](InstallController &state) {
            state.setStatusNode(QStringLiteral("FAIL"));
            state.noteFailedStep(QStringLiteral("Node"), reason);
        });
        logPair(xcodeTitle, xcode);
        logPair(homebrewTitle, homebrew);
        stop(QStringLiteral("Setup blocked: Homebrew is required before installing Node and OpenClaw."), false);
        return std::nullopt;
    }

    // Advice only: brew doctor never stops the run.
    const StepResult doctor =
        homebrewNeeded ? actions.runBrewDoctorCheck() : StepResult::skip(QStringLiteral("Brew Doctor not required"));
    return Preflight{xcode, homebrew, doctor};
}

// Each of the three steps (install, download, readiness) must pass before the next begins, so that
// OpenClaw is not configured for a model that cannot be served.
std::optional<QString> GuidedSetupRun::runLocalRuntime() const
{
    GuidedSetupActions &actions = *m_actions;
    announce(Stage::LMStudio);
    const StepResult lmStudio = actions.installLMStudioIfNeeded();
    post([lmStudio](InstallController &state) { state.publishStepResult(QStringLiteral("LM Studio"), lmStudio); });
    if (failed(lmStudio)) {
        // The model step will not be reached, so its row is marked as skipped rather than left as
        // it was.
        post([](InstallController &state) { state.setStatusModel(QStringLiteral("SKIP")); });
        stop(QStringLiteral("Setup stopped before OpenClaw configuration because LM Studio could not be installed."), true);
        return std::nullopt;
    }

    announce(Stage::LocalModel);
    // guidedSetupPlan fills the query on the local path; value_or gives an empty string if it is
    // absent.
    const QString query = m_inputs.plan.modelQuery.value_or(QString());
    post([query](InstallController &state) { state.beginModelStep(query); });
    const StepResult download = actions.installModelStreaming(query, [this](const QString &line) { log(line); });
    post([download](InstallController &state) { state.finishModelStep(download); });
    if (failed(download)) {
        stop(QStringLiteral("Setup stopped before OpenClaw configuration because the selected local model could not be "
                            "downloaded."),
             true);
        return std::nullopt;
    }

    // The plan's id carries the provider prefix that OpenClaw's configuration uses, while this
    // call takes the bare id. The prefix is put back below when the id is built from the loaded
    // model.
    const StepResult readiness =
        actions.autoSetupLMStudioModel(withoutLMStudioPrefix(m_inputs.plan.modelIdentifier), 32768,
                                       [this](const QString &line) { log(QStringLiteral("  ↳ ") + line); });
    const std::optional<LoadedLMStudioModel> loaded = actions.loadedLMStudioModelInfo();
    // The model LM Studio proved it serves wins over the catalog's id for it.
    const QString resolved = readiness.state == InstallState::Ok && loaded
        ? QStringLiteral("lmstudio/") + loaded->model
        : m_inputs.plan.modelIdentifier;
    const QString word = rawValue(readiness.state);
    post([word](InstallController &state) { state.setStatusModel(word); });
    log(QStringLiteral("[") + word + QStringLiteral("] LM Studio provider readiness"));
    log(QStringLiteral("  ↳ ") + readiness.message);

    // Stricter than failed(): both states must be Ok or Skip, where failed() turns away only Fail.
    if (!InstallController::guidedSetupLocalRuntimeIsReady(m_inputs.plan, lmStudio.state, readiness.state)) {
        post([reason = redacted(readiness.message)](InstallController &state) {
            state.noteFailedStep(QStringLiteral("Model"), reason);
        });
        stop(QStringLiteral("Setup stopped before OpenClaw configuration because LM Studio did not prove a loaded model, "
                            "16K+ context, and provider response."),
             true);
        return std::nullopt;
    }
    return resolved;
}

// Failures don't return early here. They leave later results at their skip defaults, and the
// summary at the end reports all of them and picks the final screen.
void GuidedSetupRun::runOpenClaw(const QString &modelIdentifier, const std::optional<Preflight> &preflight) const
{
    GuidedSetupActions &actions = *m_actions;
    announce(Stage::Node);
    const StepResult node = actions.installNodeIfNeeded();
    // Read before the tool's own install, so it tells an existing setup from a fresh one. An
    // existing one skips the OpenClaw stage, and the shown step then jumps from 2 to 4 of 5.
    const bool present = actions.hasCommand(QStringLiteral("openclaw"));
    if (!present)
        announce(Stage::OpenClaw);
    // Attempted even when Node failed: the summary shows what the tool's install really did.
    const StepResult cli = present
        ? StepResult::skip(QStringLiteral("OpenClaw already installed, switching to modify mode"))
        : actions.installOpenClawIfNeeded();

    const StepResult notAttempted = StepResult::skip(QStringLiteral("Not attempted"));
    StepResult backup = StepResult::skip(present ? QStringLiteral("Existing Gateway has not been changed")
                                                 : QStringLiteral("Fresh install"));
    StepResult gateway = notAttempted;
    StepResult model = notAttempted;
    StepResult agent = notAttempted;
    StepResult key = notAttempted;
    StepResult verify;
    // Set when the gateway writer is called, before its result is known. It separates
    // "configuration attempted" from "never reached" when the status is chosen below.
    bool gatewayWritten = false;

    if (failed(node)) {
        verify = StepResult::fail(QStringLiteral("Node setup failed; OpenClaw configuration was left unchanged."));
    } else if (failed(cli)) {
        verify = StepResult::fail(QStringLiteral("OpenClaw installation failed; configuration was left unchanged."));
    } else {
        // The configuration chain stops at its first failure: nothing is written on top of a
        // backup, gateway or model step that did not complete.
        announce(Stage::Configuration);
        const StepResult *firstFailure = nullptr;
        // Once a step has failed, later calls do nothing and their results stay "Not attempted".
        // firstFailure points at one of the locals above, so those must outlive the chain. A skip
        // returned by a call does not stop it.
        const auto chain = [&firstFailure](StepResult &step, const std::function<StepResult()> &call) {
            if (firstFailure)
                return;
            step = call();
            if (failed(step))
                firstFailure = &step;
        };
        // An existing setup goes through finalizeOpenClawRuntime before anything is written, and
        // again as the final check once the whole chain has passed.
        if (present)
            chain(backup, [&] { return actions.finalizeOpenClawRuntime(); });
        chain(gateway, [&] {
            gatewayWritten = true;
            return actions.writeOpenClawConfig(m_inputs.gatewayToken);
        });
        chain(model, [&] {
            // Returning a skip lets the agent and key steps still run, and keeps the chat's model
            // selection untouched at the end.
            if (modelIdentifier.trimmed().isEmpty())
                return StepResult::skip(QStringLiteral("No model selected; the configured model was left unchanged."));
            return actions.writeModelToConfig(modelIdentifier);
        });
        chain(agent, [&] { return actions.createDefaultAgent(); });
        chain(key, [&] {
            // LM Studio's server checks no key, yet the tool refuses its provider without one
            // ("LM Studio API key is required"): the fixed placeholder stands in.
            if (m_inputs.plan.requiresLMStudio && m_inputs.authProvider.isEmpty())
                return actions.writeApiKeyToConfig(QStringLiteral("lmstudio"), m_inputs.lmStudioPlaceholderKey);
            if (m_inputs.authProvider.isEmpty())
                return StepResult::skip(QStringLiteral("No provider selected; no credential was written."));
            // The free tier's placeholder is not a credential.
            const QString apiKey =
                m_inputs.providerKey == QLatin1String("kimi-free") ? QString() : m_inputs.providerKey;
            return actions.writeApiKeyToConfig(m_inputs.authProvider, apiKey);
        });
        if (!firstFailure)
            announce(Stage::Verify);
        // A broken chain lends its message to verify, so the final check is not run and the
        // summary still says why.
        verify = firstFailure ? StepResult::fail(firstFailure->message) : actions.finalizeOpenClawRuntime();
    }

    // The backup is left out on purpose of this test's use: if it fails, no config step has run,
    // the config status stays as it was, and the failure is named "Final check" with the backup's
    // message.
    const bool configFailed = failed(gateway) || failed(model) || failed(agent) || failed(key);
    const bool cliInstalled = cli.state == InstallState::Ok;
    // The first row that failed, and what its step said.
    const std::pair<QString, QString> firstFailed = failed(node) ? std::pair{QStringLiteral("Node"), node.message}
        : failed(cli)                ? std::pair{QStringLiteral("OpenClaw"), cli.message}
        : configFailed               ? std::pair{QStringLiteral("Gateway + config"), verify.message}
        : failed(verify)             ? std::pair{QStringLiteral("Final check"), verify.message}
                                     : std::pair{QString(), QString()};
    // A tool install that failed beside a failed Node has its own reason, said as well.
    const bool cliFailedToo = failed(node) && failed(cli);
    // Captures copies of the results, as the change can run after this function has ended. Both
    // reasons are masked before they are queued.
    post([=, failedReason = redacted(firstFailed.second), cliReason = redacted(cli.message)](InstallController &state) {
        if (cliFailedToo)
            state.noteFailedStep(QStringLiteral("OpenClaw"), cliReason);
        if (!firstFailed.first.isEmpty())
            state.noteFailedStep(firstFailed.first, failedReason);
        state.setHasExistingOpenClawSetup(present || cliInstalled);
        state.setStatusNode(rawValue(node.state));
        state.setStatusOpenClaw(rawValue(cli.state));
        state.setStatusOpenClawCheck(rawValue(verify.state));
        // FAIL wins over OK, because gatewayWritten is also true when the writer or a later config
        // step failed. If neither holds, the status is not touched.
        if (configFailed)
            state.setStatusConfig(QStringLiteral("FAIL"));
        else if (gatewayWritten)
            state.setStatusConfig(QStringLiteral("OK"));
        // The configuration now holds the token the gateway checks, new or kept: the state takes it.
        if (gateway.state == InstallState::Ok)
            state.loadTokenFromConfig();
        state.setStatusService(rawValue(verify.state));
    });

    if (preflight) {
        logPair(xcodeTitle, preflight->xcode);
        logPair(homebrewTitle, preflight->homebrew);
        logPair(doctorTitle, preflight->doctor);
    }
    logPair(QStringLiteral("Step 1 - Node"), node);
    logPair(QStringLiteral("Step 2 - OpenClaw CLI"), cli);
    if (present)
        logPair(QStringLiteral("Step 2a - Backup, migrate, and verify existing Gateway"), backup);
    logPair(QStringLiteral("Step 2b - Write gateway config"), gateway);
    logPair(QStringLiteral("Step 2c - Write model config"), model);
    // The row is left out both when no provider was selected and when the chain stopped before the
    // key step.
    if (key.state != InstallState::Skip)
        logPair(QStringLiteral("Step 2d - Write API key"), key);
    logPair(QStringLiteral("Step 2f - Create default agent"), agent);
    logPair(QStringLiteral("Step 3 - Repair, restart, and verify gateway"), verify);

    // Only Ok leads to the Ready screen; a failed Node, tool or config step has already made
    // verify a failure.
    const bool ready = verify.state == InstallState::Ok;
    // The chat starts on the model the run configured, not on a selection made before it.
    const QString configuredModel = model.state == InstallState::Ok ? modelIdentifier : QString();
    // Posted last, so the results and log lines queued above are applied before the run flag
    // clears and the screen changes.
    post([ready, configuredModel](InstallController &state) {
        if (ready && !configuredModel.isEmpty())
            state.setSelectedChatModel(configuredModel);
        state.setGuidedSetupStep(QString());
        state.setGuidedSetupStepShare(0);
        state.setGuidedSetupStepStartedAt(0);
        state.core()->setIsRunning(false);
        state.refreshVersions();
        state.core()->setScreen(ready ? Navigation::Screen::Ready : Navigation::Screen::Install);
    });
}
