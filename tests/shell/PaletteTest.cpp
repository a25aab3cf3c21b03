// The palette follows one appearance setting, which the window owns and keeps across launches.
#include "platform/Preferences.h"
#include "shell/AppearancePreference.h"
#include "shell/UI.h"
#include "shell/harness/ViewHarness.h"

#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Colours = std::vector<QColor>;

// The sixteen colours that must differ between the appearances; the accent is left out because it
// must not. The order is fixed, so the index in a failure message names the colour: 0 is bg, 6 is
// line.
Colours adaptiveColours(const UI &ui)
{
    return {ui.bg(),    ui.bg2(),  ui.card(),   ui.cardSoft(), ui.text(), ui.muted(), ui.line(), ui.lineSoft(),
            ui.green(), ui.blue(), ui.orange(), ui.red(),      ui.purple(), ui.gray(), ui.teal(), ui.indigo()};
}

TEST(PaletteTest, SwitchingAppearanceRecoloursEverythingButTheAccent)
{
    UI ui;
    ui.setAppearance(QStringLiteral("dark"));
    const Colours dark = adaptiveColours(ui);
    const QColor darkAccent = ui.accent();
    ui.setAppearance(QStringLiteral("light"));
    const Colours light = adaptiveColours(ui);

    EXPECT_EQ(ui.accent(), darkAccent);
    EXPECT_EQ(ui.accent(), QColor::fromRgbF(1.0f, 0.3f, 0.24f));
    for (size_t i = 0; i < dark.size(); ++i)
        EXPECT_NE(dark[i], light[i]) << "colour " << i;
    // The two line colours are translucent: white that lightens a dark card, black that darkens
    // a light one.
    EXPECT_EQ(ui.line(), QColor::fromRgbF(0, 0, 0, 0.10f));
    EXPECT_EQ(ui.lineSoft(), QColor::fromRgbF(0, 0, 0, 0.06f));
    ui.setAppearance(QStringLiteral("dark"));
    EXPECT_EQ(ui.line(), QColor::fromRgbF(1, 1, 1, 0.12f));
    EXPECT_EQ(ui.lineSoft(), QColor::fromRgbF(1, 1, 1, 0.08f));
}

TEST(PaletteTest, OnlyLightGivesTheLightAppearance)
{
    struct Case
    {
        QString appearance;
        bool dark;
    };
    // The match is exact and case-sensitive: "Light", an empty string and an unknown name all give
    // the dark appearance.
    for (const Case &c : {Case{QStringLiteral("light"), false}, Case{QStringLiteral("dark"), true}, Case{QString(), true},
                          Case{QStringLiteral("Light"), true}, Case{QStringLiteral("sepia"), true}}) {
        UI ui;
        // Starts from the opposite appearance, so the expected result needs a real change. Without
        // this step the dark cases could pass merely because a new palette is already dark.
        ui.setAppearance(QStringLiteral("light") == c.appearance ? QStringLiteral("dark") : QStringLiteral("light"));
        ui.setAppearance(c.appearance);
        EXPECT_EQ(ui.isDark(), c.dark) << c.appearance.toStdString();
        EXPECT_EQ(ui.bg(), c.dark ? QColor::fromRgbF(0.05f, 0.05f, 0.05f) : QColor::fromRgbF(0.95f, 0.95f, 0.94f))
            << c.appearance.toStdString();
    }
    EXPECT_TRUE(UI().isDark()); // before the window says anything
}

class AppearanceSettingTest : public ::testing::Test
{
protected:
    std::unique_ptr<QQuickWindow> openWindow()
    {
        QQmlComponent component(&harness.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/Main.qml")));
        // The appearance is all these checks look at; the start-up sequence would only probe the machine.
        std::unique_ptr<QObject> window(component.createWithInitialProperties({{QStringLiteral("runsStartup"), false}}));
        // EXPECT does not stop the function, so a failed load comes back as null and each test
        // asserts on the window before using it.
        EXPECT_NE(window, nullptr) << component.errorString().toStdString();
        return std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow *>(window.release()));
    }
    platform::Preferences &preferences() { return platform::Preferences::standard(); }

    // As a fixture member the harness outlives the windows, which are local to the test bodies.
    // Their QML runs on its engine, so it must not go first.
    viewtest::ViewHarness harness; // with a fresh in-memory preference store
};

TEST_F(AppearanceSettingTest, TheWindowOpensDarkWhenNothingIsStored)
{
    const auto window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->property("appearance").toString(), QStringLiteral("dark"));
    EXPECT_TRUE(harness.palette().isDark());
    EXPECT_EQ(window->color(), harness.palette().bg());
}

TEST_F(AppearanceSettingTest, TheStoredChoiceIsReadAtLaunchAndAChangeIsStoredAndDrawn)
{
    // Must be stored before the window is opened, because the window reads its choice at launch.
    preferences().setValue(QStringLiteral("quillmere.appearance"), QStringLiteral("light"));
    const auto window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(harness.palette().isDark());

    // One property change has to reach three places: the palette, the window's drawn colour and
    // the store.
    window->setProperty("appearance", QStringLiteral("dark"));
    EXPECT_TRUE(harness.palette().isDark());
    EXPECT_EQ(window->color(), QColor::fromRgbF(0.05f, 0.05f, 0.05f));
    EXPECT_EQ(preferences().value(QStringLiteral("quillmere.appearance")).toString(), QStringLiteral("dark"));
    // Ties the constant to the literal key used above. Renaming it would make choices already
    // stored under the old name go unread.
    EXPECT_EQ(QString::fromLatin1(AppearancePreference::key.name), QStringLiteral("quillmere.appearance"));
}

TEST_F(AppearanceSettingTest, AnUnknownStoredValueDrawsDarkAndIsLeftAsItIs)
{
    preferences().setValue(QStringLiteral("quillmere.appearance"), QStringLiteral("sepia"));
    const auto window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(harness.palette().isDark());
    // Dark is only how the unknown value is drawn. Opening the window must not write that fallback
    // over what was stored.
    EXPECT_EQ(preferences().value(QStringLiteral("quillmere.appearance")).toString(), QStringLiteral("sepia"));
}

} // namespace
