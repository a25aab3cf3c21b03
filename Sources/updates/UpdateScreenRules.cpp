/*
 * Turns one Inputs snapshot into the texts, tints, symbols and enabled flags of the Updates
 * screen; the results depend on nothing but the arguments. Status texts double as state: they are
 * compared literally, so rewording a status where it is produced silently changes the answers
 * here. isCheckingUpdates and hasAvailableUpdates are the two base questions, and the update
 * button, the summary and the cards build on them. The header pill forwards the summary, and the
 * change plan repeats the conditions for a due update row by row, so these have to change
 * together.
 */
#include "updates/UpdateScreenRules.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace {

// Compared as well as shown. The same "Checking..." is the default of several Inputs fields, so a
// fresh Inputs counts as still being checked; changing the text in one place only would break
// that.
const QString updateChecking = QStringLiteral("Checking...");
const QString updateNotInstalled = QStringLiteral("Not installed");
const QString updateUpToDate = QStringLiteral("Up to date");

// The trailing space belongs to the prefix: a bare "Manifest" does not match, only a text that
// continues after it.
bool isManifestStatus(const QString &status)
{
    return status.startsWith(QStringLiteral("Manifest "));
}

// Where the app cannot update itself its release status neither makes a change due nor leaves the
// status unverified.
QString selfUpdateStatus(const UpdateScreenRules::Inputs &in)
{
    return in.macOS ? in.installerUpdateStatus : QString();
}

} // namespace

