/*
 * Checks the rules that turn one Inputs value into what the update screen shows: risk, safety
 * rows, cards, summary, plan, version rows, buttons and status pill. Most tests start from
 * currentInputs(), change a few fields and compare exact texts, symbols and tints. The rules get
 * their facts as arguments, so a test can alter a field and simply ask again. Where several rules
 * could apply at once, the tables include clashing inputs to fix which one wins. The last test
 * turns macOS off and shows what disappears with it.
 */
#include "updates/UpdateScreenRules.h"

#include "platform/HostSystem.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using namespace UpdateScreenRules;

// A SHA-256 digest written in hex has 64 digits. The tests derive their damaged checksums from
// this one.
const QString validDigest(64, QLatin1Char('a'));

// Everything checked and current, nothing running: the state the tests change one field of.
Inputs currentInputs()
{
    // Each call gives a new value, so changes in one test or table row do not reach the next.
    // Fields not set here keep the defaults of Inputs, and the tests lean on two of them: macOS
    // and gatewayHasAnswered must start as true, or the Homebrew row and the "Offline" text would
    // not appear.
    Inputs in;
    in.openclawInstalledVersion = QStringLiteral("2026.9.6");
    in.openclawLatestVersion = QStringLiteral("2026.9.6");
    in.openclawUpdateStatus = QStringLiteral("Up to date");
    in.brewVersion = QStringLiteral("Homebrew 4.4.0");
    in.nodeVersion = QStringLiteral("v26.10.0");
    in.lmStudioVersion = QStringLiteral("0.3.30");
    // The versions are only shown texts; these flags carry the verdict. A test makes Node stale by
    // clearing its flag and leaving v26.10.0 in place.
    in.brewUpToDate = in.nodeUpToDate = in.lmStudioUpToDate = true;
    in.installerCurrentVersion = QStringLiteral("1.4.0");
    in.installerBuildNumber = QStringLiteral("120");
    in.installerLatestVersion = QStringLiteral("1.4.0");
    in.installerLatestBuild = QStringLiteral("120");
    in.installerUpdateStatus = QStringLiteral("Up to date");
    in.installerExpectedSHA256 = validDigest;
    // These three are the facts behind the safety rows. The first two also feed the risk level,
    // the gateway does not.
    in.configExists = in.appInApplications = in.gatewayIsRunning = true;
    return in;
}

TEST(UpdateScreenRulesTest, PrechecksAcceptOnlyExactFormsAndPaths)
{
    EXPECT_TRUE(hasValidChecksum(validDigest));
    // Each entry misses by one thing: upper case, a trailing newline, a leading space, 63 digits,
    // 65 digits, a letter outside hex, and nothing at all. The newline deserves its place because
    // a pattern ending in "$" would accept it.
    for (const QString &digest : {validDigest.toUpper(), validDigest + QLatin1Char('\n'), QLatin1Char(' ') + validDigest,
                                  validDigest.left(63), validDigest + QLatin1Char('a'), QString(63, QLatin1Char('a')) + QLatin1Char('g'),
                                  QString()})
        EXPECT_FALSE(hasValidChecksum(digest)) << digest.toStdString();

    const QString home = QStringLiteral("/Users/ada");
    EXPECT_TRUE(appInApplications(QStringLiteral("/Applications/Quillmere.app"), home));
    EXPECT_TRUE(appInApplications(QStringLiteral("/Users/ada/Applications/Quillmere.app"), home));
    // The path is compared as text and is not tidied first. A trailing slash or a ".." that leads
    // back to the same folder is refused, just like a build folder, another app name or another
    // user's home.
    for (const char *path : {"/Applications/Quillmere.app/", "/Users/ada/src/build/Quillmere.app", "/Applications/Other.app",
                             "/Users/bob/Applications/Quillmere.app", "/Applications/../Applications/Quillmere.app"})
        EXPECT_FALSE(appInApplications(QString::fromUtf8(path), home)) << path;
}

