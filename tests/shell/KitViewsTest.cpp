// Every kit component, the view galleries and the whole window load, lay out and render on the
// offscreen platform in both appearances without a single QML warning or error; and every QML file
// of the module compiles.
#include "shell/StartBlockedPrompt.h"
#include "shell/UI.h"
#include "shell/harness/ViewHarness.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Loads QML through one engine, renders it and fails on any message the log has gathered. Kit
// snippets get their imports from document() and gallery pages are read whole from disk, and both
// are shown by the harness; the two windows are created from their resource URLs instead. Where a
// loop goes through several views, the log is cleared before each, so a message counts against the
// view named in the failure. These tests run once for each appearance, while the module check at
// the end runs once and only compiles.
QByteArray document(const char *body)
{
    return QByteArrayLiteral("import QtQuick\nimport QtQuick.Layouts\nimport Quillmere.Shell\n") + body;
}

struct KitView
{
    // Only labels failures; the component under test is whatever the snippet creates.
    const char *name;
    // One root object without imports, since document() puts them in front.
    const char *qml;
};

// Each component in each of its looks: primary or selected and neutral, at rest and pressed.
const KitView kitViews[] = {
    {"CTAButton", R"(Row {
        CTAButton { text: "Install"; primary: true }
        CTAButton { text: "Install"; primary: true; down: true }
        CTAButton { text: "Open Logs"; symbol: "doc.text" }
        CTAButton { text: "Open Logs"; down: true }
    })"},
    {"CompactChatButton", R"(Row {
        CompactChatButton { text: "Send"; primary: true; symbol: "paperplane.fill" }
        CompactChatButton { text: "Send"; primary: true; down: true }
        CompactChatButton { text: "New chat" }
        CompactChatButton { text: "New chat"; down: true }
    })"},
    {"CompactGhostButton", R"(ColumnLayout {
        width: 300
        CompactGhostButton { text: "Open Activity Monitor" }
        CompactGhostButton { text: "Refresh"; symbol: "arrow.clockwise"; down: true }
    })"},
    {"SheetActionButton", R"(Row {
        SheetActionButton { text: "Save"; primary: true }
        SheetActionButton { text: "Save"; primary: true; down: true }
        SheetActionButton { text: "Cancel" }
        SheetActionButton { text: "Cancel"; down: true }
    })"},
    {"PresetPillButton", R"(RowLayout {
        width: 400
        PresetPillButton { text: "Hourly"; selected: true }
        PresetPillButton { text: "Hourly"; selected: true; down: true }
        PresetPillButton { text: "Daily" }
        PresetPillButton { text: "Daily"; down: true }
    })"},
    {"PlainCTAButton", R"(Row {
        PlainCTAButton { text: "Refresh"; primary: true; symbol: "arrow.clockwise" }
        PlainCTAButton { text: "Control Center"; down: true }
    })"},
    {"PlainPresetPillButton", R"(RowLayout {
        width: 300
        PlainPresetPillButton { text: "Essentials"; selected: true }
        PlainPresetPillButton { text: "Advanced"; down: true }
    })"},
    {"PlainCompactGhostButton", R"(RowLayout {
        width: 300
        PlainCompactGhostButton { text: "Refresh"; symbol: "arrow.clockwise" }
        PlainCompactGhostButton { text: "Copy"; symbol: "doc.on.doc"; down: true }
    })"},
    {"PlainButton", R"(PlainButton {
        id: button
        width: 40
        height: 24
        HoverTip { text: "Copy"; shown: button.hovered }
    })"},
    {"DeferredMenuPicker", R"(DeferredMenuPicker {
        width: 120
        model: [{ label: "24 hours" }, { label: "7 days" }]
        textRole: "label"
        currentIndex: 1
    })"},
    {"BrandLogoView", R"(Row {
        BrandLogoView { size: 20 }
        BrandLogoView { size: 64 }
        BrandLogoView { size: 20; resourceName: "no-such-logo.png" }
    })"},
    {"SegmentedPicker", R"(SegmentedPicker {
        label: "Mode"
        model: ["Cloud LLM", "OAuth LLM", "Local LLM"]
        currentIndex: 1
    })"},
    {"MenuPicker", R"(MenuPicker {
        width: 240
        model: ["openrouter/openai/gpt-5.4-mini", "openrouter/qwen/qwen3.8-flash"]
    })"},
    {"Icon", R"(Row {
        Icon { symbol: "sidebar.left"; color: UI.text }
        Icon { symbol: "moon.fill"; color: UI.accent; size: 24 }
    })"},
};