namespace UpdateScreenRules {

// Node has no status text, so its part is derived: the flag counts only once the version is known,
// because nodeUpToDate is false by default. "Checking..." with false gives no update, while "Not
// installed" with false does.
bool hasAvailableUpdates(const QString &installerUpdateStatus, const QString &openclawUpdateStatus,
                         const QString &nodeVersion, bool nodeUpToDate)
{
    return installerUpdateStatus == QLatin1String("Update available") || openclawUpdateStatus == QLatin1String("Needs update")
        || (nodeVersion != updateChecking && !nodeUpToDate);
}

// Homebrew and LM Studio are not asked. Their versions may still read "Checking..." while this
// returns false, so slow optional tools do not hold back the buttons.
bool isCheckingUpdates(const QString &installerUpdateStatus, const QString &openclawUpdateStatus, const QString &nodeVersion)
{
    return installerUpdateStatus == updateChecking || openclawUpdateStatus == updateChecking || nodeVersion == updateChecking;
}

bool hasAvailableUpdates(const Inputs &in)
{
    return hasAvailableUpdates(selfUpdateStatus(in), in.openclawUpdateStatus, in.nodeVersion, in.nodeUpToDate);
}

bool isCheckingUpdates(const Inputs &in)
{
    return isCheckingUpdates(in.installerUpdateStatus, in.openclawUpdateStatus, in.nodeVersion);
}

bool appInApplications(const QString &bundlePath, const QString &home)
{
    // With a home of "/Users/x" the second accepted path is "/Users/x/Applications/Quillmere.app".
    // A trailing slash on either argument makes the comparison fail, since nothing is normalised.
    const QString app = QStringLiteral("/Applications/Quillmere.app");
    return bundlePath == app || bundlePath == home + app;
}

bool hasValidChecksum(const QString &sha256)
{
    // Anchored on the whole text: "$" alone would let a trailing line break through.
    static const QRegularExpression digest(QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{64}")));
    // Upper-case digits fail, so a digest from outside has to be lower-cased first, as
    // startInstallerUpdate does. The pattern is built once, on the first call.
    return digest.match(sha256).hasMatch();
}

// The order of the branches is the rule: a label that says checking wins, then an unverified
// label, then up to date, then outdated, then absent. For example, "24.16.0" with true and no
// label gives the green check mark and "Up to date"; the same version with false gives the orange
// arrow and "Needs update".
VersionRowState versionRowState(const QString &installed, bool isUpToDate, const std::optional<QString> &installedLabel)
{
    VersionRowState row;
    row.installedKnown = installed != updateNotInstalled && installed != updateChecking;
    // The flag counts only beside a known version, so a component that is not installed cannot
    // turn green.
    const bool upToDate = row.installedKnown && isUpToDate;
    if (installedLabel && *installedLabel == updateChecking) {
        row.symbol = QStringLiteral("arrow.clockwise");
        row.tint = QStringLiteral("muted");
        row.status = updateChecking;
    } else if (installedLabel && (*installedLabel == QLatin1String("Unknown") || isManifestStatus(*installedLabel))) {
        row.symbol = QStringLiteral("questionmark.circle");
        row.tint = QStringLiteral("muted");
        // An unverified status says little about something that is absent: "Unknown" beside "Not
        // installed" keeps the question mark but reads "Not installed".
        row.status = row.installedKnown ? *installedLabel : updateNotInstalled;
    } else if (upToDate) {
        row.symbol = QStringLiteral("checkmark.circle.fill");
        row.tint = QStringLiteral("green");
        // A label replaces the default wording without changing symbol or tint, which is how Node
        // comes to read "Compatible" and Homebrew "Installed".
        row.status = installedLabel.value_or(updateUpToDate);
    } else if (row.installedKnown) {
        row.symbol = QStringLiteral("arrow.up.circle");
        row.tint = QStringLiteral("orange");
        // Homebrew and LM Studio pass the fixed label "Installed", so when they lag behind, only
        // the orange arrow tells; the text stays "Installed".
        row.status = installedLabel.value_or(QStringLiteral("Needs update"));
    } else {
        row.symbol = QStringLiteral("xmark.circle");
        row.tint = QStringLiteral("muted");
        row.tintOpacity = 0.45;
        row.status = updateNotInstalled;
    }
    return row;
}

QList<VersionRow> versionRows(const Inputs &in)
{
    const QString installed = QStringLiteral("Installed");
    const auto row = [](const QString &name, const QString &version, const QString &target, bool upToDate,
                        const std::optional<QString> &label) {
        return VersionRow{name, version, target, versionRowState(version, upToDate, label)};
    };
    // The build suffix keeps this text from ever equalling "Not installed" or "Checking...", so
    // the Quillmere row always has installedKnown set. "1.2" and "34" become "1.2 (build 34)".
    const QString quillmereInstalled = in.installerCurrentVersion + QStringLiteral(" (build ") + in.installerBuildNumber
        + QLatin1Char(')');
    // Without a build the suffix is left out, so a placeholder such as "Checking..." is shown
    // plain.
    const QString quillmereTarget = in.installerLatestBuild.isEmpty()
        ? in.installerLatestVersion
        : in.installerLatestVersion + QStringLiteral(" (build ") + in.installerLatestBuild + QLatin1Char(')');
    // The order here is the order on screen. Node passes no label when it is outdated, which
    // leaves the wording to versionRowState.
    QList<VersionRow> rows{
        row(QStringLiteral("OpenClaw"), in.openclawInstalledVersion, in.openclawLatestVersion,
            in.openclawUpdateStatus == updateUpToDate, in.openclawUpdateStatus),
        row(QStringLiteral("Homebrew"), in.brewVersion, QStringLiteral("Optional maintenance"), in.brewUpToDate, installed),
        row(QStringLiteral("Node"), in.nodeVersion, QStringLiteral("Node 24.16.x or 26.1+"), in.nodeUpToDate,
            in.nodeUpToDate ? std::optional<QString>(QStringLiteral("Compatible")) : std::nullopt),
        // Without Homebrew, LM Studio updates itself; a fresh copy comes from its website.
        row(QStringLiteral("LM Studio"), in.lmStudioVersion,
            in.macOS ? QStringLiteral("Optional Homebrew cask update") : QStringLiteral("Updates itself; new copies from lmstudio.ai"),
            in.lmStudioUpToDate, installed),
        row(QStringLiteral("Quillmere"), quillmereInstalled, quillmereTarget, in.installerUpdateStatus == updateUpToDate,
            in.installerUpdateStatus),
    };
    // Removes Homebrew by its position in the list above; a row inserted before it, or a new
    // order, needs another index here.
    if (!in.macOS)
        rows.removeAt(1);
    return rows;
}

QString installedLine(const QString &installed)
{
    if (installed == updateNotInstalled || installed == updateChecking)
        return installed;
    return QStringLiteral("Installed: ") + installed;
}

QString installedLineTint(const VersionRowState &state, const QString &installed)
{
    if (state.installedKnown)
        return QStringLiteral("text");
    return installed == updateNotInstalled || installed == updateChecking ? QStringLiteral("muted") : QStringLiteral("red");
}

QString statusPillText(const Inputs &in)
{
    return summaryStatus(in);
}

QString statusPillTint(const Inputs &in)
{
    return summaryTint(in);
}

QString updateButtonCaption(const Inputs &in)
{
    // A run is asked about before a check, so the caption stays "UPDATING..." even if versions are
    // being read again meanwhile. summaryStatus uses the same order.
    if (in.isRunning)
        return QStringLiteral("UPDATING...");
    if (isCheckingUpdates(in))
        return QStringLiteral("CHECKING...");
    return hasAvailableUpdates(in) ? QStringLiteral("UPDATE AVAILABLE") : QStringLiteral("NO UPDATES");
}

bool updateButtonEnabled(const Inputs &in)
{
    return !in.modelSwitchIsBlocked && !isCheckingUpdates(in) && hasAvailableUpdates(in);
}

bool checkButtonEnabled(const Inputs &in)
{
    // Does not ask whether an update is due, so a check can be repeated when everything is
    // current.
    return !in.modelSwitchIsBlocked && !isCheckingUpdates(in);
}

QString liveLogPlaceholder()
{
    return QStringLiteral("No update run yet. Click CHECK or UPDATE AVAILABLE.");
}

Risk risk(const Inputs &in)
{
    // Comes first because a missing or malformed digest outranks the other prechecks:
    // startInstallerUpdate refuses to download without a valid one.
    if (in.macOS && !hasValidChecksum(in.installerExpectedSHA256))
        return {QStringLiteral("Blocked"), QStringLiteral("xmark.octagon.fill"), QStringLiteral("red")};
    // Both prechecks have to hold. The gateway's state has no part in the risk, although
    // safetyRows shows it.
    if (in.appInApplications && in.configExists)
        return {QStringLiteral("Prechecks ready"), QStringLiteral("checkmark.seal.fill"), QStringLiteral("green")};
    return {QStringLiteral("Manual review"), QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("orange")};
}

QList<SafetyRow> safetyRows(const Inputs &in)
{
    const bool checksum = hasValidChecksum(in.installerExpectedSHA256);
    // The gateway detail takes the first case that holds, so "Offline" is left for a gateway that
    // has answered and is down. Not running, answered once, but timed out last gives "Not
    // answering".
    QList<SafetyRow> rows{
        {QStringLiteral("Config backup"), in.configExists,
         in.configExists ? QStringLiteral("OpenClaw config found") : QStringLiteral("No config found")},
        {QStringLiteral("Gateway"), in.gatewayIsRunning,
         in.gatewayIsRunning        ? QStringLiteral("Running")
         : !in.gatewayHasAnswered   ? QStringLiteral("Checking...")
         : in.gatewayNotAnswering   ? QStringLiteral("Not answering")
                                    : QStringLiteral("Offline")},
        {QStringLiteral("Quillmere app"), in.appInApplications,
         in.appInApplications ? QStringLiteral("Installed app path") : QStringLiteral("Dev or custom path")},
        {QStringLiteral("DMG checksum"), checksum, checksum ? QStringLiteral("SHA256 available") : QStringLiteral("Missing checksum")},
    };
    // Drops the checksum row by position, so that row has to stay last in the list above.
    if (!in.macOS)
        rows.removeLast();
    return rows;
}

QString updateAllIntro(bool macOS)
{
    return QStringLiteral("Updating only components marked as needing an update. Optional ")
           + (macOS ? QStringLiteral("Homebrew and LM Studio") : QStringLiteral("LM Studio"))
           + QStringLiteral(" maintenance is in Dependencies.");
}

QString dependenciesStatus(const Inputs &in)
{
    QStringList versions{in.nodeVersion, in.lmStudioVersion};
    if (in.macOS)
        versions.prepend(in.brewVersion);
    int installed = 0;
    // On macOS, Homebrew "Not installed", Node "24.16.0" and LM Studio "Checking..." give "1/3
    // installed". Elsewhere Homebrew is not in the list and the total is 2.
    for (const QString &version : std::as_const(versions)) {
        if (version != updateNotInstalled && version != updateChecking)
            ++installed;
    }
    return QString::number(installed) + QLatin1Char('/') + QString::number(versions.size()) + QStringLiteral(" installed");
}

QList<Card> cards(const Inputs &in)
{
    // Enabled is wider than primary: an OpenClaw status of "Unknown" gives a usable card captioned
    // "Run". The maintenance card passes a count such as "2/3 installed", which never equals "Up
    // to date", so only a block or a running check disables it.
    const auto enabled = [&in](const QString &status) {
        return !in.modelSwitchIsBlocked && !isCheckingUpdates(in) && status != updateUpToDate;
    };
    const bool appPrimary = in.installerUpdateStatus == QLatin1String("Update available");
    const bool openclawPrimary = in.openclawUpdateStatus == QLatin1String("Needs update");
    const QString maintenance = dependenciesStatus(in);
    const auto caption = [](bool primary) { return primary ? QStringLiteral("Update") : QStringLiteral("Run"); };
    // The self-update replaces the app from a verified disk image, which only macOS has.
    return {
        in.macOS ? Card{CardKind::App, QStringLiteral("app.badge"), QStringLiteral("App update"),
                        QStringLiteral("Download, verify, install and relaunch automatically."), in.installerUpdateStatus,
                        appPrimary, caption(appPrimary), enabled(in.installerUpdateStatus)}
                 : Card{CardKind::App, QStringLiteral("app.badge"), QStringLiteral("App update"),
                        QStringLiteral("Self-update is not available on this system; install new versions with your package."),
                        in.installerUpdateStatus, false, caption(false), false},
        {CardKind::OpenClaw, QStringLiteral("terminal"), QStringLiteral("OpenClaw runtime"),
         QStringLiteral("Update CLI, gateway service, config check."), in.openclawUpdateStatus, openclawPrimary,
         caption(openclawPrimary), enabled(in.openclawUpdateStatus)},
        {CardKind::Maintenance, QStringLiteral("shippingbox.fill"), QStringLiteral("Optional maintenance"),
         in.macOS ? QStringLiteral("Manual Homebrew, Node and LM Studio updates; this may take time.")
                  : QStringLiteral("Manual Node and LM Studio updates; this may take time."),
         maintenance, false,
         QStringLiteral("Maintain"), enabled(maintenance)},
    };
}

QString summaryStatus(const Inputs &in)
{
    if (in.isRunning)
        return QStringLiteral("Updating...");
    if (isCheckingUpdates(in))
        return updateChecking;
    if (hasAvailableUpdates(in))
        return QStringLiteral("Changes pending");
    // Reached only when nothing runs, is being checked or is due. An app status of "Update failed"
    // beside an OpenClaw that needs an update therefore reads "Changes pending", not "Status
    // unverified".
    const QString installer = selfUpdateStatus(in);
    if (in.openclawUpdateStatus == QLatin1String("Unknown") || isManifestStatus(installer)
        || installer == QLatin1String("Update failed") || installer == QLatin1String("Update blocked"))
        return QStringLiteral("Status unverified");
    return QStringLiteral("No changes");
}

QString summaryTint(const Inputs &in)
{
    // The tint is chosen by the summary's wording, so a reworded or new summary falls through to
    // "muted" until it is added here.
    const QString status = summaryStatus(in);
    if (status == QLatin1String("No changes"))
        return QStringLiteral("green");
    if (status == QLatin1String("Changes pending"))
        return QStringLiteral("accent");
    return QStringLiteral("muted");
}

QList<PlanRow> planRows(const Inputs &in)
{
    const auto symbolFor = [](const QString &status) {
        return status == updateUpToDate ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("arrow.down.circle.fill");
    };
    const QString willUpdate = QStringLiteral("Will update");
    QList<PlanRow> rows;
    if (selfUpdateStatus(in) == QLatin1String("Update available")) {
        // With builds the detail reads "1.2 (build 30) -> 1.3 (build 34)"; without a latest build
        // it shortens to "1.2 -> 1.3".
        const QString detail = in.installerLatestBuild.isEmpty()
            ? in.installerCurrentVersion + QStringLiteral(" -> ") + in.installerLatestVersion
            : in.installerCurrentVersion + QStringLiteral(" (build ") + in.installerBuildNumber + QStringLiteral(") -> ")
                + in.installerLatestVersion + QStringLiteral(" (build ") + in.installerLatestBuild + QLatin1Char(')');
        rows.append({QStringLiteral("Quillmere app"), detail, willUpdate, QStringLiteral("accent"), symbolFor(willUpdate)});
    }
    if (in.openclawUpdateStatus == QLatin1String("Needs update"))
        rows.append({QStringLiteral("OpenClaw runtime"),
                     in.openclawInstalledVersion + QStringLiteral(" -> ") + in.openclawLatestVersion, willUpdate,
                     QStringLiteral("accent"), symbolFor(willUpdate)});
    // This and the two conditions above are those of hasAvailableUpdates. If they drift apart, the
    // summary can say "Changes pending" over a plan that names no change.
    if (!in.nodeUpToDate && in.nodeVersion != updateChecking)
        rows.append({QStringLiteral("Node"), QStringLiteral("OpenClaw needs a compatible Node runtime"), willUpdate,
                     QStringLiteral("orange"), symbolFor(willUpdate)});
    // Tied to the summary, not to an empty list: while a check runs or a status is unverified,
    // nothing may be due and the result has no rows at all.
    if (summaryStatus(in) == QLatin1String("No changes"))
        rows.append({QStringLiteral("Everything is current"), QStringLiteral("Quillmere, OpenClaw and dependencies look ready."),
                     updateUpToDate, QStringLiteral("green"), symbolFor(updateUpToDate)});
    return rows;
}

} // namespace UpdateScreenRules
