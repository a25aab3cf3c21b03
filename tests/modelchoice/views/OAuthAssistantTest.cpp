// The OpenAI sign-in assistant's looks and buttons on the model choice: "Check connection" without a
// sign-in keeps the sheet and says so, with one it closes it; the option row opens the sheet only
// without a sign-in; "Start OAuth Login" keeps the sheet open.
#include "modelchoice/ModelChoiceNeighbours.h"
#include "modelchoice/ModelChoiceWorld.h"
#include "support/ControllerFixture.h"

#include "modelchoice/views/OAuthAssistantModel.h"

namespace {

// A configuration whose chat agent holds a ChatGPT/Codex sign-in.
const char *signedInConfiguration = R"({"agents": {"list": [{"id": "main", "default": true}]},
    "auth": {"profiles": {"openai-codex:default": {"type": "oauth", "provider": "openai-codex"}}}})";

// The model choice alone: a switch's control centre refresh is recorded and answers at once.
class OAuthAssistantTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        models().setInferenceMode(ModelsController::InferenceMode::OAuth);
        assistant.setState(&models());
    }

    ModelsController &models() { return world.models; }

    ModelChoiceNeighbours neighbours;
    ModelChoiceWorld world{neighbours.table()};
    OAuthAssistantModel assistant;
};

TEST_F(OAuthAssistantTest, CheckingWithoutASignInKeepsTheSheetAndSaysSo)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), R"({"agents": {"list": [{"id": "main", "default": true}]}})");
    models().setShowOAuthSetupAssistant(true);
    models().setOauthSetupStatus(QStringLiteral("Not connected"));
    assistant.checkConnection();
    ASSERT_TRUE(waitUntil([this] { return models().oauthSetupStatus() == QLatin1String("OAuth login required"); }));
    settle();
    EXPECT_TRUE(models().showOAuthSetupAssistant());
    EXPECT_FALSE(models().modeSwitchInProgress());
    EXPECT_EQ(assistant.sheetTitle(), QStringLiteral("Connect OAuth LLM"));
    EXPECT_EQ(assistant.sheetIcon(), QStringLiteral("person.badge.key.fill"));
    EXPECT_EQ(assistant.primaryLabel(), QStringLiteral("Start OAuth Login"));
}

TEST_F(OAuthAssistantTest, CheckingWithASignInClosesTheSheetAndSwitches)
{
    home.write(QStringLiteral(".openclaw/openclaw.json"), signedInConfiguration);
    models().setShowOAuthSetupAssistant(true);
    bool switched = false;
    QObject::connect(&models(), &ModelsController::modeSwitchInProgressChanged, [&switched, this] {
        switched = switched || models().modeSwitchInProgress();
    });
    assistant.checkConnection();
    ASSERT_TRUE(waitUntil([this] { return !models().showOAuthSetupAssistant(); }));
    EXPECT_TRUE(models().cloudProviderAuthConfigured());
    EXPECT_TRUE(switched);
    EXPECT_EQ(assistant.sheetTitle(), QStringLiteral("OAuth LLM is connected"));
    EXPECT_EQ(assistant.sheetIcon(), QStringLiteral("checkmark.seal.fill"));
    EXPECT_EQ(assistant.primaryLabel(), QStringLiteral("Done"));
    settle();

    // "Done" only closes.
    models().setShowOAuthSetupAssistant(true);
    assistant.primaryAction();
    EXPECT_FALSE(models().showOAuthSetupAssistant());
}

TEST_F(OAuthAssistantTest, TheOptionRowOpensTheSheetOnlyWithoutASignIn)
{
    const QVariantMap option = assistant.options().value(0).toMap();
    ASSERT_FALSE(option.isEmpty());
    EXPECT_EQ(option.value(QStringLiteral("trailing")), QStringLiteral("Connect"));
    const QString id = option.value(QStringLiteral("id")).toString();

    for (const bool signedIn : {true, false}) {
        models().setCloudProviderAuthConfigured(signedIn);
        models().setShowOAuthSetupAssistant(false);
        models().setSelectedOAuthProvider({});
        assistant.chooseOption(id);
        EXPECT_EQ(models().selectedOAuthProvider(), id);
        EXPECT_EQ(models().showOAuthSetupAssistant(), !signedIn);
        EXPECT_EQ(assistant.options().value(0).toMap().value(QStringLiteral("icon")), QStringLiteral("checkmark.circle.fill"));
    }
    EXPECT_EQ(assistant.panelTitle(), QStringLiteral("OAuth setup assistant"));
    EXPECT_EQ(assistant.pillText(), QStringLiteral("Needs login"));
    settle();
}

} // namespace