// One change to the current inputs and the badge it must lead to.
struct RiskCase
{
    const char *name;
    std::function<void(Inputs &)> change;
    const char *label;
    const char *icon;
    const char *tint;
};

TEST(UpdateScreenRulesTest, RiskLevelFollowsChecksumThenAppPathThenConfiguration)
{
    // The last row breaks the checksum and the path together, and "Blocked" wins over "Manual
    // review", which proves the order. The first row shows that an offline gateway does not raise
    // the risk.
    const RiskCase cases[] = {
        {"all ready, gateway offline", [](Inputs &in) { in.gatewayIsRunning = false; }, "Prechecks ready",
         "checkmark.seal.fill", "green"},
        {"upper-case checksum", [](Inputs &in) { in.installerExpectedSHA256 = validDigest.toUpper(); }, "Blocked",
         "xmark.octagon.fill", "red"},
        {"build folder", [](Inputs &in) { in.appInApplications = false; }, "Manual review", "exclamationmark.triangle.fill",
         "orange"},
        {"no configuration", [](Inputs &in) { in.configExists = false; }, "Manual review", "exclamationmark.triangle.fill",
         "orange"},
        {"no checksum and no path", [](Inputs &in) { in.installerExpectedSHA256.clear(); in.appInApplications = false; },
         "Blocked", "xmark.octagon.fill", "red"},
    };
    for (const RiskCase &c : cases) {
        Inputs in = currentInputs();
        // Applied to a fresh copy, so each row tests its own change alone.
        c.change(in);
        const Risk r = risk(in);
        EXPECT_EQ(r.label, QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(r.icon, QString::fromUtf8(c.icon)) << c.name;
        EXPECT_EQ(r.tint, QString::fromUtf8(c.tint)) << c.name;
    }
}

TEST(UpdateScreenRulesTest, SafetyRowsSayWhatEachCheckFound)
{
    Inputs in = currentInputs();
    QList<SafetyRow> rows = safetyRows(in);
    // Stops the test here if the number is wrong, since the lines below index into the list.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].title, u"Config backup"_s);
    EXPECT_EQ(rows[0].detail, u"OpenClaw config found"_s);
    EXPECT_EQ(rows[1].detail, u"Running"_s);
    EXPECT_EQ(rows[2].detail, u"Installed app path"_s);
    EXPECT_EQ(rows[3].title, u"DMG checksum"_s);
    EXPECT_EQ(rows[3].detail, u"SHA256 available"_s);

    in.configExists = in.gatewayIsRunning = in.appInApplications = false;
    // Correct except for a newline at the end, and it reads as missing: the row applies the same
    // strict rule as hasValidChecksum and does not merely look for some text.
    in.installerExpectedSHA256 = validDigest + QLatin1Char('\n');
    rows = safetyRows(in);
    EXPECT_EQ(rows[0].detail, u"No config found"_s);
    EXPECT_EQ(rows[1].detail, u"Offline"_s);
    EXPECT_EQ(rows[2].detail, u"Dev or custom path"_s);
    EXPECT_EQ(rows[3].detail, u"Missing checksum"_s);
    for (const SafetyRow &row : rows)
        EXPECT_FALSE(row.ok) << row.title.toStdString();
    // Only an answer that says the gateway is down reads "Offline".
    in.gatewayNotAnswering = true;
    // The gateway is still not running here; the extra flag only changes how that is worded.
    EXPECT_EQ(safetyRows(in)[1].detail, u"Not answering"_s);
    // gatewayNotAnswering is still true, so this also fixes the order: as long as no first answer
    // has come, "Checking..." goes before "Not answering".
    in.gatewayHasAnswered = false;
    EXPECT_EQ(safetyRows(in)[1].detail, u"Checking..."_s);
}

TEST(UpdateScreenRulesTest, DependencyCountSkipsOnlyMissingAndChecking)
{
    Inputs in = currentInputs();
    in.brewVersion = QStringLiteral("Not installed");
    in.nodeVersion = QStringLiteral("Checking...");
    // Homebrew is missing and Node is still being checked, so only LM Studio with its 0.3.30
    // counts. The total stays at three.
    EXPECT_EQ(dependenciesStatus(in), u"1/3 installed"_s);
    in.brewVersion = in.nodeVersion = in.lmStudioVersion = QStringLiteral("Checking...");
    EXPECT_EQ(dependenciesStatus(in), u"0/3 installed"_s);
    in.brewVersion = QString(); // an empty text counts as installed
    // A bare "Installed" without a number counts as well. With the empty Homebrew text that makes
    // two, while LM Studio is still left at "Checking..." from above.
    in.nodeVersion = QStringLiteral("Installed");
    EXPECT_EQ(dependenciesStatus(in), u"2/3 installed"_s);
}

TEST(UpdateScreenRulesTest, CardsTakeCaptionAndOutlineFromTheDueStateAndDisableInRuleOrder)
{
    Inputs in = currentInputs();
    // The order is fixed and the checks rely on it: the app first, OpenClaw second, dependencies
    // third.
    QList<Card> c = cards(in);
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[0].caption, u"Run"_s);
    EXPECT_FALSE(c[0].enabled); // "Up to date"
    EXPECT_EQ(c[2].caption, u"Maintain"_s);
    EXPECT_EQ(c[2].status, u"3/3 installed"_s);
    // Maintenance stays open although nothing is due, whereas the app card is closed at "Up to
    // date".
    EXPECT_TRUE(c[2].enabled);

    in.installerUpdateStatus = QStringLiteral("Update available");
    in.openclawUpdateStatus = QStringLiteral("Needs update");
    c = cards(in);
    EXPECT_TRUE(c[0].primary);
    EXPECT_EQ(c[0].caption, u"Update"_s);
    EXPECT_TRUE(c[0].enabled);
    EXPECT_TRUE(c[1].primary);
    EXPECT_EQ(c[1].caption, u"Update"_s);

    // A failed manifest lookup is not a due update, so caption and outline fall back. The card
    // remains enabled, though, unlike at "Up to date".
    in.installerUpdateStatus = QStringLiteral("Manifest unavailable");
    c = cards(in);
    EXPECT_FALSE(c[0].primary);
    EXPECT_EQ(c[0].caption, u"Run"_s);
    EXPECT_TRUE(c[0].enabled);

    // OpenClaw still needs its update and the app card was enabled a moment ago, so this shows
    // that the block overrides both.
    in.modelSwitchIsBlocked = true;
    for (const Card &card : cards(in))
        EXPECT_FALSE(card.enabled) << card.title.toStdString();
    in.modelSwitchIsBlocked = false;
    // One component still being checked closes all three cards, not just the dependencies card
    // that shows it.
    in.nodeVersion = QStringLiteral("Checking...");
    for (const Card &card : cards(in))
        EXPECT_FALSE(card.enabled) << card.title.toStdString();
}

