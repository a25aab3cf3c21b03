// The OpenAI sign-in assistant's looks and buttons on a state object: "Check connection" without a
// sign-in keeps the sheet and says so, with one it closes it; the option row opens the sheet only
// without a sign-in; "Start OAuth Login" keeps the sheet open.
#include "shell/StateObjectFixture.h"

#include "modelchoice/views/OAuthAssistantModel.h"

namespace {

// A configuration whose chat agent holds a ChatGPT/Codex sign-in.
const char *signedInConfiguration = R"({"agents": {"list": [{"id": "main", "default": true}]},
    "auth": {"profiles": {"openai-codex:default": {"type": "oauth", "provider": "openai-codex"}}}})";

class OAuthAssistantTest : public StateObjectFixture
{
protected:
    void SetUp() override
    {
        state = makeState();
        state->models()->setInferenceMode(InstallerViewModel::InferenceMode::OAuth);
        assistant.setState(state->models());
    }

    std::unique_ptr<InstallerViewModel> state;
    OAuthAssistantModel assistant;
};

TEST_F(OAuthAssistantTest, CheckingWithoutASignInKeepsTheSheetAndSaysSo)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents": {"list": [{"id": "main", "default": true}]}})");
    state->models()->setShowOAuthSetupAssistant(true);
    state->models()->setOauthSetupStatus(QStringLiteral("Not connected"));
    assistant.checkConnection();
    ASSERT_TRUE(waitUntil([this] { return state->models()->oauthSetupStatus() == QLatin1String("OAuth login required"); }));
    settle();
    EXPECT_TRUE(state->models()->showOAuthSetupAssistant());
    EXPECT_FALSE(state->models()->modeSwitchInProgress());
    EXPECT_EQ(assistant.sheetTitle(), QStringLiteral("Connect OAuth LLM"));
    EXPECT_EQ(assistant.sheetIcon(), QStringLiteral("person.badge.key.fill"));
    EXPECT_EQ(assistant.primaryLabel(), QStringLiteral("Start OAuth Login"));
}

TEST_F(OAuthAssistantTest, CheckingWithASignInClosesTheSheetAndSwitches)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), signedInConfiguration);
    state->models()->setShowOAuthSetupAssistant(true);
    bool switched = false;
    QObject::connect(state->models(), &ModelsController::modeSwitchInProgressChanged, [&switched, this] {
        switched = switched || state->models()->modeSwitchInProgress();
    });
    assistant.checkConnection();
    ASSERT_TRUE(waitUntil([this] { return !state->models()->showOAuthSetupAssistant(); }));
    EXPECT_TRUE(state->models()->cloudProviderAuthConfigured());
    EXPECT_TRUE(switched);
    EXPECT_EQ(assistant.sheetTitle(), QStringLiteral("OAuth LLM is connected"));
    EXPECT_EQ(assistant.sheetIcon(), QStringLiteral("checkmark.seal.fill"));
    EXPECT_EQ(assistant.primaryLabel(), QStringLiteral("Done"));
    settle();

    // "Done" only closes.
    state->models()->setShowOAuthSetupAssistant(true);
    assistant.primaryAction();
    EXPECT_FALSE(state->models()->showOAuthSetupAssistant());
}

TEST_F(OAuthAssistantTest, TheOptionRowOpensTheSheetOnlyWithoutASignIn)
{
    const QVariantMap option = assistant.options().value(0).toMap();
    ASSERT_FALSE(option.isEmpty());
    EXPECT_EQ(option.value(QStringLiteral("trailing")), QStringLiteral("Connect"));
    const QString id = option.value(QStringLiteral("id")).toString();

    for (const bool signedIn : {true, false}) {
        state->models()->setCloudProviderAuthConfigured(signedIn);
        state->models()->setShowOAuthSetupAssistant(false);
        state->models()->setSelectedOAuthProvider({});
        assistant.chooseOption(id);
        EXPECT_EQ(state->models()->selectedOAuthProvider(), id);
        EXPECT_EQ(state->models()->showOAuthSetupAssistant(), !signedIn);
        EXPECT_EQ(assistant.options().value(0).toMap().value(QStringLiteral("icon")), QStringLiteral("checkmark.circle.fill"));
    }
    EXPECT_EQ(assistant.panelTitle(), QStringLiteral("OAuth setup assistant"));
    EXPECT_EQ(assistant.pillText(), QStringLiteral("Needs login"));
    settle();
}

} // namespace
