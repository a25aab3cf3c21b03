// The install mode choice, the options' validation and the install progress. The validation and the
// progress are the install controller's, built alone on its neighbours; the mode is the root's, so
// choosing one builds the root.
#include "install/InstallWorld.h"
#include "shell/StateObjectFixture.h"

#include "support/FakeToolFolder.h"

namespace {

using InstallModes = StateObjectFixture;
using Mode = InstallerViewModel::InferenceMode;
using Provider = InstallerViewModel::AIProvider;
using CloudAuth = InstallerViewModel::CloudAuthMode;
using InstallMode = InstallerViewModel::InstallMode;
using Screen = InstallerViewModel::Screen;

TEST_F(InstallModes, ValidationListsEveryRuleThatHoldsInOrder)
{
    struct Case
    {
        const char *name;
        Mode mode;
        Provider provider;
        CloudAuth auth;
        const char *openRouterModel;
        const char *openRouterKey;
        const char *anthropicKey;
        const char *selectedModel;
        QStringList errors;
    };
    const QString prefixError = QStringLiteral("OpenRouter key should start with 'sk-or-'");
    const QString shortError = QStringLiteral("OpenRouter key seems too short");
    const Case cases[] = {
        {"empty OpenRouter key: three errors", Mode::Cloud, Provider::OpenRouter, CloudAuth::Api, "openrouter/x/y", "", "",
         "", {QStringLiteral("Add API key for OpenRouter"), prefixError, shortError}},
        {"20 characters with the prefix pass", Mode::Cloud, Provider::OpenRouter, CloudAuth::Api, "openrouter/x/y",
         "sk-or-12345678901234", "", "", {}},
        {"19 characters are too short", Mode::Cloud, Provider::OpenRouter, CloudAuth::Api, "openrouter/x/y",
         "sk-or-1234567890123", "", "", {shortError}},
        {"blanks around the key are not counted", Mode::Cloud, Provider::OpenRouter, CloudAuth::Api, "openrouter/x/y",
         "  sk-or-1234567890123 \n", "", "", {shortError}},
        {"no OpenRouter model, wrong prefix", Mode::Cloud, Provider::OpenRouter, CloudAuth::Api, "  ",
         "sk-xx-123456789012345678", "", "", {QStringLiteral("Select an OpenRouter model"), prefixError}},
        {"custom needs no key", Mode::Cloud, Provider::Custom, CloudAuth::Api, "", "", "", "", {}},
        {"OAuth cloud needs no key", Mode::Cloud, Provider::Anthropic, CloudAuth::OAuth, "", "", "", "", {}},
        {"named provider without key", Mode::Cloud, Provider::Anthropic, CloudAuth::Api, "", "", "", "",
         {QStringLiteral("Add API key for Anthropic")}},
        {"named provider with key", Mode::Cloud, Provider::Anthropic, CloudAuth::Api, "", "", "sk-ant-1", "", {}},
        {"local without a model", Mode::Local, Provider::OpenRouter, CloudAuth::Api, "", "", "", "",
         {QStringLiteral("Select a local model")}},
        {"a model of blanks passes", Mode::Local, Provider::OpenRouter, CloudAuth::Api, "", "", "", "   ", {}},
    };
    InstallWorld world;
    for (const Case &c : cases) {
        world.models().setInferenceMode(c.mode);
        world.models().setSelectedProvider(c.provider);
        world.models().setSelectedCloudAuthMode(c.auth);
        world.models().setSelectedOpenRouterModel(QString::fromUtf8(c.openRouterModel));
        world.models().setOpenRouterApiKey(QString::fromUtf8(c.openRouterKey));
        world.models().setAnthropicApiKey(QString::fromUtf8(c.anthropicKey));
        world.localModels().setSelectedModel(QString::fromUtf8(c.selectedModel));
        EXPECT_EQ(world.install.setupValidationErrors(), c.errors) << c.name;
    }
}

TEST_F(InstallModes, ProgressCountsExactlyOkAndSkip)
{
    struct Case
    {
        std::array<const char *, 6> states; // Homebrew, LM Studio, Node, OpenClaw, Check, Model
        double progress;
    };
    const Case cases[] = {
        {{"PENDING", "PENDING", "PENDING", "PENDING", "PENDING", "PENDING"}, 0},
        {{"OK", "SKIP", "OK", "SKIP", "OK", "OK"}, 1},
        {{"ok", "skip", "FAIL", "PENDING", "OK", "SKIP"}, 2.0 / 6},
        {{"OK", "FAIL", "FAIL", "FAIL", "FAIL", "FAIL"}, 1.0 / 6},
    };
    InstallWorld world;
    for (const Case &c : cases) {
        world.install.setStatusHomebrew(QString::fromLatin1(c.states[0]));
        world.install.setStatusLMStudio(QString::fromLatin1(c.states[1]));
        world.install.setStatusNode(QString::fromLatin1(c.states[2]));
        world.install.setStatusOpenClaw(QString::fromLatin1(c.states[3]));
        world.install.setStatusOpenClawCheck(QString::fromLatin1(c.states[4]));
        world.install.setStatusModel(QString::fromLatin1(c.states[5]));
        EXPECT_DOUBLE_EQ(world.install.progress(), c.progress);
    }
}

TEST_F(InstallModes, ChoosingAModePreparesItsStepsAndScreen)
{
    FakeToolFolder bin;
    bin.putFirstOnPath();
    bin.tool(QStringLiteral("openclaw")).reply({.output = "OpenClaw 2026.9.6"});

    struct Case
    {
        InstallMode mode;
        const char *model;
        const char *check;
        bool probesOpenClaw;
        Screen screen;
    };
    const Case cases[] = {
        {InstallMode::LLMOnly, "PENDING", "SKIP", false, Screen::Options},
        {InstallMode::OpenClawOnly, "SKIP", "PENDING", true, Screen::Options},
        {InstallMode::UpdateOnly, "FAIL", "FAIL", false, Screen::Updates},
        {InstallMode::FullInstall, "PENDING", "PENDING", true, Screen::Options},
    };
    const auto state = makeState();
    for (const Case &c : cases) {
        state->install()->setStatusModel(QStringLiteral("FAIL"));
        state->install()->setStatusOpenClawCheck(QStringLiteral("FAIL"));
        state->install()->setStatusNode(QStringLiteral("FAIL"));
        state->models()->setHasExistingOpenClawSetup(false);
        state->core()->setScreen(Screen::Home);

        state->chooseMode(c.mode);
        EXPECT_EQ(state->mode(), c.mode);
        EXPECT_EQ(state->install()->statusModel(), QString::fromLatin1(c.model));
        EXPECT_EQ(state->install()->statusOpenClawCheck(), QString::fromLatin1(c.check));
        EXPECT_EQ(state->install()->statusNode(), QStringLiteral("FAIL")) << "other steps are not reset";
        EXPECT_EQ(state->core()->screen(), c.screen);
        settle();
        EXPECT_EQ(state->models()->hasExistingOpenClawSetup(), c.probesOpenClaw) << "found on a worker, when asked";
    }

    // A later choice wins over an earlier one's answer still on its way.
    state->models()->setHasExistingOpenClawSetup(false);
    state->chooseMode(InstallMode::FullInstall);
    state->chooseMode(InstallMode::LLMOnly);
    settle();
    EXPECT_FALSE(state->models()->hasExistingOpenClawSetup());
}

} // namespace
