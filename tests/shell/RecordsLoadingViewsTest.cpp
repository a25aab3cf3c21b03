// The stored records come to the window after its first frame, so that a year of history never
// holds it back; until they are in, the screens that show them say "Loading..." and take no change.
#include "shell/InstallerViewModel.h"
#include "shell/StartupProbes.h"
#include "shell/harness/ViewHarness.h"
#include "support/FakeToolFolder.h"
#include "support/MainThreadWait.h"
#include "support/TemporaryHome.h"

#include <QtCore/QThreadPool>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <gtest/gtest.h>

namespace {

using viewtest::itemEnabled;
using viewtest::itemShown;
using viewtest::itemText;

TEST(RecordsLoadingViews, TheWindowTakesTheRecordsInAfterItsFirstFrame)
{
    TemporaryHome home;
    FakeToolFolder tools; // the start-up sequence, which the shown window begins, finds no tool
    tools.putFirstOnPath();
    viewtest::ViewHarness harness(viewtest::ViewHarness::Records::AsRead);
    InstallerViewModel &state = harness.state();
    QQmlComponent component(&harness.engine(), QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/Main.qml")));
    std::unique_ptr<QQuickWindow> window(
        qobject_cast<QQuickWindow *>(component.createWithInitialProperties({{QStringLiteral("visible"), false}})));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    // Read, and held by the window while it has drawn nothing.
    QThreadPool::globalInstance()->waitForDone();
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(state.core()->recordsRestored());

    window->show();
    EXPECT_TRUE(MainThreadWait::until([&] { return state.core()->recordsRestored(); }));
    window.reset();
    StartupProbes::pool().waitForDone();
    QThreadPool::globalInstance()->waitForDone();
}

TEST(RecordsLoadingViews, LoadingIsShownUntilTheRecordsAreIn)
{
    const struct
    {
        const char *screen;
        const char *content; // an item that holds records, disabled until they are in
    } cases[] = {
        {"import QtQuick\nimport Quillmere.Chat\nOpenClawChat { width: 1200; height: 800; refreshesWhenShown: false }",
         "chatSidebar"},
        {"import QtQuick\nimport Quillmere.Board\nKanbanCenter { width: 1500; height: 1200; loadsWhenShown: false }",
         "kanbanColumns"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        TemporaryHome home;
        viewtest::ViewHarness harness(viewtest::ViewHarness::Records::Held);
        InstallerViewModel &state = harness.state();
        QQuickItem *view = harness.show(QByteArray(c.screen));
        ASSERT_NE(view, nullptr) << harness.errors().join(u'\n').toStdString();
        // Read already, and still held back.
        QThreadPool::globalInstance()->waitForDone();
        harness.render();
        ASSERT_FALSE(state.core()->recordsRestored());
        EXPECT_TRUE(itemShown(view, QStringLiteral("recordsLoading")));
        EXPECT_EQ(itemText(view, QStringLiteral("recordsLoading")), QStringLiteral("Loading..."));
        EXPECT_FALSE(itemEnabled(view, QString::fromLatin1(c.content)));

        state.releaseStoredRecords();
        ASSERT_TRUE(MainThreadWait::until([&] { return state.core()->recordsRestored(); }));
        harness.render();
        EXPECT_FALSE(itemShown(view, QStringLiteral("recordsLoading")));
        EXPECT_TRUE(itemEnabled(view, QString::fromLatin1(c.content)));
    }
}

} // namespace
