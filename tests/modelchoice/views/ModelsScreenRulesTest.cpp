// The Models screen's rules: the apply rule per mode, the selection row, the current card's rows,
// the inventory variants, the sign-in model filter and the decision-plugin version test.
#include "modelchoice/views/ModelsScreenRules.h"

#include <gtest/gtest.h>

namespace {

using namespace ModelsScreenRules;
using Mode = InstallerViewModel::InferenceMode;

ModelRow row(const char *title, const char *subtitle, const char *icon, const char *status)
{
    return {QString::fromUtf8(title), QString::fromUtf8(subtitle), QString::fromUtf8(icon), QString::fromUtf8(status)};
}

// Fills in a zero count and no rows, so comparing with it checks the title, icon and empty text
// together with the absence of content.
Inventory emptyInventory(const char *title, const char *icon, const char *emptyText)
{
    return {QString::fromUtf8(title), QString::fromUtf8(icon), 0, {}, QString::fromUtf8(emptyText)};
}

// Ids and names count from 1, so numbered("openrouter/live/", 3) ends in "openrouter/live/3",
// named "Model 3", at index 2. A count of 0 gives an empty list.
QList<OpenRouterModel> numbered(const QString &prefix, int count)
{
    QList<OpenRouterModel> models;
    for (int i = 1; i <= count; ++i)
        models.append({prefix + QString::number(i), QStringLiteral("Model %1").arg(i)});
    return models;
}

TEST(ModelsScreenRulesTest, ApplyIsDisabledWhileApplyingAndWithoutTheModesSelection)
{
    // Some rows fill in the other mode's selection to show that it does not count: Cloud with a
    // local key but no cloud model is disabled, and so is Local with only a cloud model. OAuth
    // needs neither, so only a running apply disables it.
    const struct
    {
        Mode mode;
        bool inProgress;
        const char *local;
        const char *cloud;
        bool disabled;
    } cases[] = {
        {Mode::Cloud, false, "", "openrouter/x", false},
        {Mode::Cloud, false, "key", "", true},
        {Mode::Cloud, true, "key", "openrouter/x", true},
        {Mode::Local, false, "key", "", false},
        {Mode::Local, false, "", "openrouter/x", true},
        {Mode::OAuth, false, "", "", false},
        {Mode::OAuth, true, "", "", true},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(applyDisabled(entry.mode, entry.inProgress, QString::fromUtf8(entry.local), QString::fromUtf8(entry.cloud)), entry.disabled)
            << int(entry.mode) << entry.inProgress << entry.local << entry.cloud;
    }
}

TEST(ModelsScreenRulesTest, TheSelectionRowOfEachMode)
{
    // The two closing flags are cloudAuthConfigured and localModelsListed. Each state below sets
    // the flag that its own mode must ignore, so a mix-up of the two would show in the status.
    SelectionState oauth{Mode::OAuth, QStringLiteral("openai-codex/gpt-5.4"), {}, {}, false, false};
    EXPECT_EQ(modeRow(oauth), (row("OAuth model", "openai-codex/gpt-5.4", "person.badge.key", "Needs login")));
    // The OAuth row reads the same authorization flag as the Cloud row; no separate sign-in flag
    // exists in this state.
    oauth.cloudAuthConfigured = true;
    EXPECT_EQ(modeRow(oauth).status, QStringLiteral("Ready"));

    // Local models are listed here, yet the status stays "Needs auth", because that flag must not
    // make the cloud row ready.
    SelectionState cloud{Mode::Cloud, {}, {}, {}, false, true};
    EXPECT_EQ(modeRow(cloud), (row("Cloud model", "No cloud model selected", "cloud.fill", "Needs auth")));

    // The local row's status follows LM Studio's list, not the selection.
    SelectionState local{Mode::Local, {}, {}, QStringLiteral("qwen/qwen3-8b"), true, false};
    EXPECT_EQ(modeRow(local), (row("Local model", "qwen/qwen3-8b", "desktopcomputer", "No model")));
    local.localModel.clear();
    // The reverse of the state above: nothing is selected but the list has models, so the subtitle
    // reports the missing selection while the status says "Ready".
    local.localModelsListed = true;
    EXPECT_EQ(modeRow(local), (row("Local model", "No LM Studio model selected", "desktopcomputer", "Ready")));
}

TEST(ModelsScreenRulesTest, TheRunningRowFollowsHealthAndTheOthersDoNot)
{
    const struct
    {
        RuntimeHealth health;
        const char *status;
    } cases[] = {{RuntimeHealth::Checking, "Checking..."},
                 {RuntimeHealth::Ready, "Ready"},
                 {RuntimeHealth::Attention, "Needs attention"},
                 {RuntimeHealth::Blocked, "Action required"}};
    for (const auto &entry : cases) {
        // Only the health changes between passes. The expectations for the other three rows are
        // constant, so a health value that leaked into them would fail in at least three of the
        // four passes.
        const QList<ModelRow> rows = currentRows({entry.health, QStringLiteral("Cloud model not configured"), {}, false,
                                                  QStringLiteral("qwen/qwen3-8b"), false, {}});
        // Fatal on purpose, since the lines after it index the list directly and would run past
        // the end of a shorter one.
        ASSERT_EQ(rows.size(), 4);
        EXPECT_EQ(rows[0], (row("Running model", "Cloud model not configured", "cpu", entry.status)));
        EXPECT_EQ(rows[1], (row("Selected cloud", "None selected", "cloud.fill", "Needs auth")));
        EXPECT_EQ(rows[2], (row("Selected local", "qwen/qwen3-8b", "desktopcomputer", "Scan needed")));
        EXPECT_EQ(rows[3], (row("Loaded in LM Studio", "No model currently loaded", "memorychip", "Not running")));
    }
    // The same call with the authorization, list and loaded-model values filled in, so the
    // statuses of the last three rows turn from their missing to their ready wording.
    const QList<ModelRow> ready = currentRows({RuntimeHealth::Ready, QStringLiteral("lmstudio/qwen/qwen3-8b"),
                                               QStringLiteral("openrouter/x"), true, {}, true, QStringLiteral("qwen/qwen3-8b")});
    EXPECT_EQ(ready[1].status, QStringLiteral("Ready"));
    // As in the selection row, a listed local model is enough for "Ready" even though none is
    // selected.
    EXPECT_EQ(ready[2], (row("Selected local", "None selected", "desktopcomputer", "Ready")));
    EXPECT_EQ(ready[3], (row("Loaded in LM Studio", "qwen/qwen3-8b", "memorychip", "Active")));
}

TEST(ModelsScreenRulesTest, OnlyTheSignInRuntimesModelsAreOAuthChoices)
{
    // The provider is the part before the first slash. "openrouter/openai/gpt-5.4-mini" is
    // therefore left out although it names openai further on, and "openai-codexx" is left out
    // because a longer word is not a match.
    const QList<OpenRouterModel> chat = {
        {QStringLiteral(" openai-codex/gpt-5.4 "), QStringLiteral("GPT-5.4")},
        {QStringLiteral("openrouter/openai/gpt-5.4-mini"), QStringLiteral("GPT-5.4 Mini")},
        {QStringLiteral("lmstudio/qwen/qwen3-8b"), QStringLiteral("Qwen")},
        {QStringLiteral("openai/gpt-5.4"), QStringLiteral("OpenAI")},
        {QStringLiteral("google-gemini-cli/gemini-3-pro"), QStringLiteral("Gemini")},
        {QStringLiteral("github-copilot/gpt-5.4"), QStringLiteral("Copilot")},
        {QStringLiteral("openai-codexx"), QStringLiteral("Not one")},
    };
    // Four of the seven remain, in their original order: Codex, OpenAI, Gemini and Copilot. The
    // padded Codex id shows that spaces are ignored for the match only; the entry itself is passed
    // on as it came.
    const QList<OpenRouterModel> choices = oauthModelChoices(chat);
    ASSERT_EQ(choices.size(), 4);
    EXPECT_EQ(choices[0].id, QStringLiteral(" openai-codex/gpt-5.4 ")); // kept untrimmed
    EXPECT_EQ(choices[1].id, QStringLiteral("openai/gpt-5.4"));
    EXPECT_EQ(choices[3].id, QStringLiteral("github-copilot/gpt-5.4"));
}

TEST(ModelsScreenRulesTest, TheInventoryOfEachBackend)
{
    const QList<OpenRouterModel> builtIn = numbered(QStringLiteral("openrouter/builtin/"), 14);
    QStringList twelveLocal;
    for (int i = 1; i <= 12; ++i)
        twelveLocal.append(QStringLiteral("local/model-%1").arg(i));
    // Eleven sign-in models plus one OpenRouter model make twelve chat entries, so an inventory
    // that forgot to filter would count 12 instead of 11.
    QList<OpenRouterModel> chatModels = numbered(QStringLiteral("openai-codex/gpt-"), 11);
    chatModels.append({QStringLiteral("openrouter/openai/gpt-5.4-mini"), QStringLiteral("Mini")});

    const struct
    {
        const char *name;
        Mode mode;
        QList<OpenRouterModel> chat;
        QList<OpenRouterModel> live;
        QStringList local;
        // The count is the full total while the rows are what is listed. Cloud and Local stop at
        // eight rows, so 14 models give 8 rows and 5 give 5; OAuth lists all 11.
        int count;
        int rows;
        // Cloud rows show the model's name and OAuth rows its id. A null here marks a case without
        // rows, for which the loop skips the check.
        const char *firstRow;
    } cases[] = {
        {"built-in catalog", Mode::Cloud, {}, {}, {}, 14, 8, "Model 1"},
        {"20 live", Mode::Cloud, {}, numbered(QStringLiteral("openrouter/live/"), 20), {}, 20, 8, "Model 1"},
        {"5 live", Mode::Cloud, {}, numbered(QStringLiteral("openrouter/live/"), 5), {}, 5, 5, "Model 1"},
        {"11 sign-in models by id", Mode::OAuth, chatModels, {}, {}, 11, 11, "openai-codex/gpt-1"},
        {"no sign-in model", Mode::OAuth, {}, {}, {}, 0, 0, nullptr},
        {"12 local", Mode::Local, {}, {}, twelveLocal, 12, 8, "local/model-1"},
        {"no local", Mode::Local, {}, {}, {}, 0, 0, nullptr},
    };
    for (const auto &entry : cases) {
        // The built-in catalog is passed in every case. A live list replaces it instead of adding
        // to it: 5 live models count as 5, not 19, and the catalog must not reach OAuth or Local.
        const Inventory list = inventory(entry.mode, entry.chat, entry.live, builtIn, entry.local);
        EXPECT_EQ(list.count, entry.count) << entry.name;
        EXPECT_EQ(list.rows.size(), entry.rows) << entry.name;
        if (entry.firstRow) {
            EXPECT_EQ(list.rows.value(0), QString::fromUtf8(entry.firstRow)) << entry.name;
        }
    }
    EXPECT_EQ(inventory(Mode::OAuth, {}, {}, builtIn, {}),
              (emptyInventory("OAuth backend", "person.badge.key", "No OAuth model loaded yet.")));
    EXPECT_EQ(inventory(Mode::Local, {}, {}, builtIn, {}),
              (emptyInventory("Local models", "internaldrive.fill", "No local model detected.")));
    // The cloud text for an empty catalog needs both lists empty, since the built-in one steps in
    // whenever there are no live models.
    EXPECT_EQ(inventory(Mode::Cloud, {}, {}, {}, {}), (emptyInventory("Cloud catalog", "cloud.fill", "No cloud catalog loaded.")));
}

TEST(ModelsScreenRulesTest, DecisionPluginsNeedOpenClaw2026_9_6)
{
    const char *required = ". Version 2026.9.6 or newer is required.";
    const char *supported = ". This version supports Decision plugins.";
    // "2026.10.0" passes only if the parts are compared as numbers, because as text "10" sorts
    // before "9". "2026.8.12" fails because the middle part decides before the last. A version
    // inside other text is still found, and text without one counts as too old.
    const struct
    {
        const char *installed;
        const char *ending;
    } cases[] = {
        {"2026.9.6", supported},
        {"2026.9.5", required},
        {"2026.8.12", required},
        {"2026.10.0", supported},
        {"OpenClaw 2026.9.6 (eb377ac)", supported},
        {"", required},
        {"Not installed", required},
    };
    for (const auto &entry : cases) {
        const QString installed = QString::fromUtf8(entry.installed);
        // The installed text is repeated as given, whether or not a version was found in it. An
        // empty one yields "Installed: . Version 2026.9.6 or newer is required."
        EXPECT_EQ(decisionUpdateDetail(installed), QStringLiteral("Installed: ") + installed + QString::fromUtf8(entry.ending))
            << entry.installed;
    }
}

TEST(ModelsScreenRulesTest, OnlyTheLocalRouteShowsTheComputer)
{
    EXPECT_EQ(routeIcon(RuntimeRoute::Local), QStringLiteral("desktopcomputer"));
    // Custom and Unavailable have no icon of their own and share the cloud with the other routes.
    for (RuntimeRoute route : {RuntimeRoute::Cloud, RuntimeRoute::OAuth, RuntimeRoute::Custom, RuntimeRoute::Unavailable})
        EXPECT_EQ(routeIcon(route), QStringLiteral("cloud.fill"));
}

} // namespace