// One change to the current inputs, with the summary text, its tint and the plan titles that must
// follow.
struct SummaryCase
{
    const char *name;
    std::function<void(Inputs &)> change;
    const char *status;
    const char *tint;
    // Titles in the order shown. An empty list means that the plan has no row at all, not even
    // "Everything is current".
    QStringList rows;
};

TEST(UpdateScreenRulesTest, SummaryAndPlanRowsFollowTheFirstRuleThatApplies)
{
    // The unverified rows expect an empty plan, because nothing is known to be due and "Everything
    // is current" would claim too much. "Manifest" on its own still counts as current, so the rule
    // needs more of the status text than that word.
    const SummaryCase cases[] = {
        {"all current", [](Inputs &) {}, "No changes", "green", {u"Everything is current"_s}},
        {"running while due",
         [](Inputs &in) {
             // Running decides the summary, yet the plan goes on naming the runtime that is due.
             in.isRunning = true;
             in.openclawUpdateStatus = QStringLiteral("Needs update");
         },
         "Updating...", "muted", {u"OpenClaw runtime"_s}},
        {"node stale while checking",
         [](Inputs &in) {
             // The flag says stale, but the version is still being read. Checking wins, and the
             // plan does not list Node yet.
             in.nodeUpToDate = false;
             in.nodeVersion = QStringLiteral("Checking...");
         },
         "Checking...", "muted", {}},
        {"node stale", [](Inputs &in) { in.nodeUpToDate = false; }, "Changes pending", "accent", {u"Node"_s}},
        {"app and runtime due",
         [](Inputs &in) {
             // The plan puts the app before the runtime.
             in.installerUpdateStatus = QStringLiteral("Update available");
             in.openclawUpdateStatus = QStringLiteral("Needs update");
         },
         "Changes pending", "accent", {u"Quillmere app"_s, u"OpenClaw runtime"_s}},
        {"latest unknown", [](Inputs &in) { in.openclawUpdateStatus = QStringLiteral("Unknown"); }, "Status unverified",
         "muted", {}},
        {"manifest unavailable", [](Inputs &in) { in.installerUpdateStatus = QStringLiteral("Manifest unavailable"); },
         "Status unverified", "muted", {}},
        {"manifest word alone", [](Inputs &in) { in.installerUpdateStatus = QStringLiteral("Manifest"); }, "No changes",
         "green", {u"Everything is current"_s}},
        {"update failed", [](Inputs &in) { in.installerUpdateStatus = QStringLiteral("Update failed"); }, "Status unverified",
         "muted", {}},
        {"update blocked", [](Inputs &in) { in.installerUpdateStatus = QStringLiteral("Update blocked"); },
         "Status unverified", "muted", {}},
    };
    for (const SummaryCase &c : cases) {
        Inputs in = currentInputs();
        c.change(in);
        EXPECT_EQ(summaryStatus(in), QString::fromUtf8(c.status)) << c.name;
        EXPECT_EQ(summaryTint(in), QString::fromUtf8(c.tint)) << c.name;
        // Titles are gathered and compared as a whole list, so an extra row or a wrong order fails
        // too.
        QStringList titles;
        for (const PlanRow &row : planRows(in))
            titles << row.title;
        EXPECT_EQ(titles, c.rows) << c.name;
    }
}

