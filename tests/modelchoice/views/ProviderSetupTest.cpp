// The provider section's rules: the OpenRouter key status at 19 and 20 characters and once
// verified, what stands where the key form goes, and whether the install has the key it needs;
// and the section loaded for every provider in both modes without a warning.
#include "shell/InstallerViewModel.h"
#include "modelchoice/views/ProviderSetupModel.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThreadPool>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using Provider = InstallerViewModel::AIProvider;
using Mode = InstallerViewModel::InferenceMode;
using Auth = InstallerViewModel::CloudAuthMode;
using Section = ProviderSetupModel::KeySection;

TEST(ProviderSetupTest, OnlyOpenRouterKeysHaveAStatus)
{
    const QString nineteen(19, QLatin1Char('x'));
    const QString twenty(20, QLatin1Char('x'));
    const QString invalid = QStringLiteral("Key format invalid (should start with sk-or-...)");
    const struct
    {
        Provider provider;
        QString key;
        bool verified;
        QString text;
        bool good;
    } cases[] = {
        {Provider::OpenRouter, {}, false, {}, false},
        {Provider::OpenRouter, nineteen, false, invalid, false},
        {Provider::OpenRouter, twenty, false, {}, false},
        {Provider::OpenRouter, nineteen, true, QStringLiteral("✓ API Key valid"), true},
        {Provider::Anthropic, nineteen, false, {}, false},
        {Provider::Custom, nineteen, true, {}, false},
    };
    for (const auto &entry : cases) {
        const ProviderSetupModel::KeyStatus status = ProviderSetupModel::openRouterKeyStatus(entry.provider, entry.key, entry.verified);
        EXPECT_EQ(status.text, entry.text) << int(entry.provider) << entry.key.size() << entry.verified;
        EXPECT_EQ(status.good, entry.good);
    }
}

TEST(ProviderSetupTest, TheKeyFormGivesWayToTheSignInAndToCustom)
{
    EXPECT_EQ(ProviderSetupModel::keySection(Auth::OAuth, true, Provider::OpenAI), Section::SignInNote);
    EXPECT_EQ(ProviderSetupModel::keySection(Auth::OAuth, false, Provider::OpenRouter), Section::SignInNote);
    EXPECT_EQ(ProviderSetupModel::keySection(Auth::Api, true, Provider::OpenAI), Section::Nothing);
    EXPECT_EQ(ProviderSetupModel::keySection(Auth::Api, false, Provider::Custom), Section::Nothing);
    EXPECT_EQ(ProviderSetupModel::keySection(Auth::Api, false, Provider::Gemini), Section::Form);
}