class KitViewsTest : public ::testing::TestWithParam<const char *>
{
protected:
    QString appearance() const { return QString::fromLatin1(GetParam()); }

    // The window's state object reads the stores in the home folder.
    TemporaryHome home;
    // Declared before the harness, so it is built first and destroyed after it, and the harness
    // never exists without it.
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
};

TEST_P(KitViewsTest, EveryComponentLoadsWithoutWarnings)
{
    harness.setAppearance(appearance());
    for (const KitView &view : kitViews) {
        log.clear();
        QQuickItem *item = harness.show(document(view.qml));
        // A snippet that fails to load ends the test for this appearance, so the views after it in
        // the table are not tried.
        ASSERT_NE(item, nullptr) << view.name << ": " << harness.errors().join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(item->width(), 0) << view.name;
        // The live item is switched to the other look and back, with a render after each switch,
        // so bindings that follow the appearance run again on an existing item: for "dark" the
        // order is light, render, dark, render. Ending on the parameter's look matters, because
        // the next view is loaded without setting it again.
        harness.setAppearance(appearance() == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark"));
        harness.render();
        harness.setAppearance(appearance());
        harness.render();
        EXPECT_TRUE(log.messages().isEmpty()) << view.name << ":\n" << log.messages().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_P(KitViewsTest, GalleryPagesLoadWithoutWarnings)
{
    harness.setAppearance(appearance());
    const QFileInfoList pages = QDir(QStringLiteral(QUILLMERE_GALLERY_DIR)).entryInfoList({QStringLiteral("*.qml")}, QDir::Files);
    // A wrong folder gives an empty list, and the loop would then pass without having loaded
    // anything.
    ASSERT_FALSE(pages.isEmpty());
    for (const QFileInfo &page : pages) {
        log.clear();
        QFile file(page.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The page goes in as it is, so it must carry its own imports. A page that fails does not
        // stop the others from being tried.
        EXPECT_NE(harness.show(file.readAll()), nullptr) << page.fileName().toStdString();
        EXPECT_TRUE(log.messages().isEmpty()) << page.fileName().toStdString() << ":\n"
                                              << log.messages().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_P(KitViewsTest, TheWindowLoadsWithoutWarnings)
{
    harness.setAppearance(appearance());
    // A qrc URL loads at once, so the component can create its object without waiting for a status
    // change.
    QQmlComponent component(&harness.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/Main.qml")));
    // The start-up sequence probes the machine; the state object's own tests cover it.
    std::unique_ptr<QObject> created(component.createWithInitialProperties({{QStringLiteral("runsStartup"), false}}));
    ASSERT_NE(created, nullptr) << component.errorString().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(created.get());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Nothing has resized the window yet, so this is the size it gives itself.
    EXPECT_EQ(window->size(), QSize(1440, 920));
    window->setProperty("appearance", appearance());
    // The picture is thrown away: grabbing makes the scene render now, so that warnings from
    // drawing are in the log before it is checked.
    window->grabWindow();
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The window a start shows before the main one: a moving data folder turns its mark and offers
// only Quit; a lock held on another machine offers to start anyway, without the mark.
TEST_P(KitViewsTest, TheWindowBeforeTheMainOneLoadsWithoutWarnings)
{
    harness.setAppearance(appearance());
    const StartBlockedText texts[] = {
        StartBlockedText::forDataFolderMove(QStringLiteral("/home/ann/Library/Application Support/Quillmere"),
                                            QStringLiteral("/home/ann/.local/share/Quillmere")),
        StartBlockedText::forClaim(SingleInstance::Claim::HeldElsewhere, QStringLiteral("studio-mac"), QDateTime()),
    };
    for (const StartBlockedText &text : texts) {
        log.clear();
        QQmlComponent component(&harness.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/StartBlockedWindow.qml")));
        // Initial properties are in place before creation completes, so the window never goes
        // through a state with default texts. Each text gets a new window, and nothing carries
        // over from the one before.
        std::unique_ptr<QObject> created(component.createWithInitialProperties(
            {{QStringLiteral("heading"), text.heading},
             {QStringLiteral("message"), text.message},
             {QStringLiteral("canStartAnyway"), text.canStartAnyway},
             {QStringLiteral("busy"), text.busy}}));
        // The cast gives null both for a failed creation and for a root that is not a window, so
        // one check covers the two.
        auto *window = qobject_cast<QQuickWindow *>(created.get());
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        window->grabWindow();
        const auto *mark = window->findChild<QQuickItem *>(QStringLiteral("startBlockedBusy"));
        const auto *startAnyway = window->findChild<QQuickItem *>(QStringLiteral("startAnywayButton"));
        // Both items must exist for either text: the one that does not apply is hidden, not left
        // out.
        ASSERT_TRUE(mark && startAnyway);
        EXPECT_EQ(mark->isVisible(), text.busy) << text.heading.toStdString();
        EXPECT_EQ(startAnyway->isVisible(), text.canStartAnyway) << text.heading.toStdString();
        // Exactly one of the two holds for each text: the folder move is busy without a way to
        // start, the held lock the other way round.
        EXPECT_NE(text.busy, text.canStartAnyway);
        EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
    }
}

// Outside the release build the QML is not compiled ahead of time, so a file that does not compile
// would only fail when some view first uses it: each file of the shell's and the install screens'
// modules must compile from the resources, whether or not a view uses it yet.
TEST(ShellModuleFilesTest, EveryQmlFileOfTheModulesCompiles)
{
    viewtest::MessageLog log;
    viewtest::ViewHarness harness;
    // The source folder to list, then the module's name in the resource URL: "Main.qml" found in
    // "/shell" is compiled as qrc:/qt/qml/Quillmere/Shell/Main.qml.
    const std::pair<const char *, const char *> modules[] = {{"/shell", "Shell"}, {"/install/views", "Install"}, {"/modelchoice/views", "ModelChoice"}};
    for (const auto &[folder, module] : modules) {
        // Names come from the source folder but are compiled from the resources, so a file that
        // was never added to its module fails too. Subfolders are not entered.
        const QStringList files = QDir(QStringLiteral(QUILLMERE_SOURCES_DIR) + QLatin1String(folder))
                                      .entryList({QStringLiteral("*.qml")}, QDir::Files);
        ASSERT_FALSE(files.isEmpty()) << folder;
        for (const QString &file : files) {
            const QString url = QStringLiteral("qrc:/qt/qml/Quillmere/") + QLatin1String(module) + QLatin1Char('/') + file;
            QQmlComponent component(&harness.engine(), QUrl(url));
            // Ready means compiled with its imports resolved. No object is created, so a file
            // whose root has required properties passes without values for them.
            EXPECT_TRUE(component.isReady()) << file.toStdString() << ": " << component.errorString().toStdString();
        }
    }
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join(QLatin1Char('\n')).toStdString();
}

// The parameter becomes the end of the test's name, as in
// Appearances/KitViewsTest.GalleryPagesLoadWithoutWarnings/dark, so one appearance can be run by a
// filter. GoogleTest takes only letters, digits and underscores there, which a new value must keep
// to.
INSTANTIATE_TEST_SUITE_P(Appearances, KitViewsTest, ::testing::Values("dark", "light"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