TEST(UpdateScreenRulesTest, PlanRowsNameTheVersionsThatChange)
{
    Inputs in = currentInputs();
    in.installerUpdateStatus = QStringLiteral("Update available");
    in.installerLatestVersion = QStringLiteral("1.5.0");
    // With no latest build known, the build is left out on both sides: "1.4.0 -> 1.5.0", although
    // the installed build 120 is known.
    in.installerLatestBuild.clear();
    in.openclawUpdateStatus = QStringLiteral("Needs update");
    in.openclawLatestVersion = QStringLiteral("2026.10.1");
    in.nodeUpToDate = false;
    QList<PlanRow> rows = planRows(in);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].detail, u"1.4.0 -> 1.5.0"_s);
    EXPECT_EQ(rows[0].status, u"Will update"_s);
    // An ordinary update gets the accent tint. The Node row below is orange and gives a reason
    // instead of two versions.
    EXPECT_EQ(rows[0].tint, u"accent"_s);
    EXPECT_EQ(rows[0].symbol, u"arrow.down.circle.fill"_s);
    EXPECT_EQ(rows[1].detail, u"2026.9.6 -> 2026.10.1"_s);
    EXPECT_EQ(rows[2].detail, u"OpenClaw needs a compatible Node runtime"_s);
    EXPECT_EQ(rows[2].tint, u"orange"_s);

    in.installerLatestBuild = QStringLiteral("131");
    // Once the latest build is known, both sides carry theirs.
    EXPECT_EQ(planRows(in)[0].detail, u"1.4.0 (build 120) -> 1.5.0 (build 131)"_s);

    // Kept as a copy, because the list it comes from is a temporary that is gone after this
    // statement.
    const PlanRow current = planRows(currentInputs()).constFirst();
    EXPECT_EQ(current.status, u"Up to date"_s);
    EXPECT_EQ(current.symbol, u"checkmark.circle.fill"_s);
    EXPECT_EQ(current.tint, u"green"_s);
}

