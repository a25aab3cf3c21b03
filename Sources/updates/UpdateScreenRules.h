#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What the Updates screen and its panels derive from the version state. Tints are names of the
// palette's colours ("green", "orange", "red", "muted", "accent"); the views only look them up.
namespace UpdateScreenRules {

// The published fields the screen reads, with the three local prechecks already made.
struct Inputs
{
    QString openclawInstalledVersion = QStringLiteral("Checking...");
    QString openclawLatestVersion = QStringLiteral("Checking...");
    QString openclawUpdateStatus = QStringLiteral("Checking...");
    QString brewVersion = QStringLiteral("Checking...");
    QString nodeVersion = QStringLiteral("Checking...");
    QString lmStudioVersion = QStringLiteral("Checking...");
    bool brewUpToDate = false;
    bool nodeUpToDate = false;
    bool lmStudioUpToDate = false;
    QString installerCurrentVersion;
    QString installerBuildNumber;
    QString installerLatestVersion = QStringLiteral("Checking...");
    QString installerLatestBuild;
    QString installerUpdateStatus = QStringLiteral("Checking...");
    QString installerExpectedSHA256;
    bool isRunning = false;
    bool modelSwitchIsBlocked = false;
    bool gatewayIsRunning = false;
    // Whether a gateway status has answered yet, and whether the last one ran out of its time:
    // neither is an answer that the gateway is down.
    bool gatewayHasAnswered = true;
    bool gatewayNotAnswering = false;
    bool configExists = false;
    bool appInApplications = false;
    // Homebrew, the disk-image self-update and its checksum exist only on macOS; elsewhere their
    // rows are not shown and nothing waits on them.
    bool macOS = true;
};

bool hasAvailableUpdates(const QString &installerUpdateStatus, const QString &openclawUpdateStatus,
                         const QString &nodeVersion, bool nodeUpToDate);
bool isCheckingUpdates(const QString &installerUpdateStatus, const QString &openclawUpdateStatus,
                       const QString &nodeVersion);
bool hasAvailableUpdates(const Inputs &in);
bool isCheckingUpdates(const Inputs &in);

// --- Prechecks
// Only the two standard install locations count; the path text is compared as it is.
bool appInApplications(const QString &bundlePath, const QString &home);
// Exactly 64 lower-case hexadecimal digits.
bool hasValidChecksum(const QString &sha256);

// --- Version rows
struct VersionRowState
{
    bool installedKnown = false;
    QString symbol;
    QString tint;
    double tintOpacity = 1.0;
    QString status;
};
VersionRowState versionRowState(const QString &installed, bool isUpToDate, const std::optional<QString> &installedLabel);

struct VersionRow
{
    QString name;
    QString installed;
    QString target;
    VersionRowState state;
};
QList<VersionRow> versionRows(const Inputs &in);
// A row's first line: "Installed: <version>", or the plain "Not installed" or "Checking..." (muted,
// not an error: nothing is missing that the user asked for) while nothing is known to be there.
QString installedLine(const QString &installed);
QString installedLineTint(const VersionRowState &state, const QString &installed);

// The header's pill says the screen's one status, the change plan's summary.
QString statusPillText(const Inputs &in);
QString statusPillTint(const Inputs &in);
QString updateButtonCaption(const Inputs &in);
bool updateButtonEnabled(const Inputs &in);
bool checkButtonEnabled(const Inputs &in);
// What the live log shows before its first line.
QString liveLogPlaceholder();

// --- Safety panel
struct Risk
{
    QString label;
    QString icon;
    QString tint;
};
Risk risk(const Inputs &in);

struct SafetyRow
{
    QString title;
    bool ok = false;
    QString detail;
};
QList<SafetyRow> safetyRows(const Inputs &in);

// --- Group cards
QString dependenciesStatus(const Inputs &in);
// The first log line of Update All: where the optional maintenance is. Homebrew is part of it only
// on macOS.
QString updateAllIntro(bool macOS);

enum class CardKind { App, OpenClaw, Maintenance };
struct Card
{
    CardKind kind = CardKind::App;
    QString icon;
    QString title;
    QString detail;
    QString status;
    bool primary = false;
    QString caption;
    bool enabled = false;
};
QList<Card> cards(const Inputs &in);

// --- Change plan
QString summaryStatus(const Inputs &in);
QString summaryTint(const Inputs &in);

struct PlanRow
{
    QString title;
    QString detail;
    QString status;
    QString tint;
    QString symbol;
};
QList<PlanRow> planRows(const Inputs &in);

} // namespace UpdateScreenRules
