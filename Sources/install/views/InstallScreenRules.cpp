/*
 * Turns the install's state words, version texts and choices into the texts, icons, flags and rows
 * its screens show. Every function works from its arguments alone and keeps no state, so calls
 * need no order. The preflight functions share componentInstalled() and diskSpaceReady(), while
 * the count from blockingPreflightCount() feeds the headline and the run button. On the ready
 * screen, readyRows() picks a state for each row and statusRow() turns it into a label and a mark.
 */
#include "install/views/InstallScreenRules.h"

#include <algorithm>
#include <cmath>

namespace InstallScreenRules {

namespace {

// These two texts are compared exactly with the version strings, so whatever fills in ToolVersions
// must use the same spelling.
const QString notInstalledText = QStringLiteral("Not installed");
const QString checkingText = QStringLiteral("Checking...");

// A version text that names a version: neither absent nor still being probed.
bool installScreenVersionKnown(const QString &version)
{
    // Any other text counts as known, an empty one included.
    return version != notInstalledText && version != checkingText;
}

QString installScreenOrPending(const QString &detail)
{
    return detail.isEmpty() ? QStringLiteral("Pending") : detail;
}

// The first letter of each word in upper case, the others in lower case.
QString installScreenCapitalized(const QString &text)
{
    // Lowering everything first means only word starts need changing: "IN PROGRESS" becomes "in
    // progress", then "In Progress".
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &character : result) {
        if (character.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            character = character.toUpper();
            wordStart = false;
        }
    }
    return result;
}

} // namespace

TimelineState timelineState(const QString &state, bool isRunning)
{
    // The settled words are tested before isRunning, so a finished step keeps its result while the
    // install goes on. Any other word, "PENDING" included, shows as Running or Pending depending
    // on the flag alone.
    const QString word = state.toUpper();
    if (word == QLatin1String("OK"))
        return {QStringLiteral("checkmark.circle.fill"), Tint::Green, QStringLiteral("Done"), true};
    if (word == QLatin1String("SKIP"))
        return {QStringLiteral("checkmark.circle.fill"), Tint::Green, QStringLiteral("Skipped"), true};
    if (word == QLatin1String("FAIL"))
        return {QStringLiteral("xmark.circle.fill"), Tint::Red, QStringLiteral("Failed"), true};
    if (isRunning)
        return {QStringLiteral("arrow.triangle.2.circlepath.circle.fill"), Tint::Accent, QStringLiteral("Running"), false};
    return {QStringLiteral("circle"), Tint::Muted, QStringLiteral("Pending"), false};
}

QString gatewayTimelineState(const QString &statusService, const QString &statusConfig)
{
    // The comparison is case-sensitive, unlike timelineState(), so a service state of "pending"
    // would be returned as it is.
    return statusService == QLatin1String("PENDING") ? statusConfig : statusService;
}

bool hasFailedStep(const QStringList &states)
{
    return std::any_of(states.begin(), states.end(), [](const QString &state) { return state.toUpper() == QLatin1String("FAIL"); });
}

QString downloadLine(const QString &currentDownloadFile, const QString &downloadState)
{
    // The placeholder stands in for the file name in all three lines, so a download that stopped
    // before a name was known reads "Download stopped: Waiting...".
    const QString file = currentDownloadFile.isEmpty() ? QStringLiteral("Waiting...") : currentDownloadFile;
    if (downloadState == QLatin1String("finished"))
        return QStringLiteral("Downloaded: ") + file;
    if (downloadState == QLatin1String("stopped"))
        return QStringLiteral("Download stopped: ") + file;
    return QStringLiteral("Downloading: ") + file;
}

QString failureLine(const QString &failedStep, const QString &reason)
{
    if (failedStep.isEmpty())
        return {};
    if (reason.isEmpty())
        return failedStep + QStringLiteral(" failed.");
    return failedStep + QStringLiteral(" failed: ") + reason;
}

QString failureLines(const QList<std::pair<QString, QString>> &failedSteps)
{
    QStringList lines;
    // A pair with an empty step name still adds an entry, which shows as a blank line in the
    // joined text.
    for (const auto &[step, reason] : failedSteps)
        lines.append(failureLine(step, reason));
    return lines.join(QLatin1Char('\n'));
}