TEST(ProviderSetupTest, TheInstallHasItsKeyWhenNoneIsNeededOrOneIsThere)
{
    const struct
    {
        Mode mode;
        bool signIn;
        Provider provider;
        const char *key;
        bool ready;
    } cases[] = {
        {Mode::Local, false, Provider::OpenRouter, "", true},
        {Mode::OAuth, true, Provider::OpenAI, "", true},
        {Mode::Cloud, false, Provider::Custom, "", true},
        {Mode::Cloud, false, Provider::Anthropic, "sk-ant-made-up", true},
        {Mode::Cloud, false, Provider::OpenRouter, "", false},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(ProviderSetupModel::installApiKeyReady(entry.mode, entry.signIn, entry.provider, QString::fromUtf8(entry.key)),
                  entry.ready)
            << int(entry.mode) << int(entry.provider);
}

using viewtest::findItem;

TEST(ProviderSectionViewTest, EveryProviderAndModeLoadsInBothAppearancesWithoutAWarning)
{
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    InstallerViewModel &state = harness.state();
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.ModelChoice\nAIProviderSection { width: 560 }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    for (const char *appearance : {"dark", "light"}) {
        harness.setAppearance(QString::fromLatin1(appearance));
        for (Auth auth : {Auth::Api, Auth::OAuth}) {
            state.models()->setSelectedCloudAuthMode(auth);
            for (Provider provider : {Provider::OpenRouter, Provider::OpenAI, Provider::Anthropic, Provider::Gemini,
                                      Provider::XAI, Provider::Custom}) {
                state.models()->setSelectedProvider(provider);
                for (bool verified : {false, true}) {
                    state.models()->setOpenRouterKeyVerified(verified);
                    harness.render();
                }
            }
        }
    }
    // The sign-in mode: the inline assistant shows, the provider cannot be changed.
    state.models()->setInferenceMode(Mode::OAuth);
    harness.render();
    EXPECT_TRUE(findItem(view, QStringLiteral("inlineOAuthAssistant"))->isVisible());
    EXPECT_FALSE(findItem(view, QStringLiteral("providerPicker"))->isEnabled());

    // The key field never shows the stored key; what is typed goes to the chosen provider's key.
    state.models()->setInferenceMode(Mode::Cloud);
    state.models()->setSelectedCloudAuthMode(Auth::Api);
    state.models()->setSelectedProvider(Provider::OpenRouter);
    state.models()->setOpenRouterKeyVerified(false);
    state.models()->setOpenRouterApiKey(QStringLiteral("sk-or-v1-stored-made-up-key"));
    harness.render();
    QQuickItem *field = findItem(view, QStringLiteral("apiKeyField"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->property("text").toString().isEmpty());
    field->setProperty("text", QString(19, QLatin1Char('k')));
    ASSERT_TRUE(QMetaObject::invokeMethod(field, "textEdited"));
    EXPECT_EQ(state.models()->openRouterApiKey(), QString(19, QLatin1Char('k')));
    EXPECT_FALSE(findItem(view, QStringLiteral("verifyKey"))->isEnabled());
    EXPECT_EQ(findItem(view, QStringLiteral("keyStatus"))->property("text").toString(),
              QStringLiteral("Key format invalid (should start with sk-or-...)"));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// A key typed for one provider goes nowhere else: choosing another provider empties the field, so
// that what is typed next is the new provider's key alone.
TEST(ProviderSectionViewTest, ChoosingAnotherProviderEmptiesTheKeyField)
{
    TemporaryHome home;
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    InstallerViewModel &state = harness.state();
    state.models()->setInferenceMode(Mode::Cloud);
    state.models()->setSelectedCloudAuthMode(Auth::Api);
    state.models()->setSelectedProvider(Provider::Anthropic);
    QQuickItem *view = harness.show("import QtQuick\nimport Quillmere.Shell\nimport Quillmere.ModelChoice\nAIProviderSection { width: 560 }");
    ASSERT_NE(view, nullptr) << harness.errors().join(QLatin1Char('\n')).toStdString();
    QQuickItem *field = findItem(view, QStringLiteral("apiKeyField"));
    ASSERT_NE(field, nullptr);
    const auto type = [&](const QString &text) {
        field->forceActiveFocus();
        for (const char character : text.toLatin1())
            QTest::keyClick(view->window(), character);
    };

    type(QStringLiteral("sk-ant-made-up"));
    EXPECT_EQ(state.models()->anthropicApiKey(), QStringLiteral("sk-ant-made-up"));
    ASSERT_TRUE(QMetaObject::invokeMethod(findItem(view, QStringLiteral("providerPicker")), "activated", Q_ARG(int, 1)));
    ASSERT_EQ(state.models()->selectedProvider(), Provider::OpenAI);
    harness.render();
    EXPECT_TRUE(field->property("text").toString().isEmpty());
    EXPECT_EQ(state.install()->setupValidationErrors(), QStringList{QStringLiteral("Add API key for OpenAI")});

    type(QStringLiteral("sk-oa"));
    EXPECT_EQ(state.models()->openAIApiKey(), QStringLiteral("sk-oa"));
    EXPECT_EQ(state.models()->anthropicApiKey(), QStringLiteral("sk-ant-made-up"));

    // The same provider chosen again keeps what is being typed.
    ASSERT_TRUE(QMetaObject::invokeMethod(findItem(view, QStringLiteral("providerPicker")), "activated", Q_ARG(int, 1)));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("sk-oa"));
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

} // namespace
