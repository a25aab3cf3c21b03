#pragma once

#include "install/GuidedSetupActions.h"
#include "install/InstallController.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

// One guided setup run after its start: the preflight, the local runtime, OpenClaw and its
// configuration, then the summary. It runs on one worker, calling the engine through its actions,
// and every field change and log line reaches the controller as a queued call, in order.
class GuidedSetupRun
{
public:
    // What the run took from the controller and the model choice when it started; used unchanged
    // to the end.
    struct Inputs
    {
        InstallController::GuidedSetupPlan plan;
        QString gatewayToken;
        QString authProvider;
        QString providerKey; // empty on the local path
        QString lmStudioPlaceholderKey; // what LM Studio's provider is configured with, having no key
    };

    GuidedSetupRun(InstallController *state, std::shared_ptr<GuidedSetupActions> actions, Inputs inputs);

    // Blocks for as long as the steps take; call on a worker.
    void run();

private:
    using Change = std::function<void(InstallController &)>;
    void post(Change change) const;
    // Appends to the shared log with secrets, and the provider key itself, masked.
    void log(const QString &line) const;
    void logPair(const QString &title, const StepResult &result) const;
    QString redacted(const QString &text) const;
    // Ends the run where it stopped: `line` logged, the run flag cleared, and for a stop after the
    // preflight the install progress screen shown.
    void stop(const QString &line, bool showInstallScreen) const;
    // The stages the user sees the run pass through; the local ones only on the local path.
    enum class Stage { Prerequisites, LMStudio, LocalModel, Node, OpenClaw, Configuration, Verify };
    // Publishes the stage now under way ("Step 2 of 5: Installing Node") and the share done.
    void announce(Stage stage) const;

    struct Preflight
    {
        StepResult xcode;
        StepResult homebrew;
        StepResult doctor;
    };
    // Xcode's tools, Homebrew and its health check where the setup needs them; none when a needed
    // one failed and stopped the run.
    std::optional<Preflight> runPreflight() const;
    // The local runtime; none when it stopped the run, else the model id to configure.
    std::optional<QString> runLocalRuntime() const;
    // Node, the command line, the configuration chain and the final check, then the summary (with
    // the preflight's results where it ran).
    void runOpenClaw(const QString &modelIdentifier, const std::optional<Preflight> &preflight) const;

    QPointer<InstallController> m_state;
    std::shared_ptr<GuidedSetupActions> m_actions;
    Inputs m_inputs;
};