#include "modelchoice/ModelChoiceModel.h"

#include <QtTest/QAbstractItemModelTester>

namespace {

TEST(ModelChoiceModelTest, PickerEntriesAreFoundByIdAndReplacedWhole)
{
    ModelChoiceModel choices;
    // Attached before the first change, so that it watches both replacements. In Fatal mode a
    // broken item-model rule, such as a wrong row signal, ends the run at once instead of adding a
    // test failure.
    QAbstractItemModelTester tester(&choices, QAbstractItemModelTester::FailureReportingMode::Fatal);
    choices.setChoices(numbered(QStringLiteral("openrouter/live/"), 3));
    EXPECT_EQ(choices.rowCount(), 3);
    // Rows count from 0 while the ids count from 1, so the id ending in 2 sits at row 1. An
    // unknown id gives -1.
    EXPECT_EQ(choices.indexOf(QStringLiteral("openrouter/live/2")), 1);
    EXPECT_EQ(choices.indexOf(QStringLiteral("openrouter/live/9")), -1);
    // Three entries occupy rows 0 to 2, so 3 is the first row past the end; it must give an empty
    // id rather than read outside the list.
    EXPECT_EQ(choices.idAt(3), QString());
    EXPECT_EQ(choices.data(choices.index(2), ModelChoiceModel::DisplayNameRole).toString(), QStringLiteral("Model 3"));
    // Setting an empty list removes the earlier entries, which shows that a new list is not
    // appended to or merged with the old one.
    choices.setChoices({});
    EXPECT_EQ(choices.rowCount(), 0);
}

} // namespace