// One row of the version table: what is installed, whether it counts as current, the label if
// there is one, and the state expected from them.
struct RowCase
{
    const char *name;
    const char *installed;
    bool upToDate;
    // No value means that the component has no label of its own, and the status text must then
    // come from the other two inputs.
    std::optional<const char *> label;
    // False for "Checking..." and "Not installed", true for other texts in the table, including a
    // bare "Installed".
    bool installedKnown;
    const char *symbol;
    const char *tint;
    const char *status;
};

TEST(UpdateScreenRulesTest, VersionRowStateTakesTheFirstMatchingRule)
{
    // The order shows where inputs clash. A "Checking..." label beats a known version. An
    // "Unknown" label keeps its question mark even when nothing is installed, though the status
    // then says "Not installed". Missing is tested before stale, so a missing Node gets the cross
    // and not the upward arrow. A stale row shows its own label if it has one, as with "Update
    // failed", and "Needs update" otherwise.
    const RowCase cases[] = {
        {"checking label", "2026.9.6", false, "Checking...", true, "arrow.clockwise", "muted", "Checking..."},
        {"checking both", "Checking...", false, "Checking...", false, "arrow.clockwise", "muted", "Checking..."},
        {"latest unknown", "2026.9.6", false, "Unknown", true, "questionmark.circle", "muted", "Unknown"},
        {"manifest failure", "1.4.0 (build 120)", false, "Manifest unavailable", true, "questionmark.circle", "muted",
         "Manifest unavailable"},
        {"unknown, not installed", "Not installed", false, "Unknown", false, "questionmark.circle", "muted", "Not installed"},
        {"current", "2026.9.6", true, "Up to date", true, "checkmark.circle.fill", "green", "Up to date"},
        {"current, no label", "v26.10.0", true, std::nullopt, true, "checkmark.circle.fill", "green", "Up to date"},
        {"compatible node", "v26.10.0", true, "Compatible", true, "checkmark.circle.fill", "green", "Compatible"},
        {"stale node", "v22.1.0", false, std::nullopt, true, "arrow.up.circle", "orange", "Needs update"},
        {"failed app update", "1.4.0 (build 120)", false, "Update failed", true, "arrow.up.circle", "orange", "Update failed"},
        {"missing node", "Not installed", false, std::nullopt, false, "xmark.circle", "muted", "Not installed"},
        {"missing openclaw", "Not installed", false, "Not installed", false, "xmark.circle", "muted", "Not installed"},
        {"lm studio unreadable", "Installed", true, "Installed", true, "checkmark.circle.fill", "green", "Installed"},
        {"first check, brew", "Checking...", false, "Installed", false, "xmark.circle", "muted", "Not installed"},
    };
    for (const RowCase &c : cases) {
        // Turns the optional C string into an optional QString and keeps "no label" apart from an
        // empty one.
        const std::optional<QString> label = c.label ? std::optional<QString>(QString::fromUtf8(*c.label)) : std::nullopt;
        const VersionRowState row = versionRowState(QString::fromUtf8(c.installed), c.upToDate, label);
        EXPECT_EQ(row.installedKnown, c.installedKnown) << c.name;
        EXPECT_EQ(row.symbol, QString::fromUtf8(c.symbol)) << c.name;
        EXPECT_EQ(row.tint, QString::fromUtf8(c.tint)) << c.name;
        EXPECT_EQ(row.status, QString::fromUtf8(c.status)) << c.name;
        // Only the cross is faded, to 0.45; the other symbols are drawn at full strength.
        EXPECT_EQ(row.tintOpacity, QString::fromUtf8(c.symbol) == QLatin1String("xmark.circle") ? 0.45 : 1.0) << c.name;
    }
}

