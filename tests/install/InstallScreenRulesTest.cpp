// The guided install screens' rules as tables: the timeline rows, the eight preflight checks with
// their disk thresholds and blocking count, "Fix first issue", the run button, the path cards, the
// ready screen's rows and next steps, and the uninstall confirmation's word.
#include "install/views/InstallScreenRules.h"

#include <gtest/gtest.h>

namespace {

using namespace InstallScreenRules;
using Mode = ModelsController::InferenceMode;
using Provider = ModelsController::AIProvider;

// Table rows hold plain char literals, so both expected and input texts pass through here.
// Decoding as UTF-8 matters for the rows with a middle dot or a long dash: read as Latin-1, each
// would turn into several characters and no longer match.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The braces fill ToolVersions by position: Homebrew, Node, OpenClaw, LM Studio, then the flag
// that says whether the Node found is supported. The four versions are all texts, so reordering
// those members would still compile and would quietly make each table below test the wrong
// component.
ToolVersions allInstalled()
{
    return {QStringLiteral("4.4.1"), QStringLiteral("v24.1.0"), QStringLiteral("2026.9.6"), QStringLiteral("0.3.30"), true};
}

// A settled word decides the row on its own and ignores case, so "SKIP" reads Skipped even while
// the run goes on. For the other words the running flag decides: "PENDING" is Running with it and
// Pending without it, and an empty state is treated like a pending one.
TEST(InstallScreenRulesTest, TheTimelineRowOfEachState)
{
    const struct
    {
        const char *state;
        bool running;
        const char *icon;
        Tint tint;
        const char *label;
        bool settled;
    } cases[] = {
        {"OK", false, "checkmark.circle.fill", Tint::Green, "Done", true},
        {"ok", false, "checkmark.circle.fill", Tint::Green, "Done", true},
        {"SKIP", true, "checkmark.circle.fill", Tint::Green, "Skipped", true},
        {"FAIL", true, "xmark.circle.fill", Tint::Red, "Failed", true},
        {"fail", false, "xmark.circle.fill", Tint::Red, "Failed", true},
        {"PENDING", true, "arrow.triangle.2.circlepath.circle.fill", Tint::Accent, "Running", false},
        {"Checking", true, "arrow.triangle.2.circlepath.circle.fill", Tint::Accent, "Running", false},
        {"PENDING", false, "circle", Tint::Muted, "Pending", false},
        {"", false, "circle", Tint::Muted, "Pending", false},
    };
    // The whole TimelineState is compared at once, so a wrong icon, tint, label or settled flag
    // each fails the row. The streamed state and flag tell which row it was, since all rows share
    // this one expectation.
    for (const auto &row : cases) {
        EXPECT_EQ(timelineState(text(row.state), row.running), (TimelineState{text(row.icon), row.tint, text(row.label), row.settled}))
            << row.state << " running " << row.running;
    }
}

TEST(InstallScreenRulesTest, TheGatewayRowAndTheFailedStepFlag)
{
    // The first argument is the gateway's own state and the second the configuration's. While the
    // gateway still waits, the row shows the configuration's result, so a failed configuration is
    // seen there at once; a gateway that has its own result, such as OK, keeps it.
    EXPECT_EQ(gatewayTimelineState(QStringLiteral("PENDING"), QStringLiteral("FAIL")), QStringLiteral("FAIL"));
    EXPECT_EQ(gatewayTimelineState(QStringLiteral("OK"), QStringLiteral("FAIL")), QStringLiteral("OK"));
    // Only the exact word stands aside for the configuration.
    EXPECT_EQ(gatewayTimelineState(QStringLiteral("pending"), QStringLiteral("OK")), QStringLiteral("pending"));

    // Skipped and pending steps do not count as failures, the failure word is matched in either
    // case, and an empty list holds no failure.
    EXPECT_FALSE(hasFailedStep({QStringLiteral("OK"), QStringLiteral("SKIP"), QStringLiteral("PENDING")}));
    EXPECT_TRUE(hasFailedStep({QStringLiteral("OK"), QStringLiteral("fail")}));
    EXPECT_FALSE(hasFailedStep({}));
}

TEST(InstallScreenRulesTest, TheDownloadLineAndPercentage)
{
    // With no file name yet the line shows a waiting text in its place. Leaving out the second
    // argument, as here and in the next call, gives the same wording as a running download.
    EXPECT_EQ(downloadLine({}), QStringLiteral("Downloading: Waiting..."));
    EXPECT_EQ(downloadLine(QStringLiteral("qwen3-8b-Q4_K_M.gguf")), QStringLiteral("Downloading: qwen3-8b-Q4_K_M.gguf"));
    EXPECT_EQ(downloadLine(QStringLiteral("a.gguf"), QStringLiteral("running")), QStringLiteral("Downloading: a.gguf"));
    // Once it ended the line stops saying it downloads.
    EXPECT_EQ(downloadLine(QStringLiteral("a.gguf"), QStringLiteral("finished")), QStringLiteral("Downloaded: a.gguf"));
    EXPECT_EQ(downloadLine(QStringLiteral("a.gguf"), QStringLiteral("stopped")), QStringLiteral("Download stopped: a.gguf"));
    // The fraction is cut down, not rounded: 0.999 is 99.9 percent and shows as 99%, so the full
    // 100% is not shown for a download that is merely close to its end.
    EXPECT_EQ(downloadPercent(0.999), QStringLiteral("99%"));
    EXPECT_EQ(downloadPercent(0), QStringLiteral("0%"));
    EXPECT_EQ(downloadPercent(1), QStringLiteral("100%"));
    // The arguments are the step's start and the present time in milliseconds. A start of 0 stands
    // for no step, which gives an empty text and not a time counted from zero.
    EXPECT_EQ(stepElapsed(0, 5000), QString()) << "no step under way";
    // Part seconds are dropped: 1999 - 1000 is 999 ms, which is still 0 seconds.
    EXPECT_EQ(stepElapsed(1000, 1999), QStringLiteral("0:00 elapsed in this step"));
    // 126,000 - 1000 leaves 125 seconds, or 2 minutes and 5 seconds; the seconds are padded to two
    // digits.
    EXPECT_EQ(stepElapsed(1000, 126'000), QStringLiteral("2:05 elapsed in this step"));
    // 3723 seconds are 3600 + 120 + 3. From an hour on a third part appears in front, and the
    // minutes are then padded as well.
    EXPECT_EQ(stepElapsed(1000, 1000 + 3'723'000), QStringLiteral("1:02:03 elapsed in this step"));
    // The start lies after the present time, so the difference is -8000 ms; it is held at zero so
    // that no negative time is shown.
    EXPECT_EQ(stepElapsed(9000, 1000), QStringLiteral("0:00 elapsed in this step")) << "a clock set back";
}

TEST(InstallScreenRulesTest, TheFailureLineNamesTheStepAndWhy)
{
    // Without a step name there is no line at all, even when a reason is given, so an empty result
    // can stand for "nothing failed".
    EXPECT_EQ(failureLine({}, QStringLiteral("ignored")), QString());
    // The full stop belongs only to the form without a reason. A reason follows the colon exactly
    // as it was given, with no stop added.
    EXPECT_EQ(failureLine(QStringLiteral("Model"), {}), QStringLiteral("Model failed."));
    EXPECT_EQ(failureLine(QStringLiteral("Model"), QStringLiteral("LM Studio was not found on this computer")),
              QStringLiteral("Model failed: LM Studio was not found on this computer"));
}

// The placeholders "Not installed" and "Checking..." sit in the same fields as real versions, so a
// text that is merely not empty proves nothing. Most rows fill just the field of the component
// they name, which shows that the answer comes from that field and not from a neighbour.
TEST(InstallScreenRulesTest, AComponentCountsAsInstalledOnlyWithAVersion)
{
    const struct
    {
        const char *name;
        ToolVersions versions;
        bool installed;
    } cases[] = {
        {"Homebrew", allInstalled(), true},
        {"Homebrew", {QStringLiteral("Not installed"), {}, {}, {}, true}, false},
        {"Homebrew", {QStringLiteral("Checking..."), {}, {}, {}, true}, false},
        {"OpenClaw", {{}, {}, QStringLiteral("Checking..."), {}, true}, false},
        {"LM Studio", {{}, {}, {}, QStringLiteral("0.3.30"), true}, true},
        // A Node that is present but too old counts as absent.
        {"Node", {{}, QStringLiteral("v18.0.0"), {}, {}, false}, false},
        {"Node", {{}, QStringLiteral("v24.1.0"), {}, {}, true}, true},
        {"Xcode tools", allInstalled(), false},
    };
    // The Xcode tools row expects false although every version is filled in: ToolVersions has no
    // field for them, so a name without a version of its own counts as not installed.
    for (const auto &row : cases)
        EXPECT_EQ(componentInstalled(text(row.name), row.versions), row.installed) << row.name;
}

// The limit is 20 GB for a local model and 5 GB for OAuth, in decimal gigabytes, and reaching it
// exactly is enough. The 6 GB pair shows the mode deciding: the same space is ready for Cloud and
// too little for Local.
TEST(InstallScreenRulesTest, TheDiskThresholdOfEachBackend)
{
    const struct
    {
        // No value means the free space is not known. That reads "Unknown" but counts as ready, so
        // a failed measurement does not block an install by itself.
        std::optional<qint64> bytes;
        Mode mode;
        bool ready;
        const char *detail;
    } cases[] = {
        {19'999'999'999LL, Mode::Local, false, "20 GB free"},
        {20'000'000'000LL, Mode::Local, true, "20 GB free"},
        {6'000'000'000LL, Mode::Cloud, true, "6 GB free"},
        {6'000'000'000LL, Mode::Local, false, "6 GB free"},
        {4'999'999'999LL, Mode::OAuth, false, "5 GB free"},
        {5'000'000'000LL, Mode::OAuth, true, "5 GB free"},
        {std::nullopt, Mode::Local, true, "Unknown"},
    };
    for (const auto &row : cases) {
        const QString context = row.bytes ? QString::number(*row.bytes) : QStringLiteral("unknown");
        // Readiness compares the exact bytes while the detail rounds to whole gigabytes. One byte
        // below the limit, 19,999,999,999 is therefore not ready although its text says "20 GB
        // free"; a check made on the shown number would let it pass.
        EXPECT_EQ(diskSpaceReady(row.bytes, row.mode), row.ready) << context.toStdString() << int(row.mode);
        EXPECT_EQ(diskSpaceDetail(row.bytes), text(row.detail)) << context.toStdString();
    }
}

// Key, disk and model each add one to the count, but a missing model counts only for Local. With
// nothing ready, Cloud gives 1 + 1 = 2 and Local 1 + 1 + 1 = 3.
TEST(InstallScreenRulesTest, TheBlockingCountHeadlineAndRunButton)
{
    const struct
    {
        bool keyReady;
        bool diskReady;
        Mode mode;
        const char *model;
        int count;
        const char *headline;
    } cases[] = {
        {true, true, Mode::Cloud, "", 0, "Ready to install"},
        {true, true, Mode::Local, "", 1, "1 item(s) to fix"},
        {true, true, Mode::Local, "qwen3-8b", 0, "Ready to install"},
        {false, false, Mode::Cloud, "", 2, "2 item(s) to fix"},
        {false, false, Mode::Local, "", 3, "3 item(s) to fix"},
    };
    for (const auto &row : cases) {
        const int count = blockingPreflightCount(row.keyReady, row.diskReady, row.mode, text(row.model));
        EXPECT_EQ(count, row.count) << row.keyReady << row.diskReady << int(row.mode) << row.model;
        EXPECT_EQ(preflightHeadline(count), text(row.headline));
    }

    // A run under way decides the title before the count does, so one issue during a run still
    // reads "Installing and verifying...". The button is enabled only when nothing runs, the input
    // is valid and the count is 0.
    const struct
    {
        bool running;
        bool invalid;
        int count;
        const char *title;
        bool enabled;
    } buttons[] = {
        {false, false, 0, "Install Everything", true},
        {false, true, 0, "Install Everything", false},
        {false, false, 2, "Fix preflight first", false},
        {false, true, 2, "Fix preflight first", false},
        {true, false, 0, "Installing and verifying...", false},
        {true, false, 1, "Installing and verifying...", false},
    };
    for (const auto &row : buttons) {
        // The title is not told about invalid input, which is why the second row keeps "Install
        // Everything" on a disabled button.
        EXPECT_EQ(runButtonTitle(row.running, row.count), text(row.title)) << row.running << row.count;
        EXPECT_EQ(runButtonEnabled(row.running, row.invalid, row.count), row.enabled) << row.running << row.invalid << row.count;
    }
}

// The arguments are whether Node can be installed here, whether the key is ready, the mode and the
// model. The cases are tried in the order Node, key, model, help, and the calls below overlap on
// purpose: swapping two cases in the rule would change one of these answers.
TEST(InstallScreenRulesTest, FixFirstIssueTakesTheFirstCaseThatApplies)
{
    EXPECT_EQ(fixFirstIssue(false, false, Mode::Cloud, {}), FixFirstIssue::OpenProviderURL);
    // Key and model are both missing here, and the key wins.
    EXPECT_EQ(fixFirstIssue(false, false, Mode::Local, {}), FixFirstIssue::OpenProviderURL);
    EXPECT_EQ(fixFirstIssue(false, true, Mode::Local, {}), FixFirstIssue::ChooseRecommendedModel);
    // With the key and the model settled nothing specific is left, so help is the answer. Disk
    // space is not among the arguments, so a full disk alone also ends here.
    EXPECT_EQ(fixFirstIssue(false, true, Mode::Local, QStringLiteral("qwen3-8b")), FixFirstIssue::ShowHelp);
    EXPECT_EQ(fixFirstIssue(false, true, Mode::Cloud, {}), FixFirstIssue::ShowHelp);
    // A missing Node that this system installs for the user comes before everything else.
    EXPECT_EQ(fixFirstIssue(true, false, Mode::Cloud, {}), FixFirstIssue::InstallNode);
    EXPECT_EQ(fixFirstIssue(true, true, Mode::Local, {}), FixFirstIssue::InstallNode);
}

TEST(InstallScreenRulesTest, TheEightChecksOfEachBackend)
{
    // This input sets the failing or odd value for almost every check, so that each detail text
    // shows where it came from. The key row ignores the provider's name, since a local model needs
    // none.
    PreflightInput local;
    local.versions = {QStringLiteral("Checking..."), QStringLiteral("v18.0.0"), QStringLiteral("Not installed"), QString(), false};
    local.mode = Mode::Local;
    local.providerName = QStringLiteral("Custom / Multi");
    local.apiKeyReady = true;
    local.freeBytes = 19'999'999'999LL;
    const QList<PreflightCheck> localChecks = {
        {QStringLiteral("Homebrew"), false, QStringLiteral("Checking...")},
        {QStringLiteral("Xcode tools"), true, QStringLiteral("Checked during install")},
        {QStringLiteral("Node"), false, QStringLiteral("v18.0.0")},
        {QStringLiteral("OpenClaw"), false, QStringLiteral("Not installed")},
        // An empty version text is neither absent nor being probed.
        {QStringLiteral("LM Studio"), true, QStringLiteral("Pending")},
        {QStringLiteral("API key"), true, QStringLiteral("Not needed for local")},
        {QStringLiteral("Disk space"), false, QStringLiteral("20 GB free")},
        {QStringLiteral("Model"), false, QStringLiteral("Pending")},
    };
    // Comparing the whole list also fixes the order of the checks, which the lookups by number
    // further down rely on.
    EXPECT_EQ(preflightChecks(local), localChecks);
    // Without Homebrew and the Xcode tools on this system, their checks are not shown.
    local.macOS = false;
    // The two checks that fall away are the first two, so the remaining six must follow unchanged
    // and in the same order; mid(2) is the list without them.
    EXPECT_EQ(preflightChecks(local), localChecks.mid(2));

    // The free space is left unset here and macOS at its default, which keeps all eight checks;
    // positions 4 to 7 below are counted with Homebrew at 0.
    PreflightInput oauth;
    oauth.versions = allInstalled();
    oauth.mode = Mode::OAuth;
    oauth.providerName = QStringLiteral("OpenAI");
    oauth.apiKeyReady = true;
    oauth.selectedOpenRouterModel = QStringLiteral("openai-codex/gpt-5.4");
    const QList<PreflightCheck> oauthChecks = preflightChecks(oauth);
    // The installed version 0.3.30 is not shown, because outside the local mode LM Studio's
    // presence does not matter.
    EXPECT_EQ(oauthChecks[4], (PreflightCheck{QStringLiteral("LM Studio"), true, QStringLiteral("Optional for cloud")}));
    EXPECT_EQ(oauthChecks[5], (PreflightCheck{QStringLiteral("API key"), true, QStringLiteral("OpenAI")}));
    EXPECT_EQ(oauthChecks[6], (PreflightCheck{QStringLiteral("Disk space"), true, QStringLiteral("Unknown")}));
    // The OAuth path takes its model from the OpenRouter selection, not from the local one.
    EXPECT_EQ(oauthChecks[7], (PreflightCheck{QStringLiteral("Model"), true, QStringLiteral("openai-codex/gpt-5.4")}));
    oauth.selectedOpenRouterModel.clear();
    EXPECT_EQ(preflightChecks(oauth)[7].detail, QStringLiteral("Pending"));
}

// The first argument is the card and the second the chosen mode. With Cloud chosen and Anthropic
// as provider, the first three cards tested with it all answer false, so the screen can stand with
// no card selected.
TEST(InstallScreenRulesTest, APathCardIsSelectedForItsModeAndCloudOnlyWithOpenRouter)
{
    EXPECT_TRUE(pathCardSelected(Mode::Cloud, Mode::Cloud, Provider::OpenRouter));
    EXPECT_FALSE(pathCardSelected(Mode::Cloud, Mode::Cloud, Provider::Anthropic));
    EXPECT_FALSE(pathCardSelected(Mode::OAuth, Mode::Cloud, Provider::Anthropic));
    EXPECT_FALSE(pathCardSelected(Mode::Local, Mode::Cloud, Provider::Anthropic));
    EXPECT_TRUE(pathCardSelected(Mode::OAuth, Mode::OAuth, Provider::OpenAI));
    EXPECT_TRUE(pathCardSelected(Mode::Local, Mode::Local, Provider::Custom));
    EXPECT_EQ(modeNote(Mode::OAuth), QStringLiteral("Use OpenAI through ChatGPT/Codex OAuth login"));
}

// The system is passed in, so both wordings are tested on whichever machine runs this.
TEST(InstallScreenRulesTest, TheMachineIsCalledAMacOnlyOnMacOS)
{
    using platform::HostSystem;
    const struct
    {
        HostSystem system;
        const char *chip;
        const char *machineLine;
        const char *recommendedFor;
    } cases[] = {
        {HostSystem::MacOS, "Apple M3", "Mac detected: Apple M3 | 16 GB", "Recommended for Apple M3 · 16 GB"},
        {HostSystem::MacOS, "", "Mac detected:  | 16 GB", "Recommended for this Mac · 16 GB"},
        {HostSystem::Linux, "AMD Ryzen 7 7840U", "This computer: AMD Ryzen 7 7840U | 16 GB",
         "Recommended for AMD Ryzen 7 7840U · 16 GB"},
        {HostSystem::Linux, "", "This computer:  | 16 GB", "Recommended for this computer · 16 GB"},
    };
    for (const auto &c : cases) {
        // An empty chip is not replaced in the machine line, hence the two spaces before the bar
        // in the table. The recommendation does replace it, with "this Mac" or "this computer".
        EXPECT_EQ(machineLine(text(c.chip), QStringLiteral("16 GB"), c.system), text(c.machineLine));
        EXPECT_EQ(recommendedFor(text(c.chip), QStringLiteral("16 GB"), c.system), text(c.recommendedFor));
    }
}

// Start-up's prompt for a missing Node: macOS offers Homebrew in its own words; elsewhere it offers
// the user's own Node and never names the Homebrew nobody there asked for.
TEST(InstallScreenRulesTest, TheNodePromptSaysWhatThisSystemOffers)
{
    // True asks for the Homebrew wording, false for the one that installs Node for the user.
    EXPECT_EQ(homebrewPromptTitle(true), text("Homebrew Required"));
    EXPECT_EQ(homebrewPromptMessage(true),
              text("This Mac does not have a supported Node.js runtime. Homebrew can install the Node version required by "
                   "OpenClaw. It is not required when a compatible Node is already present."));
    EXPECT_EQ(homebrewPromptTitle(false), text("Install Node.js for This User"));
    EXPECT_EQ(homebrewPromptMessage(false),
              text("This computer does not have a supported Node.js runtime (OpenClaw needs Node 24.16+ or 26.1+). "
                   "Quillmere can install Node 26 with npm for you alone, in its own folder. The system's Node is not "
                   "changed and no administrator password is needed."));
}

// A state of OK makes a row present by itself. On SKIP the component is looked up instead: LM
// Studio by its version, Homebrew by statusHomebrew, and OpenClaw also by an existing setup. That
// is why a skipped row can read "Already installed" with a done mark, while a skipped Config stays
// "Skipped". A state with no label of its own is shown with each word capitalised, as "needs
// repair" becomes "Needs Repair".
TEST(InstallScreenRulesTest, TheReadyRowsPresenceLabelAndMark)
{
    ReadyInput input;
    input.versions = allInstalled();
    const struct
    {
        const char *title;
        const char *state;
        ToolVersions versions;
        const char *statusHomebrew;
        bool existingOpenClaw;
        bool present;
        const char *label;
        Mark mark;
    } cases[] = {
        {"Config", "oK", allInstalled(), "", false, true, "Installed", Mark::Done},
        {"Config", "SKIP", allInstalled(), "", false, false, "Skipped", Mark::Neutral},
        {"Config", "Checking", allInstalled(), "", false, false, "Checking", Mark::Neutral},
        {"Config", "needs repair", allInstalled(), "", false, false, "Needs Repair", Mark::Neutral},
        {"Gateway Service", "FAIL", allInstalled(), "", false, false, "Failed", Mark::Failed},
        {"Gateway Service", "PENDING", allInstalled(), "", false, false, "Pending", Mark::Neutral},
        {"Homebrew", "SKIP", {QStringLiteral("Not installed"), {}, {}, {}, false}, "SKIP", false, false, "Skipped", Mark::Neutral},
        {"Homebrew", "SKIP", {QStringLiteral("Not installed"), {}, {}, {}, false}, "OK", false, true, "Already installed", Mark::Done},
        {"LM Studio", "SKIP", {{}, {}, {}, QStringLiteral("Checking..."), false}, "", false, false, "Skipped", Mark::Neutral},
        {"LM Studio", "SKIP", allInstalled(), "", false, true, "Already installed", Mark::Done},
        {"Node.js", "SKIP", {{}, QStringLiteral("Checking..."), {}, {}, false}, "", false, false, "Skipped", Mark::Neutral},
        // OpenClaw alone counts a running probe as present.
        {"OpenClaw", "SKIP", {{}, {}, QStringLiteral("Checking..."), {}, false}, "", false, true, "Already installed", Mark::Done},
        {"OpenClaw", "SKIP", {{}, {}, QStringLiteral("Not installed"), {}, false}, "", true, true, "Already installed", Mark::Done},
        {"OpenClaw", "SKIP", {{}, {}, QStringLiteral("Not installed"), {}, false}, "", false, false, "Skipped", Mark::Neutral},
    };
    for (const auto &row : cases) {
        // One input serves all rows, so every field a row depends on is set again here; otherwise
        // a value such as an existing setup would carry over into the next row.
        input.versions = row.versions;
        input.statusHomebrew = text(row.statusHomebrew);
        input.hasExistingOpenClawSetup = row.existingOpenClaw;
        const StatusRow result = statusRow(text(row.title), text(row.state), input);
        EXPECT_EQ(result.present, row.present) << row.title << " " << row.state;
        EXPECT_EQ(result.label, text(row.label)) << row.title << " " << row.state;
        EXPECT_EQ(result.mark, row.mark) << row.title << " " << row.state;
    }
}

TEST(InstallScreenRulesTest, WithoutAModelTheLocalRowsReadSkip)
{
    ReadyInput input;
    input.statusHomebrew = input.statusNode = input.statusOpenClaw = QStringLiteral("OK");
    // Both local steps are given FAIL so that the replacement is visible: without a selected model
    // their states are read as SKIP, and the failure must not show.
    input.statusLMStudio = input.statusModel = QStringLiteral("FAIL");
    input.statusConfig = input.statusService = QStringLiteral("OK");
    input.versions = allInstalled();
    QList<StatusRow> rows = readyRows(input);
    // An assertion and not an expectation, because the rows are then read by index and a shorter
    // list must stop the test first.
    ASSERT_EQ(rows.size(), 7);
    const QStringList titles = {QStringLiteral("Homebrew"), QStringLiteral("LM Studio"), QStringLiteral("Model"), QStringLiteral("Node.js"),
                                QStringLiteral("OpenClaw"), QStringLiteral("Config"), QStringLiteral("Gateway Service")};
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].title, titles[i]);
    // The replaced SKIP still goes through the presence rule: version 0.3.30 is there, so the row
    // says it was installed already. The model has no such proof and stays "Skipped".
    EXPECT_EQ(rows[1].label, QStringLiteral("Already installed"));
    EXPECT_EQ(rows[2].label, QStringLiteral("Skipped"));
    EXPECT_EQ(rows[2].mark, Mark::Neutral);

    // Choosing a model brings the recorded states back, so the same FAIL now shows on both rows.
    input.selectedModel = QStringLiteral("qwen3-8b");
    rows = readyRows(input);
    EXPECT_EQ(rows[1].mark, Mark::Failed);
    EXPECT_EQ(rows[2].label, QStringLiteral("Failed"));
    EXPECT_EQ(markIcon(Mark::Done), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(markIcon(Mark::Failed), QStringLiteral("xmark.circle.fill"));
    EXPECT_EQ(markIcon(Mark::Neutral), QStringLiteral("circle.fill"));

    input.macOS = false;
    rows = readyRows(input);
    // Only Homebrew falls away, 7 - 1 = 6, which moves LM Studio to the front.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].title, QStringLiteral("LM Studio"));
}

TEST(InstallScreenRulesTest, TheNextStepsAndOpenLMStudioFollowTheInstallPath)
{
    // True asks for the steps of an install that set up only the language model, where connecting
    // OpenClaw is still to come; false gives the steps after a full one. Only the last two steps
    // are checked for the latter.
    const QList<NextStep> llmOnly = nextSteps(true);
    ASSERT_EQ(llmOnly.size(), 4);
    EXPECT_EQ(llmOnly[0], (NextStep{QStringLiteral("1"), QStringLiteral("Open the OpenClaw dashboard"), QStringLiteral("Open it with the button below")}));
    EXPECT_EQ(llmOnly[1].detail, text("Type anything — your AI is live"));
    EXPECT_EQ(llmOnly[2], (NextStep{QStringLiteral("3"), QStringLiteral("Load your model in LM Studio"), QStringLiteral("Open LM Studio and select your model")}));
    EXPECT_EQ(llmOnly[3], (NextStep{QStringLiteral("4"), QStringLiteral("Connect OpenClaw to LM Studio"), QStringLiteral("Run Install OpenClaw next")}));
    {
        const QList<NextStep> steps = nextSteps(false);
        EXPECT_EQ(steps[2], (NextStep{QStringLiteral("3"), QStringLiteral("Connect a messaging channel"), QStringLiteral("Discord, Telegram, WhatsApp, Signal...")}));
        EXPECT_EQ(steps[3], (NextStep{QStringLiteral("4"), QStringLiteral("Customize your AI personality"), QStringLiteral("Edit SOUL.md in the workspace")}));
    }

    // The first argument shows the button even when the version says "Not installed". Without it
    // that exact text hides the button, while a probe still running does not.
    EXPECT_TRUE(showsOpenLMStudio(true, QStringLiteral("Not installed")));
    EXPECT_FALSE(showsOpenLMStudio(false, QStringLiteral("Not installed")));
    EXPECT_TRUE(showsOpenLMStudio(false, QStringLiteral("Checking...")));
    EXPECT_TRUE(showsOpenLMStudio(false, QStringLiteral("0.3.30")));
}

// Nothing is trimmed or changed in case before comparing, so a stray space on either side refuses
// the word just as lower case does.
TEST(InstallScreenRulesTest, OnlyTheExactWordConfirmsAnUninstall)
{
    const struct
    {
        const char *typed;
        bool accepted;
    } cases[] = {
        {"UNINSTALL", true}, {"uninstall", false}, {"UNINSTALL ", false}, {" UNINSTALL", false},
        {"UNINSTAL", false}, {"", false},          {"Uninstall", false},
    };
    // The quotes around the typed text make a leading or trailing space visible in a failure
    // message.
    for (const auto &row : cases)
        EXPECT_EQ(uninstallConfirmationAccepted(text(row.typed)), row.accepted) << '"' << row.typed << '"';
}

} // namespace
