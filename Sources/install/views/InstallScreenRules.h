#pragma once

#include "modelchoice/ModelsController.h"
#include "platform/HostSystem.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The rules the guided install's screens draw: the progress timeline, the preflight checks, the run
// button, the path cards, the ready screen's rows and next steps, and the uninstall confirmation's
// word. Pure, so that each is checked as a table; the views only bind their answers.
namespace InstallScreenRules {

using InferenceMode = ModelsController::InferenceMode;
using AIProvider = ModelsController::AIProvider;

// The colour roles of the screens' marks; the views map them onto the palette.
enum class Tint { Green, Red, Orange, Accent, Muted };

// --- Install progress timeline

struct TimelineState
{
    QString icon;
    Tint tint = Tint::Muted;
    QString label;
    // Done, skipped or failed: the row's outline is stronger.
    bool settled = false;

    friend bool operator==(const TimelineState &, const TimelineState &) = default;
};
TimelineState timelineState(const QString &state, bool isRunning);
// "Gateway + config" follows the service unless the service is exactly "PENDING".
QString gatewayTimelineState(const QString &statusService, const QString &statusConfig);
// True when any of the states, upper-cased, is "FAIL".
bool hasFailedStep(const QStringList &states);
// "Downloading: <file>" or "Downloading: Waiting..." while the download runs or before it; once it
// ended, "Downloaded: <file>" or, when it failed, "Download stopped: <file>". `downloadState` is the
// install's: "", "running", "finished" or "stopped".
QString downloadLine(const QString &currentDownloadFile, const QString &downloadState = {});
// The line under the steps that says why a failed step stopped the install: "<step> failed: <reason>"
// (its reason on the lines after the first when it has several), or "<step> failed." without one;
// empty when no step failed.
QString failureLine(const QString &failedStep, const QString &reason);
// One such line per failed step, in the order given.
QString failureLines(const QList<std::pair<QString, QString>> &failedSteps);
QString downloadPercent(double downloadProgress);
// How long the step under way has run, from its start and now (milliseconds): "2:05 elapsed in
// this step", hours before the minutes from the first hour on.
QString stepElapsed(qint64 startedAt, qint64 now);

// --- Preflight

struct ToolVersions
{
    QString brew;
    QString node;
    QString openclaw;
    QString lmStudio;
    bool nodeUpToDate = false;
};
// Whether a named prerequisite counts as present: a probe still running counts as absent.
bool componentInstalled(const QString &name, const ToolVersions &versions);
// Unknown free space passes; otherwise 20 GB for local models and 5 GB for the cloud backends.
bool diskSpaceReady(std::optional<qint64> freeBytes, InferenceMode mode);
QString diskSpaceDetail(std::optional<qint64> freeBytes);
// `nodeBlocked`: no supported Node and nothing here to install one with (no npm away from macOS);
// the run would stop at its Node step.
int blockingPreflightCount(bool apiKeyReady, bool diskReady, InferenceMode mode, const QString &selectedModel,
                           bool nodeBlocked = false);

struct PreflightInput
{
    ToolVersions versions;
    InferenceMode mode = InferenceMode::Cloud;
    QString providerName;
    bool apiKeyReady = false;
    std::optional<qint64> freeBytes;
    QString selectedModel;
    QString selectedOpenRouterModel;
    bool nodeInstalling = false; // the user's own Node is being installed
    bool nodeBlocked = false;    // no supported Node and no npm to install one with
    bool macOS = true;           // Homebrew and the Xcode tools are checked only there
};
struct PreflightCheck
{
    QString title;
    bool passes = false;
    QString detail; // "Pending" in place of an empty one

    friend bool operator==(const PreflightCheck &, const PreflightCheck &) = default;
};
// The eight checks in display order.
QList<PreflightCheck> preflightChecks(const PreflightInput &input);
QString preflightHeadline(int blockingCount);

// What "Fix first issue" does: the first case that applies. `nodeInstallable`: no supported Node
// was found and this system installs the user's own (where Homebrew is not available).
enum class FixFirstIssue { InstallNode, OpenProviderURL, ChooseRecommendedModel, ShowHelp };
FixFirstIssue fixFirstIssue(bool nodeInstallable, bool apiKeyReady, InferenceMode mode, const QString &selectedModel);

// --- Options screen

QString runButtonTitle(bool isRunning, int blockingCount);
bool runButtonEnabled(bool isRunning, bool hasValidationErrors, int blockingCount);
bool pathCardSelected(InferenceMode card, InferenceMode mode, AIProvider provider);
QString modeNote(InferenceMode mode);
// The machine line and the local model header; a Mac is named only on macOS.
QString machineLine(const QString &chip, const QString &ram, platform::HostSystem system);
QString recommendedFor(const QString &chip, const QString &ram, platform::HostSystem system);

// --- Ready screen

enum class Mark { Done, Failed, Neutral };
struct ReadyInput
{
    QString statusHomebrew;
    QString statusLMStudio;
    QString statusModel;
    QString statusNode;
    QString statusOpenClaw;
    QString statusConfig;
    QString statusService;
    QString selectedModel;
    ToolVersions versions;
    bool hasExistingOpenClawSetup = false;
    bool macOS = true; // only there is Homebrew a step of the install
};
struct StatusRow
{
    QString title;
    QString state;
    bool present = false;
    QString label;
    Mark mark = Mark::Neutral;

    friend bool operator==(const StatusRow &, const StatusRow &) = default;
};
// One row for a title and its state, and the seven rows of the screen.
StatusRow statusRow(const QString &title, const QString &state, const ReadyInput &input);
QList<StatusRow> readyRows(const ReadyInput &input);
// The pill's symbol of a mark.
QString markIcon(Mark mark);

struct NextStep
{
    QString number;
    QString title;
    QString detail;

    friend bool operator==(const NextStep &, const NextStep &) = default;
};
// `localLLMOnly`: the install path chosen installs the local LLM only.
QList<NextStep> nextSteps(bool localLLMOnly);
bool showsOpenLMStudio(bool localLLMOnly, const QString &lmStudioVersion);

// --- Homebrew prompt

// What start-up's prompt says when no supported Node and no Homebrew were found. Only macOS has
// Homebrew to offer; elsewhere the prompt says so and offers only the way on.
QString homebrewPromptMessage(bool macOS);
// Its title: where Homebrew is not available it names the Node install the prompt offers instead.
QString homebrewPromptTitle(bool macOS);

// --- Uninstall confirmation

// Only the exact word enables the final button: case-sensitive, untrimmed.
bool uninstallConfirmationAccepted(const QString &typed);

} // namespace InstallScreenRules