TEST(UpdateScreenRulesTest, VersionRowsButtonsAndPillReadTheFields)
{
    Inputs in = currentInputs();
    QList<VersionRow> rows = versionRows(in);
    ASSERT_EQ(rows.size(), 5);
    // Later checks use fixed positions, so the order is settled first: Node is row 2, LM Studio
    // row 3 and the app row 4.
    const QStringList names{rows[0].name, rows[1].name, rows[2].name, rows[3].name, rows[4].name};
    EXPECT_EQ(names, QStringList({u"OpenClaw"_s, u"Homebrew"_s, u"Node"_s, u"LM Studio"_s, u"Quillmere"_s}));
    EXPECT_EQ(rows[4].installed, u"1.4.0 (build 120)"_s);
    // The same text as the installed side, since version and build are equal. When the latest
    // build is cleared below, the target shrinks to the bare version.
    EXPECT_EQ(rows[4].target, u"1.4.0 (build 120)"_s);
    EXPECT_EQ(rows[2].target, u"Node 24.16.x or 26.1+"_s);
    EXPECT_EQ(rows[3].target, u"Optional Homebrew cask update"_s);
    in.installerLatestBuild.clear();
    EXPECT_EQ(versionRows(in)[4].target, u"1.4.0"_s);

    // Nothing due, nothing running: only CHECK (and BACK) work, and the pill, the button and the
    // summary say the same.
    EXPECT_FALSE(updateButtonEnabled(in));
    EXPECT_TRUE(checkButtonEnabled(in));
    EXPECT_EQ(updateButtonCaption(in), u"NO UPDATES"_s);
    EXPECT_EQ(statusPillText(in), u"No changes"_s);
    EXPECT_EQ(statusPillTint(in), u"green"_s);
    in.installerUpdateStatus = QStringLiteral("Manifest unavailable");
    // Compared with summaryStatus() itself as well as with the text, so the pill and the summary
    // cannot drift apart unnoticed.
    EXPECT_EQ(statusPillText(in), summaryStatus(in));
    EXPECT_EQ(statusPillText(in), u"Status unverified"_s);

    in.openclawUpdateStatus = QStringLiteral("Needs update");
    // The app's status is still unverified here. One component that is known to be due is enough
    // to enable the button.
    EXPECT_TRUE(updateButtonEnabled(in));
    EXPECT_EQ(updateButtonCaption(in), u"UPDATE AVAILABLE"_s);
    EXPECT_EQ(statusPillText(in), u"Changes pending"_s);
    EXPECT_EQ(statusPillTint(in), u"accent"_s);
    // A running check of the app closes both buttons and takes over the caption, although OpenClaw
    // is still due.
    in.installerUpdateStatus = QStringLiteral("Checking...");
    EXPECT_FALSE(updateButtonEnabled(in));
    EXPECT_FALSE(checkButtonEnabled(in));
    EXPECT_EQ(updateButtonCaption(in), u"CHECKING..."_s);

    in = currentInputs();
    in.isRunning = in.modelSwitchIsBlocked = true; // the running flag blocks every switch
    // Makes an update due, so the texts below show that running goes before "Changes pending" and
    // "UPDATE AVAILABLE".
    in.nodeUpToDate = false;
    EXPECT_EQ(statusPillText(in), u"Updating..."_s);
    EXPECT_EQ(statusPillTint(in), u"muted"_s);
    EXPECT_EQ(updateButtonCaption(in), u"UPDATING..."_s);
    EXPECT_FALSE(updateButtonEnabled(in));
    EXPECT_FALSE(checkButtonEnabled(in));

}