QString stepElapsed(qint64 startedAt, qint64 now)
{
    // A start of zero or less means no step is being timed, and the empty result leaves nothing to
    // show.
    if (startedAt <= 0)
        return {};
    // Part seconds are dropped, and a clock set back since the start gives 0 instead of a negative
    // time. For example, 125,900 ms gives 125 s, shown as "2:05".
    const qint64 seconds = std::max<qint64>(0, (now - startedAt) / 1000);
    // Minutes are padded to two digits only behind an hour: 3,599 s reads "59:59" and 3,725 s
    // reads "1:02:05".
    const QString clock = seconds >= 3600
        ? QString::asprintf("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60)
        : QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
    return clock + QStringLiteral(" elapsed in this step");
}

QString downloadPercent(double downloadProgress)
{
    // Truncated, not rounded, so 0.999 shows "99%" and "100%" appears only once the progress
    // reaches 1. The value is not clamped here.
    return QString::number(static_cast<qint64>(std::trunc(downloadProgress * 100))) + QLatin1Char('%');
}

// Names are matched exactly against the titles that preflightChecks() passes, and an unknown name
// counts as not installed. Node is judged by nodeUpToDate and not by its version text, so a Node
// that is present but too old still fails.
bool componentInstalled(const QString &name, const ToolVersions &versions)
{
    if (name == QLatin1String("Homebrew"))
        return installScreenVersionKnown(versions.brew);
    if (name == QLatin1String("OpenClaw"))
        return installScreenVersionKnown(versions.openclaw);
    if (name == QLatin1String("LM Studio"))
        return installScreenVersionKnown(versions.lmStudio);
    if (name == QLatin1String("Node"))
        return versions.nodeUpToDate;
    return false;
}

bool diskSpaceReady(std::optional<qint64> freeBytes, InferenceMode mode)
{
    if (!freeBytes)
        return true;
    // Decimal gigabytes, with the limit itself passing. With 10'000'000'000 bytes free, Cloud and
    // OAuth are ready and Local is not.
    const qint64 threshold = mode == InferenceMode::Local ? 20'000'000'000LL : 5'000'000'000LL;
    return *freeBytes >= threshold;
}

QString diskSpaceDetail(std::optional<qint64> freeBytes)
{
    if (!freeBytes)
        return QStringLiteral("Unknown");
    // Rounded for display only: 19'600'000'000 bytes reads "20 GB free" although diskSpaceReady()
    // refuses it for Local, since that compares the bytes.
    return QString::asprintf("%.0f GB free", static_cast<double>(*freeBytes) / 1'000'000'000.0);
}

int blockingPreflightCount(bool apiKeyReady, bool diskReady, InferenceMode mode, const QString &selectedModel,
                           bool nodeBlocked)
{
    // Each condition adds 0 or 1, so the result runs from 0 to 4. A local install with the key
    // ready, too little disk space, no model and Node not blocked gives 2. A missing Homebrew,
    // OpenClaw or LM Studio shows as a failing check in the list but is not counted here.
    return int(!apiKeyReady) + int(!diskReady) + int(mode == InferenceMode::Local && selectedModel.isEmpty())
           + int(nodeBlocked);
}

QList<PreflightCheck> preflightChecks(const PreflightInput &input)
{
    const bool local = input.mode == InferenceMode::Local;
    const ToolVersions &versions = input.versions;
    const auto check = [](const char *title, bool passes, const QString &detail) {
        return PreflightCheck{QString::fromUtf8(title), passes, installScreenOrPending(detail)};
    };
    // Homebrew and Xcode tools must stay the first two entries, because they are removed by
    // position below. In the Node detail, a running installation takes precedence over the blocked
    // hint, and the version text is used only when neither applies.
    QList<PreflightCheck> checks{
        check("Homebrew", componentInstalled(QStringLiteral("Homebrew"), versions), versions.brew),
        check("Xcode tools", true, QStringLiteral("Checked during install")),
        check("Node", componentInstalled(QStringLiteral("Node"), versions),
              input.nodeInstalling ? QStringLiteral("Installing for this user...")
              : input.nodeBlocked  ? QStringLiteral("Install npm first")
                                   : versions.node),
        check("OpenClaw", componentInstalled(QStringLiteral("OpenClaw"), versions), versions.openclaw),
        local ? check("LM Studio", componentInstalled(QStringLiteral("LM Studio"), versions), versions.lmStudio)
              : check("LM Studio", true, QStringLiteral("Optional for cloud")),
        check("API key", input.apiKeyReady, local ? QStringLiteral("Not needed for local") : input.providerName),
        check("Disk space", diskSpaceReady(input.freeBytes, input.mode), diskSpaceDetail(input.freeBytes)),
        local ? check("Model", !input.selectedModel.isEmpty(), input.selectedModel)
              : check("Model", true, input.selectedOpenRouterModel),
    };
    // Away from macOS the first two checks are dropped, which leaves six, starting with Node.
    if (!input.macOS)
        checks.remove(0, 2);
    return checks;
}

QString preflightHeadline(int blockingCount)
{
    return blockingCount == 0 ? QStringLiteral("Ready to install") : QStringLiteral("%1 item(s) to fix").arg(blockingCount);
}

FixFirstIssue fixFirstIssue(bool nodeInstallable, bool apiKeyReady, InferenceMode mode, const QString &selectedModel)
{
    // The first match wins, so a missing Node comes before a missing key, and that before a
    // missing model. Disk space is not an input: when it is the only problem, the answer is
    // ShowHelp.
    if (nodeInstallable)
        return FixFirstIssue::InstallNode;
    if (!apiKeyReady)
        return FixFirstIssue::OpenProviderURL;
    if (mode == InferenceMode::Local && selectedModel.isEmpty())
        return FixFirstIssue::ChooseRecommendedModel;
    return FixFirstIssue::ShowHelp;
}

QString runButtonTitle(bool isRunning, int blockingCount)
{
    // A running install decides the title whatever the count is.
    if (isRunning)
        return QStringLiteral("Installing and verifying...");
    return blockingCount > 0 ? QStringLiteral("Fix preflight first") : QStringLiteral("Install Everything");
}

bool runButtonEnabled(bool isRunning, bool hasValidationErrors, int blockingCount)
{
    // Validation errors disable the button without changing its title, so it can read "Install
    // Everything" and still be disabled.
    return !isRunning && !hasValidationErrors && blockingCount == 0;
}

bool pathCardSelected(InferenceMode card, InferenceMode mode, AIProvider provider)
{
    if (card != mode)
        return false;
    // The Cloud card stands for OpenRouter only. In Cloud mode with another provider no card is
    // selected, since the other cards already failed the mode test.
    return card != InferenceMode::Cloud || provider == AIProvider::OpenRouter;
}

QString modeNote(InferenceMode mode)
{
    // Local leaves the switch for the return below it, which also gives every path a result.
    // Having no default lets compilers warn when a new mode is not handled.
    switch (mode) {
    case InferenceMode::Cloud: return QStringLiteral("Use Cloud LLM models via provider API key");
    case InferenceMode::OAuth: return QStringLiteral("Use OpenAI through ChatGPT/Codex OAuth login");
    case InferenceMode::Local: break;
    }
    return QStringLiteral("Run fully local with LM Studio");
}

QString machineLine(const QString &chip, const QString &ram, platform::HostSystem system)
{
    const QString detected = system == platform::HostSystem::MacOS ? QStringLiteral("Mac detected: ")
                                                                   : QStringLiteral("This computer: ");
    return detected + chip + QStringLiteral(" | ") + ram;
}

QString recommendedFor(const QString &chip, const QString &ram, platform::HostSystem system)
{
    // An empty chip name is replaced by the platform's own wording for the machine; machineLine()
    // has no such fallback and prints the chip as given.
    const QString machine = chip.isEmpty() ? platform::thisMachine(system) : chip;
    return QStringLiteral("Recommended for ") + machine + QStringLiteral(" · ") + ram;
}

StatusRow statusRow(const QString &title, const QString &state, const ReadyInput &input)
{
    const ToolVersions &versions = input.versions;
    // The upper-case word is used for comparing, while the row keeps the state as it was passed
    // in.
    const QString word = state.toUpper();
    // What counts as present depends on the title. For Homebrew a status of exactly "OK" is enough
    // even if the version text still says it is not installed. Titles without a version, such as
    // Config, are present only when their own state is OK.
    bool present = false;
    if (title == QLatin1String("Homebrew"))
        present = input.statusHomebrew == QLatin1String("OK") || installScreenVersionKnown(versions.brew);
    else if (title == QLatin1String("LM Studio"))
        present = installScreenVersionKnown(versions.lmStudio);
    else if (title == QLatin1String("Node") || title == QLatin1String("Node.js"))
        present = installScreenVersionKnown(versions.node);
    else if (title == QLatin1String("OpenClaw")) // unlike the others, a running probe counts as present
        present = input.hasExistingOpenClawSetup || versions.openclaw != notInstalledText;
    else
        present = word == QLatin1String("OK");

    // The label follows the state; present changes it only for SKIP. A skipped Node.js row with a
    // known version reads "Already installed" and is marked Done, while with "Not installed" it
    // reads "Skipped" and stays Neutral.
    QString label;
    Mark mark = Mark::Neutral;
    if (word == QLatin1String("OK")) {
        label = QStringLiteral("Installed");
        mark = Mark::Done;
    } else if (word == QLatin1String("SKIP")) {
        label = present ? QStringLiteral("Already installed") : QStringLiteral("Skipped");
        mark = present ? Mark::Done : Mark::Neutral;
    } else if (word == QLatin1String("PENDING")) {
        label = QStringLiteral("Pending");
    } else if (word == QLatin1String("FAIL")) {
        label = QStringLiteral("Failed");
        mark = Mark::Failed;
    } else {
        // An unexpected state is shown in capitalized form with the Neutral mark, so it is neither
        // hidden nor taken for a success.
        label = installScreenCapitalized(state);
    }
    return {title, state, present, label, mark};
}

QList<StatusRow> readyRows(const ReadyInput &input)
{
    // Without a chosen model, the LM Studio and Model rows are forced to SKIP whatever their
    // reported status. LM Studio can then still read "Already installed" from its version, whereas
    // Model always reads "Skipped".
    const bool modelChosen = !input.selectedModel.isEmpty();
    const QString skip = QStringLiteral("SKIP");
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Homebrew"), input.statusHomebrew},
        {QStringLiteral("LM Studio"), modelChosen ? input.statusLMStudio : skip},
        {QStringLiteral("Model"), modelChosen ? input.statusModel : skip},
        {QStringLiteral("Node.js"), input.statusNode},
        {QStringLiteral("OpenClaw"), input.statusOpenClaw},
        {QStringLiteral("Config"), input.statusConfig},
        {QStringLiteral("Gateway Service"), input.statusService},
    };
    QList<StatusRow> result;
    for (const auto &[title, state] : rows) {
        // Filtering by title leaves six rows away from macOS.
        if (input.macOS || title != QLatin1String("Homebrew"))
            result.append(statusRow(title, state, input));
    }
    return result;
}

QString markIcon(Mark mark)
{
    switch (mark) {
    case Mark::Done: return QStringLiteral("checkmark.circle.fill");
    case Mark::Failed: return QStringLiteral("xmark.circle.fill");
    case Mark::Neutral: break;
    }
    return QStringLiteral("circle.fill");
}

QList<NextStep> nextSteps(bool localLLMOnly)
{
    // The step numbers are fixed texts, so both branches below must continue at 3 and append in
    // order.
    QList<NextStep> steps = {
        {QStringLiteral("1"), QStringLiteral("Open the OpenClaw dashboard"), QStringLiteral("Open it with the button below")},
        {QStringLiteral("2"), QStringLiteral("Send your first message"), QStringLiteral("Type anything — your AI is live")},
    };
    if (localLLMOnly) {
        steps.append({QStringLiteral("3"), QStringLiteral("Load your model in LM Studio"), QStringLiteral("Open LM Studio and select your model")});
        steps.append({QStringLiteral("4"), QStringLiteral("Connect OpenClaw to LM Studio"), QStringLiteral("Run Install OpenClaw next")});
    } else {
        steps.append({QStringLiteral("3"), QStringLiteral("Connect a messaging channel"), QStringLiteral("Discord, Telegram, WhatsApp, Signal...")});
        steps.append({QStringLiteral("4"), QStringLiteral("Customize your AI personality"), QStringLiteral("Edit SOUL.md in the workspace")});
    }
    return steps;
}

bool showsOpenLMStudio(bool localLLMOnly, const QString &lmStudioVersion)
{
    // Only the exact "Not installed" text hides the button on other paths; a version still being
    // checked shows it, unlike in componentInstalled().
    return localLLMOnly || lmStudioVersion != notInstalledText;
}

QString homebrewPromptTitle(bool macOS)
{
    // Title and message are chosen separately, so both calls need the same flag for the prompt to
    // describe one offer.
    return macOS ? QStringLiteral("Homebrew Required") : QStringLiteral("Install Node.js for This User");
}

QString homebrewPromptMessage(bool macOS)
{
    if (macOS)
        return QStringLiteral("This Mac does not have a supported Node.js runtime. Homebrew can install the Node version "
                              "required by OpenClaw. It is not required when a compatible Node is already present.");
    // Says what is offered here, not the Homebrew a user of this system never asked for.
    return QStringLiteral("This computer does not have a supported Node.js runtime (OpenClaw needs Node 24.16+ or "
                          "26.1+). Quillmere can install Node 26 with npm for you alone, in its own folder. The "
                          "system's Node is not changed and no administrator password is needed.");
}

bool uninstallConfirmationAccepted(const QString &typed)
{
    // UninstallCatalogue::confirmationWord() holds the same word separately, so a change to one
    // must be made in the other.
    return typed == QLatin1String("UNINSTALL");
}

} // namespace InstallScreenRules