// Where there is no Homebrew and no disk-image self-update, their rows are gone, the app's release
// status neither blocks nor makes a change due, and a missing component reads plainly.
TEST(UpdateScreenRulesTest, WithoutMacOSOnlyPartsNothingWaitsOnThem)
{
    Inputs in = currentInputs();
    // The next three settings would each show on macOS: a missing Homebrew in the dependency
    // count, an empty checksum as "Blocked", and the manifest status as "Status unverified".
    // Below, none of them does.
    in.macOS = false;
    in.brewVersion = QStringLiteral("Not installed");
    in.installerExpectedSHA256.clear();
    in.installerUpdateStatus = QStringLiteral("Manifest unavailable");

    QStringList names;
    for (const VersionRow &row : versionRows(in))
        names << row.name;
    EXPECT_EQ(names, QStringList({u"OpenClaw"_s, u"Node"_s, u"LM Studio"_s, u"Quillmere"_s}));
    // LM Studio is row 2 here, not 3, because the Homebrew row is gone. Its target no longer
    // speaks of a cask.
    EXPECT_EQ(versionRows(in)[2].target, u"Updates itself; new copies from lmstudio.ai"_s);
    QStringList safety;
    for (const SafetyRow &row : safetyRows(in))
        safety << row.title;
    EXPECT_EQ(safety, QStringList({u"Config backup"_s, u"Gateway"_s, u"Quillmere app"_s}));
    // The checksum is empty, which means "Blocked" on macOS. Without the disk-image check, the
    // path and the configuration decide.
    EXPECT_EQ(risk(in).label, u"Prechecks ready"_s);
    // Homebrew leaves both numbers, so its "Not installed" does not turn the result into 2/3.
    EXPECT_EQ(dependenciesStatus(in), u"2/2 installed"_s);
    const QList<Card> c = cards(in);
    EXPECT_FALSE(c[0].enabled);
    EXPECT_TRUE(c[0].detail.contains(u"not available on this system"_s));
    // The wording changes along with the rows: the card must not mention a tool that this system
    // does not offer.
    EXPECT_FALSE(c[2].detail.contains(u"Homebrew"_s));
    EXPECT_EQ(updateAllIntro(false), u"Updating only components marked as needing an update. Optional LM Studio maintenance is in Dependencies."_s);
    EXPECT_EQ(updateAllIntro(true), u"Updating only components marked as needing an update. Optional Homebrew and LM Studio maintenance is in Dependencies."_s);
    EXPECT_EQ(summaryStatus(in), u"No changes"_s);
    in.installerUpdateStatus = QStringLiteral("Update available");
    // On macOS this status alone makes an update due. Here it neither opens the button nor alters
    // the summary.
    EXPECT_FALSE(updateButtonEnabled(in));
    EXPECT_EQ(summaryStatus(in), u"No changes"_s);

    // "Not installed" is the plain truth, not an error line.
    in.openclawInstalledVersion = QStringLiteral("Not installed");
    const VersionRow openclaw = versionRows(in)[0];
    // "Not installed" and "Checking..." stand alone; a real version gets the prefix "Installed: ".
    EXPECT_EQ(installedLine(openclaw.installed), u"Not installed"_s);
    EXPECT_EQ(installedLineTint(openclaw.state, openclaw.installed), u"muted"_s);
    EXPECT_EQ(installedLine(u"Checking..."_s), u"Checking..."_s);
    EXPECT_EQ(installedLine(u"v26.10.0"_s), u"Installed: v26.10.0"_s);
    // Row 1 is Node in this shorter list. A known version takes the normal text tint instead of
    // the muted one.
    EXPECT_EQ(installedLineTint(versionRows(in)[1].state, u"v26.10.0"_s), u"text"_s);
}

} // namespace
